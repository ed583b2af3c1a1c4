// The message table and the writer of message bodies.
#include "msgtab.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include "ctx_params.h"
#include "io.h"
#include "numfmt.h"

namespace {

// An Op names the kind of a table item; a Msg item opens a message, and every item after it up to
// the next Msg (or the table's end) makes that message's body, read in order by MSGBODY.
enum class Op : int8_t {
    Msg,       // a message starts: number v, ending end
    Fmt,       // a formatted line starts (then literal s, when given)
    Free,      // a free-form line starts: one blank (then literal s, when given)
    Blank,     // an empty line
    Lit,       // literal s
    Int,       // MSGINT v in w columns (w 0: free-form, 12 columns)
    Txt,       // MSGTXT: its first w characters (w 0: the whole field)
    Nam,       // MSGNAM: its first w characters (w 0: the whole field)
    SetName,   // the name of set MSGINT v
    Lines,     // the model text's line count in w columns
    Body,      // the whole body is written by fn
    LibEnd     // the callable-library build's body ends here
};

using BodyFn = MsgEnd (*)(int32_t* wa, TVRTYPE& ctx, int32_t unit);

// An Item is one cell of MSGTAB, and which fields count depends on op. For Msg, v is the message
// number and end its ending. For Int and SetName, v is a 1-based MSGINT position, so v 2 reads
// MSGINT[1]. w is a column count or character count, s a NUL-terminated literal, and fn the body
// writer for Body.
struct Item {
    Op op;
    int32_t v;
    int16_t w;
    MsgEnd end;
    const char* s;
    BodyFn fn;
};

// Short names for the three endings, so the table's rows stay on one line each.
constexpr MsgEnd END2 = MsgEnd::Two, END1 = MsgEnd::One, ENDP = MsgEnd::Pos;

// Only the ending given here counts. The other builders fill END2 as a placeholder, because
// MSGBODY takes the ending from the Msg item and a Body item may replace it with its return value.
constexpr Item msg(MsgNo n, MsgEnd e) { return {Op::Msg, n, 0, e, nullptr, nullptr}; }
// With no literal, fm() and fr() only open a line for the items that follow, as in fm(), lit("
// "), txt(196).
constexpr Item fm(const char* s = nullptr) { return {Op::Fmt, 0, 0, END2, s, nullptr}; }
constexpr Item fr(const char* s = nullptr) { return {Op::Free, 0, 0, END2, s, nullptr}; }
constexpr Item blank() { return {Op::Blank, 0, 0, END2, nullptr, nullptr}; }
constexpr Item lit(const char* s) { return {Op::Lit, 0, 0, END2, s, nullptr}; }
// k is 1-based: ii(2, 0) shows MSGINT[1]. A width of 0 is turned into 12 columns by MSGBODY.
constexpr Item ii(int32_t k, int16_t w) { return {Op::Int, k, w, END2, nullptr, nullptr}; }
constexpr Item txt(int16_t w) { return {Op::Txt, 0, w, END2, nullptr, nullptr}; }
constexpr Item nam(int16_t w) { return {Op::Nam, 0, w, END2, nullptr, nullptr}; }
constexpr Item setname(int32_t k) { return {Op::SetName, k, 0, END2, nullptr, nullptr}; }
constexpr Item nlines(int16_t w) { return {Op::Lines, 0, w, END2, nullptr, nullptr}; }
constexpr Item body(BodyFn f) { return {Op::Body, 0, 0, END2, nullptr, f}; }
constexpr Item libend() { return {Op::LibEnd, 0, 0, END2, nullptr, nullptr}; }

// 200 characters per line; every append past this is dropped without notice, so long names or
// texts are cut rather than wrapped.
constexpr int32_t LINCAP = 200;   // a message line's buffer

// Line - one message line being built; cut at the buffer's capacity.
struct Line {
    // The bytes are not initialised and never NUL-terminated; only the first n count.
    char b[LINCAP];
    int32_t n = 0;
    // Copies only what still fits. With n 195 and len 10, k is 5 and n ends at 200. A zero or
    // negative len gives k <= 0 and leaves the line as it is.
    void put(const char* s, int32_t len) {
        int32_t k = std::min(len, LINCAP - n);
        if (k > 0) { std::memcpy(b + n, s, k); n += k; }
    }
    // s must be NUL-terminated, since its length comes from strlen.
    void put(const char* s) { put(s, static_cast<int32_t>(std::strlen(s))); }
    void put(const std::string& s) { put(s.data(), static_cast<int32_t>(s.size())); }
};

// start - begins a line: a free-form line with its leading blank.
Line start(bool free) {
    Line l;
    // A free-form line gets one extra blank before its text, so fr(" Out of memory in solver.") is
    // written with two leading blanks and fm(" ...") with one.
    if (free) l.put(" ", 1);
    return l;
}

// emit - writes the line without its trailing blanks and NUL characters.
void emit(TVRTYPE& ctx, int32_t unit, const Line& l) {
    // Trims trailing blanks and NULs, so a blank-padded MSGTXT or MSGNAM field ends at its last
    // real character. A line of blanks only is written with length 0.
    int32_t n = l.n;
    while (n > 0 && (l.b[n - 1] == ' ' || l.b[n - 1] == 0)) --n;
    // The count is passed along with the buffer, because the buffer has no terminating NUL.
    WRTLIN(ctx, unit, l.b, n);
}

// line - writes one line of literal text.
void line(TVRTYPE& ctx, int32_t unit, bool free, const char* s) {
    // Starts, fills and writes one line in a single call, for message lines that hold no argument.
    Line l = start(free);
    l.put(s);
    emit(ctx, unit, l);
}

// lookups - the look-ups that INIT handed over: the tables they read belong to higher floors.
const MsgLookups& lookups(TVRTYPE& ctx) { return *ctx.MSGLKP; }

// putname - appends an object's name, at most cap characters and never past the line's end.
void putname(int32_t* wa, TVRTYPE& ctx, Line& l, MsgObj kind, int32_t num, int32_t num2, int32_t cap) {
    // Shrinks the cap to the room left on the line, so the look-up is never asked for more than
    // can be appended. With 150 characters used and cap 200, the name gets at most 50.
    cap = std::min(cap, LINCAP - l.n);
    // A full line makes no look-up call at all.
    if (cap <= 0) return;
    char b[LINCAP];
    // cap is at most LINCAP here, so the look-up cannot overrun b. Its return value is clamped
    // because it may be negative or larger than cap.
    int32_t n = lookups(ctx).name(wa, ctx, kind, num, num2, b, cap);
    n = std::clamp(n, 0, cap);
    while (n > 0 && (b[n - 1] == ' ' || b[n - 1] == 0)) --n;
    // Trailing blanks and NULs of the name are dropped before it is appended.
    l.put(b, n);
}

// incmd - copies a line built for a message into the command line, whose former content is
// lost.
void incmd(TVRTYPE& ctx, const Line& l) {
    // At most CMDCAP characters of the line are kept.
    int32_t n = std::min<int32_t>(l.n, CMDCAP);
    // The whole command line is blank-filled first, so no characters of the earlier command remain
    // after the copied text.
    std::memset(ctx.CMDLIN, ' ', CMDCAP);
    std::memcpy(ctx.CMDLIN, l.b, n);
}

// cmdname - writes a line of a literal and an object's name, built in the command line.
void cmdname(int32_t* wa, TVRTYPE& ctx, int32_t unit, const char* text, MsgObj kind, int32_t num,
             int32_t cap) {
    // The line has no free-form blank, so text supplies its own lead, such as four blanks or " On
    // variable: ".
    Line l = start(false);
    l.put(text);
    putname(wa, ctx, l, kind, num, 0, cap);
    // The line goes into the command line before it is written, so after the message the command
    // line holds this line.
    incmd(ctx, l);
    emit(ctx, unit, l);
}

// Model is ill defined: names the expression by its row name or its number.
MsgEnd body63(int32_t* wa, TVRTYPE& ctx, int32_t unit) {
    // The heading, then a skipped line, then a free-form line that asks the reader to check the
    // expression.
    line(ctx, unit, false, " Model is ill defined.");
    SKIPLN(ctx, unit, 1);
    line(ctx, unit, true, " Check for undefined indices and/or conditions in expression: ");
    Line l = start(false);
    l.put(" ");
    // A positive MSGINT[1] is a row number, and the row's name is shown. Otherwise the magnitude
    // of MSGINT[0] is printed: -17 shows as 17, and the widening to 64 bits keeps the magnitude of
    // the most negative 32-bit value representable.
    if (ctx.MSGINT[1] > 0) putname(wa, ctx, l, MsgObj::RowName, ctx.MSGINT[1], 0, LINCAP);
    else l.put(std::to_string(std::abs(static_cast<int64_t>(ctx.MSGINT[0]))));   // its magnitude
    emit(ctx, unit, l);
    return END2;
}

// Fixed rows with non-unique roots: the count and the first three row/variable pairs.
MsgEnd body66(int32_t* wa, TVRTYPE& ctx, int32_t unit) {
    // Zeroed, so slots the look-up leaves unfilled hold 0.
    int32_t rows[3] = {0, 0, 0}, vars[3] = {0, 0, 0};
    // The returned count is the total number of such rows. At most three pairs are read from the
    // arrays below.
    int32_t cnt = lookups(ctx).nonunique(wa, ctx, rows, vars);
    Line l = start(true);
    l.put(" Warning: Total fixed rows with non-unique roots: ");
    l.put(fmt_i(cnt, 12));
    emit(ctx, unit, l);
    // The wording follows the count. 5 gives "first three", 2 or 3 give the plural, and 1 or less
    // give the singular. A count of 0 writes the singular heading and no pairs.
    line(ctx, unit, true,
         cnt > 3 ? " The first three non-unique root row and variable pairs are:"
         : cnt >= 2 ? " The non-unique root row and variable pairs are:"
                    : " The non-unique root row and variable pair is:");
    for (int32_t k = 0; k < std::min(cnt, 3); ++k) {
        // The pair has no free-form blank of its own; it gets one when copied into o below.
        Line p;                          // the pair, built in the command line
        p.put("    ");
        // Each name is capped so that the pair, with its four-blank lead and ", ", stays within
        // CMDCAP - 5 characters.
        putname(wa, ctx, p, MsgObj::Row, rows[k], 0, CMDCAP - 5 - p.n);
        p.put(", ");
        putname(wa, ctx, p, MsgObj::Column, vars[k], 0, CMDCAP - 5 - p.n);
        // The ", " may still push the length past CMDCAP - 5, so the length is cut back to that
        // limit.
        p.n = std::min(p.n, CMDCAP - 5);
        incmd(ctx, p);
        Line o = start(true);
        // The pair is read back from the command line, so the printed text and the command line's
        // content match, and the last pair stays there afterwards.
        o.put(ctx.CMDLIN, p.n);
        emit(ctx, unit, o);
    }
    line(ctx, unit, true, " The solution is not unique and may not be optimal.");
    return END2;
}

// Subscript out of range: the attribute at place MSGINT 2 of set MSGINT 1.
MsgEnd body70(int32_t* wa, TVRTYPE& ctx, int32_t unit) {
    line(ctx, unit, false, " Subscript out of range on attribute:");
    Line l = start(false);
    l.put("   ");
    // Both message integers go to the look-up: MSGINT[0] as the attribute's set and MSGINT[1] as
    // the place within it.
    putname(wa, ctx, l, MsgObj::Attribute, ctx.MSGINT[0], ctx.MSGINT[1], LINCAP);
    emit(ctx, unit, l);
    return END2;
}

// Unable to solve for a fixed variable: the variable and the row, each sized to the width.
MsgEnd body72(int32_t* wa, TVRTYPE& ctx, int32_t unit) {
    // The cap for each name follows the page width LINLEN, kept within 0 to 196. LINLEN 80 gives
    // 80. A negative LINLEN gives 0, and then putname writes no name, only the four-blank lead.
    int32_t cap = std::min<int32_t>(196, std::max<int32_t>(parwrk(ctx).LINLEN, 0));
    line(ctx, unit, false, " Unable to solve for fixed variable:");
    // The variable is MSGINT[1] and the constraint MSGINT[0], so the integers are shown in reverse
    // order.
    cmdname(wa, ctx, unit, "    ", MsgObj::Column, ctx.MSGINT[1], cap);
    line(ctx, unit, false, " in constraint:");
    cmdname(wa, ctx, unit, "    ", MsgObj::Row, ctx.MSGINT[0], cap);
    return END2;
}

// Bound beyond the engine's infinity.
MsgEnd body74(int32_t* wa, TVRTYPE& ctx, int32_t unit) {
    Line l = start(false);
    l.put(" Magnitude of bound exceeds: ");
    // INFVAL is formatted in exponent form, 12 columns with 4 digits after the point.
    l.put(fmt_es(ctx.INFVAL, 12, 4));
    emit(ctx, unit, l);
    // The name is capped at 180 characters after its 14-character lead, within LINCAP.
    cmdname(wa, ctx, unit, " On variable: ", MsgObj::Column, ctx.MSGINT[0], 180);
    return END2;
}

// Conflicting bounds: a single line naming variable MSGINT[0], copied into the command line as
// well.
MsgEnd body75(int32_t* wa, TVRTYPE& ctx, int32_t unit) {
    // The name is capped at 100 characters.
    cmdname(wa, ctx, unit, " Conflicting bounds on variable: ", MsgObj::Column, ctx.MSGINT[0], 100);
    return END2;
}

// Arithmetic error: the heading, then the constraint MSGINT[0] behind four blanks, also copied
// into the command line.
MsgEnd body86(int32_t* wa, TVRTYPE& ctx, int32_t unit) {
    line(ctx, unit, false, " Arithmetic error in constraint:");
    cmdname(wa, ctx, unit, "    ", MsgObj::Row, ctx.MSGINT[0], 100);
    return END2;
}

// Bad @TEXT input: the file and the line read last (held in the command line).
MsgEnd body57(int32_t*, TVRTYPE& ctx, int32_t unit) {
    line(ctx, unit, false, " Invalid input encountered in @TEXT data file:");
    SKIPLN(ctx, unit, 1);
    Line f = start(false);
    f.put("    ");
    // Four blanks plus up to 196 characters of the file name fill the line's 200 exactly.
    f.put(ctx.MSGTXT, 196);
    emit(ctx, unit, f);
    SKIPLN(ctx, unit, 1);
    line(ctx, unit, false, " on line:");
    SKIPLN(ctx, unit, 1);
    Line l = start(false);
    l.put("    ");
    // The number of characters shown is the smaller of CMDLEN and LINLEN - 5, kept within 0 to
    // CMDCAP. CMDLEN 120 with LINLEN 80 shows 75 characters; a negative CMDLEN shows none.
    l.put(ctx.CMDLIN, std::clamp<int32_t>(std::min(ctx.CMDLEN, parwrk(ctx).LINLEN - 5), 0, CMDCAP));
    emit(ctx, unit, l);
    return END2;
}

// Unrecognized variable: the first word of the command line.
MsgEnd body102(int32_t*, TVRTYPE& ctx, int32_t unit) {
    Line l = start(false);
    l.put(" Unrecognized variable name: ");
    int32_t n = 0;
    while (n < CMDCAP && ctx.CMDLIN[n] != ' ' && ctx.CMDLIN[n] != 0) ++n;
    // The word ends at the first blank or NUL. A command line that starts with a blank gives an
    // empty name, so only the heading is written.
    l.put(ctx.CMDLIN, n);
    emit(ctx, unit, l);
    return END2;
}

// Invalid parameter value: the range of parameter MSGINT 1.
MsgEnd body129(int32_t*, TVRTYPE& ctx, int32_t unit) {
    line(ctx, unit, true, " The parameter value was invalid.");
    // Value-initialised, so fields the look-up does not set read as zero.
    MsgParRange r{};
    // An unknown parameter gives only the first line, with the two-line ending.
    if (!lookups(ctx).parrange(ctx, ctx.MSGINT[0], r)) return END2;
    if (r.type == 1) {
        line(ctx, unit, true, " An integer value was expected in the range of:");
        Line l = start(true);
        l.put(fmt_i(r.imin, 12));
        // An upper bound of -1 stands for no upper bound.
        if (r.imax == -1) l.put(" to +inf.");
        else { l.put(" to "); l.put(fmt_i(r.imax, 12)); }
        emit(ctx, unit, l);
    } else if (r.type == 2) {
        line(ctx, unit, true, " A decimal value was expected in the range of:");
        Line l = start(true);
        l.put("   ");
        l.put(fmt_free_real(r.rmin, 15));
        // The same -1 sentinel for decimals, compared exactly as a float.
        if (r.rmax == -1.0f) l.put(" to +inf.");
        else { l.put(" to "); l.put(fmt_free_real(r.rmax, 15)); }
        emit(ctx, unit, l);
    } else if (r.type == 0) {
        // Type 0 writes only the first line and ends with the one-line ending instead of END2.
        return END1;
    }
    return END2;
}

// Names in both the model and the data: the members MSGINT 1 to 3 that are not 0.
MsgEnd body146(int32_t* wa, TVRTYPE& ctx, int32_t unit) {
    line(ctx, unit, false, " The following names appeared in the model and the data:");
    for (int k = 0; k < 3; ++k) {
        // Zero entries are skipped; with all three zero, only the heading is written.
        if (ctx.MSGINT[k] == 0) continue;
        Line l = start(true);
        l.put("   ");
        putname(wa, ctx, l, MsgObj::Member, ctx.MSGINT[k], 0, LINCAP);
        emit(ctx, unit, l);
    }
    // This body always returns the one-line ending, matching its entry in the table.
    return END1;
}

// Solver library error: the code, the routine and the library's own text.
// wrapped - n bytes of text after first (a free-form line when free), its words carried over
// to further lines, each begun with two blanks, where the page is too narrow.
void wrapped(TVRTYPE& ctx, int32_t unit, bool free, const char* first, const char* text, int32_t n) {
    // A page width outside 1 to LINCAP is taken as LINCAP.
    const int32_t linlen = parwrk(ctx).LINLEN;
    const int32_t width = linlen < 1 || linlen > LINCAP ? LINCAP : linlen;
    int32_t at = 0;
    bool head = true;
    do {
        // Only the first line can be free-form; continuation lines start with "  " and no extra
        // blank.
        Line t = start(free && head);
        t.put(head ? first : "  ");
        // At least one character is taken per line, even when the lead fills the width, so the
        // loop always moves forward.
        int32_t end = std::min(n, at + std::max(width - t.n, 1));
        // If the text does not fit, the break moves back to the last blank after at; with no
        // blank, the word is cut hard at the width. For example, with width 20, lead "  " and text
        // "alpha beta gamma delta epsilon", the first line takes "alpha beta gamma" and the second
        // "delta epsilon".
        if (end < n) {
            int32_t cut = end;
            while (cut > at && text[cut] != ' ') --cut;
            if (cut > at) end = cut;
        }
        t.put(text + at, end - at);
        emit(ctx, unit, t);
        // The blank at the break, and any blanks after it, are skipped, so continuation lines
        // never begin with the text's own blanks.
        at = end;
        while (at < n && text[at] == ' ') ++at;
        head = false;
    } while (at < n);
}

// Solver library error: the code, the routine name, and the library's own text wrapped to the page
// width. The ending is END1.
MsgEnd body191(int32_t*, TVRTYPE& ctx, int32_t unit) {
    Line l = start(true);
    l.put(" The PERVA API returned the following error code:");
    l.put(fmt_i(ctx.MSGINT[0], 12));
    emit(ctx, unit, l);
    Line r = start(false);
    r.put("  PERVA API routine: ");
    // At most 64 characters of the routine name are taken from MSGTXT.
    r.put(ctx.MSGTXT, 64);
    emit(ctx, unit, r);
    char b[LINCAP];
    // The look-up may fill at most LINCAP - 2 bytes, leaving room for the "  " lead. Its count is
    // clamped so a negative or oversized return cannot reach past b.
    const int32_t n = std::clamp<int32_t>(lookups(ctx).solvererr(ctx, ctx.MSGINT[0], b, LINCAP - 2), 0, LINCAP - 2);
    // A count of 0 writes a line of two blanks, which emit reduces to an empty line.
    wrapped(ctx, unit, false, "  ", b, n);
    return END1;
}

// body212 - the spreadsheet link's reason (MSGTXT) for a failure.
MsgEnd body212(int32_t*, TVRTYPE& ctx, int32_t unit) {
    // MSGTXT is blank-padded, so its used length is found by trimming trailing blanks and NULs.
    int32_t n = sizeof ctx.MSGTXT;
    while (n > 0 && (ctx.MSGTXT[n - 1] == ' ' || ctx.MSGTXT[n - 1] == 0)) --n;
    std::string t(ctx.MSGTXT, static_cast<size_t>(n));
    // A full stop is added unless the reason already ends with one. An empty reason becomes ".",
    // so the line reads "The spreadsheet link failed: .".
    if (t.empty() || t.back() != '.') t += '.';
    wrapped(ctx, unit, true, " The spreadsheet link failed: ", t.data(), static_cast<int32_t>(t.size()));
    // This body ends with ENDP, as the table's entry for it does.
    return ENDP;
}

// body211 - the output operations skipped: MSGINT 1 names, NUL-separated in MSGTXT, after the
// heading as far as the line width lets them, then on lines of their own.
MsgEnd body211(int32_t*, TVRTYPE& ctx, int32_t unit) {
    const int32_t linlen = parwrk(ctx).LINLEN;
    // The same width rule as wrapped: a LINLEN outside 1 to LINCAP counts as LINCAP.
    const int32_t width = linlen < 1 || linlen > LINCAP ? LINCAP : linlen;
    Line l = start(true);
    l.put(" Output operations skipped, there is no solution:");
    const char* p = ctx.MSGTXT;
    const char* end = ctx.MSGTXT + sizeof ctx.MSGTXT;
    // MSGINT[0] names are read. Zero or a negative count writes only the heading. The scan also
    // stops when the field is used up, even before that count.
    for (int32_t k = 0; k < ctx.MSGINT[0] && p < end; ++k) {
        const char* q = static_cast<const char*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
        // A name with no NUL after it runs to the end of the field.
        if (!q) q = end;
        const int32_t len = static_cast<int32_t>(q - p);
        const bool last = k + 1 == ctx.MSGINT[0];
        // A new line is started when the blank, the name and its comma would pass the width. The
        // l.n > 4 test keeps a fresh continuation line (3 characters) from being flushed again, so
        // an over-long name is still placed. With the heading at 50 characters and width 80, a
        // 6-letter name needs 58 and stays on the heading line.
        if (l.n + 1 + len + (last ? 0 : 1) > width && l.n > 4) {
            emit(ctx, unit, l);
            l = start(false);
            l.put("   ");
        }
        l.put(" ", 1);
        l.put(p, len);
        if (!last) l.put(",");
        // Steps past the NUL. When q was the field's end, p moves beyond it and the loop condition
        // stops the scan.
        p = q + 1;
    }
    // The last line is always written, even when no name followed the heading.
    emit(ctx, unit, l);
    return END2;
}

// MSGTAB - one entry per message number: msg(number, ending), then its lines and items.
constexpr Item MSGTAB[] = {
    msg(MSG_OUT_OF_MEMORY, END2), fr(" The model generator ran out of memory."),
    msg(MSG_TOO_MANY_LINES, END2), fr(" Too many lines of text in model."),
    msg(MSG_TOO_MANY_CHARS, END2), fr(" Too many characters in model text."),
    msg(MSG_LINE_TOO_LONG, END2),
        fr(" Overlength line, characters may have been lost off end."),
        fr(" Use  carriage  return  to  break  up over several input"),
        fr(" lines."),
    msg(MSG_LINE_RANGE, END2), fm(" Valid lines are 1 to"), nlines(6), lit(". Type 'ALL' to reference all lines."),
    msg(MSG_NO_MODEL, END2), fr(" There is no current model."),
    msg(MSG_TAKE_NESTING, END2), fr(" Too many nested TAKE commands."),
    msg(MSG_CANNOT_OPEN, END2), fm(" Unable to open file: "), txt(64),
    msg(MSG_TOO_MANY_ERRORS, END2), fr(" Too many consecutive command errors. Revert to terminal input."),
    msg(MSG_SYNTAX, ENDP), fr(" Invalid input.  A syntax error has occurred."),
    msg(MSG_UNMATCHED_PAREN, ENDP), fr(" Unmatched parenthesis."),
    msg(MSG_RANGE_NOT_FOUND, END2), fr(" A specified spreadsheet range was not found."), fr("    "), nam(0),
    msg(MSG_OPERATOR_STACK, ENDP), fr(" Not enough temporary operator stack space."),
    msg(MSG_NO_RELATION, ENDP), fr(" No relational operator found."),
    msg(MSG_PARENT_SET_DIFFERS, ENDP), fr(" All model objects must have the same parent set for this"), fr(" operation."),
    msg(MSG_INDEX_STACK, ENDP), fr(" Not enough index stack space."),
    msg(MSG_SET_STACK, ENDP), fr(" Out of set stack space."),
    msg(MSG_INDEX_FN_USE, ENDP), fr(" Invalid use of @INDEX() function."),
    msg(MSG_SET_NAME_USE, ENDP), fr(" Improper use of set name."),
    msg(MSG_ATTRIBUTE_NAME_USE, ENDP), fr(" Improper use of attribute name."),
    msg(MSG_TOO_MANY_RELATIONS, ENDP), fr(" Too many inequality or equality relations."),
    msg(MSG_ARGUMENT_COUNT, ENDP), fr(" Improper number of arguments."),
    msg(MSG_BAD_SET_NAME, ENDP), fr(" Invalid set name."),
    msg(MSG_INDEX_COUNT, ENDP), fr(" Improper number of index variables."),
    msg(MSG_RANGE_DISCONTINUOUS, ENDP), fr(" The following spreadsheet range is discontinuous:"), fr("    "), nam(0),
    msg(MSG_ROW_NAME_USE, ENDP), fm(" Invalid use of a row name."),
    msg(MSG_DATA_VALUE_COUNT, ENDP),
        fr(" Invalid number of values in a DATA: or an INIT: statement."),
        fr(" The number of required arguments is "), ii(2, 0), lit("."),
    msg(MSG_SHEET_LINK_FAILED, ENDP), fr(" A general failure occurred while attempting a link to Excel."),
    msg(MSG_TEXT_ARGUMENTS, ENDP), fm(" Invalid argument list for an @TEXT() function call."),
    msg(MSG_BLANK_MEMBER, ENDP), fm(" Attempt to import a blank set member name."),
    msg(MSG_OLE_ARGUMENTS, ENDP), fm(" Invalid argument list for an @OLE() function call."),
    msg(MSG_RANGE_LENGTHS, ENDP), fm(" Range lengths must be identical when importing derived sets."),
    msg(MSG_OUTPUT_NAME, ENDP), fm(" Unrecognized name in an output function."),
    msg(MSG_BAD_MEMBER_NAME, ENDP), fm(" Attempt to import invalid primitive set element name: "), nam(132),
    msg(MSG_NAME_IN_USE, ENDP), fm(" Name already in use: "), nam(32), fr(" Choose a different name."),
    msg(MSG_ODBC_ERROR, END2), fr(" The ODBC server returned the following error message:"), blank(), fr(" "), nam(0),
    msg(MSG_MEMBER_NOT_DERIVED, ENDP),
        fm(" The following set element was not derived from its"),
        fm(" parent primitive set: "), nam(132),
    msg(MSG_DERIVED_INDEX_COUNT, ENDP), fm(" Invalid number of derived set index elements."),
    msg(MSG_ATTRIBUTE_INDEX_SPACE, ENDP), fm(" Out of attribute index space."),
    msg(MSG_VARIABLE_IN_CONDITION, END2), fm(" Explicit variable in set condition for set:"), fr("   "), setname(2),
    msg(MSG_CONDITION_ERROR, END2), fm(" Executor error in set condition for set:"), fr("   "), setname(2),
    msg(MSG_UNTERMINATED_CONDITION, ENDP), fm(" Unterminated condition."),
    msg(MSG_ODBC_ARGUMENTS, ENDP), fm(" Invalid argument list for an @ODBC function call."),
    msg(MSG_BAD_FILE_NAME, END2), fr(" Inadmissable file name:"), fm(), lit("    "), txt(196),
    msg(MSG_TOO_MANY_FILES, END2), fr(" Too many files open:"), fm(), lit("    "), txt(196),
    msg(MSG_FILE_OPEN, END2), fr(" Unable to open file:"), fm(), lit("    "), txt(196),
    msg(MSG_FILE_READ, END2), fr(" Error reading file:"), fm(), lit("    "), txt(196),
    msg(MSG_FOR_USE, ENDP), fm(" Improper use of @FOR() function."),
    msg(MSG_COMPILE_MEMORY, ENDP), fm(" Ran out of generator memory compiling model."),
    msg(MSG_IN_FN_USE, ENDP), fm(" Improper use of @IN() function."),
    msg(MSG_RANGE_NAME, ENDP), fm(" Unable to locate range name: "), nam(132),
    msg(MSG_SHEET_READ, ENDP), fm(" Error ("), ii(2, 1), lit(") reading spreadsheet."),
    msg(MSG_TEXT_OPEN, END2), fm(" Unable to open @TEXT data file:"), blank(), fm(), lit("    "), txt(196),
    msg(MSG_TEXT_READ, END2), fm(" Error reading from @TEXT data file:"), blank(), fm(), lit("    "), txt(196),
    msg(MSG_TEXT_INPUT, END2), body(body57),
    msg(MSG_TEXT_TOO_FEW, ENDP),
        fm(" Not enough values found in @TEXT data file:"),
        blank(),
        fm(), lit("    "), txt(196),
        blank(),
        fm(), ii(2, 10), lit(" values needed"),
        fm(), ii(3, 10), lit(" values found"),
    msg(MSG_TEXT_TOO_MANY, ENDP),
        fm(" Too many values encountered in @TEXT data file:"),
        blank(),
        fm(), lit("    "), txt(196),
    msg(MSG_TEXT_NO_FILE, ENDP), fm(" File name required in an @TEXT() input operation."),
    msg(MSG_DISREGARDED, END2), fm(" Command disregarded."),
    msg(MSG_GEN_WORKSPACE, END2), fm(" Ran out of work space in model generation. ("), ii(1, 1), lit(")"),
    msg(MSG_ILL_DEFINED, END2), body(body63),
    msg(MSG_FOR_NESTING, END2), fm(" Too many nested @FOR operators."),
    msg(MSG_WARN_USE, END2), fm(" Improper use of @WARN() function."),
    msg(MSG_NONUNIQUE_ROOTS, END2), body(body66),
    msg(MSG_NONZERO_SPACE, END2), fm(" Ran out of space for row nonzero lists."),
    msg(MSG_MULTIPLE_OBJECTIVES, END2), fm(" Multiple objective functions in model."),
    msg(MSG_UNDEFINED_ARITHMETIC, END2), fm(" Undefined arithmetic operation in constraint:"), ii(1, 6), lit("."),
    msg(MSG_SUBSCRIPT_RANGE, END2), body(body70),
    msg(MSG_DOMAIN_FN_USE, END2),
        fm(" Improper use of a variable domain function"),
        fm(" (e.g., @GIN, @BIN, @FREE or @BND)."),
    msg(MSG_FIXED_UNSOLVED, END2), body(body72),
    msg(MSG_ANALYSIS_INTERRUPT, END2), fm(" User interrupt during structural analysis."),
    msg(MSG_BOUND_MAGNITUDE, END2), body(body74),
    msg(MSG_CONFLICTING_BOUNDS, END2), body(body75),
    msg(MSG_GEN_ERROR, END2), fm(" Error generating model."),
    msg(MSG_GEN_ARITHMETIC, END2), fm(" Arithmetic error generating model. ("), ii(3, 10), lit(")"),
    msg(MSG_GEN_SPACE, END2), fm(" Not enough work space generating model."),
    msg(MSG_INFEASIBLE, END2), fm(" No feasible solution found."),
    msg(MSG_UNBOUNDED, END2), fm(" Unbounded solution."),
    msg(MSG_LINEAR_FORM_SPACE, END2), fm(" Not enough linear form space - break up long expressions."),
    msg(MSG_STACK_OVERFLOW, END2), fm(" Stack overflow. Expression too complex. ("), ii(1, 5), ii(2, 5), ii(3, 5), lit(")"),
    msg(MSG_ROW_ARITHMETIC, END2), body(body86),
    msg(MSG_IN_FN_GEN, END2), fm(" Improper use of @IN function."),
    msg(MSG_NO_SOLUTION, END2), fm(" Solution is currently undefined."),
    msg(MSG_SOLVER_RUNTIME, END2), fm(" Runtime error in solver routines.  Contact PERVA Systems."),
    msg(MSG_GEN_INTERRUPT, END2), fm(" User interrupt during model generation."),
    msg(MSG_BAD_RUNTIME_PARAM, END2), fm(" Invalid runtime parameter value."),
    msg(MSG_SOLUTION_STALE, END2),
        fm(" Warning: The current solution may be nonoptimal/infeasible"),
        fm(" for the current model."),
    msg(MSG_BAD_SWITCH, END2), fm(" Invalid switch in command line."),
    msg(MSG_SOLVER_INTERRUPT, END2), fm(" The solver was interrupted prior to completion."),
    msg(MSG_NAMES_MERGED, END2),
        fr(" Warning: Several TAVRO names may have been transformed into a"),
        fr(" single PERVA name."),
    msg(MSG_UNRECOGNIZED_SYNTAX, END2), fm(" Unrecognized model syntax near line:"), ii(1, 6), lit(" on input"),
    msg(MSG_TRANSLATION_SYNTAX, END2),
        fm(" Model syntax error near line:"), ii(1, 6), lit(" on input"),
        fr(" Translation not complete!"),
    msg(MSG_EXPECTED_VARIABLE, END2), fm(" Syntax error - expected variable"),
    msg(MSG_EXPECTED_NUMBER, END2), fm(" Syntax error - expected number"),
    msg(MSG_SHEET_WRITE, END2), fm(" Error ("), ii(1, 1), lit(") writing worksheet file: "), txt(64),
    msg(MSG_UNRECOGNIZED_VARIABLE, END2), body(body102),
    msg(MSG_SHEET_TOO_MANY, END2), fm(" Attempt to write too many values to output sheet."),
    msg(MSG_EMPTY_MODEL, END2),
        fm(" Model not solved yet, or the model has been solved"),
        fm(" and doesn't contain any variables and constraints."),
    msg(MSG_OTHER_OUTPUT_NAME, END2), fm(" Use a different file name for output."),
    msg(MSG_WIDTH_RANGE, END2), fm(" Minimum and maximum values for width are:"), ii(1, 5), ii(2, 5),
    msg(MSG_POINTER_INDEX, END2), fm(" Invalid @POINTER() index value:"), ii(1, 5),
    msg(MSG_ITERATION_LIMIT, END2), fm(" Iteration limit exceeded/optimizer interrupted."),
    msg(MSG_PASSWORD_LENGTH, END2), fm(" Passwords are limited to"), ii(1, 4), lit(" characters."),
    msg(MSG_HIDDEN, END2), fm(" Command not available when model is hidden."),
    msg(MSG_WRONG_PASSWORD, END2), fm(" Incorrect password ... model remains hidden."),
    msg(MSG_LINE_TOO_WIDE, END2),
        fm(" LOOK/SAVE failed ... the following line is too long:"), ii(1, 8),
        fm(" Increase the terminal width."),
    msg(MSG_PASSWORD_MISMATCH, END2), fm(" Password verification failed ... model will not be hidden."),
    msg(MSG_ARGUMENTS_TOO_LONG, END2), fm(" Argument list too long ... command disregarded."),
    msg(MSG_FILE_NAME_LENGTH, END2), fm(" The maximum number of characters in a file name is:"), ii(1, 4),
    msg(MSG_INVALID_COMMAND, END2), fm(" Invalid command: "), txt(64), fm(" Type 'COM' to see valid commands."),
    msg(MSG_AMBIGUOUS_COMMAND, END2), fm(" Ambiguous command: "), txt(64), fm(" Type 'COM' to see valid commands."),
    // The batch give-up of the command interpreter (the sixth consecutive bad command).
    msg(MSG_BATCH_ERRORS, END2), fm(" Too many consecutive command errors in batch mode. Session ended."),
    msg(MSG_CNF_WRITE, END2), fm(" Unable to write CNF file to startup and working directories."),
    msg(MSG_RANGE_INTEGER, END2), fm(" Range analysis not allowed on integer programming models."),
    msg(MSG_RANGE_DISABLED, END2), fm(" Range reports not possible when range analysis is disabled."),
    msg(MSG_DEBUG_NEEDS_LP, END2),
        fm(" Models must be linear and either infeasible or unbounded in"),
        fm(" order to be debugged."),
    msg(MSG_NULL_SET_INIT, ENDP), fr(" Attempt to initialize an attribute of a null set."),
    msg(MSG_EMPTY_SET, END2), fr(" The following set contains no members: "), setname(1),
    msg(MSG_VARIABLE_NOT_FOUND, END2), fm(" The following variable name was not recognized: "), fm(), lit("    "), nam(132),
    msg(MSG_VARIABLE_DIMENSION, END2), fm(" The following variable is of a different dimension:"), fm(), lit("    "), nam(132),
    msg(MSG_PARAM_INDEX, END2), fm(" The parameter index must be between 1 and"), ii(2, 3), lit("."),
    msg(MSG_PARAM_VALUE, END2), body(body129),
    msg(MSG_PARAM_NAME, END2), fm(" The following parameter name was not recognized: "), nam(6),
    msg(MSG_PARAM_WRITE, END2), fm(" Unable to write parameters to configuration file."),
    msg(MSG_CNF_READ, END2), fr(" One or more errors occurred while reading configuration file."),
    msg(MSG_SHEET_INIT, END2), fr(" Unable to initialize spreadsheet for OLE transfers."),
    msg(MSG_OUTPUT_INCOMPLETE, END2), fr(" Unable to complete all output operations."),
    msg(MSG_TIME_LIMIT, END2), fr(" Solver time limit exceeded."),
    msg(MSG_TEXT_OUTPUT, END2), fm(" Error ("), ii(1, 1), lit(") performing @TEXT() output operation."),
    msg(MSG_SHEET_FORMAT, END2), fm(" Spreadsheet file format not recognized."),
    msg(MSG_DIVERT_NESTING, END2), fm(" Too many nested divert files."),
    msg(MSG_DIVERT_OPEN, END2), fm(" Divert command failed.  Unable to open file."),
    msg(MSG_DUALS_OFF, END2),
        fm(" Dual values were requested by an output function"),
        fm(" while the solver was in 'Primals Only' mode."),
    msg(MSG_RANGE_SUBSTITUTED, END2), fm(" Range values were requested on a row that was"), fm(" substituted from the model."),
    msg(MSG_UNEXPECTED, END2),
        fm(" An unexpected error occurred.  Please contact PERVA."),
        fm(" Systems Technical Support."),
    msg(MSG_OUTPUT_LENGTHS, END2),
        fm(" Output operation failed. Model objects not of same length:"),
        blank(),
        fr("    "), nam(196),
    msg(MSG_POINTER_ARGUMENTS, ENDP), fm(" Invalid argument list for @POINTER function."),
    msg(MSG_POINTER_OUTPUT, END2), fm(" Error ("), ii(1, 1), lit(") performing @POINTER() output operation."),
    msg(MSG_NAMES_IN_BOTH, END1), body(body146),
    msg(MSG_WARN_UNEVALUATED, END2), fm(" Unable to evaluate all @WARN() functions."),
    msg(MSG_NO_OLE, ENDP), fm(" @OLE() function not supported on this platform."),
    msg(MSG_NO_WORKSHEET, ENDP), fm(" Worksheet functions not supported on this platform."),
    msg(MSG_NO_ODBC, ENDP), fm(" ODBC interface not supported on this platform."),
    msg(MSG_NO_POINTER, ENDP), fm(" @POINTER() not supported on this platform."),
    msg(MSG_NO_COMMAND, END2), fm(" Command not supported on this platform."),
    msg(MSG_SET_IN_INIT, ENDP), fm(" Set definitions not allowed in init sections."),
    msg(MSG_SET_REDEFINED, ENDP), fm(" Attempt to redefine a previously defined set."),
    msg(MSG_MEMBERS_OMITTED, ENDP), fm(" Set member names may not be omitted in Data statements."),
    msg(MSG_DATA_ARGUMENTS, ENDP), fm(" Incorrect number of arguments in a Data statement."),
        fr("    Argument count must be a multiple of: "), ii(2, 0),
        fr("               Number of arguments found: "), ii(3, 0), libend(),
        fr("                              Parent set: "), setname(4),
    msg(MSG_INDEX_UNDEFINED_SET, ENDP), fm(" Attempt to use @INDEX() on an undefined set."),
    msg(MSG_MEMBER_EXPECTED, ENDP), fm(" A set member name was expected."),
    msg(MSG_MEMBER_NOT_IN_PARENT, ENDP),
        fm(" The following derived set member is not contained"),
        fr(" in its parent set: "), nam(0),
    msg(MSG_ONE_SET_PER_DATA, ENDP), fm(" Only one set may be defined in each data statement."),
    msg(MSG_WKX_SETS, ENDP), fm(" Set transfers not allowed with @WKX. Use @OLE instead."),
    msg(MSG_MIXED_TYPES, END2),
        fm(" Mixed data types (text and numeric) in a single"),
        fr(" spreadsheet range: "), nam(0),
    msg(MSG_OBJECT_VALUE_COUNT, ENDP), fm(" Invalid number of data values for object:"), fr("   "), nam(0),
    msg(MSG_BAD_NAME, ENDP), fr(" Invalid TAVRO name:"), fr("   "), nam(0),
    msg(MSG_SET_EXPORT, ENDP), fr(" Set exports not supported with this function."),
    msg(MSG_VARYING_LENGTHS, END2), fr(" Attempt to output objects of varying length to a"), fm(" tabular device."),
    msg(MSG_RANGE_COUNT, END2),
        fr(" Incorrect number of ranges specified: "), ii(1, 0),
        fr(" Number of ranges required:            "), ii(2, 0),
    msg(MSG_TEXT_MODIFIERS, ENDP), fr(" Output modifiers not allowed on text data."),
    msg(MSG_RUNTIME_MEMBERS, ENDP), fr(" Runtime input of set members is not allowed."),
    msg(MSG_SOLVER_INTERNAL, END2), fr(" Internal solver error.  Contact PERVA Systems."),
    msg(MSG_SOLVER_NUMERIC, END2),
        fr(" A numeric error occurred in the solver. Check for potentially"),
        fr(" undefined arithmetic operations in the model's constraints."),
    msg(MSG_PRESOLVE_MEMORY, END2), fr(" Out of memory in preprocessor."),
    msg(MSG_SOLVER_MEMORY, END2), fr(" Out of memory in solver."),
    msg(MSG_POSTSOLVE_MEMORY, END2), fr(" Out of memory during solver postprocessing."),
    msg(MSG_SET_ALLOCATION, END2), fr(" Error allocating set:"), fr("   "), setname(2),
    msg(MSG_SET_STACK_ALLOCATION, END2), fr(" Out of stack space allocating set:"), fr("   "), setname(2),
    msg(MSG_MPS_NAMES_PATCHED, END2),
        fr(" The MPS reader had to patch names to make them compatible:"),
        fr("    var names patched: "), ii(1, 0),
        fr("    row names patched: "), ii(2, 0),
        fr(" Name collisions may have occurred."),
    msg(MSG_MODEL_CREATE, END2), fr(" Unable to create model data structure."),
    msg(MSG_MPS_EXTRACT, END2), fr(" Error extracting MPS data from model structure."),
    msg(MSG_MPS_LINE, END2),
        fr(" Error in MPS file on line number: "), ii(1, 0),
        blank(),
        fr(" Text of invalid line:"),
        fr(), nam(0),
    msg(MSG_MPS_QUADRATIC, END2), fr(" Quadratic MPS files not currently supported."),
    msg(MSG_RANGE_VALUES_DISABLED, END2), fr(" Range values can't be reported when range"), fr(" analysis is disabled."),
    msg(MSG_QRAND_SET, ENDP), fr(" Sets may not be intialized with @QRAND."),
    msg(MSG_QRAND_ONE_ATTRIBUTE, ENDP), fr(" Only one attribute may be intitialized in an @QRAND statement."),
    msg(MSG_QRAND_DENSE, ENDP), fr(" Attributes initialized with @QRAND must belong to dense sets."),
    msg(MSG_BAD_SEED, ENDP), fr(" Invalid seed."),
    msg(MSG_IMPLICIT_SET, ENDP), fr(" Invalid implicit set definition."),
    msg(MSG_SOLVER_API, END1), body(body191),
    msg(MSG_WKX_GONE, ENDP), fr(" @WKX() no longer supported. Use @OLE() instead."),
    msg(MSG_NO_SOLUTION_AVAILABLE, END2), fr(" A solution is not available for this model."),
    msg(MSG_ENV_CREATE, END2), fr(" Unable to create environment data structure."),
    msg(MSG_WRITE_FAILED, END2), fr(" An error occurred while attempting to write to a file."),
    msg(MSG_NO_DUALS, END2),
        fr(" A dual solution does not exist for this model.  Only the"),
        fr(" primal will be displayed."),
    msg(MSG_DEBUG_INTEGER, END2), fr(" Integer programs may not currently be debugged."),
    msg(MSG_NOT_CONVEX, END2),
        fr(" Quadratic model is not convex.  Please verify model is"),
        fr(" correct, or disable quadratic recognition."),
    msg(MSG_DUALS_FAILED, END2),
        fr(" Unable to compute dual solution.  Try turning off dual"),
        fr(" computations and re-solving. API code:"), ii(1, 0),
    msg(MSG_LOCALLY_INFEASIBLE, END2),
        fr(" The model is locally infeasible.  However, feasible solutions"),
        fr(" may or may not exist in other regions.  Consider invoking the"),
        fr(" global solver or the multistart feature."),
    msg(MSG_ROW_BOUND, END2), fm(" Bound too large for a row-oriented model statement:"), fr("   "), nam(0),
    msg(MSG_SHARED_PREFIX, END2),
        fm(" Variable names that share their first 8 characters share one"),
        fm(" variable's bounds and declarations:"), fr("   "), nam(0),
    msg(MSG_POORLY_SCALED, END2),
        fr(" The model is poorly scaled. The units of the rows and"),
        fr(" variables should be changed so the coefficients cover"),
        fr(" a much smaller range."),
    msg(MSG_LINEARIZE_GLOBAL, END2),
        fr(" A model may not be solved with linearization and the"),
        fr(" global solver simultaneously enabled.  Linearization"),
        fr(" will be temporarily disabled."),
    msg(MSG_RUN_STOPPED, END2), fr(" The run was asked to stop by a signal and ends here:"), fr(), txt(8),
    msg(MSG_OUTPUT_SKIPPED, END2), body(body211),
    msg(MSG_SHEET_LINK_REASON, ENDP), body(body212),
    msg(MSG_HOST_LINE_LENGTH, END2),
        fr(" The calling program handed over a command line whose length"),
        fr(" is outside 0 to 202: the line is refused, and the session"),
        fr(" ends here. The length:"), ii(1, 0),
    msg(MSG_ENGINE_BUSY, END2),
        fr(" The engine is at work on another context record in"),
        fr(" this thread (a call-back called it): the call is refused."),
    msg(MSG_SERIOUS, END2), fr(" The optimizer failed due to a serious error.  Please refer"),
        fr(" to your documentation under Appendix B, \"Error Messages\"."),
};

// rising - whether the numbers rise through the table, so that no message has two entries.
constexpr bool rising() {
    // The table's Msg numbers must rise strictly, which also rules out two entries for one number.
    // The static_assert below checks this at compile time, so a misplaced or repeated number stops
    // the build.
    int32_t last = -1;
    for (const Item& it : MSGTAB) {
        if (it.op != Op::Msg) continue;
        if (it.v <= last) return false;
        last = it.v;
    }
    return true;
}
static_assert(rising(), "MSGTAB: message numbers out of order or repeated");

// field - the characters of a text argument shown: its first w, or all of it for w 0.
int32_t field(int32_t w, size_t size) {
    // The shown width is w when 0 < w < size; otherwise the whole field. With a field shorter than
    // 132, nam(132) shows the whole field; w 0 always does.
    int32_t n = static_cast<int32_t>(size);
    return w > 0 && w < n ? w : n;
}

// find - the index of message n's entry, or -1.
int32_t find(int32_t n) {
    // A linear scan over every item; only Msg items are matched, so a literal's v of 0 cannot be
    // mistaken for message 0.
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(MSGTAB)); ++i)
        if (MSGTAB[i].op == Op::Msg && MSGTAB[i].v == n) return i;
    return -1;
}

}  // namespace

