// Line output, the line sources, the file opener and the message hand-over of the
// callable-library build. Output goes to the standard output (unit 0) or to the unit's file;
// command lines come from the open command file and then from the host's GETCALLINPUT; the
// text of every numbered message is recorded and handed to the host's SIGERROR.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include "callable.h"
#include "commands/commands.h"
#include "core/ctx_params.h"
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

// file_line - one line of the command file INPUNT: at most 201 characters are read, the rest
// of a longer line is passed over, and at most CMDCAP are kept; the line end is dropped. A
// line past STRM_MAXLINE, or a byte that no text holds, is no text: message 49 with the file's
// name; a failed read is message 9999.
LineRead file_line(TVRTYPE& c, char* buf, int32_t, int32_t& count) {
    const int32_t id = c.INPUNT;
    count = 0;
    if (!strm_file(id)) return LineRead::End;
    auto failed = [&](StrmRead r) {
        if (r == StrmRead::End) return LineRead::End;
        if (r == StrmRead::Binary) {   // no text
            const char* name = strm_name(id);
            setmsgtxt(c, name, static_cast<int32_t>(std::min<size_t>(std::strlen(name), 200)));
            raise(c, MSG_FILE_READ);
        } else {
            setmsgtxt(c, "I/O ERROR");
            raise(c, MSG_SERIOUS);
        }
        return LineRead::Failed;
    };
    bool ended = false;
    StrmRead r = strm_readline(id, buf, HOSTCAP, count, ended);
    if (r != StrmRead::Line) return failed(r);
    size_t length = static_cast<size_t>(count);
    for (int32_t k = count; !ended && k == HOSTCAP - 1;) {
        char rest[HOSTCAP];
        r = strm_readline(id, rest, HOSTCAP, k, ended);
        if (r == StrmRead::End) break;
        if (r != StrmRead::Line) return failed(r);
        length += static_cast<size_t>(k);
        if (length > STRM_MAXLINE) return failed(StrmRead::Binary);   // no text either
    }
    count = std::min(count, CMDCAP);
    return LineRead::Line;
}

// host_line - the next line from the host, into a buffer cleared before the call; it ends at
// the first NUL, CR or LF that it may hold. A length outside 0..HOSTCAP is no line: message 215
// names it, and the session ends as at a QUIT (nothing after the refused line runs without it).
LineRead host_line(TVRTYPE& c, const LineAsk&, char* buf, int32_t, int32_t& count) {
    count = 0;
    std::memset(buf, 0, HOSTCAP);
    int32_t length = HOSTCAP;
    GETCALLINPUT(&c.HOSTWD, buf, 1, &length);
    if (length < 0 || length > HOSTCAP) {
        c.MSGINT[0] = length;
        raise(c, MSG_HOST_LINE_LENGTH);
        c.RUNERR = 1;
        return LineRead::Quit;
    }
    while (count < length && buf[count] != '\0' && buf[count] != '\r' && buf[count] != '\n') ++count;
    count = std::min(count, CMDCAP);
    return LineRead::Line;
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
    const int32_t width = std::clamp(parwrk(c).LINLEN, 1, CMDCAP);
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
    raise(c, MSG_WRITE_FAILED);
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

// LINEHOST - the callable host's line sources: a long command-file line keeps its first
// characters, the echo looks for a repeated prompt from the line's first character on, a
// secret line is never echoed, and a line QUIT from the host ends the reading.
const LineHost& LINEHOST() {
    static constexpr LineHost own{host_line, file_line, 0, false, true};
    return own;
}

// OPNFIL - the file named by the next word of the command line and the rest of the line after
// it, or by a new line read for it (the prompt "FILE NAME=" is not shown); opened as typed,
// else with the up-cased name; mode 1 reads, 4 appends (the file stays as it is), any other
// mode writes. A name that opens neither
// way prints " Unable to open file" (and marks the run as failed when the file was to be
// written); stream 0 then, as for an empty answer. The name opened is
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
        if (mode != 1) c.RUNERR = 1;   // a write failed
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
    const int32_t n = std::clamp(len, 0, std::clamp(parwrk(c).LINLEN, 1, CMDCAP));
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
