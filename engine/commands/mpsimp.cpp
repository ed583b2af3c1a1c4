// MPS import: the commands RMPS and FRMPS and the export LOADMPS. The solver library reads the
// file; the model is read back out of it and written as model text, which replaces the current
// model.
#include "commands/mpsimp.h"
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <set>
#include "commands/commands.h"
#include "compiler/members.h"
#include "core/ctx_params.h"
#include "core/hostcb.h"
#include "core/messages.h"
#include "filerepl.h"
#include "model/modtext.h"
#include "core/tables.h"
#include "perva.h"

namespace {
constexpr int32_t NAMLIM = 32;     // longest name of the modelling language
constexpr int32_t FIELD = 200;     // the normalisation work field

// MPSFNM - the file name: the rest of the command line after the command word (asked for
// when there is none), in the case as typed, inner blanks kept.
std::string MPSFNM(TVRTYPE& ctx) {
    SKIPWD(ctx, 1);
    int32_t p = ctx.CMDPOS < 1 ? 1 : ctx.CMDPOS;
    while (p <= ctx.CMDLEN && (ctx.CMDLIN[p - 1] == ' ' || ctx.CMDLIN[p - 1] == '\t')) ++p;
    if (p > ctx.CMDLEN) {
        ctx.CMDPOS = ctx.CMDLEN + 1;
        PRMPT(ctx, "File name?", 5, 0);
        if (QUITLN(ctx)) return std::string();   // the input ended
        p = ctx.CMDPOS < 1 ? 1 : ctx.CMDPOS;
        while (p <= ctx.CMDLEN && (ctx.CMDRAW[p - 1] == ' ' || ctx.CMDRAW[p - 1] == '\t')) ++p;
    }
    int32_t e = ctx.CMDLEN;
    while (e >= p && (ctx.CMDRAW[e - 1] == ' ' || ctx.CMDRAW[e - 1] == '\t')) --e;
    if (e < p) return std::string();
    int32_t n = e - p + 1;
    if (n > FIELD) n = FIELD;
    return std::string(ctx.CMDRAW + p - 1, static_cast<size_t>(n));
}

// Names that became equal get "_2", "_3", ... (cut to fit 32 characters); the count of names
// so changed.
int32_t unique(std::vector<std::string>& names, std::set<std::string>& used) {
    int32_t changed = 0;
    for (std::string& n : names) {
        if (used.insert(n).second) continue;
        for (int32_t k = 2;; ++k) {
            const std::string tail = "_" + std::to_string(k);
            std::string c = n.substr(0, static_cast<size_t>(NAMLIM) - tail.size()) + tail;
            if (used.insert(c).second) { n = c; break; }
        }
        ++changed;
    }
    return changed;
}

// The library's NUL-terminated names, one after the other, as a list.
std::vector<std::string> unpack(const std::vector<char*>& ptrs) {
    std::vector<std::string> out;
    out.reserve(ptrs.size());
    for (char* p : ptrs) out.emplace_back(p ? p : "");
    return out;
}

// readfile - the library reads the file; 0, or LOADMPS's status after the message.
int32_t readfile(int32_t* wa, TVRTYPE& ctx, pvModel m, const char* name, int32_t format) {
    const int32_t r = file_unfit(name) ? PVERR_CANNOT_OPEN : PVreadMPSFile(m, name, format);
    SETPANE0UNLOCK("", 0);
    if (r == PVERR_CANNOT_OPEN || r == PVERR_CANNOT_READ) {   // no file there, or no text in it
        setmsgtxt(ctx, name, static_cast<int32_t>(strnlen(name, FIELD)));
        errmsh(wa, ctx, r == PVERR_CANNOT_OPEN ? MSG_CANNOT_OPEN : MSG_FILE_READ);
        return 4;
    }
    if (r == PVERR_OUT_OF_MEMORY) { errmsh(wa, ctx, MSG_OUT_OF_MEMORY); return 5; }
    if (r != 0) {
        int line = 0;
        char text[PV_MAX_ERROR_MESSAGE_LENGTH + 1] = {};
        PVgetFileError(m, &line, text);
        ctx.MSGINT[0] = line;
        const std::string shown = "    " + std::string(text);
        setmsgnam(ctx, shown.c_str(), static_cast<int32_t>(shown.size()));
        errmsh(wa, ctx, MSG_MPS_LINE);
        return 3;
    }
    return 0;
}

// The model as the library hands it back: names, the column-wise matrix and the bounds.
struct MpsModel {
    int n = 0, mm = 0, nz = 0, qnz = 0;
    std::string title;
    std::vector<std::string> vars, rows, obj;
    int sense = 1;
    double objconst = 0;
    std::vector<double> c, rhs, val, lo, up;
    std::vector<char> contype;
    std::vector<int> beg, len, rowind;
};

// fetch - the model's sizes, names and linear data out of the library; false when the library
// fails or a number has no text (numbers of the file that summed beyond the doubles).
bool fetch(TVRTYPE& ctx, pvModel m, MpsModel& d) {
    int x1 = 0, x2 = 0, vsize = 0, csize = 0;
    if (PVgetDimensions(m, &d.n, &d.mm, &d.nz, &d.qnz, &x1, &x2, &vsize, &csize) > 0) return false;
    const auto n = static_cast<size_t>(d.n), mm = static_cast<size_t>(d.mm), nz = static_cast<size_t>(d.nz);
    std::vector<char> vdata(static_cast<size_t>(vsize) + 1), cdata(static_cast<size_t>(csize) + 1);
    std::vector<char*> vptr(n), cptr(mm);
    char title[261] = {}, objname[PV_MAX_NAME_LENGTH + 1] = {}, unused[3][PV_MAX_NAME_LENGTH + 1];
    if (PVgetNameData(m, title, objname, unused[0], unused[1], unused[2], cptr.data(), cdata.data(), vptr.data(),
                      vdata.data()) != 0)
        return false;
    d.title.assign(title, strnlen(title, 260));
    d.vars = unpack(vptr);
    d.rows = unpack(cptr);
    d.obj = {std::string(objname, strnlen(objname, PV_MAX_NAME_LENGTH))};
    if (parwrk(ctx).RCMPSN == 1) {
        d.vars = MPSGEN(d.n, 'C');
        d.rows = MPSGEN(d.mm, 'R');
        d.obj[0] = "ROBJ";
    }
    d.c.resize(n);
    d.rhs.resize(mm);
    d.val.resize(nz);
    d.lo.resize(n);
    d.up.resize(n);
    d.contype.resize(mm);
    d.beg.resize(n + 1);
    d.len.resize(n + 1);
    d.rowind.resize(nz);
    if (PVgetLPData(m, &d.sense, &d.objconst, d.c.data(), d.rhs.data(), d.contype.data(), d.beg.data(),
                    d.len.data(), d.val.data(), d.rowind.data(), d.lo.data(), d.up.data()) != 0)
        return false;
    auto finite = [](const std::vector<double>& v) {
        return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
    };
    return std::isfinite(d.objconst) && finite(d.c) && finite(d.rhs) && finite(d.val);
}

// mendnames - the names made valid and unique in the one name space that variables, the objective
// and the rows share; the counts of variable and row names changed.
void mendnames(TVRTYPE& ctx, MpsModel& d, int32_t& varfix, int32_t& rowfix,
               const std::function<void(int32_t)>& progress) {
    varfix = 0;
    rowfix = 0;
    if (parwrk(ctx).RCMPSN != 1) {
        varfix = MPSFIX(d.vars);
        rowfix = MPSFIX(d.rows);
    }
    progress(3);
    rowfix += MPSFIX(d.obj);
    std::set<std::string> used;
    varfix += unique(d.vars, used);
    rowfix += unique(d.obj, used);
    rowfix += unique(d.rows, used);
}

// writetext - the model as statements of the modelling language; false when the library fails or a
// row has a type no statement can hold.
bool writetext(TVRTYPE& ctx, pvModel m, const MpsModel& d, MpsText& out,
               const std::function<void(int32_t)>& progress) {
    const auto at = [](auto& v, int k) -> decltype(auto) { return v[static_cast<size_t>(k)]; };
    out.title(d.title);
    std::vector<std::pair<int32_t, double>> lin;
    std::vector<MpsQuad> quad;
    std::vector<int> q1(static_cast<size_t>(d.qnz)), q2(static_cast<size_t>(d.qnz));
    std::vector<double> qv(static_cast<size_t>(d.qnz));
    // The quadratic entries of library row r (-1 the objective); false when the library fails.
    auto quadratic = [&](int r) {
        quad.clear();
        if (d.qnz <= 0) return true;
        int count = 0;
        int code = PVgetQCDatai(m, r, &count, q1.data(), q2.data(), qv.data());
        if (code != 0) { ctx.MSGINT[0] = code; return false; }
        for (int k = 0; k < count; ++k) quad.push_back({at(q1, k), at(q2, k), at(qv, k)});
        return std::all_of(quad.begin(), quad.end(), [](const MpsQuad& e) { return std::isfinite(e.v); });
    };
    for (int j = 0; j < d.n; ++j) lin.emplace_back(j, at(d.c, j));
    if (!quadratic(-1)) return false;
    out.row(d.obj[0], d.sense == 1 ? '-' : '+', lin, quad, d.objconst, d.vars);
    progress(6);

    // MPSTRN - the column-wise matrix by rows, each row's entries in variable order.
    std::vector<int32_t> start(static_cast<size_t>(d.mm) + 1, 0);
    for (int k = 0; k < d.nz; ++k) start[static_cast<size_t>(at(d.rowind, k)) + 1] += 1;
    for (int i = 0; i < d.mm; ++i) at(start, i + 1) += at(start, i);
    std::vector<std::pair<int32_t, double>> byrow(static_cast<size_t>(d.nz));
    std::vector<int32_t> next(start.begin(), start.end() - 1);
    for (int j = 0; j < d.n; ++j)
        for (int k = at(d.beg, j); k < at(d.beg, j) + at(d.len, j); ++k)
            byrow[static_cast<size_t>(at(next, at(d.rowind, k))++)] = {j, at(d.val, k)};
    progress(7);

    for (int i = 0; i < d.mm; ++i) {
        const char t = at(d.contype, i);
        if (t != 'L' && t != 'G' && t != 'E') return false;   // no statement can hold it
        lin.assign(byrow.begin() + at(start, i), byrow.begin() + at(start, i + 1));
        if (!quadratic(i)) return false;
        out.row(at(d.rows, i), t, lin, quad, at(d.rhs, i), d.vars);
        WINDOZ();
    }
    progress(11);
    std::vector<char> types(static_cast<size_t>(d.n) + 1);
    if (PVgetVarType(m, types.data()) != 0) return false;
    out.integers(types, d.vars);
    progress(12);
    out.bounds(d.lo, d.up, d.vars, ctx.INFVAL);
    out.endline();
    return true;
}

// install - the text replaces the current model; status as LOADMPS's.
int32_t install(int32_t* wa, TVRTYPE& ctx, const MpsText& out) {
    std::string text;
    for (size_t k = 0; k < out.lines.size(); ++k) {
        if (k > 0) text += '\n';
        text += out.lines[k];
    }
    ctx.SOLSTS = 11;
    FREMOD(wa, ctx);
    ctx.NLINES = 0;
    int32_t step = 14;
    TSBUPDT(&step);
    int32_t size = static_cast<int32_t>(text.size()) + 1;
    if (!out.lines.empty()) {
        LOADMODEL(wa, ctx, text.c_str(), size);
        if (ctx.NLINES != static_cast<int32_t>(out.lines.size())) { ctx.NLINES = 0; return 5; }
    }
    CLRHID(ctx);
    return 0;
}

// The import itself between the progress bar's start and end: the file read, the model fetched
// back, its names mended, its text written and installed; status as LOADMPS's.
int32_t import(int32_t* wa, TVRTYPE& ctx, pvModel m, const char* name, int32_t format) {
    if (const int32_t r = readfile(wa, ctx, m, name, format); r != 0) return r;
    int32_t steps = 15, step = 1;
    static const char caption[] = " Generating TAVRO equivalent ...";
    TSBPOST(&ctx, &steps, caption, static_cast<int>(sizeof caption - 1));
    const std::function<void(int32_t)> progress = [&](int32_t s) { step = s; TSBUPDT(&step); };
    progress(1);
    auto readback = [&]() { errmsh(wa, ctx, MSG_MPS_EXTRACT); return 2; };
    MpsModel d;
    if (!fetch(ctx, m, d)) return readback();
    progress(2);
    int32_t varfix = 0, rowfix = 0;
    mendnames(ctx, d, varfix, rowfix, progress);
    MpsText out{parwrk(ctx).LINLEN - 12, {}, {}};
    if (!writetext(ctx, m, d, out, progress)) return readback();
    progress(13);
    if (const int32_t r = install(wa, ctx, out); r != 0) return r;
    if (varfix > 0 || rowfix > 0) {
        ctx.MSGINT[0] = varfix;
        ctx.MSGINT[1] = rowfix;
        errmsh(wa, ctx, MSG_MPS_NAMES_PATCHED);
    }
    progress(15);
    return 0;
}
}  // namespace

