// Numbered messages: the message writer, its header, the position display and @WARN.
#include "messages.h"
#include <algorithm>
#include <cstring>
#include <string>
#include "ctx_params.h"
#include "hostcb.h"
#include "io.h"
#include "msgtab.h"
#include "numfmt.h"

// ERRHOOK - called once at the start of every message that is written; does nothing.
void ERRHOOK() {}

// ERRHDR - the header " [Error Code:nnnnn]" between blank lines; none on the screen while the
// host shows messages in its error dialog.
void ERRHDR(TVRTYPE& ctx, int32_t unit, int32_t n) {
    if (parwrk(ctx).ERRDLG != 0 && unit == ctx.SCRUNT) return;
    SKIPLN(ctx, unit, 1);
    std::string h = " [Error Code:" + fmt_i(n, 5) + "]";
    WRTLIN(ctx, unit, h.data(), static_cast<int32_t>(h.size()));
    SKIPLN(ctx, unit, 1);
}

// ERRMSH - message n for a host (see MSGWRT).
TAVRO_EXPORT void ERRMSH(int32_t* wa, TVRTYPE& ctx, int32_t& n) {
    const EngineHold hold(ctx);
    if (hold.held) MSGWRT(wa, ctx, n);
}

// MSGWRT - writes message n on the screen (recorded for the host's error dialog) and, while
// output is diverted, a second copy with its header on the output unit. While a host-level
// diversion file stands in for the screen (DVRTOUT), the text is first written for the dialog
// through the host's own screen, then to the file. A report of message 195 that arises while
// 195 itself is being written is dropped, so a failing file unit cannot make it repeat without
// end. A message that tells of a failed write, or of output skipped, marks the run as failed
// (RUNERR).
void MSGWRT(int32_t* wa, TVRTYPE& ctx, int32_t n) {
    static constexpr int32_t writes[] = {MSG_SHEET_WRITE, MSG_PARAM_WRITE, MSG_OUTPUT_INCOMPLETE, MSG_TEXT_OUTPUT,
                                         MSG_DIVERT_OPEN, MSG_POINTER_OUTPUT, MSG_WRITE_FAILED, MSG_OUTPUT_SKIPPED};
    if (std::find(std::begin(writes), std::end(writes), n) != std::end(writes)) ctx.RUNERR = 1;
    if (ctx.MSGOFF & 1) return;
    int32_t num = n;
    if (num == MSG_WRITE_FAILED && ctx.MSGW195) return;
    ERRHOOK();
    if (num == 83) num = MSG_SUBSCRIPT_RANGE;   // its old number
    const bool guard = num == MSG_WRITE_FAILED;
    if (guard) ctx.MSGW195 = 1;
    auto write = [&](int32_t unit, bool record) {
        ctx.LASTMSG = num;
        ERRHDR(ctx, unit, num);
        PRINTB();
        if (record) { const int32_t on = 1; RECORD(&ctx, &on); }
        MsgEnd end = MsgEnd::Two;
        if (MSGBODY(wa, ctx, unit, num, end)) {
            // After the model has run (output operations) the compiler's buffer no longer
            // holds the statement in hand: such a message ends as a plain one.
            if (end == MsgEnd::Pos && ctx.MSGNOPOS) end = MsgEnd::Two;
            SKIPLN(ctx, unit, end == MsgEnd::Two ? 2 : 1);
            if (end == MsgEnd::Pos) {
                ERRPOS(ctx, unit, ctx.MSGINT[0]);
                SKIPLN(ctx, unit, 1);
            }
        }
        PRINTB();
        if (record) {
            EBOX(&num);
            const int32_t off = 0;
            RECORD(&ctx, &off);
        }
        PRINTB();
    };
    const int32_t screen = ctx.SCRUNT;
    bool record = true;
    if (screen != 0 && parwrk(ctx).ERRDLG != 0) {
        ctx.SCRUNT = 0;
        write(0, true);
        ctx.SCRUNT = screen;
        record = false;
    }
    write(screen, record);
    if (ctx.OUTUNT != screen) write(ctx.OUTUNT, false);
    if (guard) ctx.MSGW195 = 0;
}

