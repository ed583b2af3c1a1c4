// Line output, line input, the file opener and the message hand-over of the callable-library
// build. Output goes to the standard output (unit 0) or to the unit's file; command lines come
// from the open command file and then from the host's GETCALLINPUT; the text of every numbered
// message is recorded and handed to the host's SIGERROR.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include "callable.h"
#include "commands/commands.h"
#include "core/hostcb.h"
#include "core/io.h"
#include "core/messages.h"
#include "core/numfmt.h"
#include "core/streams.h"

namespace {

constexpr int32_t HOSTCAP = 202;   // the line that GETCALLINPUT fills

void raise(TVRTYPE& c, int32_t n) { errmsh(nullptr, c, n); }

// record_line - append a written line and CR LF to the record buffer while at least 3 bytes
// are free, so that the line end and the closing NUL always fit.
void record_line(TVRTYPE& c, const char* text, int32_t n) {
    const int32_t cap = std::clamp(c.RECCAP, 0, RECSIZ);
    const int32_t len = std::clamp(c.RECLEN, 0, cap);
    const int32_t room = cap - len - 3;
    if (room < 0) return;
    const int32_t k = std::min(n, room);
    std::memcpy(c.RECBUF + len, text, static_cast<size_t>(k));
    c.RECBUF[len + k] = '\r';
    c.RECBUF[len + k + 1] = '\n';
    c.RECLEN = len + k + 2;
}

// put_line - the text and a newline on a stream; false when the write failed.
bool put_line(std::FILE* f, const char* text, int32_t n) {
    if (!f) return false;
    const bool ok = std::fwrite(text, 1, static_cast<size_t>(n), f) == static_cast<size_t>(n) &&
                    std::fputc('\n', f) != EOF && !std::ferror(f);
    if (!ok) std::clearerr(f);
    return ok;
}

// pop_source - close the command file being read and resume the one below it, or the host.
void pop_source(TVRTYPE& c) {
    if (c.INPUNT > 0) strm_close(c.INPUNT);
    if (c.TAKDEP > 0) --c.TAKDEP;
    c.INPUNT = c.TAKDEP > 0 ? c.TAKSTK[c.TAKDEP - 1] : c.TRMUNT;
}

enum class FileRead { Line, End, Error, NoText };

// read_file_line - one line of the command file INPUNT: at most 201 characters are kept, the
// rest of a longer line is passed over; the line end is dropped. A line past STRM_MAXLINE, or a
// byte that no text holds, is no text (NoText).
FileRead read_file_line(TVRTYPE& c, char* buf, int32_t& count) {
    const int32_t id = c.INPUNT;
    count = 0;
    if (!strm_file(id)) return FileRead::End;
    auto kind = [](StrmRead r) {
        return r == StrmRead::End ? FileRead::End : r == StrmRead::Binary ? FileRead::NoText : FileRead::Error;
    };
    bool ended = false;
    StrmRead r = strm_readline(id, buf, HOSTCAP, count, ended);
    if (r != StrmRead::Line) return kind(r);
    size_t length = static_cast<size_t>(count);
    for (int32_t k = count; !ended && k == HOSTCAP - 1;) {
        char rest[HOSTCAP];
        r = strm_readline(id, rest, HOSTCAP, k, ended);
        if (r == StrmRead::End) break;
        if (r != StrmRead::Line) return kind(r);
        length += static_cast<size_t>(k);
        if (length > STRM_MAXLINE) return FileRead::NoText;
    }
    return FileRead::Line;
}

// host_line - the next line from the host; it ends at a CR or LF that it may hold.
int32_t host_line(TVRTYPE& c, char* buf) {
    int32_t length = HOSTCAP;
    GETCALLINPUT(&c.HOSTWD, buf, 1, &length);
    length = std::clamp(length, 0, HOSTCAP);
    for (int32_t i = 0; i < length; ++i)
        if (buf[i] == '\r' || buf[i] == '\n') return i;
    return length;
}

// quit_line - the n characters are the word QUIT in any case.
bool quit_line(const char* t, int32_t n) {
    if (n != 4) return false;
    for (int32_t i = 0; i < 4; ++i)
        if (std::toupper(static_cast<unsigned char>(t[i])) != "QUIT"[i]) return false;
    return true;
}

// file_name - the rest of the command line from the read position, as typed and up-cased.
void file_name(const TVRTYPE& c, std::string& typed, std::string& upper) {
    const int32_t len = std::min(c.CMDLEN, CMDCAP);
    for (int32_t i = std::max(c.CMDPOS, 1); i <= len; ++i) {
        if (c.CMDRAW[i - 1] == '\r' || c.CMDRAW[i - 1] == '\n') continue;
        typed += c.CMDRAW[i - 1];
        upper += c.CMDLIN[i - 1];
    }
}

}  // namespace

