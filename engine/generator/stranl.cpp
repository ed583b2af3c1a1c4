// The structural analyser: executes the expressions pass by pass, fixes the variables that
// equalities determine one at a time, and leaves the row and column orders.
#include "stranl.h"
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>
#include "core/clock.h"
#include "core/ctx_params.h"
#include "core/hostcb.h"
#include "core/io.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/msgtab.h"
#include "core/numfmt.h"
#include "core/workarray.h"
#include "gen_services.h"
#include "model/scalar_model.h"
#include "model/scnames.h"
#include "xecutes.h"

namespace {

// Executor status (index) to the analyser's status. An internal fault (already reported as
// 9999) and a status the executor never gives count as a full stack: nothing more to say.
// @IN on a set not generated yet cannot arise here and counts as an improper @IN.
constexpr int32_t XTOSA[17] = {0, 2, 7, 8, 13, 6, 13, 13, 13, 16, 10, 11, 17, 1, 3, 5, 16};

constexpr int32_t EQROW = 0;   // NRTYPE of an equality

// Stage numbers of a memory failure (message 62); STWORK for the analyser's own blocks.
enum : int32_t { STROWS = 1, STWORK = 2, STADJ = 3, STADJG = 4, STORD = 5 };

// Outcome of a step: go on, or end the analysis with the code already set.
enum class Go { On, End };

struct Analyser {
    int32_t* wa;
    TVRTYPE& ctx;
    int32_t& code;
    // work blocks
    int32_t hlist = 0, hmark = 0, hwarn = 0;
    int32_t hstart = 0, hlen = 0, heqrow = 0, hmatch = 0, hpar = 0, hlook = 0, hvmark = 0, hscan = 0;
    int32_t hfirst = 0, hlast = 0, hedge = 0, edgecap = 0;
    int32_t hord = 0, hvis = 0, hstk = 0, hlow = 0, hopar = 0, hopen = 0;
    // pass state
    int32_t pass = 1, completions = 0, ndfsav = 0;
    int32_t nsing = 0, nother = 0, nineq = 0, neq = 0;
    int32_t lastexp = 0, lastname = 0;
    bool warnany = false;
    int32_t opened = 0;     // pairs of the last solving step left to the solver
    bool lenient = false;   // fix at roots not shown unique: the structure waits on them
    std::vector<std::vector<int32_t>> readby{};   // by variable: the rows that read it (readers)

    int32_t* ip(int32_t h) { return wa + (ctx.BLKSTA[h] - 1); }
    int32_t iv(int32_t h, int32_t i) { return iget(wa, ctx, h, i); }
    void ix(int32_t h, int32_t i, int32_t v) { iput(wa, ctx, h, i, v); }

    // trace - a free-form trace line on OUTUNT (or the given unit) at trace level 1 or more.
    void trace(const std::string& text, std::initializer_list<int64_t> vals = {}, int lvl = 1, int unit = -1) {
        if (ctx.TRCLVL < lvl) return;
        std::string s = " " + text;
        for (int64_t v : vals) s += fmt_i(v, 12);
        WRTLIN(ctx, unit < 0 ? ctx.OUTUNT : unit, s.c_str());
        PRINTB();
    }
    void plain(const std::string& s, int unit = -1) {
        WRTLIN(ctx, unit < 0 ? ctx.OUTUNT : unit, s.c_str());
        PRINTB();
    }
    // block - a block of n integers (at least 1) in h; false (with code 1 and the stage) on failure.
    bool block(int32_t& h, int32_t n, int32_t stage) {
        int32_t hh = h;
        if (setblk_whole(ELINT, std::max(n, 1), wa, ctx, hh) != BLKOK) {
            code = SAMEM;
            ctx.MSGINT[0] = stage;
            return false;
        }
        h = hh;
        return true;
    }
    void release(std::initializer_list<int32_t*> hs) {
        for (int32_t* h : hs) if (*h > 0) { RLSBLK(ctx, *h); *h = 0; }
    }
    // poll - CHKINT; a positive flag ends the analysis (1 user interrupt, 2 time limit).
    bool poll(int32_t item, int32_t value) {
        int32_t flag = 0;
        CHKINT(ctx, item, value, flag);
        return stopped(flag);
    }
    // every - poll at every LOOPSTEP-th step of a long loop.
    bool every(int32_t& steps, int32_t item, int32_t value) { return stopped(LOOPCK(ctx, steps, item, value)); }
    // stopped - a positive CHKINT flag ends the analysis.
    bool stopped(int32_t flag) {
        if (flag <= 0) return false;
        if (flag == 2) {
            errmsh(wa, ctx, MSG_TIME_LIMIT);
            code = SATIME;
        } else {
            code = SAHALT;
        }
        return true;
    }

