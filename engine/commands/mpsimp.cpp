// MPS import: the commands RMPS and FRMPS and the export LOADMPS. The solver library reads the
// file; the model is read back out of it and written as model text, which replaces the current
// model.
#include "commands/mpsimp.h"
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <set>
#include "commands/commands.h"
#include "compiler/members.h"
#include "core/hostcb.h"
#include "core/messages.h"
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

// The import itself between the progress bar's start and end; status as LOADMPS's.
int32_t import(int32_t* wa, TVRTYPE& ctx, pvModel m, const char* name, int32_t format) {
    const int32_t r = PVreadMPSFile(m, name, format);
    SETPANE0UNLOCK("", 0);
    if (r == PVERR_CANNOT_OPEN || r == PVERR_CANNOT_READ) {
        setmsgtxt(ctx, name, static_cast<int32_t>(strnlen(name, FIELD)));
        errmsh(wa, ctx, MSG_CANNOT_OPEN);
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
    int32_t steps = 15, step = 1;
    static const char caption[] = " Generating TAVRO equivalent ...";
    TSBPOST(&ctx, &steps, caption, static_cast<int>(sizeof caption - 1));
    auto progress = [&](int32_t s) { step = s; TSBUPDT(&step); };
    progress(1);
    auto readback = [&]() { errmsh(wa, ctx, MSG_MPS_EXTRACT); return 2; };

    int n = 0, mm = 0, nz = 0, qnz = 0, x1 = 0, x2 = 0, vsize = 0, csize = 0;
    if (PVgetDimensions(m, &n, &mm, &nz, &qnz, &x1, &x2, &vsize, &csize) > 0) return readback();
    std::vector<char> vdata(static_cast<size_t>(vsize) + 1), cdata(static_cast<size_t>(csize) + 1);
    std::vector<char*> vptr(static_cast<size_t>(n)), cptr(static_cast<size_t>(mm));
    char title[261] = {}, objname[PV_MAX_NAME_LENGTH + 1] = {}, unused[3][PV_MAX_NAME_LENGTH + 1];
    if (PVgetNameData(m, title, objname, unused[0], unused[1], unused[2], cptr.data(), cdata.data(), vptr.data(),
                      vdata.data()) != 0)
        return readback();
    std::vector<std::string> vars = unpack(vptr), rows = unpack(cptr);
    std::vector<std::string> obj{std::string(objname, strnlen(objname, PV_MAX_NAME_LENGTH))};
    const bool generic = ctx.RCMPSN == 1;
    if (generic) {
        vars = MPSGEN(n, 'C');
        rows = MPSGEN(mm, 'R');
        obj[0] = "ROBJ";
    }

    int sense = 1;
    double objconst = 0;
    std::vector<double> c(static_cast<size_t>(n)), rhs(static_cast<size_t>(mm)), val(static_cast<size_t>(nz));
    std::vector<double> lo(static_cast<size_t>(n)), up(static_cast<size_t>(n));
    std::vector<char> contype(static_cast<size_t>(mm));
    std::vector<int> beg(static_cast<size_t>(n) + 1), len(static_cast<size_t>(n) + 1), rowind(static_cast<size_t>(nz));
    if (PVgetLPData(m, &sense, &objconst, c.data(), rhs.data(), contype.data(), beg.data(), len.data(), val.data(),
                    rowind.data(), lo.data(), up.data()) != 0)
        return readback();
    // numbers of the file that summed beyond the doubles have no text
    auto finite = [](const std::vector<double>& v) {
        return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(d); });
    };
    if (!std::isfinite(objconst) || !finite(c) || !finite(rhs) || !finite(val)) return readback();
    progress(2);
    int32_t varfix = 0, rowfix = 0;
    if (!generic) {
        varfix = MPSFIX(vars);
        rowfix = MPSFIX(rows);
    }
    progress(3);
    rowfix += MPSFIX(obj);
    // Variables, the objective and the rows share one name space in the modelling language.
    std::set<std::string> used;
    varfix += unique(vars, used);
    rowfix += unique(obj, used);
    rowfix += unique(rows, used);

    MpsText out{ctx.LINLEN - 12, {}, {}};
    out.title(std::string(title, strnlen(title, 260)));
    std::vector<std::pair<int32_t, double>> lin;
    std::vector<MpsQuad> quad;
    std::vector<int> q1(static_cast<size_t>(qnz)), q2(static_cast<size_t>(qnz));
    std::vector<double> qv(static_cast<size_t>(qnz));
    // The quadratic entries of library row r (-1 the objective); false when the library fails.
    auto quadratic = [&](int r) {
        quad.clear();
        if (qnz <= 0) return true;
        int count = 0;
        int code = PVgetQCDatai(m, r, &count, q1.data(), q2.data(), qv.data());
        if (code != 0) { ctx.MSGINT[0] = code; return false; }
        for (int k = 0; k < count; ++k) quad.push_back({q1[static_cast<size_t>(k)], q2[static_cast<size_t>(k)], qv[static_cast<size_t>(k)]});
        return std::all_of(quad.begin(), quad.end(), [](const MpsQuad& e) { return std::isfinite(e.v); });
    };
    for (int j = 0; j < n; ++j) lin.emplace_back(j, c[static_cast<size_t>(j)]);
    if (!quadratic(-1)) return readback();
    out.row(obj[0], sense == 1 ? '-' : '+', lin, quad, objconst, vars);
    progress(6);

    // MPSTRN - the column-wise matrix by rows, each row's entries in variable order.
    std::vector<int32_t> start(static_cast<size_t>(mm) + 1, 0);
    for (int k = 0; k < nz; ++k) start[static_cast<size_t>(rowind[static_cast<size_t>(k)]) + 1] += 1;
    for (int i = 0; i < mm; ++i) start[static_cast<size_t>(i) + 1] += start[static_cast<size_t>(i)];
    std::vector<std::pair<int32_t, double>> byrow(static_cast<size_t>(nz));
    std::vector<int32_t> next(start.begin(), start.end() - 1);
    for (int j = 0; j < n; ++j)
        for (int k = beg[static_cast<size_t>(j)]; k < beg[static_cast<size_t>(j)] + len[static_cast<size_t>(j)]; ++k)
            byrow[static_cast<size_t>(next[static_cast<size_t>(rowind[static_cast<size_t>(k)])]++)] = {j, val[static_cast<size_t>(k)]};
    progress(7);

    for (int i = 0; i < mm; ++i) {
        const char t = contype[static_cast<size_t>(i)];
        if (t != 'L' && t != 'G' && t != 'E') return readback();   // no statement can hold it
        lin.assign(byrow.begin() + start[static_cast<size_t>(i)], byrow.begin() + start[static_cast<size_t>(i) + 1]);
        if (!quadratic(i)) return readback();
        out.row(rows[static_cast<size_t>(i)], t, lin, quad, rhs[static_cast<size_t>(i)], vars);
        WINDOZ();
    }
    progress(11);
    std::vector<char> types(static_cast<size_t>(n) + 1);
    if (PVgetVarType(m, types.data()) != 0) return readback();
    out.integers(types, vars);
    progress(12);
    out.bounds(lo, up, vars, ctx.INFVAL);
    out.endline();
    progress(13);

    std::string text;
    for (size_t k = 0; k < out.lines.size(); ++k) {
        if (k > 0) text += '\n';
        text += out.lines[k];
    }
    ctx.SOLSTS = 11;
    FREMOD(wa, ctx);
    ctx.NLINES = 0;
    progress(14);
    int32_t size = static_cast<int32_t>(text.size()) + 1;
    if (!out.lines.empty()) {
        LOADMODEL(wa, ctx, text.c_str(), size);
        if (ctx.NLINES != static_cast<int32_t>(out.lines.size())) { ctx.NLINES = 0; return 5; }
    }
    CLRHID(ctx);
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
