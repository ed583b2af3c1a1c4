// Data-section loaders: set members from name lists, values into VARTAB, @POINTER and @TEXT.
#include "compiler/loaders.h"
#include <cmath>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "core/hostcb.h"
#include "core/memory.h"
#include "core/streams.h"
#include "core/workarray.h"
#include "compiler/lexical.h"
#include "compiler/members.h"
#include "model/names.h"
#include "model/settab.h"
#include "model/scalar_model.h"

namespace {
// namat - name k of a name block.
const char* namat(int32_t* wa, TVRTYPE& ctx, int32_t h, int32_t k) {
    return reinterpret_cast<const char*>(blkbase(wa, ctx, h)) + static_cast<size_t>(k - 1) * 32;
}
// namlen - length of a blank-padded name.
int32_t namlen(const char* n) {
    int32_t l = 32;
    while (l > 0 && (n[l - 1] == ' ' || n[l - 1] == '\0')) --l;
    return l;
}
// store - a value fixed by the data.
void store(int32_t* wa, TVRTYPE& ctx, int32_t i, double v) {
    setvstat(wa, ctx, i, VSDATA);
    setdefpas(wa, ctx, i, 0);
    setvarval(wa, ctx, i, v);
}
}  // namespace

// SETMEM - the listed names become the members of set s, which is then generated.
void SETMEM(int32_t* wa, TVRTYPE& ctx, int32_t s, int32_t hnam, int32_t f, int32_t m, int32_t& status) {
    status = 0;
    if (NNTRYS(wa, ctx, s) >= 1) { status = 2; return; }
    int32_t d = setdim(wa, ctx, s);
    int32_t dd = d < 1 ? 1 : d;
    if (m % dd != 0) { status = 3; return; }
    if (d > 0) {
        int32_t err = 0;
        GENCHD(wa, ctx, s, err);
        if (err != 0) { status = 5; return; }
    }
    int32_t tup = 0;
    for (int32_t j = 1; j <= m / dd; ++j) {
        for (int32_t c = 1; c <= dd; ++c) {
            char nm[NAMWID];
            std::memcpy(nm, namat(wa, ctx, hnam, f + (j - 1) * dd + c - 1), NAMWID);
            int32_t len = namlen(nm);
            int32_t err = 0;
            if (d == 0) {
                ADDNAM(wa, ctx, kpname(ctx), nm, len, err);
                if (err != 0) { status = 1; return; }
                if (j == 1) iput(wa, ctx, ctx.HINXNT, s, ctx.NKPNAM);
                continue;
            }
            int32_t p = NDXSTB(wa, ctx, LXSTUB(wa, ctx, s) + c - 1);
            int32_t lo = INXNTR(wa, ctx, p), np = NNTRYS(wa, ctx, p), r = 0;
            if (np > 0 && lo > 0) FNDNMR(wa, ctx, ctx.HKPNAM, nm, len, ctx.KPHASH, ctx.KPHSIZ, lo, lo + np - 1, r);
            if (r < 1) {
                std::memset(ctx.MSGTXT, ' ', sizeof ctx.MSGTXT);
                std::memcpy(ctx.MSGTXT, nm, NAMWID);
                status = 4;
                return;
            }
            if (ctx.NNDRVL + 1 > ctx.NDRCAP || ctx.HNDRVL <= 0) {
                int32_t cap = 2 * ctx.NDRCAP + 64, h = ctx.HNDRVL;
                if (setblk_whole(ELINT, cap, wa, ctx, h) != BLKOK) { status = 1; return; }
                ctx.HNDRVL = h;
                ctx.NDRCAP = cap;
            }
            iput(wa, ctx, ctx.HNDRVL, ++ctx.NNDRVL, r - lo + 1);
            if (c == 1) tup = ctx.NNDRVL;
            if (INXNTR(wa, ctx, s) == 0) {
                iput(wa, ctx, ctx.HINXNT, s, ctx.NNDRVL);
                iput(wa, ctx, ctx.HKSMBL, s, 0);
            }
        }
        if (d > 0 && CHDUND(wa, ctx, s) && !INSET(wa, ctx, s, tup)) {
            std::memset(ctx.MSGTXT, ' ', sizeof ctx.MSGTXT);
            std::memcpy(ctx.MSGTXT, namat(wa, ctx, hnam, f + j * dd - 1), NAMWID);
            status = 4;
            return;
        }
    }
    iput(wa, ctx, ctx.HNNTRY, s, m / dd);
    int32_t err = 0;
    GENSET(wa, ctx, s, err);
    if (err != 0) status = 5;
}

