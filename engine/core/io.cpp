// Line input and output through the host, command sources and output diversion.
//
// The command-source stack TAKSTK holds, per level, the source that is read at that level:
// the stream of a command file or MEMSRC for the host's in-memory script; below level 1 is the
// terminal. INPUNT is always the top entry (or TRMUNT at depth 0), so a command file taken
// inside an in-memory script resumes the script when it ends.
#include "io.h"
#include <algorithm>
#include <cctype>
#include <stdio_ext.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "ctx_params.h"
#include "hostcb.h"
#include "messages.h"
#include "streams.h"

namespace {

// raise - report message n; these messages read no memory block, so no work array is passed.
void raise(TVRTYPE& c, int32_t n) {
    int32_t k = n;
    ERRMSH(nullptr, c, k);
}

int32_t take_limit(const TVRTYPE& c) { return std::clamp(c.TAKLIM, 0, 10); }

// pop_source - close the command file being read (if it is one) and resume the source below it.
void pop_source(TVRTYPE& c) {
    const int32_t unit = c.INPUNT;
    if (unit > 0) strm_close(unit);
    if (c.TAKDEP > 0 && c.TAKSTK[c.TAKDEP - 1] == unit) --c.TAKDEP;
    c.INPUNT = c.TAKDEP > 0 ? c.TAKSTK[c.TAKDEP - 1] : c.TRMUNT;
}

// name_arg - a file name handed in by the host: at most max characters, ending at the first
// NUL, CR or LF.
std::string name_arg(const char* name, size_t max) {
    std::string s;
    if (!name) return s;
    for (size_t i = 0; i < max && name[i] && name[i] != '\r' && name[i] != '\n'; ++i) s += name[i];
    return s;
}

void cannot_open(TVRTYPE& c, const std::string& name) {
    setmsgtxt(c, name.c_str(), static_cast<int32_t>(std::min<size_t>(name.size(), 200)));
    raise(c, MSG_CANNOT_OPEN);
}

// skpwrd - the position of the first blank after the character at the read position (one past
// the line's end when there is none); moves the read position there when update is set.
int32_t skpwrd(TVRTYPE& c, bool update) {
    int32_t p = std::max(c.CMDPOS, 0) + 1;
    const int32_t len = std::min(c.CMDLEN, CMDCAP);
    while (p <= len && c.CMDLIN[p - 1] != ' ') ++p;
    if (update) c.CMDPOS = p;
    return p;
}

// command_line - one line of the command file INPUNT, at most cap - 1 characters, into buf. A
// longer line arrives as two lines: the first cap - 1 characters, then the rest. A line too
// long for that, or a byte no text file holds, is a read error: message 49 with the file's
// name, and no part of that line is handed on.
LineRead command_line(TVRTYPE& c, char* buf, int32_t cap, int32_t& count) {
    const int32_t id = c.INPUNT;
    count = 0;
    if (!strm_file(id)) return LineRead::End;
    bool ended = false;
    StrmRead r = strm_readline(id, buf, cap, count, ended);
    if (r == StrmRead::End) return LineRead::End;
    if (r == StrmRead::Line && (ended || count < cap - 1)) return LineRead::Line;
    if (r == StrmRead::Line) {   // the buffer filled: the rest must fit one more line
        char rest[CMDCAP + 1];
        int32_t k = 0;
        r = strm_readline(id, rest, cap, k, ended);
        if (r == StrmRead::End) return LineRead::Line;
        if (r == StrmRead::Line && (ended || k < cap - 1)) {
            strm_unread(id, rest, k, ended);
            return LineRead::Line;
        }
    }
    const char* name = strm_name(id);
    setmsgtxt(c, name, static_cast<int32_t>(std::min<size_t>(std::strlen(name), 200)));
    raise(c, MSG_FILE_READ);
    return LineRead::Failed;
}

// write_stream - one line and its end to a file; the first failed write reports message 195
// (the stream keeps its error state, so that the command writing the file can tell).
void write_stream(TVRTYPE& c, int32_t unit, const char* text, int32_t n) {
    std::FILE* f = strm_file(unit);
    const bool known = f && std::ferror(f);
    bool ok = f != nullptr;
    if (ok)
        ok = std::fwrite(text, 1, static_cast<size_t>(n), f) == static_cast<size_t>(n) &&
             std::fputc('\n', f) != EOF && !std::ferror(f);
    if (!ok) strm_spoil(unit);
    if (ok || known) return;
    static bool reporting = false;   // a failure while message 195 itself is written
    if (reporting) return;
    reporting = true;
    raise(c, MSG_WRITE_FAILED);
    reporting = false;
}

// host_line_length - a line from the host ends at its first CR or LF, if it holds one.
int32_t host_line_length(const char* buf, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (buf[i] == '\r' || buf[i] == '\n') return i;
    return count;
}

bool secret_read = false;   // the host's line being read answers a password prompt

bool blank_text(const char* s) {
    for (; *s; ++s) if (*s != ' ') return false;
    return true;
}

// console_line - the next line from the console or windowed host: typed at its prompt (shown
// here when the host's window is the input), given in its response dialog, or taken from its
// in-memory script. A line longer than cap - 1 loses the rest (message 3).
LineRead console_line(TVRTYPE& c, const LineAsk& ask, char* buf, int32_t cap, int32_t& count) {
    const int32_t plen = 2 * ask.nunits;
    const int32_t one = 1, zero = 0;
    bool dialog = false;
    if (c.INPUNT == 0 && c.TRMUNT == 0) {
        PRINTB();
        if (ask.rspflg & 1) {
            dialog = true;
        } else {
            if (ask.nunits <= 1) {
                char last[256] = {};
                READCL(last);
                last[200] = '\0';
                if (ask.nunits == 1 && blank_text(last)) TEXTOUTF(ask.prompt, plen, &zero);
            } else {
                TEXTOUTF(ask.prompt, plen, &one);
            }
            PRINTB();
        }
    }
    count = 0;
    if (dialog) {
        GETRSPC(ask.prompt, plen, buf, LINBUF, &count);
        if (count < 0) return LineRead::Quit;   // the host's quit (its input ended)
        count = host_line_length(buf, std::min(count, CMDCAP));
    } else {
        const int32_t before = c.INPUNT;
        // A secret read at the command prompt is a command line; any other is an answer.
        secret_read = ask.secret && !(ask.nunits == 1 && std::memcmp(ask.prompt, c.PRMCMD, 2) == 0);
        int32_t quit = 0;
        EVENTLOOP(buf, &count, &quit);
        secret_read = false;
        if (quit & 1) return LineRead::Quit;
        count = std::clamp(count, 0, CMDCAP);
        // the host changed the source
        if (count == 0 && c.INPUNT != before) return LineRead::Again;
        count = host_line_length(buf, count);
        if (ask.nunits == 1) SKPLBL(buf, ask.prompt, count);
    }
    if (count > cap - 1) {                    // typed: the rest of the line is lost
        raise(c, MSG_LINE_TOO_LONG);
        count = cap - 1;
    }
    return LineRead::Line;
}

// quit_line - QUIT as the command line, as the host's quit leaves it.
void quit_line(TVRTYPE& c) {
    c.HSTQIT = 1;
    std::memset(c.CMDLIN, ' ', CMDCAP);
    std::memset(c.CMDRAW, ' ', CMDCAP);
    std::memcpy(c.CMDLIN, "QUIT", 4);
    std::memcpy(c.CMDRAW, "QUIT", 4);
    c.CMDLEN = 4;
    c.CMDPOS = 1;
}

// is_quit - the n characters are the word QUIT in any case.
bool is_quit(const char* t, int32_t n) {
    if (n != 4) return false;
    for (int32_t i = 0; i < 4; ++i)
        if (std::toupper(static_cast<unsigned char>(t[i])) != "QUIT"[i]) return false;
    return true;
}

}  // namespace

