// The message table and the writer of message bodies.
#include "msgtab.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include "io.h"
#include "numfmt.h"

namespace {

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

struct Item {
    Op op;
    int32_t v;
    int16_t w;
    MsgEnd end;
    const char* s;
    BodyFn fn;
};

constexpr MsgEnd END2 = MsgEnd::Two, END1 = MsgEnd::One, ENDP = MsgEnd::Pos;

constexpr Item msg(int32_t n, MsgEnd e) { return {Op::Msg, n, 0, e, nullptr, nullptr}; }
constexpr Item fm(const char* s = nullptr) { return {Op::Fmt, 0, 0, END2, s, nullptr}; }
constexpr Item fr(const char* s = nullptr) { return {Op::Free, 0, 0, END2, s, nullptr}; }
constexpr Item blank() { return {Op::Blank, 0, 0, END2, nullptr, nullptr}; }
constexpr Item lit(const char* s) { return {Op::Lit, 0, 0, END2, s, nullptr}; }
constexpr Item ii(int32_t k, int16_t w) { return {Op::Int, k, w, END2, nullptr, nullptr}; }
constexpr Item txt(int16_t w) { return {Op::Txt, 0, w, END2, nullptr, nullptr}; }
constexpr Item nam(int16_t w) { return {Op::Nam, 0, w, END2, nullptr, nullptr}; }
constexpr Item setname(int32_t k) { return {Op::SetName, k, 0, END2, nullptr, nullptr}; }
constexpr Item nlines(int16_t w) { return {Op::Lines, 0, w, END2, nullptr, nullptr}; }
constexpr Item body(BodyFn f) { return {Op::Body, 0, 0, END2, nullptr, f}; }
constexpr Item libend() { return {Op::LibEnd, 0, 0, END2, nullptr, nullptr}; }

constexpr int32_t LINCAP = 200;   // a message line's buffer

// Line - one message line being built; cut at the buffer's capacity.
struct Line {
    char b[LINCAP];
    int32_t n = 0;
    void put(const char* s, int32_t len) {
        int32_t k = std::min(len, LINCAP - n);
        if (k > 0) { std::memcpy(b + n, s, k); n += k; }
    }
    void put(const char* s) { put(s, static_cast<int32_t>(std::strlen(s))); }
    void put(const std::string& s) { put(s.data(), static_cast<int32_t>(s.size())); }
};

// start - begins a line: a free-form line with its leading blank.
Line start(bool free) {
    Line l;
    if (free) l.put(" ", 1);
    return l;
}

// emit - writes the line without its trailing blanks and NUL characters.
void emit(TVRTYPE& ctx, int32_t unit, const Line& l) {
    int32_t n = l.n;
    while (n > 0 && (l.b[n - 1] == ' ' || l.b[n - 1] == 0)) --n;
    WRTLIN(ctx, unit, l.b, n);
}

// line - writes one line of literal text.
void line(TVRTYPE& ctx, int32_t unit, bool free, const char* s) {
    Line l = start(free);
    l.put(s);
    emit(ctx, unit, l);
}

const MsgLookups& lookups(TVRTYPE& ctx) {
    static constexpr MsgLookups own{MSGOBJNAM, MSGPARRNG, MSGNONUNQ, MSGSLVERR};
    return ctx.MSGLKP ? *ctx.MSGLKP : own;
}

// putname - appends an object's name, at most cap characters and never past the line's end.
void putname(int32_t* wa, TVRTYPE& ctx, Line& l, MsgObj kind, int32_t num, int32_t num2, int32_t cap) {
    cap = std::min(cap, LINCAP - l.n);
    if (cap <= 0) return;
    char b[LINCAP];
    int32_t n = lookups(ctx).name(wa, ctx, kind, num, num2, b, cap);
    n = std::clamp(n, 0, cap);
    while (n > 0 && (b[n - 1] == ' ' || b[n - 1] == 0)) --n;
    l.put(b, n);
}

// incmd - copies a line built for a message into the command line, whose former content is
// lost.
void incmd(TVRTYPE& ctx, const Line& l) {
    int32_t n = std::min<int32_t>(l.n, CMDCAP);
    std::memset(ctx.CMDLIN, ' ', CMDCAP);
    std::memcpy(ctx.CMDLIN, l.b, n);
}

// cmdname - writes a line of a literal and an object's name, built in the command line.
void cmdname(int32_t* wa, TVRTYPE& ctx, int32_t unit, const char* text, MsgObj kind, int32_t num,
             int32_t cap) {
    Line l = start(false);
    l.put(text);
    putname(wa, ctx, l, kind, num, 0, cap);
    incmd(ctx, l);
    emit(ctx, unit, l);
}

// Model is ill defined: names the expression by its row name or its number.
MsgEnd body63(int32_t* wa, TVRTYPE& ctx, int32_t unit) {
    line(ctx, unit, false, " Model is ill defined.");
    SKIPLN(ctx, unit, 1);
    line(ctx, unit, true, " Check for undefined indices and/or conditions in expression: ");
    Line l = start(false);
    l.put(" ");
    if (ctx.MSGINT[1] > 0) putname(wa, ctx, l, MsgObj::RowName, ctx.MSGINT[1], 0, LINCAP);
    else l.put(std::to_string(std::abs(static_cast<int64_t>(ctx.MSGINT[0]))));   // its magnitude
    emit(ctx, unit, l);
    return END2;
}

// Fixed rows with non-unique roots: the count and the first three row/variable pairs.
MsgEnd body66(int32_t* wa, TVRTYPE& ctx, int32_t unit) {
    int32_t rows[3] = {0, 0, 0}, vars[3] = {0, 0, 0};
    int32_t cnt = lookups(ctx).nonunique(wa, ctx, rows, vars);
    Line l = start(true);
    l.put(" Warning: Total fixed rows with non-unique roots: ");
    l.put(fmt_i(cnt, 12));
    emit(ctx, unit, l);
    line(ctx, unit, true,
         cnt > 3 ? " The first three non-unique root row and variable pairs are:"
         : cnt >= 2 ? " The non-unique root row and variable pairs are:"
                    : " The non-unique root row and variable pair is:");
    for (int32_t k = 0; k < std::min(cnt, 3); ++k) {
        Line p;                          // the pair, built in the command line
        p.put("    ");
        putname(wa, ctx, p, MsgObj::Row, rows[k], 0, CMDCAP - 5 - p.n);
        p.put(", ");
        putname(wa, ctx, p, MsgObj::Column, vars[k], 0, CMDCAP - 5 - p.n);
        p.n = std::min(p.n, CMDCAP - 5);
        incmd(ctx, p);
        Line o = start(true);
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
    putname(wa, ctx, l, MsgObj::Attribute, ctx.MSGINT[0], ctx.MSGINT[1], LINCAP);
    emit(ctx, unit, l);
    return END2;
}

// Unable to solve for a fixed variable: the variable and the row, each sized to the width.
MsgEnd body72(int32_t* wa, TVRTYPE& ctx, int32_t unit) {
    int32_t cap = std::min<int32_t>(196, std::max<int32_t>(ctx.LINLEN, 0));
    line(ctx, unit, false, " Unable to solve for fixed variable:");
    cmdname(wa, ctx, unit, "    ", MsgObj::Column, ctx.MSGINT[1], cap);
    line(ctx, unit, false, " in constraint:");
    cmdname(wa, ctx, unit, "    ", MsgObj::Row, ctx.MSGINT[0], cap);
    return END2;
}

// Bound beyond the engine's infinity.
MsgEnd body74(int32_t* wa, TVRTYPE& ctx, int32_t unit) {
    Line l = start(false);
    l.put(" Magnitude of bound exceeds: ");
    l.put(fmt_es(ctx.INFVAL, 12, 4));
    emit(ctx, unit, l);
    cmdname(wa, ctx, unit, " On variable: ", MsgObj::Column, ctx.MSGINT[0], 180);
    return END2;
}

MsgEnd body75(int32_t* wa, TVRTYPE& ctx, int32_t unit) {
    cmdname(wa, ctx, unit, " Conflicting bounds on variable: ", MsgObj::Column, ctx.MSGINT[0], 100);
    return END2;
}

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
    f.put(ctx.MSGTXT, 196);
    emit(ctx, unit, f);
    SKIPLN(ctx, unit, 1);
    line(ctx, unit, false, " on line:");
    SKIPLN(ctx, unit, 1);
    Line l = start(false);
    l.put("    ");
    l.put(ctx.CMDLIN, std::clamp<int32_t>(std::min(ctx.CMDLEN, ctx.LINLEN - 5), 0, CMDCAP));
    emit(ctx, unit, l);
    return END2;
}

// Unrecognized variable: the first word of the command line.
MsgEnd body102(int32_t*, TVRTYPE& ctx, int32_t unit) {
    Line l = start(false);
    l.put(" Unrecognized variable name: ");
    int32_t n = 0;
    while (n < CMDCAP && ctx.CMDLIN[n] != ' ' && ctx.CMDLIN[n] != 0) ++n;
    l.put(ctx.CMDLIN, n);
    emit(ctx, unit, l);
    return END2;
}

// Invalid parameter value: the range of parameter MSGINT 1.
MsgEnd body129(int32_t*, TVRTYPE& ctx, int32_t unit) {
    line(ctx, unit, true, " The parameter value was invalid.");
    MsgParRange r{};
    if (!lookups(ctx).parrange(ctx, ctx.MSGINT[0], r)) return END2;
    if (r.type == 1) {
        line(ctx, unit, true, " An integer value was expected in the range of:");
        Line l = start(true);
        l.put(fmt_i(r.imin, 12));
        if (r.imax == -1) l.put(" to +inf.");
        else { l.put(" to "); l.put(fmt_i(r.imax, 12)); }
        emit(ctx, unit, l);
    } else if (r.type == 2) {
        line(ctx, unit, true, " A decimal value was expected in the range of:");
        Line l = start(true);
        l.put("   ");
        l.put(fmt_free_real(r.rmin, 15));
        if (r.rmax == -1.0f) l.put(" to +inf.");
        else { l.put(" to "); l.put(fmt_free_real(r.rmax, 15)); }
        emit(ctx, unit, l);
    } else if (r.type == 0) {
        return END1;
    }
    return END2;
}

// Names in both the model and the data: the members MSGINT 1 to 3 that are not 0.
MsgEnd body146(int32_t* wa, TVRTYPE& ctx, int32_t unit) {
    line(ctx, unit, false, " The following names appeared in the model and the data:");
    for (int k = 0; k < 3; ++k) {
        if (ctx.MSGINT[k] == 0) continue;
        Line l = start(true);
        l.put("   ");
        putname(wa, ctx, l, MsgObj::Member, ctx.MSGINT[k], 0, LINCAP);
        emit(ctx, unit, l);
    }
    return END1;
}

// Solver library error: the code, the routine and the library's own text.
MsgEnd body191(int32_t*, TVRTYPE& ctx, int32_t unit) {
    Line l = start(true);
    l.put(" The PERVA API returned the following error code:");
    l.put(fmt_i(ctx.MSGINT[0], 12));
    emit(ctx, unit, l);
    Line r = start(false);
    r.put("  PERVA API routine: ");
    r.put(ctx.MSGTXT, 64);
    emit(ctx, unit, r);
    char b[LINCAP];
    int32_t n = lookups(ctx).solvererr(ctx, ctx.MSGINT[0], b, LINCAP - 2);
    Line t = start(false);
    t.put("  ");
    t.put(b, std::clamp<int32_t>(n, 0, LINCAP - 2));
    emit(ctx, unit, t);
    return END1;
}

// MSGTAB - one entry per message number: msg(number, ending), then its lines and items.
constexpr Item MSGTAB[] = {
    msg(0, END2), fr(" The model generator ran out of memory."),
    msg(1, END2), fr(" Too many lines of text in model."),
    msg(2, END2), fr(" Too many characters in model text."),
    msg(3, END2),
        fr(" Overlength line, characters may have been lost off end."),
        fr(" Use  carriage  return  to  break  up over several input"),
        fr(" lines."),
    msg(4, END2), fm(" Valid lines are 1 to"), nlines(6), lit(". Type 'ALL' to reference all lines."),
    msg(5, END2), fr(" There is no current model."),
    msg(6, END2), fr(" Too many nested TAKE commands."),
    msg(7, END2), fm(" Unable to open file: "), txt(64),
    msg(8, END2), fr(" Too many consecutive command errors. Revert to terminal input."),
    msg(11, ENDP), fr(" Invalid input.  A syntax error has occurred."),
    msg(12, ENDP), fr(" Unmatched parenthesis."),
    msg(13, END2), fr(" A specified spreadsheet range was not found."), fr("    "), nam(0),
    msg(14, ENDP), fr(" Not enough temporary operator stack space."),
    msg(15, ENDP), fr(" No relational operator found."),
    msg(16, ENDP), fr(" All model objects must have the same parent set for this"), fr(" operation."),
    msg(17, ENDP), fr(" Not enough index stack space."),
    msg(18, ENDP), fr(" Out of set stack space."),
    msg(19, ENDP), fr(" Invalid use of @INDEX() function."),
    msg(20, ENDP), fr(" Improper use of set name."),
    msg(21, ENDP), fr(" Improper use of attribute name."),
    msg(22, ENDP), fr(" Too many inequality or equality relations."),
    msg(23, ENDP), fr(" Improper number of arguments."),
    msg(24, ENDP), fr(" Invalid set name."),
    msg(26, ENDP), fr(" Improper number of index variables."),
    msg(27, ENDP), fr(" The following spreadsheet range is discontinuous:"), fr("    "), nam(0),
    msg(28, ENDP), fm(" Invalid use of a row name."),
    msg(29, ENDP),
        fr(" Invalid number of values in a DATA: or an INIT: statement."),
        fr(" The number of required arguments is "), ii(2, 0), lit("."),
    msg(30, ENDP), fr(" A general failure occurred while attempting a link to Excel."),
    msg(31, ENDP), fm(" Invalid argument list for an @TEXT() function call."),
    msg(32, ENDP), fm(" Attempt to import a blank set member name."),
    msg(33, ENDP), fm(" Invalid argument list for an @OLE() function call."),
    msg(34, ENDP), fm(" Range lengths must be identical when importing derived sets."),
    msg(35, ENDP), fm(" Unrecognized name in an output function."),
    msg(36, ENDP), fm(" Attempt to import invalid primitive set element name: "), nam(132),
    msg(37, ENDP), fm(" Name already in use: "), nam(32), fr(" Choose a different name."),
    msg(38, END2), fr(" The ODBC server returned the following error message:"), blank(), fr(" "), nam(0),
    msg(39, ENDP),
        fm(" The following set element was not derived from its"),
        fm(" parent primitive set: "), nam(132),
    msg(40, ENDP), fm(" Invalid number of derived set index elements."),
    msg(41, ENDP), fm(" Out of attribute index space."),
    msg(42, END2), fm(" Explicit variable in set condition for set:"), fr("   "), setname(2),
    msg(43, END2), fm(" Executor error in set condition for set:"), fr("   "), setname(2),
    msg(44, ENDP), fm(" Unterminated condition."),
    msg(45, ENDP), fm(" Invalid argument list for an @ODBC function call."),
    msg(46, END2), fr(" Inadmissable file name:"), fm(), lit("    "), txt(196),
    msg(47, END2), fr(" Too many files open:"), fm(), lit("    "), txt(196),
    msg(48, END2), fr(" Unable to open file:"), fm(), lit("    "), txt(196),
    msg(49, END2), fr(" Error reading file:"), fm(), lit("    "), txt(196),
    msg(50, ENDP), fm(" Improper use of @FOR() function."),
    msg(51, ENDP), fm(" Ran out of generator memory compiling model."),
    msg(52, ENDP), fm(" Improper use of @IN() function."),
    msg(53, ENDP), fm(" Unable to locate range name: "), nam(132),
    msg(54, ENDP), fm(" Error ("), ii(2, 1), lit(") reading spreadsheet."),
    msg(55, END2), fm(" Unable to open @TEXT data file:"), blank(), fm(), lit("    "), txt(196),
    msg(56, END2), fm(" Error reading from @TEXT data file:"), blank(), fm(), lit("    "), txt(196),
    msg(57, END2), body(body57),
    msg(58, ENDP),
        fm(" Not enough values found in @TEXT data file:"),
        blank(),
        fm(), lit("    "), txt(196),
        blank(),
        fm(), ii(2, 10), lit(" values needed"),
        fm(), ii(3, 10), lit(" values found"),
    msg(59, ENDP),
        fm(" Too many values encountered in @TEXT data file:"),
        blank(),
        fm(), lit("    "), txt(196),
    msg(60, ENDP), fm(" File name required in an @TEXT() input operation."),
    msg(61, END2), fm(" Command disregarded."),
    msg(62, END2), fm(" Ran out of work space in model generation. ("), ii(1, 1), lit(")"),
    msg(63, END2), body(body63),
    msg(64, END2), fm(" Too many nested @FOR operators."),
    msg(65, END2), fm(" Improper use of @WARN() function."),
    msg(66, END2), body(body66),
    msg(67, END2), fm(" Ran out of space for row nonzero lists."),
    msg(68, END2), fm(" Multiple objective functions in model."),
    msg(69, END2), fm(" Undefined arithmetic operation in constraint:"), ii(1, 6), lit("."),
    msg(70, END2), body(body70),
    msg(71, END2),
        fm(" Improper use of a variable domain function"),
        fm(" (e.g., @GIN, @BIN, @FREE or @BND)."),
    msg(72, END2), body(body72),
    msg(73, END2), fm(" User interrupt during structural analysis."),
    msg(74, END2), body(body74),
    msg(75, END2), body(body75),
    msg(76, END2), fm(" Error generating model."),
    msg(77, END2), fm(" Arithmetic error generating model. ("), ii(3, 10), lit(")"),
    msg(80, END2), fm(" Not enough work space generating model."),
    msg(81, END2), fm(" No feasible solution found."),
    msg(82, END2), fm(" Unbounded solution."),
    msg(84, END2), fm(" Not enough linear form space - break up long expressions."),
    msg(85, END2), fm(" Stack overflow. Expression too complex. ("), ii(1, 5), ii(2, 5), ii(3, 5), lit(")"),
    msg(86, END2), body(body86),
    msg(87, END2), fm(" Improper use of @IN function."),
    msg(88, END2), fm(" Solution is currently undefined."),
    msg(89, END2), fm(" Runtime error in solver routines.  Contact PERVA Systems."),
    msg(90, END2), fm(" User interrupt during model generation."),
    msg(91, END2), fm(" Invalid runtime parameter value."),
    msg(92, END2),
        fm(" Warning: The current solution may be nonoptimal/infeasible"),
        fm(" for the current model."),
    msg(93, END2), fm(" Invalid switch in command line."),
    msg(95, END2), fm(" The solver was interrupted prior to completion."),
    msg(96, END2),
        fr(" Warning: Several TAVRO names may have been transformed into a"),
        fr(" single PERVA name."),
    msg(97, END2), fm(" Unrecognized model syntax near line:"), ii(1, 6), lit(" on input"),
    msg(98, END2),
        fm(" Model syntax error near line:"), ii(1, 6), lit(" on input"),
        fr(" Translation not complete!"),
    msg(99, END2), fm(" Syntax error - expected variable"),
    msg(100, END2), fm(" Syntax error - expected number"),
    msg(101, END2), fm(" Error ("), ii(1, 1), lit(") writing worksheet file: "), txt(64),
    msg(102, END2), body(body102),
    msg(103, END2), fm(" Attempt to write too many values to output sheet."),
    msg(104, END2),
        fm(" Model not solved yet, or the model has been solved"),
        fm(" and doesn't contain any variables and constraints."),
    msg(105, END2), fm(" Use a different file name for output."),
    msg(106, END2), fm(" Minimum and maximum values for width are:"), ii(1, 5), ii(2, 5),
    msg(107, END2), fm(" Invalid @POINTER() index value:"), ii(1, 5),
    msg(109, END2), fm(" Iteration limit exceeded/optimizer interrupted."),
    msg(110, END2), fm(" Passwords are limited to"), ii(1, 4), lit(" characters."),
    msg(111, END2), fm(" Command not available when model is hidden."),
    msg(112, END2), fm(" Incorrect password ... model remains hidden."),
    msg(113, END2),
        fm(" LOOK/SAVE failed ... the following line is too long:"), ii(1, 8),
        fm(" Increase the terminal width."),
    msg(114, END2), fm(" Password verification failed ... model will not be hidden."),
    msg(115, END2), fm(" Argument list too long ... command disregarded."),
    msg(116, END2), fm(" The maximum number of characters in a file name is:"), ii(1, 4),
    msg(117, END2), fm(" Invalid command: "), txt(64), fm(" Type 'COM' to see valid commands."),
    msg(118, END2), fm(" Ambiguous command: "), txt(64), fm(" Type 'COM' to see valid commands."),
    // The batch give-up of the command interpreter (the sixth consecutive bad command).
    msg(119, END2), fm(" Too many consecutive command errors in batch mode. Session ended."),
    msg(120, END2), fm(" Unable to write CNF file to startup and working directories."),
    msg(121, END2), fm(" Range analysis not allowed on integer programming models."),
    msg(122, END2), fm(" Range reports not possible when range analysis is disabled."),
    msg(123, END2),
        fm(" Models must be linear and either infeasible or unbounded in"),
        fm(" order to be debugged."),
    msg(124, ENDP), fr(" Attempt to initialize an attribute of a null set."),
    msg(125, END2), fr(" The following set contains no members: "), setname(1),
    msg(126, END2), fm(" The following variable name was not recognized: "), fm(), lit("    "), nam(132),
    msg(127, END2), fm(" The following variable is of a different dimension:"), fm(), lit("    "), nam(132),
    msg(128, END2), fm(" The parameter index must be between 1 and"), ii(2, 3), lit("."),
    msg(129, END2), body(body129),
    msg(130, END2), fm(" The following parameter name was not recognized: "), nam(6),
    msg(131, END2), fm(" Unable to write parameters to configuration file."),
    msg(132, END2), fr(" One or more errors occurred while reading configuration file."),
    msg(133, END2), fr(" Unable to initialize spreadsheet for OLE transfers."),
    msg(134, END2), fr(" Unable to complete all output operations."),
    msg(135, END2), fr(" Solver time limit exceeded."),
    msg(136, END2), fm(" Error ("), ii(1, 1), lit(") performing @TEXT() output operation."),
    msg(137, END2), fm(" Spreadsheet file format not recognized."),
    msg(138, END2), fm(" Too many nested divert files."),
    msg(139, END2), fm(" Divert command failed.  Unable to open file."),
    msg(140, END2),
        fm(" Dual values were requested by an output function"),
        fm(" while the solver was in 'Primals Only' mode."),
    msg(141, END2), fm(" Range values were requested on a row that was"), fm(" substituted from the model."),
    msg(142, END2),
        fm(" An unexpected error occurred.  Please contact PERVA."),
        fm(" Systems Technical Support."),
    msg(143, END2),
        fm(" Output operation failed. Model objects not of same length:"),
        blank(),
        fr("    "), nam(196),
    msg(144, ENDP), fm(" Invalid argument list for @POINTER function."),
    msg(145, END2), fm(" Error ("), ii(1, 1), lit(") performing @POINTER() output operation."),
    msg(146, END1), body(body146),
    msg(147, END2), fm(" Unable to evaluate all @WARN() functions."),
    msg(148, ENDP), fm(" @OLE() function not supported on this platform."),
    msg(149, ENDP), fm(" Worksheet functions not supported on this platform."),
    msg(150, ENDP), fm(" ODBC interface not supported on this platform."),
    msg(151, ENDP), fm(" @POINTER() not supported on this platform."),
    msg(152, END2), fm(" Command not supported on this platform."),
    msg(153, ENDP), fm(" Set definitions not allowed in init sections."),
    msg(154, ENDP), fm(" Attempt to redefine a previously defined set."),
    msg(155, ENDP), fm(" Set member names may not be omitted in Data statements."),
    msg(156, ENDP), fm(" Incorrect number of arguments in a Data statement."),
        fr("    Argument count must be a multiple of: "), ii(2, 0),
        fr("               Number of arguments found: "), ii(3, 0), libend(),
        fr("                              Parent set: "), setname(4),
    msg(157, ENDP), fm(" Attempt to use @INDEX() on an undefined set."),
    msg(158, ENDP), fm(" A set member name was expected."),
    msg(159, ENDP),
        fm(" The following derived set member is not contained"),
        fr(" in its parent set: "), nam(0),
    msg(160, ENDP), fm(" Only one set may be defined in each data statement."),
    msg(161, ENDP), fm(" Set transfers not allowed with @WKX. Use @OLE instead."),
    msg(162, END2),
        fm(" Mixed data types (text and numeric) in a single"),
        fr(" spreadsheet range: "), nam(0),
    msg(163, ENDP), fm(" Invalid number of data values for object:"), fr("   "), nam(0),
    msg(164, ENDP), fr(" Invalid TAVRO name:"), fr("   "), nam(0),
    msg(165, ENDP), fr(" Set exports not supported with this function."),
    msg(166, END2), fr(" Attempt to output objects of varying length to a"), fm(" tabular device."),
    msg(167, END2),
        fr(" Incorrect number of ranges specified: "), ii(1, 0),
        fr(" Number of ranges required:            "), ii(2, 0),
    msg(168, ENDP), fr(" Output modifiers not allowed on text data."),
    msg(169, ENDP), fr(" Runtime input of set members is not allowed."),
    msg(172, END2), fr(" Internal solver error.  Contact PERVA Systems."),
    msg(173, END2),
        fr(" A numeric error occurred in the solver. Check for potentially"),
        fr(" undefined arithmetic operations in the model's constraints."),
    msg(174, END2), fr(" Out of memory in preprocessor."),
    msg(175, END2), fr(" Out of memory in solver."),
    msg(176, END2), fr(" Out of memory during solver postprocessing."),
    msg(177, END2), fr(" Error allocating set:"), fr("   "), setname(2),
    msg(178, END2), fr(" Out of stack space allocating set:"), fr("   "), setname(2),
    msg(179, END2),
        fr(" The MPS reader had to patch names to make them compatible:"),
        fr("    var names patched: "), ii(1, 0),
        fr("    row names patched: "), ii(2, 0),
        fr(" Name collisions may have occurred."),
    msg(180, END2), fr(" Unable to create model data structure."),
    msg(181, END2), fr(" Error extracting MPS data from model structure."),
    msg(182, END2),
        fr(" Error in MPS file on line number: "), ii(1, 0),
        blank(),
        fr(" Text of invalid line:"),
        fr(), nam(0),
    msg(183, END2), fr(" Quadratic MPS files not currently supported."),
    msg(184, END2), fr(" Range values can't be reported when range"), fr(" analysis is disabled."),
    msg(186, ENDP), fr(" Sets may not be intialized with @QRAND."),
    msg(187, ENDP), fr(" Only one attribute may be intitialized in an @QRAND statement."),
    msg(188, ENDP), fr(" Attributes initialized with @QRAND must belong to dense sets."),
    msg(189, ENDP), fr(" Invalid seed."),
    msg(190, ENDP), fr(" Invalid implicit set definition."),
    msg(191, END1), body(body191),
    msg(192, ENDP), fr(" @WKX() no longer supported. Use @OLE() instead."),
    msg(193, END2), fr(" A solution is not available for this model."),
    msg(194, END2), fr(" Unable to create environment data structure."),
    msg(195, END2), fr(" An error occurred while attempting to write to a file."),
    msg(196, END2),
        fr(" A dual solution does not exist for this model.  Only the"),
        fr(" primal will be displayed."),
    msg(197, END2), fr(" Integer programs may not currently be debugged."),
    msg(198, END2),
        fr(" Quadratic model is not convex.  Please verify model is"),
        fr(" correct, or disable quadratic recognition."),
    msg(200, END2),
        fr(" Unable to compute dual solution.  Try turning off dual"),
        fr(" computations and re-solving. API code:"), ii(1, 0),
    msg(201, END2),
        fr(" The model is locally infeasible.  However, feasible solutions"),
        fr(" may or may not exist in other regions.  Consider invoking the"),
        fr(" global solver or the multistart feature."),
    msg(202, END2), fm(" Bound too large for a row-oriented model statement:"), fr("   "), nam(0),
    msg(203, END2),
        fm(" Variable names that share their first 8 characters share one"),
        fm(" variable's bounds and declarations:"), fr("   "), nam(0),
    msg(205, END2),
        fr(" The model is poorly scaled. The units of the rows and"),
        fr(" variables should be changed so the coefficients cover"),
        fr(" a much smaller range."),
    msg(206, END2),
        fr(" A model may not be solved with linearization and the"),
        fr(" global solver simultaneously enabled.  Linearization"),
        fr(" will be temporarily disabled."),
    msg(9999, END2), fr(" The optimizer failed due to a serious error.  Please refer"),
        fr(" to your documentation under Appendix B, \"Error Messages\"."),
};

// field - the characters of a text argument shown: its first w, or all of it for w 0.
int32_t field(int32_t w, size_t size) {
    int32_t n = static_cast<int32_t>(size);
    return w > 0 && w < n ? w : n;
}

// find - the index of message n's entry, or -1.
int32_t find(int32_t n) {
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(MSGTAB)); ++i)
        if (MSGTAB[i].op == Op::Msg && MSGTAB[i].v == n) return i;
    return -1;
}

}  // namespace