    void run();
    bool start();
    Go expressions(bool& unfinished);
    void classify();
    Go solve();
    Go match(int32_t& nmatch);
    Go order(int32_t nmatch);
    Go fix();
    void place(int32_t k, int32_t r, int32_t v);
    const std::vector<int32_t>& readers(int32_t v);
    void listing();
    void finalorder();
    void finish();
};

bool Analyser::start() {
    trace("ENTER STRUCTURAL ANALYZER...", {}, 1, ctx.SCRUNT);
    ctx.NROWTP = 0;
    ctx.NUMCON = 0;
    ctx.NROWVR = 0;
    ctx.OBJROW = 0;
    ctx.NUMNUR = 0;
    ctx.NFIXVR = 0;
    if (!block(hlist, ctx.TTL, STWORK) || !block(hmark, ctx.TTL, STWORK)) return false;
    if (!block(ctx.HROWTP, 512, STWORK)) return false;
    ctx.ROWTPC = 512;
    if (!block(ctx.HROWVR, 512, STWORK)) return false;
    ctx.ROWVRC = 512;
    if (!block(hwarn, ctx.NUMEXP, STWORK)) return false;
    for (int32_t i = 1; i <= ctx.NUMEXP; ++i) {
        ix(ctx.HEXPTB, i, -std::abs(iv(ctx.HEXPTB, i)));
        ix(hwarn, i, 0);
    }
    for (int32_t i = 1; i <= std::max(ctx.TTL, 1); ++i) ix(hmark, i, 0);
    return true;
}

// expressions - one pass of the executor over the unfinished expressions.
Go Analyser::expressions(bool& unfinished) {
    unfinished = false;
    for (int32_t k = 1; k <= ctx.NUMEXP; ++k) {
        trace("PERFORM SYM EXEC FOR EXP:", {k});
        if (iv(ctx.HEXPTB, k) > 0) {
            trace("THIS EXPRESSION IS ALREADY DONE. SKIPPING...");
            continue;
        }
        int32_t unf = 0, obj = ctx.OBJROW, warnfl = 0, rowname = 0, st = 0, kk = k;
        SYMEXE(wa, ctx, kk, pass, unf, ctx.NUMCON, obj, warnfl, rowname, hmark, hlist, st);
        TSBUPDT(&k);
        trace("BACK FROM SYM EXEC, NERR=", {st});
        if (st > 0) {
            if (st == 3) { code = SAMEM; ctx.MSGINT[0] = STROWS; }
            else code = st + 2;
            return Go::End;
        }
        if (unf == 0) {
            ix(ctx.HEXPTB, k, std::abs(iv(ctx.HEXPTB, k)));
            trace("MARKING EXPRESSION AS DONE...", {}, 1, ctx.SCRUNT);
        } else {
            unfinished = true;
            lastexp = k;
            lastname = rowname;
            trace("EXPRESSION NOT FINISHED, REQUIRES ANOTHER PASS...", {}, 1, ctx.SCRUNT);
        }
        if (warnfl != 0) {
            if (completions >= 1) { code = SAWARN2; return Go::End; }
            ix(hwarn, k, 1);
            warnany = true;
        }
        if (obj > 0 && ctx.OBJROW == 0) ctx.OBJROW = obj;
    }
    trace("EXIT FROM SYM EXEC LOOP...");
    return Go::On;
}

// classify - ROWCLS of the rows stored in this pass and the running class counts.
void Analyser::classify() {
    if (ctx.NUMCON > ndfsav) {
        trace("BUILDING COLUMN LISTS FOR NEWLY DEFINED ROWS...");
        trace("NDFSAV, NUMCON=", {ndfsav, ctx.NUMCON});
    }
    for (int32_t r = ndfsav + 1; r <= ctx.NUMCON; ++r) {
        int32_t kind = NRTYPE(wa, ctx, r);
        int32_t n = kind == EQROW ? rvarst(wa, ctx, r + 1) - rvarst(wa, ctx, r) : 0;
        ix(ctx.HROWCL, r, n);
        trace("   I, NRTYPE( I):", {r, kind}, 2);
        trace("   NUMBER OF VARS IN THE ROW:", {n}, 2);
        if (n == 0) trace("   INEQUALITY:", {++nineq}, 2);
        else if (n == 1) trace("   SINGLETON EQUALITY:", {++nsing}, 2);
        else trace("   NON-SINGLETON EQUALITY:", {++nother}, 2);
    }
    neq = nsing + nother;
    trace("EQUALITIES, SNF EQ, INEQUALITIES:", {neq, nsing, nineq});
}

// match - orders the equalities (singletons first), matches them to variables and puts the
// matched pairs at the front of both orders, in the order of the variables' numbers.
Go Analyser::match(int32_t& nmatch) {
    const int32_t n = ctx.TTL, m = neq;
    trace("MODEL HAS EQUALITIES, SOLVE FOR FIXED VARS...");
    trace("PERMUTING ROWS, SNG 1ST, EQ 2ND, THEN INEQS...");
    for (int32_t j = 1; j <= n; ++j) { ix(ctx.HCOLRD, j, 0); ix(ctx.HCOLIV, j, 0); }
    int32_t pos = 0;
    for (int32_t cls : {1, 2, 0})
        for (int32_t r = 1; r <= ctx.NUMCON; ++r) {
            int32_t rc = ROWCLS(wa, ctx, r);
            if ((cls == 1 && rc == 1) || (cls == 2 && rc > 1) || (cls == 0 && rc == 0)) {
                ix(ctx.HROWRD, ++pos, r);
                ix(ctx.HROWIV, r, pos);
            }
        }
    if (!block(hstart, m, STWORK) || !block(hlen, m, STWORK) || !block(heqrow, m, STWORK) ||
        !block(hpar, m, STWORK) || !block(hlook, m, STWORK) || !block(hscan, m, STWORK) ||
        !block(hmatch, n, STWORK) || !block(hvmark, n, STWORK))
        return Go::End;
    for (int32_t p = 1; p <= m; ++p) {
        int32_t r = ROWORD(wa, ctx, p);
        ix(heqrow, p, r);
        ix(hstart, p, rvarst(wa, ctx, r));
        ix(hlen, p, ROWCLS(wa, ctx, r));
    }
    trace("CALL TRNREC TO ASSIGN VARS TO ROWS...");
    int32_t nn = n, mm = m, ll = ctx.NROWVR;
    TRNREC(nn, mm, ip(ctx.HROWVR), ll, ip(hstart), ip(hlen), ip(hmatch), nmatch, ip(hpar), ip(hlook),
           ip(hvmark), ip(hscan));
    trace("NO. OF VARS ASSIGNED IN TRNREC:", {nmatch});
    int32_t c = 0;
    for (int32_t j = 1; j <= n; ++j) {
        int32_t e = iv(hmatch, j);
        if (e == 0) continue;
        ++c;
        int32_t r = iv(heqrow, e);
        ix(ctx.HCOLRD, c, j);
        ix(ctx.HCOLIV, j, c);
        ix(ctx.HROWRD, c, r);
        ix(ctx.HROWIV, r, c);
    }
    if (ctx.TRCLVL >= 1) {
        SKIPLN(ctx, ctx.OUTUNT, 1);
        trace("TRNREC ASSIGNMENTS:");
        if (ctx.TRCLVL >= 2)
            for (int32_t k = 1; k <= c; ++k) {
                char cn[21], rn[201];
                int32_t cl = 20, rl = 200;
                COLNAM(wa, ctx, COLORD(wa, ctx, k), cn, cl);
                gnrnam(wa, ctx, ROWORD(wa, ctx, k), rn, rl);
                trace("    VARIABLE: " + std::string(cn, cl) + " ASSIGNED TO ROW: " + std::string(rn, rl));
            }
    }
    release({&hstart, &hlen, &heqrow, &hpar, &hlook, &hscan, &hmatch, &hvmark});
    return Go::On;
}

// order - the dependency edges of the matched rows, the block order and the solvable rows
// at the front of both orders.
Go Analyser::order(int32_t nm) {
    if (!block(hfirst, nm, STADJ) || !block(hlast, nm, STADJ) || !block(hedge, 512, STADJ)) return Go::End;
    edgecap = 512;
    int32_t ne = 0;
    for (int32_t k = 1; k <= nm; ++k) {
        int32_t r = ROWORD(wa, ctx, k);
        ix(hfirst, k, ne + 1);
        int32_t s = rvarst(wa, ctx, r), len = ROWCLS(wa, ctx, r);
        for (int32_t q = s; q < s + len; ++q) {
            int32_t p = colinv(wa, ctx, ROWVAR(wa, ctx, q));
            if (p == 0) continue;
            if (ne >= edgecap) {
                if (!block(hedge, 2 * edgecap, STADJG)) return Go::End;
                edgecap *= 2;
            }
            ix(hedge, ++ne, p);
        }
        ix(hlast, k, ne);
    }
    ctx.NFIXVR = 0;
    if (parwrk(ctx).SUBOUT == 0) return Go::On;
    trace("CALLING TRIANGULARIZATION ROUTINES...");
    if (!block(hord, nm, STORD) || !block(hvis, nm, STORD) || !block(hstk, nm, STORD) ||
        !block(hlow, nm, STORD) || !block(hopar, nm, STORD))
        return Go::End;
    int32_t nn = nm, nb = 0;
    BLKTRI(nn, ne, ip(hfirst), ip(hlast), ip(hedge), ip(hord), ip(hvis), ip(hstk), ip(hlow), ip(hopar), nb);
    BLKORD(nn, ip(hedge), ip(hfirst), ne, ip(hlast), nb, ip(hord), ip(hstk), ip(hvis), ip(hlow), ip(hopar));
    // solvable rows: every other variable fixed before them along the sequence; the pairs go
    // to the front of the scratch arrays, the others to the back
    for (int32_t j = 1; j <= ctx.TTL; ++j) ix(ctx.HCOLIV, j, 0);
    int32_t back = nm + 1;
    for (int32_t q = 1; q <= nm; ++q) {
        int32_t b = iv(hord, q);
        int32_t r = ROWORD(wa, ctx, b), v = COLORD(wa, ctx, b);
        int32_t s = rvarst(wa, ctx, r), len = ROWCLS(wa, ctx, r);
        bool ok = true;
        for (int32_t t = s; t < s + len && ok; ++t) {
            int32_t w = ROWVAR(wa, ctx, t);
            if (w != v && colinv(wa, ctx, w) == 0) ok = false;
        }
        if (ok) {
            ++ctx.NFIXVR;
            if (poll(1, ctx.TTL - ctx.NFIXVR) || poll(2, ctx.NUMCON - ctx.NFIXVR)) return Go::End;
            ix(hvis, ctx.NFIXVR, r);
            ix(hlow, ctx.NFIXVR, v);
            ix(ctx.HCOLIV, v, -1);
        } else {
            --back;
            ix(hvis, back, r);
            ix(hlow, back, v);
        }
    }
    int32_t pos = 0;
    auto place = [&](int32_t i) {
        int32_t r = iv(hvis, i), v = iv(hlow, i);
        ++pos;
        ix(ctx.HCOLRD, pos, v);
        ix(ctx.HCOLIV, v, pos);
        ix(ctx.HROWRD, pos, r);
        ix(ctx.HROWIV, r, pos);
    };
    for (int32_t i = 1; i <= ctx.NFIXVR; ++i) place(i);
    for (int32_t i = nm; i >= back; --i) place(i);
    return Go::On;
}

// fix - solves the solvable rows in order and fixes their variables. A row whose root is not
// shown to be the only one, or whose root was not found though none is shown absent, stays in
// the model for the solver, and so does every row that needs its variable; their pairs follow
// the fixed ones. Rows left so are tried again once later rows fixed more variables: a root
// may be shown the only one that other rows, now of its variable alone, leave. Only once the
// model's structure waits on such a variable (lenient) is it fixed all the same at a root
// found and counted among the non-unique roots.
Go Analyser::fix() {
    if (poll(-1, ctx.TTL - ctx.NFIXVR) || poll(-2, ctx.NUMCON - ctx.NFIXVR)) return Go::End;
    if (ctx.TRCLVL >= 2) plain(" NO. OF FIXED VARS FOUND:" + fmt_i(ctx.NFIXVR, 6));
    opened = 0;
    if (ctx.NFIXVR <= 0) return Go::On;
    if (!block(ctx.HNURLS, 2 * ctx.NFIXVR, STWORK)) return Go::End;
    ctx.NURCAP = ctx.NFIXVR;
    ctx.NUMNUR = 0;
    if (!block(hopen, ctx.TTL, STWORK)) return Go::End;
    for (int32_t j = 1; j <= ctx.TTL; ++j) ix(hopen, j, 0);
    // the pairs still to fix, in the sequence's order
    std::vector<std::pair<int32_t, int32_t>> todo, left;
    for (int32_t k = 1; k <= ctx.NFIXVR; ++k) todo.emplace_back(ROWORD(wa, ctx, k), COLORD(wa, ctx, k));
    std::vector<char> unique(ctx.TTL + 1, 0);   // fixed here at roots shown unique
    readby.clear();
    std::vector<double> rooms(ctx.TTL + 1, 0.0);  // how far each value fixed here may be off
    int32_t steps = 0, nfix = 0;
    bool more = true;
    for (int32_t sweep = 0; more && sweep < 4 && !todo.empty(); ++sweep) {
        more = false;
        left.clear();
        for (const auto& [row, var] : todo) {
            int32_t r = row, v = var;
            if (every(steps, 1, ctx.TTL - nfix)) return Go::End;
            int32_t st = 0;
            bool waits = false;
            for (int32_t q = rvarst(wa, ctx, r), e = q + ROWCLS(wa, ctx, r); q < e && !waits; ++q)
                waits = ROWVAR(wa, ctx, q) != v && iv(hopen, ROWVAR(wa, ctx, q)) == 1;
            if (!waits) SECSLV(wa, ctx, r, v, st, &unique, &rooms);
            // a value too coarse for the whole columns beside it stays with its row for the
            // solver, which meets those rows jointly in the decimals
            if (!waits && !lenient && (st == 0 || st == -1) && rooms[v] > 0 && INTFLG(wa, ctx, v) != 1 &&
                BLURS(wa, ctx, v, rooms[v], readers(v), r))
                st = -1;
            // a row shown to have no root ends the analysis; so does one whose root was not
            // found when the structure waits on its variable
            if (st == 1 || (st == -2 && lenient)) {
                ctx.MSGINT[0] = r;
                ctx.MSGINT[1] = v;
                code = SANOROOT;
                return Go::End;
            }
            if (waits || st == -2 || (st == -1 && !lenient)) {
                rooms[v] = 0;
                ix(hopen, v, 1);
                left.emplace_back(r, v);
                continue;
            }
            if (st == -1) {
                ++ctx.NUMNUR;
                ix(ctx.HNURLS, 2 * ctx.NUMNUR - 1, r);
                ix(ctx.HNURLS, 2 * ctx.NUMNUR, v);
            }
            ix(hopen, v, 0);
            unique[v] = st == 0;
            more = true;
            setdefpas(wa, ctx, v, std::min(DEFPAS(wa, ctx, v), pass));
            setvstat(wa, ctx, v, VSFIXD);
            place(++nfix, r, v);
        }
        todo.swap(left);
        more = more && !todo.empty();
    }
    opened = static_cast<int32_t>(todo.size());
    if (opened > 0) trace("ROWS LEFT TO THE SOLVER:", {opened}, 2);
    for (int32_t i = 1; i <= opened; ++i) place(nfix + i, todo[i - 1].first, todo[i - 1].second);
    ctx.NFIXVR = nfix;
    release({&hopen});
    if (ctx.TRCLVL >= 1) listing();
    return Go::On;
}

// readers - the rows that read variable v (indexed over every row on the first call of a fix).
const std::vector<int32_t>& Analyser::readers(int32_t v) {
    if (readby.size() != static_cast<std::size_t>(ctx.TTL + 1)) {
        readby.assign(ctx.TTL + 1, {});
        for (int32_t q = 1; q <= ctx.NUMCON; ++q)
            for (int32_t k = rvarst(wa, ctx, q), e = rvarst(wa, ctx, q + 1); k < e; ++k) {
                const int32_t w = ROWVAR(wa, ctx, k);
                if (w >= 1 && w <= ctx.TTL && (readby[w].empty() || readby[w].back() != q)) readby[w].push_back(q);
            }
    }
    return readby[v];
}

// place - row r and variable v at position k of both orders.
void Analyser::place(int32_t k, int32_t r, int32_t v) {
    ix(ctx.HCOLRD, k, v);
    ix(ctx.HCOLIV, v, k);
    ix(ctx.HROWRD, k, r);
    ix(ctx.HROWIV, r, k);
}

// listing - the trace of every variable's value after a solving step.
void Analyser::listing() {
    SKIPLN(ctx, ctx.OUTUNT, 1);
    plain(" VARIABLE VALUES:");
    for (int32_t j = 1; j <= ctx.TTL; ++j) {
        int32_t vs = vstat(wa, ctx, j);
        char nm[21];
        int32_t len = 20;
        COLNAM(wa, ctx, j, nm, len);
        std::string name(nm, len);
        name.resize(20, ' ');
        plain(std::string(4, ' ') + (vs == VSFIXD ? "F" : vs > VSFIXD ? "P" : " ") + "   " + fmt_i(j, 4) + ".   " +
              name + "   " + fmt_g(varval(wa, ctx, j), 20, 8) + fmt_i(DEFPAS(wa, ctx, j), 20));
    }
}

// solve - steps of a pass with equalities: match, order, fix.
Go Analyser::solve() {
    int32_t nm = 0;
    if (match(nm) == Go::End) return Go::End;
    if (order(nm) == Go::End) return Go::End;
    release({&hfirst, &hlast, &hedge, &hord, &hvis, &hstk, &hlow, &hopar});
    return fix();
}

// finalorder - the solved pairs keep their places; every other variable and row follows in
// increasing number.
void Analyser::finalorder() {
    for (int32_t j = 1; j <= ctx.TTL; ++j) ix(ctx.HCOLIV, j, 0);
    for (int32_t r = 1; r <= ctx.NUMCON; ++r) ix(ctx.HROWIV, r, 0);
    for (int32_t k = 1; k <= ctx.NFIXVR; ++k) {
        ix(ctx.HROWIV, ROWORD(wa, ctx, k), k);
        ix(ctx.HCOLIV, COLORD(wa, ctx, k), k);
    }
    int32_t pos = ctx.NFIXVR;
    for (int32_t j = 1; j <= ctx.TTL; ++j)
        if (colinv(wa, ctx, j) == 0) { ix(ctx.HCOLRD, ++pos, j); ix(ctx.HCOLIV, j, pos); }
    pos = ctx.NFIXVR;
    for (int32_t r = 1; r <= ctx.NUMCON; ++r)
        if (rowinv(wa, ctx, r) == 0) { ix(ctx.HROWRD, ++pos, r); ix(ctx.HROWIV, r, pos); }
}

void Analyser::finish() {
    if (code == SAOK && ctx.NUMNUR > 0) code = SANUR;
    release({&hlist, &hmark, &hwarn, &hstart, &hlen, &heqrow, &hmatch, &hpar, &hlook, &hvmark, &hscan,
             &hfirst, &hlast, &hedge, &hord, &hvis, &hstk, &hlow, &hopar, &hopen});
    if (ctx.HROWTP > 0) {
        int32_t h = ctx.HROWTP;
        if (setblk_whole(ELINT, ctx.NROWTP + 1, wa, ctx, h) == BLKOK) {
            ctx.HROWTP = h;
            ctx.ROWTPC = ctx.NROWTP + 1;
        }
    }
    TSBREMV();
    trace("EXIT SYMBOLIC EXECUTOR");
}

void Analyser::run() {
    code = SAOK;
    if (!start()) return finish();
    for (;;) {
        std::string cap = " Structural analysis, pass " + std::to_string(pass) + " ...";
        int32_t range = ctx.NUMEXP;
        TSBPOST(&ctx, &range, cap.c_str(), static_cast<int>(cap.size()) + 1);
        if (ctx.TRCLVL >= 1) {
            SKIPLN(ctx, ctx.OUTUNT, 1);
            plain(std::string(78, '-'));
            plain("BEGIN S.A. PASS:" + fmt_i(pass, 6));
            plain(std::string(78, '-'));
        }
        ndfsav = ctx.NUMCON;
        bool unfinished = false;
        if (expressions(unfinished) == Go::End) return finish();
        if (poll(-2, ctx.NUMCON)) return finish();
        if (ctx.TRCLVL >= 1) {
            plain("NUMBER OF NEW ROWS DEFINED:" + fmt_i(ctx.NUMCON - ndfsav, 6) + "   TOTAL ROWS DEFINED:" +
                  fmt_i(ctx.NUMCON, 6));
            plain("INDEX OF OBJECTIVE (0 IF NONE) =" + fmt_i(ctx.OBJROW, 5));
        }
        if (unfinished && ctx.NUMCON == ndfsav && opened > 0 && !lenient) {
            // what is left unfinished may wait on the variables of rows left to the solver
            trace("FIXING ROOTS NOT SHOWN UNIQUE...");
            lenient = true;
            if (solve() == Go::End) return finish();
            ++pass;
            continue;
        }
        if (unfinished && ctx.NUMCON == ndfsav) {
            trace("MODEL IS ILL-DEFINED.  EXITING...");
            ctx.MSGINT[0] = lastexp;
            ctx.MSGINT[1] = lastname;
            code = SAILL;
            return finish();
        }
        classify();
        if (neq > 0 && solve() == Go::End) return finish();
        if (unfinished) {
            trace("UNDEFINED EXPRESSIONS REMAIN.  TRY AGAIN...");
            ++pass;
            continue;
        }
        trace("ALL EXPRESSIONS NOW DEFINED...");
        ++completions;
        if (completions == 1 && warnany) {
            for (int32_t k = 1; k <= ctx.NUMEXP; ++k)
                if (iv(hwarn, k) == 1) ix(ctx.HEXPTB, k, -std::abs(iv(ctx.HEXPTB, k)));
            ++pass;
            continue;
        }
        finalorder();
        return finish();
    }
}

}  // namespace

