// Loading the scalar model into the solver library: a fresh library model, the instruction
// list handed over in one call, the loaded model read back into the generated matrix and its
// statistics, the names of rows and columns for model files, and the load call-back.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "perva.h"
#include "core/hostcb.h"
#include "core/memory.h"
#include "core/messages.h"
#include "model/scalar_model.h"
#include "generator/bounds.h"
#include "solve/reports.h"
#include "solve/solver.h"
#include "core/status.h"
#include "core/timecheck.h"

namespace {

pvModel mdl(const TVRTYPE& ctx) { return reinterpret_cast<pvModel>(ctx.SLVMOD); }
bool onheap(const TVRTYPE& ctx) { return (ctx.CHPFLG & 1) != 0; }

// array - start of an instruction-list array in whichever storage holds it.
template <class T>
T* array(int32_t* wa, const TVRTYPE& ctx, void* ptr, int32_t h) {
    if (onheap(ctx)) return static_cast<T*>(ptr);
    return h > 0 ? reinterpret_cast<T*>(blkbase(wa, ctx, h)) : nullptr;
}

// failed - a library routine's failure, stored for message 191; 2, the code of a library error.
int32_t failed(TVRTYPE& ctx, const char* routine, int32_t code) {
    setmsgtxt(ctx, routine);
    ctx.MSGINT[0] = code;
    return 2;
}

// drop - releases the instruction list's arrays after the load, whatever its outcome.
void drop(TVRTYPE& ctx) {
    for (void** p : {&ctx.PINSLS, &ctx.PNUMTB, &ctx.PROWTY, &ctx.PCOLTY, &ctx.PCOLLB, &ctx.PCOLUB}) FREBUF(*p);
    for (int32_t* h : {&ctx.HINSLS, &ctx.HNUMTB, &ctx.HROWTY, &ctx.HCOLTY, &ctx.HCOLLB, &ctx.HCOLUB, &ctx.HIRSTA,
                       &ctx.HIRLEN}) {
        RLSBLK(ctx, *h);
        *h = 0;
    }
    ctx.NINSLS = ctx.INSCAP = ctx.NNUMTB = ctx.NUMCAP = 0;
}

int32_t digits(int32_t n) { return n < 10 ? 1 : 1 + digits(n / 10); }

// Model class by family (linear, quadratic, nonlinear) and integer share.
int32_t modelclass(const TVRTYPE& c) {
    int32_t family = c.NQDNZ > 0 ? 1 : c.NNLNZ > 0 ? 2 : 0;
    int32_t ints = c.NINTV == 0 ? 1 : c.NINTV >= c.NVARS ? 2 : 3;
    return 3 * family + ints;
}

// genmat - the GENMAT blocks sized for the loaded model; false when the work array is full.
bool genmat(int32_t* wa, TVRTYPE& ctx, int32_t entries, int32_t rows, int32_t vars) {
    struct Spec { int32_t slot, type, count; };
    const Spec specs[] = {{GMCOEF, ELDBL, entries}, {GMROWX, ELINT, entries}, {GMCOLS, ELINT, vars + 1},
                          {GMRHS, ELDBL, rows + 2}, {GMRTYP, ELINT, rows + 2}, {GMLOWB, ELDBL, vars},
                          {GMUPPB, ELDBL, vars}, {GMNLRW, ELINT, rows}, {GMVTYP, ELCHR, vars},
                          {GMNLVR, ELINT, vars}, {GMOBJC, ELDBL, vars}};
    for (const Spec& s : specs) {
        int32_t h = ctx.GMHAND[s.slot];
        if (setblk_whole(s.type, s.count < 1 ? 1 : s.count, wa, ctx, h) != BLKOK) return false;
        ctx.GMHAND[s.slot] = h;
    }
    return true;
}

// The matrix as the library holds it, read back in one go.
struct Loaded {
    int nvars = 0, ncons = 0, lnz = 0, qnz = 0, nlcnz = 0, nlonz = 0;
    int sense = 1;
    double constant = 0;
    std::vector<double> obj, rhs, val, lo, up;
    std::vector<char> contype, vartype;
    std::vector<int> beg, len, rix;
    std::vector<std::vector<int32_t>> nlrows;   // per column the matrix rows where it is nonlinear
    std::vector<char> nlobj;                    // per column: nonlinear in the objective
};

}  // namespace