bool MSGBODY(int32_t* wa, TVRTYPE& ctx, int32_t unit, int32_t n, MsgEnd& end) {
    int32_t i = find(n);
    if (i < 0) return false;
    end = MSGTAB[i].end;
    Line l;
    bool open = false;
    for (++i; i < static_cast<int32_t>(std::size(MSGTAB)) && MSGTAB[i].op != Op::Msg; ++i) {
        const Item& it = MSGTAB[i];
        if (it.op == Op::LibEnd && LIBBLD()) break;
        switch (it.op) {
        case Op::Fmt:
        case Op::Free:
            if (open) emit(ctx, unit, l);
            l = start(it.op == Op::Free);
            if (it.s) l.put(it.s);
            open = true;
            break;
        case Op::Blank:
            if (open) emit(ctx, unit, l);
            open = false;
            SKIPLN(ctx, unit, 1);
            break;
        case Op::Lit: l.put(it.s); break;
        case Op::Int: l.put(fmt_i(ctx.MSGINT[it.v - 1], it.w > 0 ? it.w : 12)); break;
        case Op::Txt: l.put(ctx.MSGTXT, field(it.w, sizeof ctx.MSGTXT)); break;
        case Op::Nam: l.put(ctx.MSGNAM, field(it.w, sizeof ctx.MSGNAM)); break;
        case Op::SetName: putname(wa, ctx, l, MsgObj::Set, ctx.MSGINT[it.v - 1], 0, LINCAP); break;
        case Op::Lines: l.put(fmt_i(ctx.NLINES, it.w)); break;
        case Op::Body: end = it.fn(wa, ctx, unit); break;
        case Op::Msg:
        case Op::LibEnd: break;
        }
    }
    if (open) emit(ctx, unit, l);
    return true;
}