// PUTVAL - one value: fixed (fix bit 1) or a start value that a fixed element ignores.
void PUTVAL(int32_t* wa, TVRTYPE& ctx, int32_t pos, double value, int32_t fix) {
    if (fix & 1) store(wa, ctx, pos, value);
    else if (vstat(wa, ctx, pos) < VSFIXD) setvarval(wa, ctx, pos, value);
}

// PUTATV - one element (form bit 1) or every element of an attribute.
void PUTATV(int32_t* wa, TVRTYPE& ctx, int32_t item, int32_t form, const double* values, int32_t fix) {
    if (form & 1) {
        PUTVAL(wa, ctx, item, values[0], fix);
        return;
    }
    int32_t s = IDOWNR(wa, ctx, item), na = setnat(wa, ctx, s);
    int32_t first = INANTR(wa, ctx, s) + item - LASTUB(wa, ctx, s);
    for (int32_t i = 1; i <= NNTRYS(wa, ctx, s); ++i) PUTVAL(wa, ctx, first + (i - 1) * na, values[i - 1], fix);
}

// ASGVAL - the value list over the statement's items, item by item.
void ASGVAL(int32_t* wa, TVRTYPE& ctx, int32_t hval, int32_t hitem, int32_t hkind, int32_t n, int32_t fix,
            int32_t start) {
    int32_t v = 0;
    for (int32_t k = 1; k <= n; ++k) {
        int32_t item = iget(wa, ctx, hitem, k), kind = iget(wa, ctx, hkind, k);
        int32_t first = item, cnt = 1, stride = 1;
        if (kind >= 4) {
            int32_t s = IDOWNR(wa, ctx, item);
            first = INANTR(wa, ctx, s) + item - LASTUB(wa, ctx, s);
            cnt = NNTRYS(wa, ctx, s);
            stride = setnat(wa, ctx, s);
        }
        for (int32_t i = 0; i < cnt; ++i) {
            double x = dget(wa, ctx, hval, ++v);
            int32_t pos = first + i * stride;
            if (fix > 0) store(wa, ctx, pos, x);
            else if (start > 0 && vstat(wa, ctx, pos) < VSFIXD) setvarval(wa, ctx, pos, x);
        }
    }
}