// NEWSMD - replaces the library model by a fresh one; the library's error code.
int32_t NEWSMD(TVRTYPE& ctx) {
    if (ctx.SLVMOD != 0) {
        pvModel m = mdl(ctx);
        int32_t code = PVdeleteModel(&m);
        if (code != 0) return code;
        ctx.SLVMOD = 0;
    }
    int e = 0;
    pvModel m = PVcreateModel(reinterpret_cast<pvEnv>(ctx.SLVENV), &e);
    ctx.SLVMOD = e == 0 ? reinterpret_cast<intptr_t>(m) : 0;
    return e;
}

// GENCBK - the load call-back: load progress into the status record, and the user's interrupt
// or the run's time limit back to the library.
extern "C" int GENCBK(pvModel model, int loc, void* data) {
    TVRTYPE& ctx = *static_cast<TVRTYPE*>(data);
    WINDOZ();
    if (model != mdl(ctx)) return 0;
    int n = 0;
    if (PVgetCallbackInfo(model, loc, PVINF_LOAD_NONZEROS, &n) == 0)
        ctx.SLVSTI[SSNONZ] = n - ctx.DUMROW > 0 ? n - ctx.DUMROW : 0;
    const int items[] = {PVINF_LOAD_NLNONZ, PVINF_LOAD_NLROWS, PVINF_LOAD_NLVARS};
    const int slots[] = {SSNLNZ, SSNLRW, SSNLVR};
    for (int k = 0; k < 3; ++k)
        if (PVgetCallbackInfo(model, loc, items[k], &n) == 0) ctx.SLVSTI[slots[k]] = n;
    double p = 0;
    if (PVgetCallbackInfo(model, loc, PVINF_LOAD_PROGRESS, &p) == 0) ctx.SLVSTR[SRLOAD] = p;
    int32_t pos = static_cast<int32_t>(ctx.SLVSTR[SRLOAD]);
    TSBUPDT(&pos);
    ctx.SLVSTI[SSLOAD] = loc == PVLOC_LOAD_START ? 1 : loc == PVLOC_LOAD ? 2 : loc == PVLOC_LOAD_END ? 3 : 0;
    WATSUPGEN(&ctx.HOSTWD, ctx.SLVSTI, ctx.SLVSTR);
    ctx.SLVSTI[SSLOAD] = 0;
    return SLVSTP(ctx);
}

// USRINSCB - the library's @USER instruction: the user function's value; 1 when there is none.
extern "C" int USRINSCB(pvModel, int count, double* args, void* data, double* result) {
    *result = USERFN(*static_cast<TVRTYPE*>(data), count, args);
    return std::isnan(*result) ? 1 : 0;
}

// PVsetUserInstructCallbackF - registers the @USER call-back with a library model.
int32_t PVsetUserInstructCallbackF(intptr_t model, TVRTYPE& ctx) {
    return PVsetUserInstructCallback(reinterpret_cast<pvModel>(model), USRINSCB, &ctx);
}

// LIBROWNUM - the model's row number of the library's row (-1: the objective).
int32_t LIBROWNUM(int32_t* wa, TVRTYPE& ctx, int32_t row) {
    if (row < 0) return ctx.OBJROW;
    return ROWORD(wa, ctx, ctx.NFIXVR + 1 + row + (ctx.OBJROW > 0 ? 1 : 0));
}