// Writes the body of message n to unit and sets end. Unknown numbers return false, write nothing
// and leave end unchanged.
bool MSGBODY(int32_t* wa, TVRTYPE& ctx, int32_t unit, int32_t n, MsgEnd& end) {
    int32_t i = find(n);
    if (i < 0) return false;
    // The table's ending comes first; a Body item may replace it with its function's return value.
    end = MSGTAB[i].end;
    // Only Fmt and Free open a line. Appending items placed at the start of a body or right after
    // a Blank have no open line to go to and are not written.
    Line l;
    bool open = false;
    // Walks the items after the Msg until the next message's entry or the end of the table.
    for (++i; i < static_cast<int32_t>(std::size(MSGTAB)) && MSGTAB[i].op != Op::Msg; ++i) {
        const Item& it = MSGTAB[i];
        // In the callable-library build, a LibEnd item ends the body; in other builds it is
        // skipped. The break still leaves the last open line to be written after the loop.
        if (it.op == Op::LibEnd && LIBBLD()) break;
        switch (it.op) {
        case Op::Fmt:
        case Op::Free:
            // A new line first writes the one being built, so each Fmt or Free item starts its own
            // output line.
            if (open) emit(ctx, unit, l);
            l = start(it.op == Op::Free);
            if (it.s) l.put(it.s);
            open = true;
            break;
        case Op::Blank:
            // The open line is written before the empty one, so text is never placed after the
            // blank line by mistake.
            if (open) emit(ctx, unit, l);
            open = false;
            SKIPLN(ctx, unit, 1);
            break;
        case Op::Lit: l.put(it.s); break;
        // it.v is 1-based, so ii(3, 10) prints MSGINT[2] in 10 columns.
        case Op::Int: l.put(fmt_i(ctx.MSGINT[it.v - 1], it.w > 0 ? it.w : 12)); break;
        case Op::Txt: l.put(ctx.MSGTXT, field(it.w, sizeof ctx.MSGTXT)); break;
        case Op::Nam: l.put(ctx.MSGNAM, field(it.w, sizeof ctx.MSGNAM)); break;
        case Op::SetName: putname(wa, ctx, l, MsgObj::Set, ctx.MSGINT[it.v - 1], 0, LINCAP); break;
        case Op::Lines: l.put(fmt_i(ctx.NLINES, it.w)); break;
        // The body function writes its own lines straight to unit, and its return value becomes
        // the ending.
        case Op::Body: end = it.fn(wa, ctx, unit); break;
        case Op::Msg:
        case Op::LibEnd: break;
        }
    }
    // The line still being built when the body ends is written here.
    if (open) emit(ctx, unit, l);
    return true;
}
