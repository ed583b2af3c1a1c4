// Command lines of a host from a stream: LF, CR and CR LF end a line, a UTF-8 byte-order mark at
// the head of the stream is passed over. A "line" longer than MAXLINE (that of the engine's
// files), or one that holds a byte no text holds (a NUL, say), is no text, as in a command file:
// it is refused with a message that names its length or the byte, and nothing after it is read,
// so that no command after it runs without it.
#pragma once
#include <cstdio>
#include <string>
#include "core/streams.h"

namespace hostline {

constexpr size_t MAXLINE = STRM_MAXLINE;
constexpr size_t COUNTED = size_t{1} << 30;   // a refused line is counted this far, no further

struct Reader {
    std::FILE* f = stdin;
    bool ended = false;      // the input has ended, or a line was refused: every read is the end
    bool skip_lf = false;    // the last line ended with CR: a LF right after it belongs to that end
    long lines = 0;          // lines read so far
    size_t refused = 0;      // the length of the line refused (COUNTED + 1: longer still), else 0
    int nontext = -1;        // the byte for which a line was refused, else -1
    bool told = false;       // the refusal has been reported
};

// failed - whether a line was refused.
inline bool failed(const Reader& r) { return r.refused != 0 || r.nontext >= 0; }

// next - the next line, its first keep characters in l; false at the end of the input, at a
// line longer than MAXLINE (then refused holds its length) and at a byte that no text holds
// (then nontext holds it).
inline bool next(Reader& r, std::string& l, size_t keep) {
    l.clear();
    if (r.ended) return false;
    size_t n = 0;
    bool any = false;
    for (;;) {
        const int c = getc_unlocked(r.f);
        if (c == EOF) {
            r.ended = true;
            if (!any) return false;
            break;
        }
        if (r.skip_lf) {
            r.skip_lf = false;
            if (c == '\n') continue;
        }
        any = true;
        if (c == '\n') break;
        if (c == '\r') { r.skip_lf = true; break; }
        if (strm_binary_byte(c)) {
            r.nontext = c;
            r.ended = true;
            ++r.lines;
            return false;
        }
        if (++n > MAXLINE) {
            int d = 0;
            while (n <= COUNTED && (d = getc_unlocked(r.f)) != EOF && d != '\n' && d != '\r') ++n;
            r.refused = n;
            r.ended = true;
            ++r.lines;
            return false;
        }
        if (l.size() < keep) l += static_cast<char>(c);
    }
    if (r.lines++ == 0 && l.compare(0, 3, "\xEF\xBB\xBF") == 0) l.erase(0, 3);   // a UTF-8 byte-order mark
    return true;
}

// tell - the message of a refused line on the standard error, once; source names the input.
inline void tell(Reader& r, const char* program, const char* source) {
    if (!failed(r) || r.told) return;
    r.told = true;
    std::fflush(stdout);
    if (r.nontext >= 0) {
        std::fprintf(stderr, "%s: line %ld of %s holds the byte %d, which no text holds. Nothing after it is read.\n",
                     program, r.lines, source, r.nontext);
        return;
    }
    const std::string length = r.refused > COUNTED ? "more than " + std::to_string(COUNTED) : std::to_string(r.refused);
    std::fprintf(stderr, "%s: line %ld of %s is %s characters long; a line may have at most %zu characters. "
                 "Nothing after it is read.\n", program, r.lines, source, length.c_str(), MAXLINE);
}

}  // namespace hostline