namespace {

// handover - the instruction list handed to the library with the starting values; LDSCLR's err.
int32_t handover(int32_t* wa, TVRTYPE& ctx) {
    pvModel m = mdl(ctx);
    int32_t ncons = ctx.NUMCON - ctx.NFIXVR - (ctx.OBJROW > 0 ? 1 : 0);
    if (ctx.OBJROW > 0) ctx.OBJSNS = NRTYPE(wa, ctx, ctx.OBJROW) < 1 ? 1 : -1;
    int32_t dum = ctx.DUMROW;
    int32_t ncols = ctx.NEXPVR + dum;
    std::vector<double> start(ncols > 0 ? ncols : 1, 0.0);
    for (int32_t i = 1; i <= ctx.NEXPVR; ++i) start[i - 1] = varval(wa, ctx, COLORD(wa, ctx, ctx.NFIXVR + i));

    const int32_t hundred = 100;
    const char cap[] = " Generating nonzero matrix ...";
    TSBPOST(&ctx, &hundred, cap, static_cast<int>(sizeof cap - 1));
    int code = PVsetCallback(m, GENCBK, &ctx);
    if (code != 0) {
        TSBREMV();
        drop(ctx);
        return failed(ctx, "PVsetCallback", code);
    }
    int sense = ctx.OBJSNS, objs = ctx.OBJSTA, objl = ctx.OBJLEN;
    code = PVloadNLPCode(m, ncons + dum, 1, ncols, ctx.NNUMTB, &sense, array<char>(wa, ctx, ctx.PROWTY, ctx.HROWTY),
                         array<char>(wa, ctx, ctx.PCOLTY, ctx.HCOLTY), array<int>(wa, ctx, ctx.PINSLS, ctx.HINSLS),
                         ctx.NINSLS, nullptr, array<double>(wa, ctx, ctx.PNUMTB, ctx.HNUMTB), start.data(), &objs,
                         &objl, ctx.HIRSTA > 0 ? reinterpret_cast<int*>(blkbase(wa, ctx, ctx.HIRSTA)) : nullptr,
                         ctx.HIRLEN > 0 ? reinterpret_cast<int*>(blkbase(wa, ctx, ctx.HIRLEN)) : nullptr,
                         array<double>(wa, ctx, ctx.PCOLLB, ctx.HCOLLB), array<double>(wa, ctx, ctx.PCOLUB, ctx.HCOLUB));
    TSBREMV();
    WINDOZ();
    drop(ctx);
    PVsetCallback(m, nullptr, nullptr);
    if (code == 0) return 0;
    int row = 0;
    if (code == PVERR_NUMERIC && PVgetErrorRowIndex(m, &row) == 0) {
        ctx.MSGINT[0] = LIBROWNUM(wa, ctx, row);
        return 4;
    }
    if (code == PVERR_INTERRUPTED) {   // the load call-back asked the library to stop
        ctx.GENHLT = SLVHLT(ctx);
        return 5;
    }
    return failed(ctx, "PVLoadNLPCode", code);
}

// shape - sizes, variable types and class of the loaded model; LDSCLR's err.
int32_t shape(TVRTYPE& ctx, Loaded& L) {
    pvModel m = mdl(ctx);
    int code = PVgetDimensions(m, &L.nvars, &L.ncons, &L.lnz, &L.qnz, &L.nlcnz, &L.nlonz, nullptr, nullptr);
    if (code != 0) return failed(ctx, "PVgetDimensions", code);
    int32_t rows = L.ncons + 1, vars = L.nvars;
    ctx.NROWS = rows;
    ctx.NVARS = vars;
    ctx.NQDNZ = L.qnz;
    ctx.NNLNZ = L.nlcnz + L.nlonz;
    ctx.SLVNCO = vars;
    ctx.SLVNRW = L.ncons;
    ctx.CNMWID = digits(vars) + 2;
    ctx.RNMWID = digits(rows + 1) + 2;
    L.vartype.assign(vars + 1, 'C');
    if (vars > 0 && (code = PVgetVarType(m, L.vartype.data())) != 0) return failed(ctx, "PVgetVarType", code);
    ctx.NINTV = 0;
    for (int32_t j = 0; j < vars; ++j) ctx.NINTV += L.vartype[j] == 'B' || L.vartype[j] == 'I';
    ctx.MODCLS = modelclass(ctx);
    return 0;
}

// lpdata - the linear part read back; right-hand sides, row types, bounds, costs and variable
// types go straight into the generated matrix. LDSCLR's err.
int32_t lpdata(int32_t* wa, TVRTYPE& ctx, Loaded& L) {
    int32_t rows = L.ncons + 1, vars = L.nvars;
    if (!genmat(wa, ctx, L.lnz + L.qnz + L.nlcnz + L.nlonz + vars, rows, vars)) return 1;
    L.obj.assign(vars + 1, 0);
    L.rhs.assign(L.ncons + 1, 0);
    L.contype.assign(L.ncons + 1, 'E');
    L.beg.assign(vars + 1, 0);
    L.len.assign(vars + 1, 0);
    L.val.assign(L.lnz + 1, 0);
    L.rix.assign(L.lnz + 1, 0);
    L.lo.assign(vars + 1, 0);
    L.up.assign(vars + 1, 0);
    if (int code = PVgetLPData(mdl(ctx), &L.sense, &L.constant, L.obj.data(), L.rhs.data(), L.contype.data(),
                               L.beg.data(), L.len.data(), L.val.data(), L.rix.data(), L.lo.data(), L.up.data()))
        return failed(ctx, "PVgetLPData", code);
    auto H = [&](int32_t slot) { return ctx.GMHAND[slot]; };
    dput(wa, ctx, H(GMRHS), 1, L.constant);
    iput(wa, ctx, H(GMRTYP), 1, L.sense);
    for (int32_t i = 0; i < L.ncons; ++i) {
        dput(wa, ctx, H(GMRHS), i + 2, L.rhs[i]);
        iput(wa, ctx, H(GMRTYP), i + 2, L.contype[i] == 'L' ? 1 : L.contype[i] == 'G' ? -1 : 0);
    }
    dput(wa, ctx, H(GMRHS), rows + 1, 0.0);
    iput(wa, ctx, H(GMRTYP), rows + 1, 0);
    for (int32_t r = 1; r <= rows; ++r) iput(wa, ctx, H(GMNLRW), r, 0);
    for (int32_t j = 0; j < vars; ++j) {
        double up = L.up[j];
        if (std::fabs(up) < PV_INFINITY && L.lo[j] > -PV_INFINITY) up -= L.lo[j];   // a range above a finite bound
        dput(wa, ctx, H(GMLOWB), j + 1, L.lo[j]);
        dput(wa, ctx, H(GMUPPB), j + 1, up);
        dput(wa, ctx, H(GMOBJC), j + 1, L.obj[j]);
        bput(wa, ctx, H(GMVTYP), j + 1, L.vartype[j]);
        iput(wa, ctx, H(GMNLVR), j + 1, 0);
    }
    return 0;
}

// nonlinear - the rows (1-based matrix rows) where each column is nonlinear, from the nonlinear
// or the quadratic data, and the nonlinear rows marked. LDSCLR's err.
int32_t nonlinear(int32_t* wa, TVRTYPE& ctx, Loaded& L) {
    pvModel m = mdl(ctx);
    int32_t vars = L.nvars, nlrw = ctx.GMHAND[GMNLRW];
    L.nlrows.assign(vars, {});
    L.nlobj.assign(vars, 0);
    if (L.qnz == 0 && ctx.NNLNZ > 0) {
        std::vector<int> cb(vars + 1), cc(vars + 1), ri(L.nlcnz + 1), oc(L.nlonz + 1), fl(L.ncons + 1);
        std::vector<double> v(L.nlcnz + 1), ov(L.nlonz + 1);
        int nobj = 0;
        if (int code = PVgetNLPData(m, cb.data(), cc.data(), v.data(), ri.data(), &nobj, oc.data(), ov.data(), fl.data()))
            return failed(ctx, "PVgetNLPData", code);
        for (int32_t j = 0; j < vars; ++j)
            for (int k = cb[j]; k < cb[j] + cc[j]; ++k) L.nlrows[j].push_back(ri[k] + 2);
        for (int k = 0; k < nobj; ++k) L.nlobj[oc[k]] = 1;
        if (nobj > 0) {
            iput(wa, ctx, nlrw, 1, 1);
            ctx.NNLROW = 1;
        }
        for (int32_t i = 0; i < L.ncons; ++i)
            if (fl[i] != 0) {
                iput(wa, ctx, nlrw, i + 2, 1);
                ++ctx.NNLROW;
            }
    } else if (L.qnz > 0) {
        std::vector<int> qr(L.qnz), q1(L.qnz), q2(L.qnz);
        std::vector<double> qv(L.qnz);
        if (int code = PVgetQCData(m, qr.data(), q1.data(), q2.data(), qv.data())) return failed(ctx, "PVgetQCData", code);
        for (int32_t k = 0; k < L.qnz; ++k) {
            int32_t r = qr[k] < 0 ? 1 : qr[k] + 2;
            iput(wa, ctx, nlrw, r, 1);
            for (int c : {q1[k], q2[k]}) {
                if (r == 1) {
                    L.nlobj[c] = 1;
                } else if (L.nlrows[c].empty() || L.nlrows[c].back() != r) {
                    L.nlrows[c].push_back(r);
                }
            }
        }
    }
    return 0;
}

// columns - the generated matrix's columns, objective entry first; a nonlinear entry is a zero
// under its negated row.
void columns(int32_t* wa, TVRTYPE& ctx, const Loaded& L) {
    auto H = [&](int32_t slot) { return ctx.GMHAND[slot]; };
    double osign = L.sense < 0 ? -1.0 : 1.0;
    int32_t nz = 0;
    auto put = [&](int32_t row, double v) {
        ++nz;
        iput(wa, ctx, H(GMROWX), nz, row);
        dput(wa, ctx, H(GMCOEF), nz, v);
    };
    for (int32_t j = 0; j < L.nvars; ++j) {
        const std::vector<int32_t>& nlr = L.nlrows[j];
        iput(wa, ctx, H(GMCOLS), j + 1, nz + 1);
        bool nl = L.nlobj[j] != 0 || !nlr.empty();
        if (L.nlobj[j]) put(-1, osign);
        else if (L.obj[j] != 0.0) put(1, osign * L.obj[j]);
        if (L.qnz > 0)
            for (int32_t r : nlr) put(-r, 0.0);
        for (int k = L.beg[j]; k < L.beg[j] + L.len[j]; ++k) {
            int32_t r = L.rix[k] + 2;
            bool marked = false;
            if (L.qnz > 0)
                for (int32_t q : nlr) marked = marked || q == r;
            if (L.val[k] != 0.0 && !marked) put(r, L.val[k]);
        }
        if (L.qnz == 0)
            for (int32_t r : nlr) put(-r, 0.0);
        if (nl) {
            iput(wa, ctx, H(GMNLVR), j + 1, 1);
            ++ctx.NNLVAR;
        }
    }
    iput(wa, ctx, H(GMCOLS), L.nvars + 1, nz + 1);
    ctx.NNONZ = nz;
}

// statistics - the loaded model's sizes to the host's generation display.
void statistics(int32_t* wa, TVRTYPE& ctx) {
    int32_t rhsnz = 0;
    for (int32_t r = 1; r <= ctx.NROWS; ++r) rhsnz += dget(wa, ctx, ctx.GMHAND[GMRHS], r) != 0.0;
    const int32_t items[][2] = {{-1, ctx.NVARS}, {-2, ctx.NROWS}, {-3, ctx.NNONZ + rhsnz}, {-4, ctx.NINTV},
                                {-5, ctx.NNLNZ}, {-6, ctx.NNLROW}, {-7, ctx.NNLVAR}, {-8, ctx.MODCLS}};
    for (const auto& it : items) {
        int32_t intr = 0;
        STSGNC(&ctx.HOSTWD, &it[0], &it[1], &intr);
    }
}

// readback - the loaded model read back into the generated matrix; LDSCLR's err.
int32_t readback(int32_t* wa, TVRTYPE& ctx) {
    ctx.NNLVAR = ctx.NNLROW = ctx.NQDNZ = ctx.NNLNZ = 0;
    Loaded L;
    int32_t err = 0;
    if ((err = shape(ctx, L)) != 0 || (err = lpdata(wa, ctx, L)) != 0 || (err = nonlinear(wa, ctx, L)) != 0)
        return err;
    columns(wa, ctx, L);
    return 0;
}

}  // namespace