// LINEHOST - the console and windowed hosts' line sources: a long command-file line is read as
// two lines, the echo looks for a repeated prompt from the line's second character on.
const LineHost& LINEHOST() {
    static constexpr LineHost own{console_line, command_line, 1, true, false};
    return own;
}

// SECRETRD - whether the line the host is asked for answers a password prompt.
int32_t SECRETRD() { return secret_read ? 1 : 0; }

// GETLIN - read the next line into CMDLIN, or move to the next item of the line already read.
// Lines come from the host (its prompt, its response dialog, its in-memory script or the
// callable host's lines) or from a command file; the end of the last command file gives an
// empty line with the host as input again. In command mode the line is up-cased (the as-typed
// copy kept) and comment lines ("!") are passed over.
void GETLIN(TVRTYPE& c, const char* prompt, int32_t nunits, int32_t mode) {
    const LineHost& h = LINEHOST();
    const bool secret = mode >= GLSECTXT;
    const int32_t kind = secret ? mode - GLSECTXT : mode;   // 1 commands, 0 text
    const int32_t saved = c.RSPFLG;
    c.RSPFLG = -1;
    const int32_t cap = std::clamp(c.CMDCAPY, 2, CMDCAP);

    if (c.CMDPOS <= c.CMDLEN) {                     // text remains: move to the next item
        const int32_t len = std::min(c.CMDLEN, CMDCAP);
        int32_t p = std::max(c.CMDPOS, 1);
        while (p <= len && c.CMDLIN[p - 1] != ' ') ++p;
        while (p <= len && c.CMDLIN[p - 1] == ' ') ++p;
        if (p <= len) {
            c.CMDPOS = p;
            if (!(kind == GLCMD && c.CMDLIN[p - 1] == '!')) return;
        }
    }

    nunits = std::clamp(prompt ? nunits : 0, 0, 100);
    std::string ptext(static_cast<size_t>(2 * nunits), ' ');   // blank past the prompt's end
    for (int32_t i = 0; i < 2 * nunits && prompt[i]; ++i) ptext[i] = prompt[i];
    const LineAsk ask{ptext.c_str(), nunits, secret, saved};

    for (;;) {
        c.CMDPOS = 0;
        std::memset(c.CMDLIN, ' ', CMDCAP);
        char buf[LINBUF];
        int32_t count = 0;
        c.HSTQIT = 0;
        const bool fromhost = c.INPUNT == MEMSRC || c.INPUNT == c.TRMUNT;
        const LineRead r = fromhost ? h.host(c, ask, buf, cap, count) : h.file(c, buf, cap, count);
        if (r == LineRead::Again) continue;
        if (r == LineRead::Quit) {
            quit_line(c);
            return;
        }
        if (r == LineRead::End || r == LineRead::Failed) {
            pop_source(c);
            if (r == LineRead::End && c.TAKDEP > 0) continue;
            if (r == LineRead::End) c.INPUNT = c.TRMUNT;
            c.CMDLEN = 0;
            c.CMDPOS = 0;
            return;
        }
        count = std::clamp(count, 0, CMDCAP);

        std::memset(c.CMDRAW, ' ', CMDCAP);
        for (int32_t i = 0; i < count; ++i) {
            char ch = buf[i];
            if (ch == '\t' || ch == '\0') ch = ' ';
            c.CMDLIN[i] = ch;
            c.CMDRAW[i] = ch;
        }
        int32_t len = count;
        while (len > 0 && c.CMDLIN[len - 1] == ' ') --len;
        c.CMDLEN = len;
        c.CMDPOS = 0;
        if (len == 0) return;

        int32_t p = 1;
        while (p <= len && c.CMDLIN[p - 1] == ' ') ++p;
        const bool comment = kind == GLCMD && c.CMDLIN[p - 1] == '!';
        // A secret read is never echoed; in the console hosts a comment line at the command
        // prompt (the first read of a command) is, being no answer to a question.
        const bool echo = !secret || (h.echocomment && comment && saved == 0);
        if ((c.BATFLG > 0 || parwrk(c).ECHOIN > 0) && echo) ECHOLN(c, ptext.data(), nunits, len, h.echofrom);
        if (kind > 0) UPLINE(c.CMDLIN, len, c.CMDRAW);

        c.CMDPOS = p;
        if (fromhost && h.quitword && is_quit(c.CMDLIN + p - 1, len - p + 1)) {
            quit_line(c);
            return;
        }
        if (comment) continue;
        return;
    }
}