// WRTLIN - one line, cut to LINLEN and without trailing blanks (an all-blank line is one
// blank), recorded while a message is being recorded, then written to the standard output
// (unit 0) or to the unit's file. A failed file write reports message 195.
void WRTLIN(TVRTYPE& c, int32_t unit, const char* line, int32_t len) {
    const int32_t width = std::clamp(c.LINLEN, 1, CMDCAP);
    int32_t n = 0;
    if (line) while (n < len && n < width && line[n] != '\0') ++n;
    while (n > 0 && line[n - 1] == ' ') --n;
    char text[CMDCAP + 1];
    if (n > 0) std::memcpy(text, line, static_cast<size_t>(n));
    else text[n++] = ' ';
    text[n] = '\0';

    if (c.RECFLG > 0) record_line(c, text, n);
    if (unit == 0) {
        put_line(stdout, text, n);
        return;
    }
    if (put_line(strm_file(unit), text, n)) return;
    if (c.MSGW195) return;   // message 195 is being written already
    raise(c, 195);
}

// RECORD - on 1 starts recording a message's text; on 0 hands the recorded text, closed by a
// NUL, with the number of the message to the host's SIGERROR. Either way the buffer empties.
int RECORD(TVRTYPE* ctx, const int32_t* on) {
    TVRTYPE& c = *ctx;
    if (*on == 0 && c.RECFLG > 0) {
        const int32_t len = std::clamp(c.RECLEN, 0, RECSIZ - 1);
        c.RECBUF[len] = '\0';
        const int32_t msgno = c.LASTMSG;
        SIGERROR(&c.HOSTWD, &msgno, c.RECBUF, 1);
    }
    c.RECLEN = 0;
    c.RECFLG = *on;
    return 1;
}

// ERRHDR - the header " [Error Code:nnnnn]" between blank lines, always.
void ERRHDR(TVRTYPE& c, int32_t unit, int32_t n) {
    SKIPLN(c, unit, 1);
    const std::string h = " [Error Code:" + fmt_i(n, 5) + "]";
    WRTLIN(c, unit, h.data(), static_cast<int32_t>(h.size()));
    SKIPLN(c, unit, 1);
}