// LDSCLR - hands the instruction list to the library and reads the loaded model back into the
// generated matrix and the model statistics. err 0 loaded, 1 no room in the work array, 2
// library error (routine and code stored), 3 no room on the heap, 4 arithmetic error in the
// row in MSGINT 1, 5 stopped by the user's interrupt (GENHLT 1) or the time limit (GENHLT 2).
void LDSCLR(int32_t* wa, TVRTYPE& ctx, int32_t& err) {
    WINDOZ();
    ctx.NNLVAR = ctx.NNLROW = ctx.NQDNZ = ctx.NNLNZ = 0;
    SETSLVPAR(ctx);
    if ((err = handover(wa, ctx)) != 0 || (err = readback(wa, ctx)) != 0) return;
    statistics(wa, ctx);
    WINDOZ();
}

// RLSGMT - releases the generated matrix while the solver holds the model: it is the third
// copy of the matrix in the process at the solver's peak.
void RLSGMT(TVRTYPE& ctx) {
    for (int32_t& h : ctx.GMHAND) RLSBLK(ctx, h);
}

// RDGMAT - the generated matrix read back from the library again after a solve; err as LDSCLR's
// (0, 1 or 2).
void RDGMAT(int32_t* wa, TVRTYPE& ctx, int32_t& err) {
    err = ctx.SLVMOD != 0 ? readback(wa, ctx) : 0;
}