// SKPLBL - remove a prompt that the host echoed at the start of the line.
void SKPLBL(char* line, const char* prompt, int32_t& n) {
    if (!prompt || n <= 0) return;
    int32_t i = 0;
    while (i < n && line[i] == ' ') ++i;
    if (i >= n || line[i] != prompt[0]) return;
    int32_t k = i + 1;
    if (k < n && line[k] == ' ') ++k;
    std::memmove(line, line + k, static_cast<size_t>(n - k));
    std::memset(line + (n - k), ' ', static_cast<size_t>(k));
    n -= k;
}

// UPLINE - copy the first n characters into copy and up-case them in the line.
void UPLINE(char* line, int32_t n, char* copy) {
    for (int32_t i = 0; i < n; ++i) {
        copy[i] = line[i];
        if (line[i] >= 'a' && line[i] <= 'z') line[i] = static_cast<char>(line[i] - 'a' + 'A');
    }
}

// ECHOLN - echoes the command line just read (count characters) on SCRUNT: after a one-unit
// prompt, unless the line's first non-blank found from position from + 1 and a blank repeat it.
void ECHOLN(TVRTYPE& c, const char* prompt, int32_t nunits, int32_t count, int32_t from) {
    int32_t pos = from;
    char first = ' ';
    NXTNBK(c.CMDLIN, pos, count, first);
    int32_t n = 0;
    if (nunits == 1 && !(prompt[0] == first && prompt[1] == ' ')) {
        std::memcpy(c.SCRLIN, prompt, 2);
        const int32_t k = std::min(count, 198);
        std::memcpy(c.SCRLIN + 2, c.CMDLIN, static_cast<size_t>(k));
        n = 2 + k;
    } else {
        std::memcpy(c.SCRLIN, c.CMDLIN, static_cast<size_t>(count));
        n = count;
    }
    WRTLIN(c, c.SCRUNT, c.SCRLIN, n);
}