std::vector<std::string> MPSGEN(int32_t count, char prefix) {
    const int32_t width = static_cast<int32_t>(std::to_string(count).size());
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(count));
    for (int32_t k = 1; k <= count; ++k) {
        std::string d = std::to_string(k);
        out.push_back(std::string(1, prefix) + std::string(static_cast<size_t>(width) - d.size(), '0') + d);
    }
    return out;
}

int32_t MPSFIX(std::vector<std::string>& names) {
    int32_t patched = 0;
    char field[FIELD];
    for (std::string& name : names) {
        std::string s = name;
        while (!s.empty() && s.back() == ' ') s.pop_back();
        bool cut = s.size() > static_cast<size_t>(FIELD);
        int32_t len = static_cast<int32_t>(cut ? FIELD : s.size());
        std::memcpy(field, s.data(), static_cast<size_t>(len));
        int32_t unchanged = LTRUE;
        NRMNAM(field, len, NAMLIM, 1, unchanged);
        if (len <= 0) { std::memcpy(field, "_", 1); len = 1; cut = true; }
        name.assign(field, static_cast<size_t>(len));
        if (cut || !(unchanged & 1)) ++patched;
    }
    return patched;
}

void LOADMPS(int32_t* wa, TVRTYPE& ctx, const char* name, int32_t& format, int32_t& status) {
    const EngineHold hold(ctx);
    if (!hold.held) { status = 1; return; }
    static const char pane[] = "Loading MPS file ...";
    SETPANE0LOCK(pane, static_cast<int>(sizeof pane - 1));
    // The file is read into a library model of its own, so a failed import leaves the
    // generated model's library model as it was.
    if (!name) name = "";
    int e = 0;
    pvModel m = PVcreateModel(reinterpret_cast<pvEnv>(ctx.SLVENV), &e);
    if (e != 0 || !m) {
        errmsh(wa, ctx, MSG_MODEL_CREATE);
        status = 1;
    } else {
        try {
            status = import(wa, ctx, m, name, format);
        } catch (const std::bad_alloc&) {
            errmsh(wa, ctx, MSG_OUT_OF_MEMORY);
            status = 5;
        }
        PVdeleteModel(&m);
    }
    TSBREMV();
}

// RDMPS - RMPS and FRMPS: the file name, a test that the file exists, the import.
void RDMPS(TVRTYPE& ctx, int32_t* wa, int32_t& fixed) {
    const std::string name = MPSFNM(ctx);
    ctx.CMDLEN = 0;
    if (name.empty()) return;
    if (access(name.c_str(), F_OK) != 0) {
        setmsgtxt(ctx, name.c_str(), static_cast<int32_t>(name.size()));
        errmsh(wa, ctx, MSG_CANNOT_OPEN);
        return;
    }
    int32_t format = fixed, status = 0;
    LOADMPS(wa, ctx, name.c_str(), format, status);
}
