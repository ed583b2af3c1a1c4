// Output operations of the data section: the OUTREC records run after a solve, the values each
// output item yields, @TEXT tables written to files or the output unit, and @POINTER values
// handed to the calling program.
#include "solve/outops.h"
#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include "compiler/filtab.h"
#include "compiler/lexical.h"
#include "model/names.h"
#include "model/settab.h"
#include "compiler/txtlit.h"
#include "core/ctx_params.h"
#include "core/hostcb.h"
#include "core/io.h"
#include "core/messages.h"
#include "core/numfmt.h"
#include "core/status.h"
#include "core/streams.h"
#include "core/workarray.h"
#include "model/scalar_model.h"
#include "solve/reports.h"
#include "solve/solver.h"
#include "tavrdb2.h"
#include "tavrxl2.h"
#include "core/memory.h"
#include "core/timecheck.h"

namespace {

constexpr double NORANGE = 1e20;   // the range of a fixed variable or of the objective row
constexpr int32_t CELLW = 16;      // width of a number cell

// The state of one run of the output operations; whole turns false when a record's output is
// not all written.
struct Run {
    int32_t* wa;
    TVRTYPE& ctx;
    bool whole = true;
};

// rngat - entry k of a range block that the solve keeps (RNGBLK); the blocks exist only after
// an optimal solve with range analysis on, and any range without them is 0.
double rngat(int32_t* wa, TVRTYPE& ctx, int32_t block, int32_t k, int32_t count) {
    int32_t h = ctx.HRNGBK[block];
    if (h <= 0 || k < 1 || k > count) return 0.0;
    return dget(wa, ctx, h, k);
}
// rngcol - the range of solver column c; rngrow - of solver constraint row k.
double rngcol(int32_t* wa, TVRTYPE& ctx, bool up, int32_t c) {
    return rngat(wa, ctx, up ? RGOBJI : RGOBJD, c, std::max(ctx.NVARS, 1));
}
double rngrow(int32_t* wa, TVRTYPE& ctx, bool up, int32_t k) {
    return rngat(wa, ctx, up ? RGRHSI : RGRHSD, k + 1, std::max(ctx.NROWS, 1) + 1);
}

// One item of an output record.
struct Item {
    int32_t number = 0, kind = 0;
    std::string name;
};

// name - the item's name: from its name table, or the quoted text itself.
std::string itemname(int32_t* wa, TVRTYPE& ctx, int32_t number, int32_t kind) {
    if (kind == 13) {
        char buf[256];
        int32_t len = 0;
        GETTXT(wa, ctx, ctx.HTXTLT, number, buf, sizeof buf, len);
        return std::string(buf, len);
    }
    NAMREF t = kind < 4 ? kvname(ctx) : kind < 8 ? kaname(ctx) : kind < 12 ? krname(ctx) : ksname(ctx);
    char b[NAMWID];
    int32_t len = 0;
    getnam(wa, ctx, t, number, b, len);
    return std::string(b, len);
}

// validitem - a name kind the writer knows, and a name number inside its table.
bool validitem(const TVRTYPE& ctx, int32_t number, int32_t kind, int32_t maxkind) {
    if (kind < 0 || kind > maxkind) return false;
    int32_t top = kind < 4 ? ctx.SC : kind < 8 ? ctx.NATTR : kind < 12 ? ctx.NKRNAM : kind == 12 ? ctx.NSETS : ctx.NTXTLT;
    return number >= 1 && number <= top;
}

// cmdname - the item's name on the command line, from which message 102 shows it.
void cmdname(TVRTYPE& ctx, const std::string& name) {
    std::memset(ctx.CMDLIN, ' ', CMDCAP);
    std::memcpy(ctx.CMDLIN, name.data(), std::min<size_t>(name.size(), CMDCAP));
    ctx.CMDLEN = static_cast<int32_t>(std::min<size_t>(name.size() + 1, CMDCAP));
}

// attelems - the VARTAB entries of attribute a, member by member.
std::vector<int32_t> attelems(int32_t* wa, TVRTYPE& ctx, int32_t a) {
    int32_t s = IDOWNR(wa, ctx, a), na = setnat(wa, ctx, s), n = NNTRYS(wa, ctx, s);
    std::vector<int32_t> v;
    int32_t first = INANTR(wa, ctx, s) + a - LASTUB(wa, ctx, s);
    for (int32_t r = 0; r < n && first > 0; ++r) v.push_back(first + r * na);
    return v;
}

// varvalue - what VARTAB entry v yields for the selector; false after message 140 or 184.
bool varvalue(Run& run, int32_t v, int32_t sel, double& x) {
    int32_t* wa = run.wa;
    TVRTYPE& ctx = run.ctx;
    double value = 0, reduced = 0;
    GETVVL(wa, ctx, v, value, reduced);
    if (sel == 0) {
        x = value;
    } else if (sel == 1) {
        if (parwrk(ctx).DUALCO < 1) { errmsh(wa, ctx, MSG_DUALS_OFF); return false; }
        x = reduced;
    } else if (vstat(wa, ctx, v) >= VSFIXD) {
        x = NORANGE;
    } else {
        if (parwrk(ctx).DUALCO < 2) { errmsh(wa, ctx, MSG_RANGE_VALUES_DISABLED); return false; }
        x = rngcol(wa, ctx, sel == 2, colinv(wa, ctx, v) - ctx.NFIXVR);
    }
    ZEROTL(ctx, x);
    return true;
}

// Values of one item of kind 0 to 11. code: the row family's 1 or 2 after message 0 or 142
// (the run must stop); ok false after a message that ends the item.
struct ItemValues {
    std::vector<double> x;
    std::vector<std::vector<int32_t>> tuple;   // a row family's index tuple of each value
    int32_t code = 0;
    bool ok = true;
};

// count - the element count of an item of kind 0 to 12 (a row family is gathered for it).
int32_t elements(Run& run, const Item& it, ROWFAMV* fam, int32_t& code) {
    int32_t* wa = run.wa;
    TVRTYPE& ctx = run.ctx;
    code = 0;
    if (it.kind == 12) return NNTRYS(wa, ctx, it.number);
    if (it.kind >= 8) {
        ROWFAMV local;
        ROWFAMV& f = fam ? *fam : local;
        ROWFAM(wa, ctx, it.number, f, code);
        if (code == 1) errmsh(wa, ctx, MSG_OUT_OF_MEMORY);
        if (code == 2) errmsh(wa, ctx, MSG_UNEXPECTED);
        return f.count();
    }
    if (it.kind >= 4) return NNTRYS(wa, ctx, IDOWNR(wa, ctx, it.number));
    return 1;
}

// values - every value of an item of kind 0 to 11, chosen by its selector.
ItemValues values(Run& run, const Item& it) {
    int32_t* wa = run.wa;
    TVRTYPE& ctx = run.ctx;
    ItemValues r;
    int32_t sel = it.kind % 4;
    if (it.kind >= 8) {
        ROWFAMV f;
        int32_t code = 0;
        elements(run, it, &f, code);
        if (code == 1 || code == 2) { r.code = code; r.ok = false; return r; }
        if (sel == 1 && parwrk(ctx).DUALCO < 1) { errmsh(wa, ctx, MSG_DUALS_OFF); r.ok = false; return r; }
        if (sel >= 2) {
            if (code == 4) { errmsh(wa, ctx, MSG_RANGE_SUBSTITUTED); r.ok = false; return r; }
            if (parwrk(ctx).DUALCO < 2) { errmsh(wa, ctx, MSG_RANGE_VALUES_DISABLED); r.ok = false; return r; }
        }
        const std::vector<double>& src = sel == 0 ? f.slack : sel == 1 ? f.dual : sel == 2 ? f.rangeu : f.ranged;
        for (double v : src) {
            ZEROTL(ctx, v);
            r.x.push_back(v);
        }
        r.tuple = std::move(f.tuple);
        return r;
    }
    std::vector<int32_t> elems = it.kind >= 4 ? attelems(wa, ctx, it.number) : std::vector<int32_t>{it.number};
    for (int32_t v : elems) {
        double x = 0;
        if (!varvalue(run, v, sel, x)) { r.ok = false; return r; }
        r.x.push_back(x);
    }
    return r;
}

// memtuple - member r of set s as an index tuple: the primitive set of each position, then the
// member number in it; a primitive set's member r is (s, r).
std::vector<int32_t> memtuple(int32_t* wa, TVRTYPE& ctx, int32_t s, int32_t r) {
    int32_t d = setdim(wa, ctx, s);
    if (d == 0) return {s, r};
    std::vector<int32_t> t(static_cast<size_t>(2 * d));
    for (int32_t p = 0; p < d; ++p) {
        t[static_cast<size_t>(p)] = NDXSTB(wa, ctx, LXSTUB(wa, ctx, s) + p);
        t[static_cast<size_t>(d + p)] = NDRVEL(wa, ctx, INXNTR(wa, ctx, s) + (r - 1) * d + p);
    }
    return t;
}

// members - the member texts of set s: per member max(dimension, 1) component names.
std::vector<std::vector<std::string>> members(int32_t* wa, TVRTYPE& ctx, int32_t s) {
    std::vector<std::vector<std::string>> out;
    for (int32_t r = 1; r <= NNTRYS(wa, ctx, s); ++r) {
        std::vector<int32_t> t = memtuple(wa, ctx, s, r);
        size_t k = t.size() / 2;
        std::vector<std::string> m;
        for (size_t p = 0; p < k; ++p) {
            char b[NAMWID];
            int32_t len = 0;
            getnam(wa, ctx, kpname(ctx), INXNTR(wa, ctx, t[p]) + t[k + p] - 1, b, len);
            m.emplace_back(b, len);
        }
        out.push_back(std::move(m));
    }
    return out;
}

// linesof - the line of each value of a row family in a table whose lines are the members of
// set s: the line of the member with the row's index tuple. When some row has no member of its
// own in s (a family over another set), the values keep their order.
std::vector<int32_t> linesof(int32_t* wa, TVRTYPE& ctx, int32_t s, const std::vector<std::vector<int32_t>>& tuple) {
    std::vector<int32_t> line(tuple.size());
    for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<int32_t>(i);
    if (s <= 0 || static_cast<int32_t>(tuple.size()) != NNTRYS(wa, ctx, s)) return line;
    std::map<std::vector<int32_t>, int32_t> member;
    for (int32_t r = 1; r <= NNTRYS(wa, ctx, s); ++r) member.emplace(memtuple(wa, ctx, s, r), r - 1);
    std::vector<int32_t> found(tuple.size());
    std::vector<bool> taken(tuple.size(), false);
    for (size_t i = 0; i < tuple.size(); ++i) {
        auto m = member.find(tuple[i]);
        if (m == member.end() || taken[static_cast<size_t>(m->second)]) return line;
        found[i] = m->second;
        taken[static_cast<size_t>(m->second)] = true;
    }
    return found;
}

// ---- @TEXT ----

// A cell of the table: a number or a text.
struct Cell {
    bool text = false;
    double x = 0;
    int32_t ref = 0;   // the text's index
};

// numcell - a number in its 16-character field: eight significant digits, fixed point from 0.1
// up to 10**8, else exponent form.
std::string numcell(double x) { return fmt_g(x, CELLW, 8); }

// opentext - the unit of an @TEXT operation: the output unit, a file of the table, or a file
// opened now and entered in the table; false after message 47 or 48. What is written goes into
// the file when the solve driver closes the table: in place of the old file, or for the mode A
// after its end, whole or not at all.
bool opentext(int32_t* wa, TVRTYPE& ctx, const std::string& file, int32_t mode, int32_t& unit) {
    unit = ctx.OUTUNT;
    if (file.empty()) return true;
    std::string name = file.substr(0, 200);
    if (int32_t slot = FNDFIL(ctx, name.c_str(), static_cast<int32_t>(name.size())); slot > 0) {
        unit = ctx.FTSTRM[slot];
        return true;
    }
    setmsgtxt(ctx, name.c_str());
    if (ctx.FTFREE <= 0) {
        errmsh(wa, ctx, MSG_TOO_MANY_FILES);
        return false;
    }
    bool beside = false;   // the file could be written, a new file beside it not
    unit = mode == 'A' || mode == 'a' ? strm_open_append(name.c_str()) : strm_open_replace(name.c_str(), &beside, WAITSTOP(ctx));
    if (unit == 0) {
        errmsh(wa, ctx, beside ? MSG_WRITE_FAILED : MSG_FILE_OPEN);
        ctx.RUNERR = 1;
        return false;
    }
    NEWFIL(ctx, name.c_str(), static_cast<int32_t>(name.size()), unit);
    return true;
}

// TXTOUT - one @TEXT operation: the items as a table, one line per element. Returns 0 when the
// operation ended (written, or abandoned after a message), else the row family's code 1 or 2.
int32_t TXTOUT(Run& run, const std::string& file, int32_t n, const std::vector<Item>& items, int32_t mode) {
    int32_t* wa = run.wa;
    TVRTYPE& ctx = run.ctx;
    run.whole = false;
    std::vector<std::string> texts;
    std::vector<Cell> cells;
    std::vector<int32_t> widths;
    int32_t lines = 1, cols = 0;
    if (n < 0) {
        Cell c;
        c.x = STATNO(ctx);
        cells.push_back(c);
        widths.push_back(CELLW);
        cols = 1;
    } else {
        // first pass: columns and the common element count
        int32_t common = -1;
        const Item* prev = nullptr;
        for (const Item& it : items) {
            cmdname(ctx, it.name);
            if (it.kind == 13) { ++cols; continue; }
            int32_t code = 0, count = elements(run, it, nullptr, code);
            if (code == 1 || code == 2) return code;
            cols += it.kind == 12 ? std::max(setdim(wa, ctx, it.number), 1) : 1;
            if (common >= 0 && count != common) {
                std::string both = (prev->name + "   " + it.name).substr(0, 60);
                setmsgnam(ctx, both.c_str());
                errmsh(wa, ctx, MSG_OUTPUT_LENGTHS);
                return 0;
            }
            common = count;
            prev = &it;
        }
        lines = common < 0 ? 1 : common;
        cells.assign(static_cast<size_t>(lines) * cols, Cell{});
        // the set whose members the lines are: the first set or attribute's owner listed
        int32_t lineset = 0;
        for (const Item& it : items) {
            if (it.kind == 12) lineset = it.number;
            else if (it.kind >= 4 && it.kind <= 7) lineset = IDOWNR(wa, ctx, it.number);
            if (lineset > 0) break;
        }
        // second pass: column by column
        int32_t c0 = 0;
        for (const Item& it : items) {
            auto at = [&](int32_t r, int32_t c) -> Cell& { return cells[static_cast<size_t>(r) * cols + c]; };
            if (it.kind == 13) {
                texts.push_back(it.name);
                for (int32_t r = 0; r < lines; ++r) at(r, c0) = Cell{true, 0, static_cast<int32_t>(texts.size()) - 1};
                widths.push_back(static_cast<int32_t>(it.name.size()));
                ++c0;
            } else if (it.kind == 12) {
                auto mem = members(wa, ctx, it.number);
                int32_t k = std::max(setdim(wa, ctx, it.number), 1);
                for (int32_t p = 0; p < k; ++p) {
                    int32_t w = 0;
                    for (int32_t r = 0; r < lines && r < static_cast<int32_t>(mem.size()); ++r) {
                        texts.push_back(mem[static_cast<size_t>(r)][static_cast<size_t>(p)]);
                        at(r, c0 + p) = Cell{true, 0, static_cast<int32_t>(texts.size()) - 1};
                        w = std::max(w, static_cast<int32_t>(texts.back().size()));
                    }
                    widths.push_back(w);
                }
                c0 += k;
            } else {
                ItemValues v = values(run, it);
                if (!v.ok) return v.code;
                // a row family's values stand on the lines of their own members
                std::vector<int32_t> line = linesof(wa, ctx, it.kind >= 8 ? lineset : 0, v.tuple);
                for (size_t i = 0; i < v.x.size(); ++i) {
                    int32_t r = i < line.size() ? line[i] : static_cast<int32_t>(i);
                    if (r < lines) at(r, c0).x = v.x[i];
                }
                widths.push_back(CELLW);
                ++c0;
            }
        }
    }
    int32_t unit = 0;
    if (!opentext(wa, ctx, file, mode, unit)) return 0;
    const int32_t linlen = parwrk(ctx).LINLEN;
    int32_t width = linlen < 1 ? CMDCAP : linlen;
    for (int32_t r = 0; r < lines; ++r) {
        char buf[CMDCAP];
        std::memset(buf, ' ', CMDCAP);
        int32_t pos = 0;
        auto flush = [&]() {
            NOEXP0(buf, CMDCAP);
            WRTLIN(ctx, unit, buf, CMDCAP);
            std::memset(buf, ' ', CMDCAP);
            pos = 0;
        };
        for (int32_t c = 0; c < cols; ++c) {
            const Cell& cell = cells[static_cast<size_t>(r) * cols + c];
            int32_t w = cell.text ? widths[static_cast<size_t>(c)] : CELLW;
            if (1 + pos + w > width) flush();
            ++pos;
            std::string s;
            if (cell.text) {
                s = texts[static_cast<size_t>(cell.ref)];
                s.resize(static_cast<size_t>(w), ' ');
            } else {
                s = n < 0 ? fmt_i(static_cast<int64_t>(cell.x), CELLW) : numcell(cell.x);
            }
            for (size_t i = 0; i < s.size() && pos < CMDCAP; ++i) buf[pos++] = s[i];
            pos = std::min(pos, CMDCAP);
        }
        flush();
    }
    if (!file.empty()) FLSUNT(ctx, unit);   // a write that failed is reported now
    run.whole = true;
    return 0;
}

// ---- @POINTER ----

// pointerno - the pointer number of an @POINTER text: a whole number up to 2147483640.
bool pointerno(TVRTYPE& ctx, const std::string& text, int32_t& p) {
    char buf[CMDCAP + 1];
    std::memset(buf, ' ', CMDCAP);
    int32_t len = static_cast<int32_t>(std::min<size_t>(text.size(), CMDCAP));
    std::memcpy(buf, text.data(), static_cast<size_t>(len));
    int32_t pos = 0, noluck = 0;
    while (pos < len && buf[pos] == ' ') ++pos;
    double x = 0;
    TXT2NM(ctx, buf, pos, len, noluck, x);
    if (noluck > 0 || x > 2147483640.0 || x < -2147483640.0 || x != static_cast<double>(static_cast<int64_t>(x)))
        return false;
    p = static_cast<int32_t>(x);
    return true;
}

// BLKOUT - the values of item j (of n) into the pointer values, value r at (r - 1) x n + j;
// last: the last place written by this item or an earlier one, so that the count handed over
// covers every value even when a later item has fewer. Returns 0, or the row family's code 1 or 2.
int32_t BLKOUT(Run& run, std::vector<double>& vals, const Item& it, int32_t j, int32_t n, int32_t& last) {
    cmdname(run.ctx, it.name);
    if (it.kind > 11) {
        errmsh(run.wa, run.ctx, MSG_UNRECOGNIZED_VARIABLE);
        run.whole = false;
        return 0;
    }
    ItemValues v = values(run, it);
    run.whole = run.whole && v.ok;
    for (size_t r = 0; r < v.x.size(); ++r) {
        size_t at = r * static_cast<size_t>(n) + static_cast<size_t>(j);
        if (at > vals.size()) vals.resize(at + 256, 0.0);
        vals[at - 1] = v.x[r];
        last = std::max(last, static_cast<int32_t>(at));
    }
    return v.code;
}

// PTROUT - @POINTER(p) = @STATUS(): the status number to the calling program. 0, or 2 when the
// program refused the pointer.
int32_t PTROUT(Run& run, int32_t p) {
    cmdname(run.ctx, "");
    double x = STATNO(run.ctx);
    const int32_t one = 1;
    if (PUTPTRVALS(&run.ctx.HOSTWD, &p, &one, &x) > 0) {
        run.ctx.MSGINT[0] = p;
        errmsh(run.wa, run.ctx, MSG_POINTER_INDEX);
        return 2;
    }
    return 0;
}

// Reader of one record of OUTREC: words from the place after the previous index entry up to
// the record's own.
struct Record {
    int32_t* wa;
    TVRTYPE& ctx;
    int32_t pos, end;
    bool bad = false;
    int32_t next() {
        if (pos >= end) { bad = true; return 0; }
        return iget(wa, ctx, ctx.HOUTRC, ++pos);
    }
    std::string text() {
        std::string s;
        for (int32_t w = next(); w != 0 && !bad; w = next()) s += static_cast<char>(w);
        return s;
    }
};

}  // namespace