// PTRINP - the values of an @POINTER input from the calling program.
void PTRINP(int32_t* wa, TVRTYPE& ctx, int32_t n, int32_t hargen, int32_t hargtx, int32_t ntxt,
            int32_t hitem, int32_t hkind, int32_t hval, int32_t& status) {
    status = 1;
    if (ntxt < 1 || n < 1 || !(ntxt == 1 || ntxt == n)) return;
    std::vector<int32_t> ptr(ntxt);
    for (int32_t k = 1; k <= ntxt; ++k) {
        int32_t e = iget(wa, ctx, hargen, k), b = k == 1 ? 1 : iget(wa, ctx, hargen, k - 1) + 1;
        char buf[201];
        std::memset(buf, ' ', 200);
        int32_t len = e - b;
        if (len < 0 || len > 200) return;
        for (int32_t i = 0; i < len; ++i) buf[i] = bget(wa, ctx, hargtx, b + i);
        int32_t pos = 0, noluck = 0;
        double x = 0.0;
        while (pos < len && buf[pos] == ' ') ++pos;
        TXT2NM(ctx, buf, pos, 200, noluck, x);
        if (noluck > 0 || std::fabs(x) > 2147483640.0) return;
        double t = std::trunc(x);
        if (x - t > 1e-8) return;
        ptr[k - 1] = static_cast<int32_t>(t);
    }
    auto count = [&](int32_t k, int32_t& own) {
        int32_t item = iget(wa, ctx, hitem, k);
        if (iget(wa, ctx, hkind, k) >= 4) {
            own = IDOWNR(wa, ctx, item);
            return NNTRYS(wa, ctx, own);
        }
        own = 0;
        return 1;
    };
    double* vals = reinterpret_cast<double*>(blkbase(wa, ctx, hval));
    if (ntxt == n) {
        int32_t at = 0;
        for (int32_t k = 1; k <= n; ++k) {
            int32_t own = 0, c = count(k, own);
            if (GETPTRVALS(&ctx.HOSTWD, &ptr[k - 1], &c, vals + at) != 0) return;
            at += c;
        }
        status = 0;
        return;
    }
    int32_t own1 = 0, c = count(1, own1);
    for (int32_t k = 2; k <= n; ++k) {
        int32_t own = 0;
        count(k, own);
        if (own != own1) { status = 3; return; }
    }
    std::vector<double> tmp;
    try {
        tmp.resize(static_cast<size_t>(c) * n);
    } catch (...) {
        status = 2;
        return;
    }
    int32_t cn = c * n;
    if (GETPTRVALS(&ctx.HOSTWD, &ptr[0], &cn, tmp.data()) != 0) return;
    for (int32_t i = 1; i <= c; ++i)
        for (int32_t k = 1; k <= n; ++k) vals[(k - 1) * c + i - 1] = tmp[(i - 1) * n + k - 1];
    status = 0;
}

namespace {
// growto - room for need entries (doubling, at least 64).
bool growto(int32_t* wa, TVRTYPE& ctx, int32_t type, int32_t& h, int32_t& cap, int32_t need, int32_t units) {
    if (h > 0 && need <= cap) return true;
    int32_t n = 2 * cap < 64 ? 64 : 2 * cap;
    while (n < need) n *= 2;
    int32_t hh = h;
    if (setblk_whole(type, n * units, wa, ctx, hh) != BLKOK) return false;
    h = hh;
    cap = n;
    return true;
}
// One line of an @TEXT file, read in pieces: the text from the token being read on, with at
// least AHEAD characters after it while the line goes on. What has been read is dropped, so a
// line of any length takes bounded memory; a token (a comment before a name included) longer
// than AHEAD is no token.
constexpr size_t AHEAD = size_t{1} << 16;
struct TEXTLINE {
    int32_t id = 0;
    std::string text;
    bool last = true;   // text reaches the line's end
    // more - the next piece of the line appended, control characters turned into blanks;
    // false when the line has ended.
    bool more() {
        if (last) return false;
        char piece[CMDCAP + 1];
        int32_t count = 0;
        bool ended = false;
        if (strm_readline(id, piece, CMDCAP + 1, count, ended) != StrmRead::Line) {
            last = true;   // the end of the file, or a failure that strm_failed reports
            return false;
        }
        for (int32_t i = 0; i < count; ++i) text += piece[i] == '\t' ? ' ' : piece[i];
        last = ended || count < CMDCAP;
        return true;
    }
    // start - the next line's first piece; false at the end of the file.
    bool start() {
        text.clear();
        last = false;
        return more();
    }
    // ahead - AHEAD characters from pos on, or the rest of the line; what lies before pos is
    // dropped when room is needed, and pos moves with the text.
    void ahead(int32_t& pos) {
        if (last || text.size() - static_cast<size_t>(pos) >= AHEAD) return;
        text.erase(0, static_cast<size_t>(pos));
        pos = 0;
        while (text.size() < 2 * AHEAD && more()) {}
    }
    // skip - past the characters that are blanks (or commas too), reading on as needed.
    void skip(int32_t& pos, bool commas) {
        for (;;) {
            while (static_cast<size_t>(pos) < text.size() && (text[pos] == ' ' || (commas && text[pos] == ','))) ++pos;
            if (static_cast<size_t>(pos) < text.size() || last) return;
            ahead(pos);
        }
    }
};
}  // namespace

