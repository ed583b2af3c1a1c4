// Scalar-model fixture: the generated-model fixture plus the column order, the driver's
// ordering of rows and columns, and readers of the finished instruction list.
#pragma once
#include <vector>
#include <string>
#include "genfix.h"
#include "model/names.h"
#include "generator/inslst.h"

// Instruction codes as the tests spell them.
constexpr int32_t IPLUS = 1001, IMINUS = 1002, IMUL = 1003, IDIV = 1004, IPOW = 1005, INEG = 1017,
                  ILN = 1021, IMIN = 1057, IMAX = 1058, INUM = 1062, IVAR = 1063;

struct SclFix : GenFix {
    void TearDown() override { FRESCL(wa, c); }

    // n variables with the column order as the identity.
    void model(int32_t n) {
        vars(n);
        blk(c.HCOLRD, ELINT, n);
        blk(c.HCOLIV, ELINT, n);
        for (int32_t i = 1; i <= n; ++i) {
            iput(wa, c, c.HCOLRD, i, i);
            iput(wa, c, c.HCOLIV, i, i);
        }
        // the scalar variables are named X1 .. Xn
        int32_t err = 0, sc = c.SC;
        c.SC = 0;
        for (int32_t i = 1; i <= n; ++i) {
            std::string nm = "X" + std::to_string(i);
            ADDNAM(wa, c, kvname(c), nm.data(), static_cast<int32_t>(nm.size()), err);
        }
        c.SC = sc;
    }
    // Runs the executor over every expression in pass 1 and orders the model as the driver
    // does with nothing fixed: rows in their own order, open variables first, parameters last.
    void generate() {
        for (int32_t k = 1; k <= c.NUMEXP; ++k) {
            int32_t a = iget(wa, c, c.HEXPTB, k), b = iget(wa, c, c.HEXPTB, k + 1) - 1;
            Run r = exec(1, a, b);
            ASSERT_LE(r.status, 0) << "expression " << k;
        }
        c.NUMCON = numdef;
        c.OBJROW = objrow;
        c.NFIXVR = 0;
        for (int32_t r = 1; r <= c.NUMCON; ++r) {
            iput(wa, c, c.HROWRD, r, r);
            iput(wa, c, c.HROWIV, r, r);
        }
        columns({});
    }
    // Column order: the fixed variables first, then the open ones, then the parameters.
    void columns(std::vector<int32_t> fixedvars) {
        std::vector<int32_t> order = fixedvars, params;
        for (int32_t v = 1; v <= c.TTL; ++v) {
            bool f = false;
            for (int32_t x : fixedvars) f = f || x == v;
            if (f) continue;
            if (vsparam(vstat(wa, c, v))) params.push_back(v);
            else order.push_back(v);
        }
        c.NFIXVR = static_cast<int32_t>(fixedvars.size());
        c.NEXPVR = static_cast<int32_t>(order.size()) - c.NFIXVR;
        order.insert(order.end(), params.begin(), params.end());
        for (int32_t p = 1; p <= c.TTL; ++p) {
            iput(wa, c, c.HCOLRD, p, order[p - 1]);
            iput(wa, c, c.HCOLIV, order[p - 1], p);
        }
    }
    int32_t scalarize() {
        int32_t st = -99;
        SCALARIZEMODEL(wa, c, st);
        return st;
    }
    std::vector<int32_t> code(int32_t from = 1, int32_t n = -1) {
        if (n < 0) n = c.NINSLS - from + 1;
        std::vector<int32_t> v;
        for (int32_t k = from; k < from + n; ++k) v.push_back(insget(wa, c, k));
        return v;
    }
    std::vector<double> nums() {
        std::vector<double> v;
        for (int32_t k = 1; k <= c.NNUMTB; ++k) v.push_back(numget(wa, c, k));
        return v;
    }
    // The words of constraint r (1-based) and of the objective.
    std::vector<int32_t> row(int32_t r) { return code(rowsta(wa, c, r) + 1, rowlen(wa, c, r)); }
    std::vector<int32_t> objective() { return code(c.OBJSTA + 1, c.OBJLEN); }
};

// Attribute reference a of set s subscripted by index slot k.
inline Asm& att(Asm& a, int32_t pos, int32_t s, int32_t k) { return a.op({BEGCND, PUSHX, k, ENDCND, PUSHS, pos, s}); }