// STATNO - the status number of SOLSTS; 4 is never produced.
int32_t STATNO(const TVRTYPE& ctx) {
    switch (ctx.SOLSTS) {
    case 1: return 0;
    case 3: return 1;
    case 4: return 2;
    case 6: return 5;
    case 7: return 6;
    case 8: return 7;
    case 9: return 8;
    case 10: return 9;
    default: return 3;
    }
}

// ROWFAM - the generated rows named f, ordered by the member numbers of their index tuples.
void ROWFAM(int32_t* wa, TVRTYPE& ctx, int32_t f, ROWFAMV& rows, int32_t& code) {
    rows = ROWFAMV{};
    code = 0;
    if (f < 1 || f > ctx.NKRNAM) { code = 1; return; }
    bool substituted = false;
    int32_t k = -1;
    struct Row { std::vector<int32_t> tuple, key; double slack, dual, up, down; };
    std::vector<Row> found;
        try {
        for (int32_t r = 1; r <= ctx.NUMCON; ++r) {
            if (rname(wa, ctx, r) != f) continue;
            int32_t t0 = rtupst(wa, ctx, r), len = (rtupst(wa, ctx, r + 1) - t0) / 2;
            if (k < 0) k = len;
            if (k > 32) { code = 3; break; }
            Row row{{}, {}, 0, 0, 0, 0};
            for (int32_t p = 0; p < 2 * len; ++p) row.tuple.push_back(ROWTUP(wa, ctx, t0 + p));
            for (int32_t p = 0; p < k && p < len; ++p) row.key.push_back(ROWTUP(wa, ctx, t0 + k + p));
            GETRVL(wa, ctx, r, row.slack, row.dual);
            int32_t at = ctx.HROWIV > 0 ? rowinv(wa, ctx, r) : 0;
            if (at > ctx.NFIXVR) {
                if (parwrk(ctx).DUALCO < 1) {
                    row.dual = 0;
                } else if (r == ctx.OBJROW) {
                    row.up = row.down = NORANGE;
                } else {
                    int32_t c = at - ctx.NFIXVR - (ctx.OBJROW > 0 ? 1 : 0);
                    row.up = rngrow(wa, ctx, true, c);
                    row.down = rngrow(wa, ctx, false, c);
                }
            } else {
                substituted = true;
            }
            found.push_back(std::move(row));
        }
        std::stable_sort(found.begin(), found.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
        for (const Row& row : found) {
            rows.slack.push_back(row.slack);
            rows.dual.push_back(row.dual);
            rows.rangeu.push_back(row.up);
            rows.ranged.push_back(row.down);
            rows.tuple.push_back(row.tuple);
        }
    } catch (const std::bad_alloc&) {
        rows = ROWFAMV{};
        code = 2;
        return;
    }
    if (code == 0 && substituted) code = 4;
}

namespace {

// PTRREC - one @POINTER record: the status, or the values of its n items, to the calling
// program; error 1 when the run must stop.
void PTRREC(Run& run, Record& rec, int32_t n, const std::vector<Item>& items, int32_t& error) {
    int32_t* wa = run.wa;
    TVRTYPE& ctx = run.ctx;
    int32_t p = 0;
    if (n < 0) {
        if (!pointerno(ctx, rec.text(), p)) {
            errmsh(wa, ctx, MSG_POINTER_ARGUMENTS);
            run.whole = false;
        } else if (int32_t code = PTROUT(run, p); code != 0) {
            ctx.MSGINT[0] = code;
            errmsh(wa, ctx, MSG_POINTER_OUTPUT);
            error = 1;
        }
        return;
    }
    std::vector<double> vals;
    int32_t last = 0;
    for (int32_t j = 1; j <= n && error == 0; ++j) {
        int32_t code = BLKOUT(run, vals, items[static_cast<size_t>(j - 1)], j, n, last);
        if (code != 0) {
            ctx.MSGINT[0] = code;
            errmsh(wa, ctx, MSG_POINTER_OUTPUT);
            error = 1;
        }
    }
    if (error != 0) return;
    if (!pointerno(ctx, rec.text(), p)) {
        errmsh(wa, ctx, MSG_POINTER_ARGUMENTS);
        run.whole = false;
        return;
    }
    if (vals.size() < static_cast<size_t>(last) + 1) vals.resize(static_cast<size_t>(last) + 1, 0.0);
    if (PUTPTRVALS(&ctx.HOSTWD, &p, &last, vals.data()) != 0) {
        ctx.MSGINT[0] = p;
        errmsh(wa, ctx, MSG_POINTER_INDEX);
        run.whole = false;
    }
}

// opname - how the model wrote a record's operation, from the texts after its items:
// @TEXT('file'), @OLE('book'), @ODBC('source', 'table') or @POINTER(n).
std::string opname(int32_t kind, Record& rec) {
    const char* fn = kind == 1 ? "@TEXT(" : kind == 2 ? "@OLE(" : kind == 3 ? "@ODBC(" : "@POINTER(";
    std::string s = fn;
    int32_t texts = kind == 3 ? 2 : 1;
    for (int32_t t = 0; t < texts; ++t) {
        std::string a = rec.text();
        if (a.empty() || rec.bad) break;
        if (t > 0) s += ", ";
        s += kind == 5 ? a : "'" + a + "'";
    }
    return s + ")";
}

// records - f(rec, kind, end) for each record of a kind the writers know (1, 2, 3 or 5), in
// order, rec read past its kind; the walk ends where f returns false.
template <class F>
void records(int32_t* wa, TVRTYPE& ctx, F f) {
    int32_t start = 0;
    for (int32_t k = 1; k <= ctx.NOUTRC; ++k) {
        TSBUPDT(&k);
        int32_t end = std::min(iget(wa, ctx, ctx.HOUTLS, k), ctx.LOUTRC);
        Record rec{wa, ctx, start, end};
        start = end;
        int32_t kind = rec.next();
        if (kind != 1 && kind != 2 && kind != 3 && kind != 5) continue;   // a section end, or unknown
        if (!f(rec, kind, end)) return;
    }
}

// skipmsg - message 211 naming the operations skipped, as many as its text holds with room
// for "..."; nothing when there are none.
void skipmsg(int32_t* wa, TVRTYPE& ctx, const std::vector<std::string>& skipped) {
    if (skipped.empty()) return;
    std::string list;   // the names, NUL-separated
    int32_t count = 0;
    for (const std::string& name : skipped) {
        ++count;
        if (list.size() + name.size() + 1 > sizeof ctx.MSGTXT - 4) {
            list += "...";
            list += '\0';
            break;
        }
        list += name;
        list += '\0';
    }
    setmsgtxt(ctx, list.data(), static_cast<int32_t>(list.size()));
    ctx.MSGINT[0] = count;
    errmsh(wa, ctx, MSG_OUTPUT_SKIPPED);
}

}  // namespace

// OUTSKIP - after a solve command whose model could not be generated: every output operation
// named in one message as not run, which marks the run as failed.
void OUTSKIP(int32_t* wa, TVRTYPE& ctx) {
    if (ctx.NOUTRC <= 0 || ctx.HOUTRC <= 0 || ctx.HOUTLS <= 0) return;
    std::vector<std::string> skipped;
    records(wa, ctx, [&](Record& rec, int32_t kind, int32_t) {
        const int32_t n = rec.next();
        for (int32_t i = 0; i < 2 * n && !rec.bad; ++i) rec.next();
        if (rec.bad) return false;
        skipped.push_back(opname(kind, rec));
        return true;
    });
    skipmsg(wa, ctx, skipped);
}

// OUTOPS - runs the records in order: @TEXT tables, @POINTER values, and the spreadsheet and
// database records through their writers. Files opened stay in the file table for the solve
// driver to close. Without a point of the solve only the @STATUS() records run: the others
// are named in one message. A record skipped, or whose output was not all written, marks the
// run as failed.
void OUTOPS(int32_t* wa, TVRTYPE& ctx, int32_t& error) {
    error = 0;
    if (ctx.NOUTRC <= 0 || ctx.HOUTRC <= 0 || ctx.HOUTLS <= 0) return;
    const int32_t nrec = ctx.NOUTRC;
    const bool point = ctx.PRIMAV & 1;
    std::vector<std::string> skipped;
    static const char caption[] = " Running output operations ...";
    TSBPOST(&ctx, &nrec, caption, 31);
    if (parwrk(ctx).TERSEO == 0) SKIPLN(ctx, ctx.OUTUNT, 1);
    INIFTB(ctx);
    Run run{wa, ctx};
    struct NoPointer {   // messages of the operations point at no model line
        TVRTYPE& c;
        explicit NoPointer(TVRTYPE& x) : c(x) { c.MSGNOPOS = 1; }
        ~NoPointer() { c.MSGNOPOS = 0; }
    } nopos(ctx);
    records(wa, ctx, [&](Record& rec, int32_t kind, int32_t end) {
        int32_t n = rec.next();
        std::vector<Item> items;
        bool valid = n >= -1 && n <= end - rec.pos;
        if (valid && n > 0) {
            items.resize(static_cast<size_t>(n));
            for (Item& it : items) it.number = rec.next();
            for (Item& it : items) it.kind = rec.next();
            for (Item& it : items) {
                valid = valid && validitem(ctx, it.number, it.kind, kind == 5 ? 11 : 13);
                if (valid) it.name = itemname(wa, ctx, it.number, it.kind);
            }
        }
        if (!valid || rec.bad) {
            setmsgtxt(ctx, "BAD NAME TYPE");
            errmsh(wa, ctx, MSG_SERIOUS);
            error = 1;
            return false;
        }
        if (!point && n >= 0) {
            skipped.push_back(opname(kind, rec));
            return true;
        }
        run.whole = true;
        if (kind == 2 || kind == 3) {
            OUTOP op;
            op.kind = kind;
            op.n = n;
            for (const Item& it : items) {
                op.numbers.push_back(it.number);
                op.kinds.push_back(it.kind);
                op.names.push_back(it.name);
            }
            while (rec.pos < end) op.rest.push_back(rec.next());
            run.whole = kind == 2 ? OLEOPS(wa, ctx, op) : ODBCOPS(wa, ctx, op);
        } else if (kind == 1) {
            std::string file = rec.text();
            int32_t mode = rec.next();
            int32_t code = TXTOUT(run, file, n, items, mode);
            if (code != 0) {
                ctx.MSGINT[0] = code;
                errmsh(wa, ctx, MSG_TEXT_OUTPUT);
                error = 1;
            }
        } else {
            PTRREC(run, rec, n, items, error);
        }
        // an output asked for and not all written fails the run, as a failed write does
        if (!run.whole) ctx.RUNERR = 1;
        return error == 0;
    });
    skipmsg(wa, ctx, skipped);
    TSBREMV();
}

// ---- @ODBC ----

namespace {

// wline - one line of a report on the output unit.
void wline(TVRTYPE& ctx, const std::string& s) {
    std::string t = s.empty() ? std::string(" ") : s;
    WRTLIN(ctx, ctx.OUTUNT, t.data(), static_cast<int32_t>(t.size()));
}

// dbfail - message 38 with the link's text.
void dbfail(int32_t* wa, TVRTYPE& ctx, const char* msg) {
    setmsgnam(ctx, msg, DBMSGW);
    errmsh(wa, ctx, MSG_ODBC_ERROR);
}

// lenfail - message 143 listing the items' names.
void lenfail(int32_t* wa, TVRTYPE& ctx, const OUTOP& op) {
    std::string s;
    for (const std::string& nm : op.names) {
        if (s.size() > 60) break;
        s += nm + "   ";
    }
    setmsgnam(ctx, s.data(), static_cast<int32_t>(s.size()));
    errmsh(wa, ctx, MSG_OUTPUT_LENGTHS);
}

// rectext - the NUL-ended text of an output record's words at p; p moves past it.
static std::string rectext(const OUTOP& op, size_t& p) {
    std::string s;
    while (p < op.rest.size() && op.rest[p] != 0) s += static_cast<char>(op.rest[p++]);
    ++p;
    return s;
}

// odbctrace - the trace of an @ODBC output's source, table and names at TRCLVL 5 and beyond.
void odbctrace(TVRTYPE& ctx, const OUTOP& op, const std::string& dsn, const std::string& table,
               const std::vector<std::string>& cols) {
    if (ctx.TRCLVL > 4) {
        // the first ten characters of a packed name list, its separators shown as blanks
        auto head = [](const std::vector<std::string>& v) {
            std::string s;
            for (const std::string& c : v) s += c + ' ';
            return s.substr(0, 10);
        };
        for (const std::string& t : {" ENTER ODBCEXP, NPAIRS=" + std::to_string(op.n), " KODBC=" + dsn,
                                     std::string(" ICHAR(KODBC(LENODBC+1)):") + " 0", " KTABLE=" + table,
                                     std::string(" ICHAR(KTABLE(LENTAB+1)):") + " 0", " KATTR=" + head(op.names),
                                     " KCOL=" + head(cols)})
            WRTLIN(ctx, ctx.SCRUNT, t.data(), static_cast<int32_t>(t.size()));
    }
}

// odbcreport - the export summary report of an @ODBC output: ncols columns of len values, total
// cells written.
void odbcreport(TVRTYPE& ctx, const std::string& dsn, const std::string& table, const std::vector<std::string>& cols,
                int32_t ncols, int32_t len, int32_t total) {
    wline(ctx, "    Export Summary Report");
    wline(ctx, "    ---------------------");
    wline(ctx, "    Transfer Method:       ODBC BASED");
    wline(ctx, "");
    wline(ctx, "    ODBC Data Source:      " + dsn);
    wline(ctx, "    Data Table Name:       " + table);
    wline(ctx, "");
    wline(ctx, "    Columns Specified:        " + fmt_i(ncols, 7));
    for (const std::string& c : cols)
        if (!c.empty()) wline(ctx, "        " + c);
    wline(ctx, "");
    wline(ctx, "    TAVRO Column Length:      " + fmt_i(len, 7));
    wline(ctx, "    Database Column Length:   " + fmt_i(total / ncols, 7));
    wline(ctx, "");
}

// ODBCEXP - one @ODBC output: the values of the items and the members of the sets go to the
// table's columns through the database link, then the export summary report.
// Long: one export is one transaction, written whole or not at all, from the link's opening
// to its commit. False when nothing was written.
bool ODBCEXP(int32_t* wa, TVRTYPE& ctx, const OUTOP& op) {
    Run run{wa, ctx};
    size_t p = 0;
    auto text = [&]() { return rectext(op, p); };
    const std::string dsn = text(), table = text();
    std::vector<std::string> cols;
    while (p < op.rest.size() && op.rest[p] != 0) cols.push_back(text());
    odbctrace(ctx, op, dsn, table, cols);
    std::string uid(ctx.DBUID, static_cast<size_t>(std::max(0, ctx.DBULEN)));
    std::string pwd(ctx.DBPWD, static_cast<size_t>(std::max(0, ctx.DBPLEN)));
    char msg[DBMSGW];
    intptr_t h = 0;
    struct End {
        intptr_t& h;
        ~End() { ODBCEND(&h); }
    } end{h};
    ODBCINIT(&h);
    if (h == 0) {
        setmsgnam(ctx, "Could not create database object.");
        errmsh(wa, ctx, MSG_ODBC_ERROR);
        return false;
    }
    int32_t st = 0, reserved = 0, written = 0, total = 0;
    ODBCDSRC(&h, dsn.c_str(), uid.c_str(), pwd.c_str(), &st, msg);
    std::fill(pwd.begin(), pwd.end(), '\0');
    if (st > 0) { dbfail(wa, ctx, msg); return false; }
    auto list = [](const std::vector<std::string>& v) {
        std::string s;
        for (const std::string& c : v) s += c + '\0';
        return s + '\0';
    };
    int32_t ncols = 0, len = 1;
    if (op.n <= 0) {
        double v = STATNO(ctx);
        int32_t one = 1;
        std::vector<std::string> c{cols.empty() ? std::string() : cols[0]};
        ODBCPUTD(&h, &v, &one, table.c_str(), list(c).c_str(), &reserved, &written, "", "", &st, msg);
        if (st > 0) { dbfail(wa, ctx, msg); return false; }
        total = written;
        ncols = 1;
    } else {
        // items and columns pair up: a set of dimension d takes d columns
        std::vector<size_t> first(op.names.size());
        size_t c = 0;
        int32_t nsetcol = 0, nother = 0;
        for (size_t j = 0; j < op.names.size(); ++j) {
            first[j] = c;
            if (op.kinds[j] == 12) {
                int32_t d = std::max(1, setdim(wa, ctx, op.numbers[j]));
                c += static_cast<size_t>(d);
                nsetcol += d;
            } else {
                ++c;
                ++nother;
            }
        }
        auto colname = [&](size_t k) { return k < cols.size() ? cols[k] : std::string(); };
        len = -1;
        for (size_t j = 0; j < op.names.size(); ++j) {
            if (op.kinds[j] != 12) continue;
            int32_t n = NNTRYS(wa, ctx, op.numbers[j]);
            if (len >= 0 && n != len) { lenfail(wa, ctx, op); return false; }
            len = n;
        }
        std::vector<double> vals;
        std::vector<std::string> vcols;
        int32_t k = 0;
        for (size_t j = 0; j < op.names.size(); ++j) {
            if (op.kinds[j] == 12) continue;
            Item it{op.numbers[j], op.kinds[j], op.names[j]};
            if (it.kind > 11) {
                setmsgnam(ctx, it.name.data(), static_cast<int32_t>(it.name.size()));
                errmsh(wa, ctx, MSG_VARIABLE_NOT_FOUND);
                return false;
            }
            ItemValues v = values(run, it);
            if (!v.ok) return false;
            int32_t n = static_cast<int32_t>(v.x.size());
            if (len >= 0 && n != len) { lenfail(wa, ctx, op); return false; }
            if (len < 0) len = n;
            if (k == 0) {
                vals.assign(static_cast<size_t>(nother) * static_cast<size_t>(n), 0.0);
            }
            for (int32_t r = 0; r < n; ++r) vals[static_cast<size_t>(r) * nother + k] = v.x[static_cast<size_t>(r)];
            vcols.push_back(colname(first[j]));
            ++k;
        }
        if (nother > 0) {
            int32_t count = static_cast<int32_t>(vals.size());
            ODBCPUTD(&h, vals.data(), &count, table.c_str(), list(vcols).c_str(), &reserved, &written, "", "", &st, msg);
            if (st > 0) { dbfail(wa, ctx, msg); return false; }
            total += written;
        }
        if (nsetcol > 0) {
            std::vector<std::string> scols;
            std::vector<std::vector<std::vector<std::string>>> mem;
            for (size_t j = 0; j < op.names.size(); ++j) {
                if (op.kinds[j] != 12) continue;
                int32_t d = std::max(1, setdim(wa, ctx, op.numbers[j]));
                for (int32_t q = 0; q < d; ++q) scols.push_back(colname(first[j] + static_cast<size_t>(q)));
                mem.push_back(members(wa, ctx, op.numbers[j]));
            }
            std::string texts;
            for (int32_t r = 0; r < len; ++r)
                for (const auto& m : mem)
                    for (const std::string& s : m[static_cast<size_t>(r)]) {
                        std::string f = s.substr(0, NAMWID);
                        f.resize(NAMWID, ' ');
                        texts += f;
                    }
            int32_t count = static_cast<int32_t>(texts.size() / NAMWID), w = NAMWID;
            ODBCPUTS(&h, texts.data(), &count, &w, table.c_str(), list(scols).c_str(), &reserved, &written, "", "",
                     &st, msg);
            if (st > 0) { dbfail(wa, ctx, msg); return false; }
            total += written;
        }
        ncols = std::max(1, nother + nsetcol);
        len = std::max(1, len);
    }
    // one export is one transaction: written whole, or not at all
    ODBCCOMMIT(&h, &st, msg);
    if (st > 0) { dbfail(wa, ctx, msg); return false; }
    if (parwrk(ctx).TERSEO == 1) return true;
    odbcreport(ctx, dsn, table, cols, ncols, len, total);
    return true;
}

}  // namespace

// ODBCOPS - the database writer of the output operations; false when nothing was written.
bool ODBCOPS(int32_t* wa, TVRTYPE& ctx, const OUTOP& op) { return ODBCEXP(wa, ctx, op); }

// ---- @OLE ----

namespace {

// PAKSTR - name i (1-based) of a packed list, upper-cased.
std::string PAKSTR(int32_t i, const char* list, const int32_t* ends) {
    int32_t b = i == 1 ? 0 : ends[i - 2];
    std::string s(list + b, static_cast<size_t>(std::max(0, ends[i - 1] - b)));
    for (char& c : s) c = UPCASE(c);
    return s;
}

// ssreport - the export summary report of a spreadsheet transfer.
void ssreport(TVRTYPE& ctx, const std::string& book, const std::vector<std::string>& ranges, int32_t found,
              int32_t mismatches, int32_t transferred) {
    if (parwrk(ctx).TERSEO == 1) return;
    wline(ctx, "");
    wline(ctx, "    Export Summary Report");
    wline(ctx, "    ---------------------");
    wline(ctx, "    Transfer Method:       OLE BASED");
    wline(ctx, "    Spreadsheet:           " + book.substr(0, 64));
    wline(ctx, "");
    wline(ctx, "    Ranges Specified:         " + fmt_i(std::max<int64_t>(1, static_cast<int64_t>(ranges.size())), 7));
    for (const std::string& r : ranges) wline(ctx, "        " + r);
    wline(ctx, "    Ranges Found:             " + fmt_i(found, 7));
    wline(ctx, "    Range Size Mismatches:    " + fmt_i(mismatches, 7));
    wline(ctx, "");
    wline(ctx, "    Values Transferred:       " + fmt_i(transferred, 7));
    wline(ctx, "");
}

// The spreadsheet link of one export, released however it ends, and whether the user's
// interrupt stopped its write (the link asks the host through interrupted).
struct XLEND {
    TVRTYPE& ctx;
    intptr_t h = 0;
    bool stopped = false;
    ~XLEND() { XLXEXIT(&h); }
};

// sheetwrite - message 101: the workbook could not be written (it stays as it was).
void sheetwrite(int32_t* wa, TVRTYPE& ctx, const char* book) {
    ctx.MSGINT[0] = 1;
    setmsgtxt(ctx, book);
    errmsh(wa, ctx, MSG_SHEET_WRITE);
}

// interrupted - the link's poll: the user's interrupt request, as the host hands it back with
// the status record. The time limit, which the solve has had, does not stop the export.
int32_t interrupted(void* data) {
    XLEND& l = *static_cast<XLEND*>(data);
    l.stopped = l.stopped || USRINT(l.ctx);
    return l.stopped ? 1 : 0;
}

// gathered - the values of the items that are not sets, in the order of the items, with the
// range each goes to and where its values start; false after a message.
bool gathered(Run& run, int32_t n, const char* names, const int32_t* nends, const int32_t* kinds, bool single,
              const std::vector<std::string>& ranges, std::vector<double>& vals, std::vector<int32_t>& starts,
              std::vector<std::string>& vranges, int32_t& len) {
    int32_t* wa = run.wa;
    TVRTYPE& ctx = run.ctx;
    for (int32_t j = 0; j < n; ++j) {
        if (kinds[j] == 12) continue;
        std::string nm = PAKSTR(j + 1, names, nends);
        int32_t ok = 0, num = 0;
        FNDOBJ(wa, ctx, nm.data(), ok, num);
        int32_t sel = kinds[j] % 4;
        Item it{num, 0, nm};
        if (ok == OBJATT) it.kind = 4 + sel;
        else if (ok == OBJVAR) it.kind = sel;
        else if (ok == OBJROW) it.kind = 8 + sel;
        else {
            setmsgnam(ctx, nm.data(), static_cast<int32_t>(nm.size()));
            errmsh(wa, ctx, MSG_UNRECOGNIZED_VARIABLE);
            return false;
        }
        ItemValues v = values(run, it);
        if (!v.ok) return false;
        int32_t cnt = static_cast<int32_t>(v.x.size());
        if (single && len >= 0 && cnt != len) { errmsh(wa, ctx, MSG_VARYING_LENGTHS); return false; }
        len = cnt;
        starts.push_back(static_cast<int32_t>(vals.size()) + 1);
        vals.insert(vals.end(), v.x.begin(), v.x.end());
        vranges.push_back(single ? (ranges.empty() ? std::string() : ranges[0]) : ranges[static_cast<size_t>(j)]);
    }
    return true;
}

// setjobs - the member texts of the sets among the items, each with the range it goes to: one
// job for a single range, else one per set; false after a message.
bool setjobs(int32_t* wa, TVRTYPE& ctx, int32_t n, const char* names, const int32_t* nends, const int32_t* kinds,
             bool single, const std::vector<std::string>& ranges,
             std::vector<std::pair<std::string, std::string>>& jobs) {
    std::vector<std::vector<std::vector<std::string>>> mem;
    std::vector<int32_t> at;
    int32_t slen = -1;
    for (int32_t j = 0; j < n; ++j) {
        if (kinds[j] != 12) continue;
        std::string nm = PAKSTR(j + 1, names, nends);
        int32_t ok = 0, num = 0;
        FNDOBJ(wa, ctx, nm.data(), ok, num);
        if (ok != OBJSET) {
            setmsgnam(ctx, nm.data(), static_cast<int32_t>(nm.size()));
            errmsh(wa, ctx, MSG_UNRECOGNIZED_VARIABLE);
            return false;
        }
        mem.push_back(members(wa, ctx, num));
        int32_t cnt = static_cast<int32_t>(mem.back().size());
        if (single && slen >= 0 && cnt != slen) { errmsh(wa, ctx, MSG_VARYING_LENGTHS); return false; }
        slen = cnt;
        at.push_back(j);
    }
    auto field = [](const std::string& s) {
        std::string f = s.substr(0, NAMWID);
        f.resize(NAMWID, ' ');
        return f;
    };
    if (single) {
        std::string texts;
        for (int32_t r = 0; r < slen; ++r)
            for (const auto& m : mem)
                for (const std::string& s : m[static_cast<size_t>(r)]) texts += field(s);
        jobs.emplace_back(ranges.empty() ? std::string() : ranges[0], texts);
    } else {
        for (size_t i = 0; i < mem.size(); ++i) {
            std::string texts;
            for (const auto& m : mem[i])
                for (const std::string& s : m) texts += field(s);
            jobs.emplace_back(ranges[static_cast<size_t>(at[i])], texts);
        }
    }
    return true;
}

// bookexport - EXPORTX's work; false when some of the values or members were not written (a
// range not found, or the workbook left as it was).
// Long: one workbook session, opened, written and saved or left as it was, with its summary
// report.
bool bookexport(int32_t* wa, TVRTYPE& ctx, const char* book, const char* outbook, int32_t& n, const char* names,
                int32_t& nranges, const char* rnames, const int32_t* nends, const int32_t* rends,
                const int32_t* kinds) {
    Run run{wa, ctx};
    bool whole = true;
    if (outbook && std::any_of(outbook, outbook + 200, [](char c) { return c != ' ' && c != '\0'; })) {
        setmsgtxt(ctx, "@WKX() NO LONGER SUPPORTED");
        errmsh(wa, ctx, MSG_SERIOUS);
        return false;
    }
    XLEND l{ctx};
    if (!XLXINIT(&l.h)) { errmsh(wa, ctx, MSG_SHEET_INIT); return false; }
    XLXSTOP(&l.h, interrupted, &l);
    // why - the link's reason for its failure, as message 212; false when it tells none
    auto why = [&] {
        const std::string reason = xlreason(&l.h);
        if (reason.empty()) return false;
        setmsgtxt(ctx, reason.c_str());
        errmsh(wa, ctx, MSG_SHEET_LINK_REASON);
        return true;
    };
    // failed - the message of a write that failed: the interrupt's, when it stopped the write
    auto failed = [&] {
        if (l.stopped) errmsh(wa, ctx, MSG_GEN_INTERRUPT);
        else if (!why()) sheetwrite(wa, ctx, book);
    };
    if (!XLXOPENFILE(&l.h, book)) {
        setmsgtxt(ctx, book);
        if (!why()) errmsh(wa, ctx, MSG_FILE_OPEN);
        return false;
    }
    std::vector<std::string> ranges;
    for (int32_t i = 1; i <= std::max(0, nranges); ++i) {
        int32_t b = i == 1 ? 0 : rends[i - 2];
        ranges.emplace_back(rnames + b, static_cast<size_t>(std::max(0, rends[i - 1] - b)));
    }
    int32_t found = 0, mism = 0, moved = 0;
    // export2 - values into ranges; false after message 101 when the workbook could not be saved
    auto export2 = [&](const std::vector<std::string>& rs, const std::vector<double>& v, const std::vector<int32_t>& st) {
        std::string packed;
        std::vector<int32_t> ends;
        for (const std::string& r : rs) {
            for (char c : r) packed += UPCASE(c);
            ends.push_back(static_cast<int32_t>(packed.size()));
        }
        int32_t nr = static_cast<int32_t>(rs.size()), f = 0, m = 0, t = 0;
        if (!XLXEXPORT2(&l.h, &nr, packed.data(), ends.data(), v.data(), st.data(), &f, &m, &t)) {
            failed();
            return false;
        }
        found += f;
        mism += m - (nr - f);
        moved += t;
        whole = whole && f == nr;
        return true;
    };
    if (n < 0) {
        nranges = 1;
        if (ranges.empty()) ranges.push_back("");
        double v = STATNO(ctx);
        ZEROTL(ctx, v);
        if (!export2({ranges[0]}, {v}, {1, 2})) return false;
        ssreport(ctx, book, ranges, found, mism, moved);
        return whole;
    }
    int32_t nsets = 0, nother = 0;
    for (int32_t j = 0; j < n; ++j) (kinds[j] == 12 ? nsets : nother)++;
    const bool single = nranges <= 1;
    if (single && nsets > 0 && nother > 0) {
        std::string r = ranges.empty() ? std::string() : ranges[0];
        for (char& c : r) c = UPCASE(c);
        setmsgnam(ctx, r.data(), static_cast<int32_t>(r.size()));
        errmsh(wa, ctx, MSG_MIXED_TYPES);
        return false;
    }
    if (!single && nranges != n) {
        ctx.MSGINT[0] = nranges;
        ctx.MSGINT[1] = n;
        errmsh(wa, ctx, MSG_RANGE_COUNT);
        return false;
    }
    std::vector<double> vals;
    std::vector<int32_t> starts;
    std::vector<std::string> vranges;
    int32_t len = -1;
    if (!gathered(run, n, names, nends, kinds, single, ranges, vals, starts, vranges, len)) return false;
    if (nother > 0) {
        starts.push_back(static_cast<int32_t>(vals.size()) + 1);
        if (single && nother > 1) {
            std::vector<double> t(vals.size());
            for (int32_t k = 0; k < nother; ++k)
                for (int32_t r = 0; r < len; ++r) t[static_cast<size_t>(r) * nother + k] = vals[static_cast<size_t>(k) * len + r];
            if (!export2({vranges[0]}, t, {1, static_cast<int32_t>(t.size()) + 1})) return false;
        } else if (!export2(vranges, vals, starts)) {
            return false;
        }
    }
    if (nsets > 0) {
        std::vector<std::pair<std::string, std::string>> jobs;   // range, texts
        if (!setjobs(wa, ctx, n, names, nends, kinds, single, ranges, jobs)) return false;
        for (const auto& job : jobs) {
            std::string r = job.first;
            for (char& c : r) c = UPCASE(c);
            setmsgnam(ctx, r.data(), static_cast<int32_t>(r.size()));
            int32_t cnt = static_cast<int32_t>(job.second.size() / NAMWID), w = NAMWID, size = 0, st = 0;
            XLXPUTSETMEMBERS(&l.h, r.c_str(), job.second.data(), &cnt, &w, &size, &st);
            whole = whole && st == 0;
            if (st == 0) {
                ++found;
                moved += cnt;
                if (size != cnt) ++mism;
            } else if (st == 1) {
                errmsh(wa, ctx, MSG_RANGE_NOT_FOUND);
            } else if (st == 4) {
                failed();
                return false;
            } else if (st == 6) {
                errmsh(wa, ctx, MSG_RANGE_DISCONTINUOUS);
            } else {
                errmsh(wa, ctx, MSG_SHEET_LINK_FAILED);
            }
        }
    }
    ssreport(ctx, book, ranges, found, mism, moved);
    return whole;
}

}  // namespace

// EXPORTX - writes the values of model objects and the members of sets into named ranges of a
// workbook, and prints the export summary report. Every problem is a message.
void EXPORTX(int32_t* wa, TVRTYPE& ctx, const char* book, int32_t&, const char* outbook, int32_t&, int32_t& n,
             const char* names, int32_t&, int32_t& nranges, const char* rnames, int32_t&, const int32_t* nends,
             const int32_t* rends, const int32_t* kinds) {
    const EngineHold hold(ctx);
    if (!hold.held) return;
    bookexport(wa, ctx, book, outbook, n, names, nranges, rnames, nends, rends, kinds);
}

// OLEOPS - the spreadsheet writer of the output operations: the record's workbook and range
// names handed to the export; false when some of it was not written.
bool OLEOPS(int32_t* wa, TVRTYPE& ctx, const OUTOP& op) {
    size_t p = 0;
    auto text = [&]() { return rectext(op, p); };
    std::string book = text(), rnames, names;
    std::vector<int32_t> rends, nends;
    if (op.n < 0) {
        rnames = text();
        rends.push_back(static_cast<int32_t>(rnames.size()));
    } else {
        while (p < op.rest.size() && op.rest[p] != 0) {
            rnames += text();
            rends.push_back(static_cast<int32_t>(rnames.size()));
        }
    }
    for (const std::string& nm : op.names) {
        names += nm;
        nends.push_back(static_cast<int32_t>(names.size()));
    }
    std::string out(200, ' ');
    int32_t n = op.n, nr = static_cast<int32_t>(rends.size());
    std::vector<int32_t> kinds = op.kinds;
    if (kinds.empty()) kinds.push_back(0);
    if (nends.empty()) nends.push_back(0);
    if (rends.empty()) rends.push_back(0);
    PACKMEM(wa, ctx);
    return bookexport(wa, ctx, book.c_str(), out.data(), n, names.data(), nr, rnames.data(), nends.data(),
                      rends.data(), kinds.data());
}