// RDDATF - the numbers and member names of an @TEXT file, record by record.
void RDDATF(int32_t* wa, TVRTYPE& ctx, const char* file, int32_t n, int32_t e, int32_t hcolk,
            int32_t& hval, int32_t& hnam, int32_t& ntok, int32_t& status) {
    ntok = 0;
    status = 0;
    int32_t nval = 0, nnam = 0, vcap = 0, ncap = 0;
    int32_t id = strm_open(file, "rt");
    auto finish = [&]() {
        if (id) strm_close(id);
        if (hval > 0) { int32_t c = nval < 1 ? 1 : nval; setblk(ELDBL, c, wa, ctx, hval); }
        if (hnam > 0) { int32_t c = (nnam < 1 ? 1 : nnam) * ctx.NAMUNT; setblk(ELNAM, c, wa, ctx, hnam); }
    };
    if (!id) { status = 1; finish(); return; }
    int32_t keep = ctx.CMPSTA;
    ctx.CMPSTA = 1;
    TEXTLINE line;
    line.id = id;
    while (line.start()) {
        // the line as the message of a bad token shows it: its first piece
        const int32_t shown = std::min(static_cast<int32_t>(line.text.size()), CMDCAP);
        std::memset(ctx.CMDLIN, ' ', CMDCAP);
        std::memcpy(ctx.CMDLIN, line.text.data(), static_cast<size_t>(shown));
        ctx.CMDLEN = shown;
        int32_t pos = 0;
        for (;;) {
            line.skip(pos, true);
            line.ahead(pos);
            const char* text = line.text.data();
            int32_t len = static_cast<int32_t>(line.text.size());
            if (pos >= len) break;
            int32_t col = ntok % n + 1;
            int32_t kind = hcolk > 0 ? iget(wa, ctx, hcolk, col) : 0;
            if (kind == 4 || kind == 5) {
                char nm[NAMWID];
                int32_t nl = 0;
                ENKODE(wa, ctx, text, pos, len, -1, nm, nl);
                if (nl <= 0) { status = 3; break; }
                if (!growto(wa, ctx, ELNAM, hnam, ncap, nnam + 1, ctx.NAMUNT)) { status = 6; break; }
                char* dst = reinterpret_cast<char*>(blkbase(wa, ctx, hnam)) + static_cast<size_t>(nnam) * 32;
                std::memset(dst, ' ', 32);
                std::memcpy(dst, nm, nl);
                ++nnam;
            } else {
                double sign = 1.0;
                if (text[pos] == '+' || text[pos] == '-') {
                    if (text[pos] == '-') sign = -1.0;
                    ++pos;
                    line.skip(pos, false);
                    line.ahead(pos);
                    text = line.text.data();
                    len = static_cast<int32_t>(line.text.size());
                }
                int32_t noluck = 0;
                double x = 0.0;
                TXT2NM(ctx, text, pos, len, noluck, x);
                if (noluck > 0) { status = 3; break; }
                if (!growto(wa, ctx, ELDBL, hval, vcap, nval + 1, 1)) { status = 6; break; }
                dput(wa, ctx, hval, ++nval, sign * x);
            }
            if (pos >= len && !line.last) { status = 3; break; }   // a token past AHEAD characters
            ++ntok;
            if (ntok > e) { status = 5; break; }
        }
        if (status != 0) break;
    }
    ctx.CMPSTA = keep;
    if (status == 0 && strm_failed(id)) status = 2;
    if (status == 0) {
        bool ok = e == OPENMX ? (n > 0 && ntok % n == 0) : ntok == e;
        if (!ok) {
            status = 4;
            ctx.MSGINT[1] = e == OPENMX ? n : e;
            ctx.MSGINT[2] = ntok;
        }
    }
    finish();
}