// GETLIN - move to the next word of the command line, or read a new line: from the open command
// file, else from the host. The prompt is written only in the echo of a line (batch flag or
// ECHOIN); secret modes never echo. In command mode the line is up-cased (the as-typed copy
// kept) and comment lines ("!") are passed over.
void GETLIN(TVRTYPE& c, const char* prompt, int32_t nunits, int32_t mode) {
    const bool secret = mode >= GLSECTXT;
    const int32_t kind = secret ? mode - GLSECTXT : mode;
    c.RSPFLG = -1;   // there is no response dialog in this build

    if (c.CMDPOS <= c.CMDLEN) {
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
    std::string ptext(static_cast<size_t>(2 * nunits), ' ');
    for (int32_t i = 0; i < 2 * nunits && prompt[i]; ++i) ptext[i] = prompt[i];

    for (;;) {
        char buf[HOSTCAP + 1];
        int32_t count = 0;
        bool fromhost = false;
        c.HSTQIT = 0;
        if (c.INPUNT != c.TRMUNT) {
            const FileRead r = read_file_line(c, buf, count);
            if (r == FileRead::NoText) {   // no command of such a file runs
                const char* name = strm_name(c.INPUNT);
                setmsgtxt(c, name, static_cast<int32_t>(std::min<size_t>(std::strlen(name), 200)));
                raise(c, 49);
                pop_source(c);
                c.CMDLEN = 0;
                c.CMDPOS = 0;
                return;
            }
            if (r == FileRead::Error) {
                setmsgtxt(c, "I/O ERROR");
                raise(c, 9999);
                pop_source(c);
                c.CMDLEN = 0;
                c.CMDPOS = 0;
                return;
            }
            if (r == FileRead::End) {
                pop_source(c);
                if (c.TAKDEP > 0) continue;
                c.INPUNT = c.TRMUNT;
                c.CMDLEN = 0;
                c.CMDPOS = 0;
                return;
            }
        } else {
            count = host_line(c, buf);
            fromhost = true;
        }
        count = std::min(count, CMDCAP);

        std::memset(c.CMDLIN, ' ', CMDCAP);
        std::memset(c.CMDRAW, ' ', CMDCAP);
        for (int32_t i = 0; i < count; ++i) {
            const char ch = buf[i] == '\t' || buf[i] == '\0' ? ' ' : buf[i];
            c.CMDLIN[i] = ch;
            c.CMDRAW[i] = ch;
        }
        int32_t len = count;
        while (len > 0 && c.CMDLIN[len - 1] == ' ') --len;
        c.CMDLEN = len;
        c.CMDPOS = 0;
        if (len == 0) return;

        if ((c.BATFLG > 0 || c.ECHOIN > 0) && !secret) {
            ECHOLN(c, ptext.data(), nunits, len, 0);   // this build looks from the first character
        }
        if (kind > 0) UPLINE(c.CMDLIN, len, c.CMDRAW);

        int32_t p = 1;
        while (p <= len && c.CMDLIN[p - 1] == ' ') ++p;
        c.CMDPOS = p;
        if (fromhost && quit_line(c.CMDLIN + p - 1, len - p + 1)) {
            // the host's QUIT ends whatever the engine is reading, as the end of input does
            // in the console host
            c.HSTQIT = 1;
            std::memset(c.CMDLIN, ' ', CMDCAP);
            std::memset(c.CMDRAW, ' ', CMDCAP);
            std::memcpy(c.CMDLIN, "QUIT", 4);
            std::memcpy(c.CMDRAW, "QUIT", 4);
            c.CMDLEN = 4;
            c.CMDPOS = 1;
            return;
        }
        if (kind == GLCMD && c.CMDLIN[p - 1] == '!') continue;
        return;
    }
}

// OPNFIL - the file named by the next word of the command line and the rest of the line after
// it, or by a new line read for it (the prompt "FILE NAME=" is not shown); opened as typed,
// else with the up-cased name; mode 1 reads, 4 appends (the file stays as it is), any other
// mode writes. A name that opens neither
// way prints " Unable to open file"; stream 0 then, as for an empty answer. The name opened is
// left NUL-terminated at the start of the as-typed copy of the command line; the line is used.
void OPNFIL(TVRTYPE& c, int32_t& stream, int32_t mode) {
    stream = 0;
    PRMPT(c, "FILE NAME=", 5);
    std::string typed, upper;
    if (c.CMDLEN > 0) file_name(c, typed, upper);
    c.CMDLEN = 0;
    c.CMDPOS = 1;
    c.CMDRAW[0] = '\0';
    if (typed.empty()) return;
    const char* how = mode == 1 ? "rt" : mode == 4 ? "at" : "wt";
    std::string name = typed;
    stream = strm_open(name.c_str(), how);
    if (stream == 0 && upper != typed) {
        name = upper;
        stream = strm_open(name.c_str(), how);
    }
    if (stream == 0) {
        put_line(stdout, " Unable to open file", 20);
        return;
    }
    const size_t n = std::min<size_t>(name.size(), CMDCAP - 1);
    std::memcpy(c.CMDRAW, name.data(), n);
    c.CMDRAW[n] = '\0';
}

// CMDOPN - the commands that name a file (TAKE, DIVERT, SAVE, SMPS, SMPI) open it here.
void CMDOPN(TVRTYPE& c, int32_t& stream, int32_t mode) { OPNFIL(c, stream, mode); }

// WARNBOX - @WARN: the warning's text between blank lines on the screen unit; the model always
// goes on.
void WARNBOX(TVRTYPE& c, const unsigned char* bytes, int32_t start, int32_t len, int32_t& cancel) {
    cancel = 0;
    std::string t = " ";
    const int32_t n = std::clamp(len, 0, std::clamp(c.LINLEN, 1, CMDCAP));
    if (bytes && n > 0) t.append(reinterpret_cast<const char*>(bytes) + std::max(start, 1) - 1, n);
    SKIPLN(c, c.SCRUNT, 1);
    WRTLIN(c, c.SCRUNT, t.data(), static_cast<int32_t>(t.size()));
    SKIPLN(c, c.SCRUNT, 1);
}

extern "C" {
// PAWS - PAUSE: a new line is read through the prompt of the pause text (not shown); the
// command line is used up first.
int PAWS(TVRTYPE* ctx, const char* text, int, const int32_t* count) {
    int32_t n = std::max(*count, 0);
    n += n & 1;
    ctx->CMDLEN = 0;
    PRMPT(*ctx, text ? text : "", n / 2);
    return 1;
}
}
