// A small generated-model fixture: variable tables, primitive and derived sets, hand-assembled
// compiled code and the row tables, for the executor, row evaluator and driver tests.
#pragma once
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "model/modcod.h"
#include "core/memory.h"
#include "core/workarray.h"
#include "generator/gen_services.h"
#include "model/scalar_model.h"
#include "generator/xecutes.h"
#include "testhost.h"

// Code assembler: words appended in order; positions are 1-based.
struct Asm {
    std::vector<int32_t> w;
    int32_t pos() const { return static_cast<int32_t>(w.size()) + 1; }
    Asm& op(std::initializer_list<int32_t> ws) { for (int32_t x : ws) w.push_back(x); return *this; }
    Asm& num(double v) {
        int32_t t[2];
        std::memcpy(t, &v, 8);
        return op({PUSHN, t[0], t[1]});
    }
    Asm& str(const std::string& s) {
        op({PSHSTR, static_cast<int32_t>(s.size())});
        std::vector<int32_t> t((s.size() + 3) / 4, 0);
        std::memcpy(t.data(), s.data(), s.size());
        for (int32_t x : t) w.push_back(x);
        return *this;
    }
    // Loop SETUP s; GETNEXT exit; body; GOTO g; POPSET — body fills in between.
    int32_t loop(int32_t s) { op({SETUP, s}); int32_t g = pos(); op({GETNXT, 0}); return g; }
    void endloop(int32_t g) { op({GOTO, g}); w[g] = pos(); op({POPSET}); }
    // IFGOTO to the loop's GETNEXT.
    void ifgoto(int32_t g) { op({IFGOTO, g}); }
};

struct GenFix : ::testing::Test {
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    int32_t* wa = e.wa;
    int32_t hmark = 0, hlist = 0, numdef = 0, objrow = 0;

    void SetUp() override { testhost::reset(); }

    // A fresh zeroed block of n elements in place of the block h names.
    void blk(int32_t& h, int32_t type, int32_t n) {
        RLSBLK(c, h);
        h = 0;
        EXPECT_EQ(setblk(type, n, wa, c, h), BLKOK);
        std::memset(blkbase(wa, c, h), 0, static_cast<size_t>(n) * TYPTAB[type]);
    }
    // n variables with their start values.
    void vars(int32_t n) {
        blk(c.HVVAL, ELDBL, n); blk(c.HDEFPS, ELINT, n); blk(c.HVSTAT, ELINT, n);
        blk(c.HREDCS, ELDBL, n); blk(c.HINTFL, ELINT, n); blk(c.HLOBND, ELDBL, n);
        blk(c.HUPBND, ELDBL, n); blk(c.HBNDST, ELINT, n);
        c.NBNDST = n;
        for (int32_t i = 1; i <= n; ++i) {
            dput(wa, c, c.HVVAL, i, UNSETV_VALUE);
            iput(wa, c, c.HDEFPS, i, DEFUNK);
            dput(wa, c, c.HUPBND, i, c.INFVAL);
        }
        c.TTL = c.SC = c.VARCAP = n;
        blk(hmark, ELINT, n);
        blk(hlist, ELINT, n);
    }
    // A variable with a data value (a parameter) or one fixed in a pass.
    void param(int32_t v, double x) { dput(wa, c, c.HVVAL, v, x); iput(wa, c, c.HVSTAT, v, VSDATA); iput(wa, c, c.HDEFPS, v, 0); }
    void fixed(int32_t v, double x, int32_t pass) { dput(wa, c, c.HVVAL, v, x); iput(wa, c, c.HVSTAT, v, VSFIXD); iput(wa, c, c.HDEFPS, v, pass); }
    void value(int32_t v, double x) { dput(wa, c, c.HVVAL, v, x); }