// NXTNBK - step one position on, then past blanks up to end (1-based); a blank and end + 1
// when only blanks remain.
void NXTNBK(const char* text, int32_t& pos, int32_t end, char& ch) {
    ++pos;
    while (pos <= end && text[pos - 1] == ' ') ++pos;
    if (pos > end) { ch = ' '; pos = end + 1; return; }
    ch = text[pos - 1];
}

// FSTNBK - the first non-blank character before the first NUL, CR or LF; a blank when none.
void FSTNBK(const char* text, char& ch) {
    ch = ' ';
    for (; *text && *text != '\r' && *text != '\n'; ++text)
        if (*text != ' ') { ch = *text; return; }
}

// WRTLIN - write one line, cut to the line width, without trailing blanks. Screen lines go to
// the host with paging, or to the host-level diversion file while one is open.
void WRTLIN(TVRTYPE& c, int32_t unit, const char* line, int32_t len) {
    const CtxParams& par = parwrk(c);
    int32_t width = par.LINLEN;
    if (width < 1 || width > CMDCAP) width = CMDCAP;
    int32_t n = 0;
    if (line) while (n < len && n < width && line[n] != '\0') ++n;
    while (n > 0 && line[n - 1] == ' ') --n;
    char text[CMDCAP + 1];
    if (n > 0) std::memcpy(text, line, static_cast<size_t>(n));
    text[n] = '\0';

    if (unit == c.SCRUNT && c.SCRUNT == 0) {
        if (c.BATFLG <= 0 && c.OUTUNT == c.SCRUNT && par.LENPAG != 0 && c.PAGCNT >= par.LENPAG) {
            PRINTB();
            MORE();
            c.PAGCNT = 0;
        }
        ++c.PAGCNT;
        const int32_t one = 1;
        TEXTOUTF(text, n, &one);
    } else if (unit == c.SCRUNT) {
        write_stream(c, unit, text, n);
    } else if (unit == c.TRMUNT) {
        const int32_t zero = 0;
        TEXTOUTF(text, n, &zero);
    } else {
        write_stream(c, unit, text, n);
    }
}

