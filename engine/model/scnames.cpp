// Names of the scalar model's columns and rows as every report and the solver library see them.
#include <algorithm>
#include <cstring>
#include "model/names.h"
#include "model/settab.h"
#include "core/workarray.h"
#include "model/scalar_model.h"
#include "core/num2tx.h"
#include "model/scnames.h"

namespace {

// Name writer into a field of n characters: characters beyond the field are dropped.
struct Field {
    char* text;
    int32_t n, pos = 0;
    bool full = false;
    void put(const char* s, int32_t len) {
        for (int32_t i = 0; i < len; ++i) {
            if (pos >= n) { full = true; return; }
            text[pos++] = s[i];
        }
    }
    void put(const char* s) { put(s, static_cast<int32_t>(std::strlen(s))); }
};

void putname(int32_t* wa, TVRTYPE& ctx, Field& f, NAMREF t, int32_t k) {
    char b[32];
    int32_t len = 0;
    getnam(wa, ctx, t, k, b, len);
    f.put(b, len);
}

// generated - prefix and the zero-padded number, width characters in all.
void generated(TVRTYPE& ctx, Field& f, const char* prefix, int32_t k, int32_t width) {
    char b[15];
    int32_t d = NUM2TX(ctx, k, b);
    int32_t p = static_cast<int32_t>(std::strlen(prefix));
    f.put(prefix);
    for (int32_t i = p + d; i < width; ++i) f.put("0");
    f.put(b + 15 - d, d);
}

}  // namespace

// COLNAM - the name of VARTAB element j in a field of len characters; len out: the characters used.
void COLNAM(int32_t* wa, TVRTYPE& ctx, int32_t j, char* text, int32_t& len) {
    Field f{text, len};
    std::fill(text, text + len, ' ');
    if (j <= ctx.SC) {
        putname(wa, ctx, f, kvname(ctx), j);
    } else if (j > ctx.TTL) {
        generated(ctx, f, "_C", j - ctx.TTL, ctx.CNMWID);
    } else {
        for (int32_t s = 1; s <= ctx.NSETS; ++s) {
            int32_t na = LASTUB(wa, ctx, s + 1) - LASTUB(wa, ctx, s);
            int32_t first = INANTR(wa, ctx, s);
            if (na <= 0 || j < first || j >= first + NNTRYS(wa, ctx, s) * na) continue;
            int32_t q = j - first, a = q % na + 1, m = q / na + 1;
            putname(wa, ctx, f, kaname(ctx), LASTUB(wa, ctx, s) + a - 1);
            f.put("( ");
            int32_t d = LXSTUB(wa, ctx, s + 1) - LXSTUB(wa, ctx, s);
            if (d == 0) {
                putname(wa, ctx, f, kpname(ctx), INXNTR(wa, ctx, s) + m - 1);
            } else {
                for (int32_t k = 1; k <= d; ++k) {
                    if (k > 1) f.put(", ");
                    int32_t parent = NDXSTB(wa, ctx, LXSTUB(wa, ctx, s) + k - 1);
                    int32_t mem = NDRVEL(wa, ctx, INXNTR(wa, ctx, s) + (m - 1) * d + k - 1);
                    putname(wa, ctx, f, kpname(ctx), INXNTR(wa, ctx, parent) + mem - 1);
                }
            }
            f.put(")");
            break;
        }
    }
    len = std::min(f.pos, len);
}

// ROWNAM - the name of report row i (i - 1 is generated row i when the model has no objective;
// row 1 is then nothing: length 0, field untouched). The rest of the field is blanked.
void ROWNAM(int32_t* wa, TVRTYPE& ctx, int32_t i, char* text, int32_t& len) {
    int32_t r = ctx.OBJROW > 0 ? i : i - 1;
    if (r <= 0) {
        len = 0;
        return;
    }
    Field f{text, len};
    if (r > ctx.NUMCON) {
        generated(ctx, f, "_R", r - ctx.NUMCON, ctx.RNMWID);
    } else if (int32_t nm = rname(wa, ctx, r); nm == 0) {
        char b[15];
        int32_t d = NUM2TX(ctx, r, b);
        f.put(b + 15 - d, d);
    } else {
        putname(wa, ctx, f, krname(ctx), nm);
        int32_t t0 = rtupst(wa, ctx, r), k = (rtupst(wa, ctx, r + 1) - t0) / 2;
        if (k >= 1) {
            f.put("( ");
            for (int32_t p = 0; p < k; ++p) {
                if (p > 0) f.put(", ");
                int32_t set = ROWTUP(wa, ctx, t0 + p), mem = ROWTUP(wa, ctx, t0 + k + p);
                putname(wa, ctx, f, kpname(ctx), INXNTR(wa, ctx, set) + mem - 1);
            }
            f.put(")");
        }
    }
    int32_t used = std::min(f.pos, len);
    std::fill(text + used, text + len, ' ');
    len = used;
}

// PADNAM - an 8-character name: the prefix, zeros, and the number's digits ending in column 8.
void PADNAM(TVRTYPE& ctx, const char* prefix, int32_t plen, double number, char* text) {
    std::fill(text, text + 8, '0');
    std::memcpy(text, prefix, std::min(plen, 8));
    char b[15];
    int32_t d = std::min(NUM2TX(ctx, number, b), 8);   // within the name's 8 characters
    std::memcpy(text + 8 - d, b + 15 - d, d);
}