    // Set table of up to 8 sets; sets are added in order.
    void settab() {
        for (int32_t* h : {&c.HLXSTU, &c.HLASTU, &c.HINXNT, &c.HKSMBL, &c.HINANT, &c.HNNTRY, &c.HKSGEN, &c.HCNDST})
            blk(*h, ELINT, 10);
        blk(c.HNDXST, ELINT, 16);
        blk(c.HNDRVL, ELINT, 64);
        c.NNDRVL = 0;
        c.NSETS = 0;
        iput(wa, c, c.HLXSTU, 1, 1);
        iput(wa, c, c.HLASTU, 1, 1);
    }
    // A primitive set of n members with nat attributes whose elements start at inantr.
    int32_t primset(int32_t n, int32_t nat, int32_t inantr) {
        int32_t s = ++c.NSETS;
        iput(wa, c, c.HLXSTU, s + 1, iget(wa, c, c.HLXSTU, s));
        iput(wa, c, c.HLASTU, s + 1, iget(wa, c, c.HLASTU, s) + nat);
        iput(wa, c, c.HNNTRY, s, n); iput(wa, c, c.HINANT, s, inantr); iput(wa, c, c.HKSGEN, s, 1);
        return s;
    }
    // A derived set over parent sets with the given member tuples, listed explicitly.
    int32_t derset(std::vector<int32_t> parents, std::vector<std::vector<int32_t>> members, int32_t nat, int32_t inantr) {
        int32_t s = ++c.NSETS;
        int32_t lx = iget(wa, c, c.HLXSTU, s);
        for (size_t k = 0; k < parents.size(); ++k) iput(wa, c, c.HNDXST, lx + static_cast<int32_t>(k), parents[k]);
        iput(wa, c, c.HLXSTU, s + 1, lx + static_cast<int32_t>(parents.size()));
        iput(wa, c, c.HLASTU, s + 1, iget(wa, c, c.HLASTU, s) + nat);
        iput(wa, c, c.HINXNT, s, c.NNDRVL + 1);
        for (auto& m : members) for (int32_t x : m) iput(wa, c, c.HNDRVL, ++c.NNDRVL, x);
        iput(wa, c, c.HNNTRY, s, static_cast<int32_t>(members.size()));
        iput(wa, c, c.HKSMBL, s, 0); iput(wa, c, c.HINANT, s, inantr); iput(wa, c, c.HKSGEN, s, 1);
        return s;
    }
    // Loads the code as MODCOD with one expression per given start position.
    void load(const Asm& a, std::vector<int32_t> starts = {1}) {
        int32_t n = static_cast<int32_t>(a.w.size());
        blk(c.HMODCD, ELINT, n);
        for (int32_t i = 0; i < n; ++i) iput(wa, c, c.HMODCD, i + 1, a.w[i]);
        c.NUMINS = c.MODCAP = n;
        blk(c.HEXPTB, ELINT, 64);
        c.EXPCAP = 64;
        c.NUMEXP = static_cast<int32_t>(starts.size());
        for (size_t k = 0; k < starts.size(); ++k) iput(wa, c, c.HEXPTB, static_cast<int32_t>(k) + 1, starts[k]);
        iput(wa, c, c.HEXPTB, c.NUMEXP + 1, n + 1);
        if (c.ROWCAP < 1) { int32_t err = 0; GROROW(wa, c, 256, err); ASSERT_EQ(err, 0); }
        iput(wa, c, c.HRTUPS, 1, 1);
        iput(wa, c, c.HRVARS, 1, 1);
        numdef = 0; objrow = 0; c.NROWTP = 0; c.NROWVR = 0;
    }
    struct Run { int32_t status, incomp, warnfl, rowname; };
    // Runs the executor over code positions first .. last in a pass.
    Run exec(int32_t pass, int32_t first = 1, int32_t last = 0) {
        if (last == 0) last = c.NUMINS;
        int32_t cd = 0, inc = 0, nail = 0, nl = 0, rcs = 0, rn = 0, wf = 0, st = 0;
        c.OPDEP = c.IXDEP = c.LPDEP = 0;
        XECUTES(wa, c, wa, first, last, cd, inc, numdef, nail, hmark, hlist, nl, rcs, rn, wf, objrow, pass, st);
        for (int32_t i = 1; i <= nl; ++i) iput(wa, c, hmark, iget(wa, c, hlist, i), 0);
        return {st, inc, wf, rn};
    }
    std::vector<int32_t> rowvars(int32_t r) {
        std::vector<int32_t> v;
        for (int32_t k = rvarst(wa, c, r); k < rvarst(wa, c, r + 1); ++k) v.push_back(ROWVAR(wa, c, k));
        return v;
    }
    std::vector<int32_t> tuple(int32_t r) {
        std::vector<int32_t> v;
        for (int32_t k = rtupst(wa, c, r); k < rtupst(wa, c, r + 1); ++k) v.push_back(ROWTUP(wa, c, k));
        return v;
    }
    bool saw(const std::string& text) {
        for (auto& l : testhost::state().lines) if (l.find(text) != std::string::npos) return true;
        return false;
    }
};