void WRTLIN(TVRTYPE& c, int32_t unit, const char* line) {
    WRTLIN(c, unit, line, line ? static_cast<int32_t>(std::strlen(line)) : 0);
}

namespace {
// flushfile - writes out what a file holds in its buffer; what could not be written is dropped,
// so that a failure is reported once.
bool flushfile(std::FILE* f) {
    const bool ok = std::fflush(f) == 0 && !std::ferror(f);
    if (!ok) __fpurge(f);
    std::clearerr(f);
    return ok;
}
}  // namespace

// FLSOUT - write out what the diversion files hold in their buffers, so that a write that
// fails is reported (message 195, once) at the command that caused it.
void FLSOUT(TVRTYPE& c) {
    bool failed = false;
    auto check = [&](int32_t unit) {
        std::FILE* f = unit > 0 ? strm_file(unit) : nullptr;
        if (!f) return;
        const bool known = std::ferror(f);   // reported when the write failed
        if (flushfile(f)) return;
        strm_spoil(unit);
        if (!known) failed = true;
    };
    check(c.OUTUNT);
    check(c.SCRUNT);
    for (int32_t i = 0; i < std::min(c.DIVDEP, 10); ++i) check(c.DIVSTK[i]);
    if (!failed) return;
    raise(c, MSG_WRITE_FAILED);
    for (int32_t unit : {c.OUTUNT, c.SCRUNT})   // the message went there too
        if (std::FILE* f = unit > 0 ? strm_file(unit) : nullptr) flushfile(f);
}

// FLSUNT - write out what one file unit holds in its buffer; a failure that its writing had not
// reported yet reports message 195.
void FLSUNT(TVRTYPE& c, int32_t unit) {
    std::FILE* f = unit > 0 ? strm_file(unit) : nullptr;
    if (!f) return;
    const bool known = std::ferror(f);   // reported when the write failed
    if (flushfile(f)) return;
    strm_spoil(unit);
    if (!known) raise(c, MSG_WRITE_FAILED);
}

// SKIPLN - n blank lines.
void SKIPLN(TVRTYPE& c, int32_t unit, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        std::memset(c.SCRLIN, ' ', CMDCAP);
        WRTLIN(c, unit, c.SCRLIN, CMDCAP);
    }
}

// OPNFIL - open the file named by the rest of the command line (as typed), or the one the
// host's file dialog gives; mode 1 reads, any other mode writes. stream 0: nothing opened.
void OPNFIL(TVRTYPE& c, int32_t& stream, int32_t mode) {
    stream = 0;
    skpwrd(c, true);
    const int32_t len = std::min(c.CMDLEN, CMDCAP);
    int32_t p = c.CMDPOS;
    while (p <= len && c.CMDLIN[p - 1] == ' ') ++p;
    c.CMDPOS = p;

    std::string name;
    if (p <= len) {
        for (int32_t i = p; i <= len; ++i)
            if (c.CMDRAW[i - 1] != '\r' && c.CMDRAW[i - 1] != '\n') name += c.CMDRAW[i - 1];
    } else {
        char buf[256] = {};
        int32_t length = 199;
        FGETFILENAME2(&mode, &length, buf, static_cast<int>(sizeof buf));
        if (length > 0) name = name_arg(buf, static_cast<size_t>(std::min(length, 255)));
    }

    c.CMDPOS = 1;
    if (!name.empty()) {
        stream = strm_open(name.c_str(), mode == 1 ? "r" : "w");
        if (stream == 0) cannot_open(c, name);
    }
    c.CMDLEN = 0;
}