// ERRPOS - shows the model line holding position pos of the compiler's buffer with a "^" under
// that character, remembers the line's number as the last marked line and moves the host's
// caret there. A position outside the buffer is taken as its nearest end.
void ERRPOS(TVRTYPE& ctx, int32_t unit, int32_t pos) {
    if (ctx.HIDMOD == 1) return;
    const int32_t end = std::clamp<int32_t>(ctx.CBFEND, 0, sizeof ctx.CMPBUF);
    auto at = [&](int32_t i) { return static_cast<unsigned char>(ctx.CMPBUF[i - 1]); };
    const int32_t p = std::clamp(pos, 1, end + 1);
    int32_t s = 1;
    for (int32_t i = p - 1; i >= 1; --i) {
        if (at(i) != 0) continue;
        if (i >= MRKLEN - 1) ctx.LSTMRK = PACKLN(ctx.CMPBUF + i - MRKNUM - 1);   // a marker ends here
        s = i + 1;
        break;
    }
    int32_t e = end;
    for (int32_t i = p + 1; i <= end; ++i)
        if (at(i) == 0) { e = i; break; }
    const int32_t w = parwrk(ctx).LINLEN;
    if (e - s > w - 12) {
        s = std::max(s, p - w / 2 + 7);
        if (e - s > w - 12) e = std::min(e, w / 2 + p - 7);
    }
    std::string l = " " + fmt_i(ctx.LSTMRK, 6) + "] ";
    const int32_t k = std::clamp(e - s + 1, 0, 192);
    if (k > 0) l.append(ctx.CMPBUF + s - 1, k);
    int32_t n = static_cast<int32_t>(l.size());
    while (n > 0 && (l[n - 1] == ' ' || l[n - 1] == 0)) --n;
    WRTLIN(ctx, unit, l.data(), n);
    // the pointer line, built in the command line
    const int32_t b = std::clamp(p - s + 9, 0, CMDCAP - 1);
    std::memset(ctx.CMDLIN, ' ', CMDCAP);
    ctx.CMDLIN[b] = '^';
    WRTLIN(ctx, unit, ctx.CMDLIN, b + 1);
    const int32_t ln = ctx.LSTMRK;
    GOTOLF(&ln);
}

// WARNBOX - hands the text of an @WARN (len bytes from position start, at most LINLEN - 1;
// the engine's own text when len is 0 or less) to the host's warning dialog; cancel is
// non-zero when the user did not choose OK.
void WARNBOX(TVRTYPE& ctx, const unsigned char* bytes, int32_t start, int32_t len, int32_t& cancel) {
    static constexpr char own[] =
        "TAVRO has encountered an @WARN function in the model. Please press the OK button to "
        "continue, or press Cancel to halt the solver.";
    std::string t;
    if (len <= 0 || !bytes) {
        t = own;
    } else {
        int32_t n = std::clamp(len, 0, std::max(parwrk(ctx).LINLEN - 1, 0));
        t.assign(reinterpret_cast<const char*>(bytes) + std::max(start, 1) - 1, n);
    }
    int32_t c = 0;
    WARN(t.c_str(), static_cast<int>(t.size()), &c);
    cancel = c;
}

// setmsgtxt - stores a text argument in MSGTXT, blank-padded.
void setmsgtxt(TVRTYPE& ctx, const char* text, int32_t len) {
    if (!text) len = 0;
    else if (len < 0) len = static_cast<int32_t>(std::strlen(text));
    std::memset(ctx.MSGTXT, ' ', sizeof ctx.MSGTXT);
    if (len > 0) std::memcpy(ctx.MSGTXT, text, std::min<size_t>(len, sizeof ctx.MSGTXT));
}

// setmsgnam - stores a name argument in MSGNAM, blank-padded.
void setmsgnam(TVRTYPE& ctx, const char* text, int32_t len) {
    if (!text) len = 0;
    else if (len < 0) len = static_cast<int32_t>(std::strlen(text));
    std::memset(ctx.MSGNAM, ' ', sizeof ctx.MSGNAM);
    if (len > 0) std::memcpy(ctx.MSGNAM, text, std::min<size_t>(len, sizeof ctx.MSGNAM));
}
