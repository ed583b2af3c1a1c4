// Test helper: compiles model text with the compile-only path and renders the compiled code.
#pragma once
#include <cstring>
#include <string>
#include <vector>
#include "modeltext_fixture.h"
#include "set_tuples.h"
#include "core/numfmt.h"
#include "core/workarray.h"
#include "compiler/compile_only.h"
#include "model/modcod.h"
#include "model/names.h"
#include "model/settab.h"
#include "model/scalar_model.h"

struct Compiled {
    testhost::Engine e;
    TVRTYPE& c;
    int32_t* wa;
    int32_t msg = 0;
    explicit Compiled(const std::vector<std::string>& lines) : c(*e.ctx), wa(e.wa) {
        load_model(e, lines);
        msg = CMPONLY(wa, c);
    }
    // The code words from..to as mnemonics with their operands.
    std::string code(int32_t from = 1, int32_t to = -1) {
        if (to < 0) to = c.NUMINS;
        std::string s;
        for (int32_t p = from; p <= to;) {
            int32_t w[8] = {};
            for (int32_t k = 0; k < 8 && p + k <= c.NUMINS; ++k) w[k] = iget(wa, c, c.HMODCD, p + k);
            int32_t n = oplen(w, 2);
            std::string nm(OPCNAM[w[0] + 12]);
            while (!nm.empty() && nm.back() == ' ') nm.pop_back();
            if (!s.empty()) s += ' ';
            s += nm;
            if (w[0] == PUSHN) {
                double v;
                std::memcpy(&v, &w[1], 8);
                s += ' ' + fmt_shortest(v);
            } else if (w[0] == PSHSTR) {
                s += " '" + std::string(reinterpret_cast<const char*>(&w[2]), w[1]) + "'";
            } else {
                for (int32_t k = 1; k < n; ++k) s += ' ' + std::to_string(w[k]);
            }
            p += n;
        }
        return s;
    }
    std::string name(NAMREF t, int32_t n) {
        char nm[32];
        int32_t len = 0;
        getnam(wa, c, t, n, nm, len);
        return std::string(nm, len);
    }
    int32_t set(const std::string& nm) { return fndnam(wa, c, ksname(c), nm.data(), static_cast<int32_t>(nm.size())); }
    int32_t att(const std::string& nm) { return fndnam(wa, c, kaname(c), nm.data(), static_cast<int32_t>(nm.size())); }
    int32_t scl(const std::string& nm) { return fndnam(wa, c, kvname(c), nm.data(), static_cast<int32_t>(nm.size())); }
    // Member names of a primitive set.
    std::vector<std::string> members(int32_t s) {
        std::vector<std::string> m;
        for (int32_t k = 0; k < NNTRYS(wa, c, s); ++k) m.push_back(name(kpname(c), INXNTR(wa, c, s) + k));
        return m;
    }
    std::vector<int32_t> tuples(int32_t s) { return set_tuples(wa, c, s); }
    // Element m (1-based) of an attribute.
    int32_t elem(int32_t a, int32_t m) {
        int32_t s = IDOWNR(wa, c, a);
        return attelm(INANTR(wa, c, s), setnat(wa, c, s), m, a - LASTUB(wa, c, s) + 1);
    }
    // Column (1-based) in its source line of a CMPBUF position: counted from the line marker,
    // which the reader follows with one separating blank.
    int32_t column(int32_t pos) {
        int32_t p = pos - 1;
        while (p >= MRKLEN && !(c.CMPBUF[p - 1] == '\0' && c.CMPBUF[p - MRKLEN] == '\0')) --p;
        return pos - p - 1;
    }
    double val(int32_t i) { return varval(wa, c, i); }
    int32_t st(int32_t i) { return vstat(wa, c, i); }
};