// TAKE - open a command file and make it the input unit.
void TAKE(int32_t* wa, TVRTYPE& c, const char* name) {
    if (c.TAKDEP >= take_limit(c)) {
        int32_t k = MSG_TAKE_NESTING;
        ERRMSH(wa, c, k);
        return;
    }
    const std::string n = name_arg(name, 256);
    const int32_t s = n.empty() ? 0 : strm_open(n.c_str(), "r");
    if (s != 0) {
        c.TAKSTK[c.TAKDEP++] = s;
        c.INPUNT = s;
    } else {
        setmsgtxt(c, n.c_str(), static_cast<int32_t>(std::min<size_t>(n.size(), 200)));
        int32_t k = MSG_CANNOT_OPEN;
        ERRMSH(wa, c, k);
    }
    c.CMDLEN = 0;
    c.CMDPOS = 1;
}

// DOMEMTAKE - make the host's in-memory script the input unit; status 1 when the stack is full.
void DOMEMTAKE(TVRTYPE& c, int32_t& status) {
    if (c.TAKDEP >= take_limit(c)) {
        raise(c, MSG_TAKE_NESTING);
        status = 1;
        return;
    }
    c.TAKSTK[c.TAKDEP++] = MEMSRC;
    c.INPUNT = MEMSRC;
    c.CMDPOS = 1;
    c.CMDLEN = 0;
    status = 0;
}

// UNDOMEMTAKE - leave the in-memory script: the source below it is resumed; command files that
// the script took and that are still open are closed. Nothing when no script is on the stack.
void UNDOMEMTAKE(TVRTYPE& c) {
    int32_t d = std::min(c.TAKDEP, 10);
    while (d > 0 && c.TAKSTK[d - 1] != MEMSRC) --d;
    if (d == 0) return;
    for (int32_t i = c.TAKDEP; i > d; --i)
        if (c.TAKSTK[i - 1] > 0) strm_close(c.TAKSTK[i - 1]);
    c.TAKDEP = d - 1;
    c.INPUNT = c.TAKDEP > 0 ? c.TAKSTK[c.TAKDEP - 1] : c.TRMUNT;
    c.CMDPOS = 1;
    c.CMDLEN = 0;
}

// DVRTOUT - open the host-level diversion file: screen lines (and reports that went to the
// screen) are written to it until RVRTOUT. Status 1 when one is open already or the file
// cannot be opened.
void DVRTOUT(TVRTYPE& c, const char* name, int32_t& status) {
    status = 1;
    const EngineHold hold(c);
    if (!hold.held) return;
    if (c.SCRUNT != 0) return;
    const std::string n = name_arg(name, 256);
    if (n.empty()) return;
    const int32_t s = strm_open(n.c_str(), "w");
    if (s == 0) return;
    const int32_t old = c.SCRUNT;
    for (int32_t i = 0; i < std::min(c.DIVDEP, 10); ++i)
        if (c.DIVSTK[i] == old) c.DIVSTK[i] = s;
    if (c.OUTUNT == old) c.OUTUNT = s;
    c.SCRUNT = s;
    status = 0;
}

// RVRTOUT - close the host-level diversion file; the screen is the host's window again.
// DIVERT files opened meanwhile stay open and now fall back to the screen.
void RVRTOUT(TVRTYPE& c) {
    const EngineHold hold(c);
    if (!hold.held) return;
    const int32_t s = c.SCRUNT;
    if (s == 0) return;
    for (int32_t i = 0; i < std::min(c.DIVDEP, 10); ++i)
        if (c.DIVSTK[i] == s) c.DIVSTK[i] = 0;
    if (c.OUTUNT == s) c.OUTUNT = 0;
    if (!strm_close(s)) raise(c, MSG_WRITE_FAILED);
    c.SCRUNT = 0;
}