// LDNAMS - loads the names of rows and columns (mode 1: generated R and C names) into the
// library before a model file is written. result 0, 1 (no room) or 2 (library error).
void LDNAMS(int32_t* wa, TVRTYPE& ctx, int32_t mode, int32_t& result) {
    result = 0;
    pvModel m = mdl(ctx);
    int nv = 0, nc = 0, x = 0;
    int code = PVgetDimensions(m, &nv, &nc, &x, &x, &x, &x, nullptr, nullptr);
    if (code != 0) {
        result = failed(ctx, "PVgetDimensions", code);
        return;
    }
    auto gen = [](char prefix, int32_t k, int32_t width) {
        std::string d = std::to_string(k);
        std::string s(1, prefix);
        if (static_cast<int32_t>(d.size()) + 1 < width) s.append(width - 1 - d.size(), '0');
        return s + d;
    };
    auto squeeze = [](const char* t, int32_t n) {
        std::string s;
        for (int32_t i = 0; i < n; ++i)
            if (t[i] != ' ' && t[i] != ')') s += t[i];
        return s;
    };
    char buf[256];
    std::vector<std::string> cols, rows;
    int32_t dum = ctx.DUMROW;
    for (int32_t i = 1; i <= nv - dum; ++i) {
        if (mode == 1) {
            cols.push_back(gen('C', i, ctx.CNMWID));
            continue;
        }
        int32_t pos = ctx.NFIXVR + i;
        int32_t el = pos <= ctx.TTL ? COLORD(wa, ctx, pos) : pos;
        int32_t n = 240;
        COLNAM(wa, ctx, el, buf, n);
        cols.push_back(squeeze(buf, n));
    }
    if (dum) cols.push_back(mode == 1 ? gen('C', nv, ctx.CNMWID) : "<Dummy_Variable>");
    std::string obj = "<Dummy_Objective>";
    if (mode == 1) {
        obj = "ROBJ";
    } else if (ctx.OBJROW > 0) {
        int32_t n = 240;
        ROWNAM(wa, ctx, ctx.OBJROW, buf, n);
        obj = squeeze(buf, n);
    }
    int32_t k = 0;
    for (int32_t pos = ctx.NFIXVR + 1; pos <= ctx.NUMCON && k < nc - dum; ++pos) {
        int32_t r = ROWORD(wa, ctx, pos);
        if (r == ctx.OBJROW) continue;
        ++k;
        if (mode == 1) {
            rows.push_back(gen('R', k, ctx.RNMWID));
            continue;
        }
        int32_t n = 240;
        ROWNAM(wa, ctx, ctx.OBJROW > 0 ? r : r + 1, buf, n);
        rows.push_back(squeeze(buf, n));
    }
    while (static_cast<int32_t>(rows.size()) < nc - dum) rows.push_back(gen('R', ++k, ctx.RNMWID));
    if (dum) rows.push_back(mode == 1 ? gen('R', nc, ctx.RNMWID) : "<Dummy_Constraint>");
    std::vector<char*> cp, rp;
    for (auto& s : cols) cp.push_back(s.data());
    for (auto& s : rows) rp.push_back(s.data());
    std::string title;
    if (ctx.LTITLE > 0 && ctx.HTITLE > 0) {
        title.assign(reinterpret_cast<const char*>(blkbase(wa, ctx, ctx.HTITLE)), std::min(ctx.LTITLE, 199));
        std::replace(title.begin(), title.end(), ' ', '_');
    }
    code = PVloadNameData(m, title.empty() ? nullptr : title.c_str(), obj.c_str(), nullptr, nullptr, nullptr, rp.empty() ? nullptr : rp.data(),
                          cp.empty() ? nullptr : cp.data());
    if (code != 0) {
        ctx.MSGINT[0] = code;
        setmsgtxt(ctx, "PVloadNameData");
        result = 2;
    }
}