// SYMEXE - one expression through the executor, its status in the analyser's terms.
void SYMEXE(int32_t* wa, TVRTYPE& ctx, int32_t& k, int32_t& pass, int32_t& unfinished,
            int32_t& numcon, int32_t& objrow, int32_t& warnfl, int32_t& rowname, int32_t& hmark,
            int32_t& hlist, int32_t& status) {
    status = 0;
    warnfl = 0;
    ctx.OPDEP = ctx.IXDEP = ctx.LPDEP = 0;
    int32_t first = std::abs(iget(wa, ctx, ctx.HEXPTB, k));
    int32_t last = std::abs(iget(wa, ctx, ctx.HEXPTB, k + 1)) - 1;
    if (ctx.ROWCAP < 1) {
        int32_t err = 0;
        GROROW(wa, ctx, std::max(2 * ctx.ROWCAP, 256), err);
        if (err != 0) { status = 3; return; }
    }
    iput(wa, ctx, ctx.HRTUPS, 1, 1);
    iput(wa, ctx, ctx.HRVARS, 1, 1);
    unfinished = 0;
    int32_t cnddep = 0, nail = 0, nlist = 0, rowcst = 0, xst = 0;
    XECUTES(wa, ctx, wa, first, last, cnddep, unfinished, numcon, nail, hmark, hlist, nlist, rowcst,
            rowname, warnfl, objrow, pass, xst);
    if (xst > 0) {
        status = xst <= 16 ? XTOSA[xst] : 13;
        if (xst == XSARITH) ctx.MSGINT[0] = k;
    } else {
        status = xst;
    }
    for (int32_t i = 1; i <= nlist; ++i) iput(wa, ctx, hmark, iget(wa, ctx, hlist, i), 0);
}

// STRANL - the structural analysis of the compiled model (see the result codes).
void STRANL(int32_t* wa, TVRTYPE& ctx, int32_t& code) {
    Analyser a{wa, ctx, code};
    a.run();
}

// MSGNONUNQ - the count of fixed rows solved with a non-unique root and the first (at most
// three) row and variable pairs, for the warning message.
int32_t MSGNONUNQ(int32_t* wa, TVRTYPE& ctx, int32_t rows[3], int32_t vars[3]) {
    if (!wa || ctx.HNURLS <= 0) return 0;
    for (int32_t k = 0; k < 3 && k < ctx.NUMNUR; ++k) {
        rows[k] = iget(wa, ctx, ctx.HNURLS, 2 * k + 1);
        vars[k] = iget(wa, ctx, ctx.HNURLS, 2 * k + 2);
    }
    return ctx.NUMNUR;
}
