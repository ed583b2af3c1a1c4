// @ODBC in the data and sets sections: argument defaults, the data-source connection kept for
// the generation, reading members and values through the database link, and the texts of an
// output record; DBUSER keeps the database login the front end hands over.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "core/io.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/workarray.h"
#include "compiler/cmpwork.h"
#include "compiler/members.h"
#include "model/names.h"
#include "model/settab.h"
#include "compiler/txtlit.h"
#include "tavrdb2.h"

// argtexts - the argument texts as written.
std::vector<std::string> argtexts(int32_t* wa, TVRTYPE& ctx) {
    std::vector<std::string> v;
    for (int32_t k = 1; k <= ctx.NTXTLIT; ++k) {
        int32_t b = k == 1 ? 1 : iget(wa, ctx, ctx.HARGEN, k - 1) + 1;
        char buf[256];
        int32_t len = 0;
        GETTXT(wa, ctx, ctx.HARGTX, b, buf, sizeof buf, len);
        v.emplace_back(buf, static_cast<size_t>(len));
    }
    return v;
}

// tblname - entry n of a name table, blank-trimmed.
std::string tblname(int32_t* wa, TVRTYPE& ctx, NAMREF t, int32_t n) {
    char b[NAMWID];
    int32_t len = 0;
    getnam(wa, ctx, t, n, b, len);
    return std::string(b, static_cast<size_t>(len));
}

namespace {

// title - the model's title (empty when there is none).
std::string title(int32_t* wa, TVRTYPE& ctx) {
    if (ctx.LTITLE <= 0 || ctx.HTITLE <= 0) return {};
    return std::string(reinterpret_cast<const char*>(blkbase(wa, ctx, ctx.HTITLE)), static_cast<size_t>(ctx.LTITLE));
}

}  // namespace

// component - the name of the primitive set of component k (1-based) of set s.
std::string component(int32_t* wa, TVRTYPE& ctx, int32_t s, int32_t k) {
    if (setdim(wa, ctx, s) == 0) return tblname(wa, ctx, ksname(ctx), s);
    return tblname(wa, ctx, ksname(ctx), NDXSTB(wa, ctx, LXSTUB(wa, ctx, s) + k - 1));
}

namespace {

// The normalised argument list: data source, table and one column per column.
struct DBARGS {
    std::string dsn, table;
    std::vector<std::string> cols;
    // the column list as the link takes it: NUL-separated, ended by an empty name
    std::string list(size_t from, size_t to) const {
        std::string s;
        for (size_t k = from; k < to; ++k) s += cols[k] + '\0';
        return s + '\0';
    }
};

// normargs - fills the defaults: the title as data source when nothing is given, the given
// table (or deftab), and the given column names (or their defaults). Error 35 on a wrong count.
DBARGS normargs(int32_t* wa, TVRTYPE& ctx, const std::vector<std::string>& defcols, const std::string& deftab,
                const char* who = "ODBCARGS") {
    std::vector<std::string> t = argtexts(wa, ctx);
    const size_t c = defcols.size();
    if (!(t.size() < 3 || t.size() == c + 2)) fail(MSG_ODBC_ARGUMENTS);
    DBARGS a;
    a.dsn = t.empty() ? title(wa, ctx) : t[0];
    a.table = t.size() >= 2 && !t[1].empty() ? t[1] : deftab;
    for (size_t k = 0; k < c; ++k) a.cols.push_back(t.size() > k + 2 && !t[k + 2].empty() ? t[k + 2] : defcols[k]);
    std::vector<std::string> all{a.dsn, a.table};
    all.insert(all.end(), a.cols.begin(), a.cols.end());
    argtrace(ctx, who, all);
    return a;
}

// linkfail - the link's message in MSGNAM and MSG_ODBC_ERROR.
[[noreturn]] void linkfail(TVRTYPE& ctx, const char* msg) {
    std::string m(msg, DBMSGW);
    while (!m.empty() && m.back() == ' ') m.pop_back();
    setmsgnam(ctx, m.data(), static_cast<int32_t>(m.size()));
    fail(MSG_ODBC_ERROR);
}

// connect - OPNDSN with error handling for the compiler.
void connect(int32_t* wa, TVRTYPE& ctx, const std::string& dsn) {
    int32_t st = 0;
    OPNDSN(wa, ctx, dsn.c_str(), static_cast<int32_t>(dsn.size()), st);
    if (st == 1) fail(MSG_COMPILE_MEMORY);
    if (st == 2) fail(MSG_ODBC_ERROR);   // the link's message is in MSGNAM
}

// getnames - every name of the listed columns, record after record, upper-cased and trimmed.
std::vector<std::string> getnames(TVRTYPE& ctx, const std::string& table, const std::string& cols) {
    std::vector<char> buf(100 * NAMWID);
    int32_t cap = 100, w = NAMWID, got = 0, need = 0, further = 0, st = 0;
    char msg[DBMSGW];
    for (int pass = 0; pass < 2; ++pass) {
        ODBCGETS(&ctx.HODBC, buf.data(), &cap, &w, table.c_str(), cols.c_str(), &got, &need, &further, "", "", &st, msg);
        if (st > 0) linkfail(ctx, msg);
        if (got >= need) break;
        cap = need;
        buf.assign(static_cast<size_t>(cap) * NAMWID, ' ');
    }
    std::vector<std::string> out;
    for (int32_t k = 0; k < got; ++k) {
        std::string s(buf.data() + static_cast<size_t>(k) * NAMWID, NAMWID);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        for (char& ch : s) ch = UPCASE(ch);
        out.push_back(s);
    }
    return out;
}

// getvalues - every value of the listed columns, record after record.
std::vector<double> getvalues(TVRTYPE& ctx, const std::string& table, const std::string& cols) {
    std::vector<double> buf(32);
    int32_t cap = 32, got = 0, need = 0, further = 0, st = 0;
    char msg[DBMSGW];
    for (;;) {
        ODBCGETD(&ctx.HODBC, buf.data(), &cap, table.c_str(), cols.c_str(), &got, &need, &further, "", "", &st, msg);
        if (st > 0) linkfail(ctx, msg);
        if (got >= need) break;
        cap = need;
        buf.resize(static_cast<size_t>(cap));
    }
    buf.resize(static_cast<size_t>(got));
    return buf;
}

}  // namespace

// okname - a loaded member name that scans as one name: a letter first, then letters, digits
// and underscores, at most 32 characters.
bool okname(const std::string& s) {
    if (s.empty() || s.size() > static_cast<size_t>(NAMWID)) return false;
    if (!std::isalpha(static_cast<unsigned char>(s[0])) && !std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// argtrace - at trace level 4 or more, the normalised argument texts of an interface function.
void argtrace(TVRTYPE& ctx, const char* who, const std::vector<std::string>& texts) {
    if (ctx.TRCLVL < 4) return;
    std::string head = std::string(" LEAVING ") + who + ", NTXTLIT = " + std::to_string(texts.size());
    WRTLIN(ctx, ctx.OUTUNT, head.c_str());
    for (const std::string& t : texts) WRTLIN(ctx, ctx.OUTUNT, ("    STRING( I)=" + t).c_str());
}

// outtxt - a text of an output record, one character a word, and its 0 word.
void outtxt(int32_t* wa, TVRTYPE& ctx, const std::string& s) {
    for (unsigned char c : s) outword(wa, ctx, c);
    outword(wa, ctx, 0);
}

// odbcinp - @ODBC on the right of a data statement: the member columns and the value columns
// are read from one table in one order, and enter the statement record by record.
void odbcinp(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    const size_t nc = g.cols.size();
    if (nc < 1) fail(MSG_SYNTAX);
    std::vector<std::string> defs;
    int32_t tabset = 0;
    for (const DATCOL& c : g.cols) {
        if (c.kind == 4 || c.kind == 5) {
            int32_t s = c.kind == 4 ? (g.defset != 0 ? g.defset : c.next) : c.next;
            if (tabset == 0) tabset = s;
            defs.push_back(component(wa, ctx, s, c.comp < 1 ? 1 : c.comp));
        } else if (c.ikind == 4) {
            if (tabset == 0) tabset = IDOWNR(wa, ctx, c.item);
            defs.push_back(tblname(wa, ctx, kaname(ctx), c.item));
        } else {
            defs.push_back(tblname(wa, ctx, kvname(ctx), c.item));
        }
    }
    DBARGS a = normargs(wa, ctx, defs, tabset > 0 ? tblname(wa, ctx, ksname(ctx), tabset) : std::string());
    std::vector<size_t> mcol, vcol;
    for (size_t k = 0; k < nc; ++k) (g.cols[k].kind == 4 || g.cols[k].kind == 5 ? mcol : vcol).push_back(k);
    auto list = [&](const std::vector<size_t>& ks) {
        std::string s;
        for (size_t k : ks) s += a.cols[k] + '\0';
        return s + '\0';
    };
    std::vector<std::string> names;
    std::vector<double> vals;
    if (!mcol.empty()) {
        connect(wa, ctx, a.dsn);
        names = getnames(ctx, a.table, list(mcol));
    }
    if (!vcol.empty()) {
        connect(wa, ctx, a.dsn);
        vals = getvalues(ctx, a.table, list(vcol));
    }
    size_t recs = mcol.empty() ? vals.size() / vcol.size() : names.size() / mcol.size();
    if (!vcol.empty() && !mcol.empty() && vals.size() / vcol.size() != recs) fail(MSG_COMPILE_MEMORY);
    size_t in = 0, iv = 0;
    for (size_t r = 0; r < recs; ++r)
        for (size_t k = 0; k < nc; ++k) {
            if (g.cols[k].kind == 4 || g.cols[k].kind == 5) {
                const std::string& s = names[in++];
                if (!okname(s)) {
                    setmsgnam(ctx, s.data(), static_cast<int32_t>(s.size()));
                    fail(MSG_BAD_MEMBER_NAME);
                }
                datnam(wa, ctx, s.data(), static_cast<int32_t>(s.size()));
            } else {
                datval(wa, ctx, vals[iv++]);
            }
        }
}

// setmembers - loaded names (upper-cased, trailing blanks gone) as the members of set s in
// its declaration: d names a member for a derived set, each found among its parent's members.
void setmembers(int32_t* wa, TVRTYPE& ctx, int32_t s, const std::vector<std::string>& names) {
    CMPWRK& g = cmpwrk();
    const int32_t d = setdim(wa, ctx, s);
    if (d == 0) {
        for (const std::string& nm : names) {
            if (nm.empty()) fail(MSG_BLANK_MEMBER);
            if (!okname(nm)) {
                setmsgnam(ctx, nm.data(), static_cast<int32_t>(nm.size()));
                fail(MSG_BAD_MEMBER_NAME);
            }
            int32_t err = 0;
            ADDNAM(wa, ctx, kpname(ctx), nm.data(), static_cast<int32_t>(nm.size()), err);
            if (err != 0) fail(MSG_COMPILE_MEMORY);
            if (INXNTR(wa, ctx, s) == 0) iput(wa, ctx, ctx.HINXNT, s, ctx.NKPNAM);
            iput(wa, ctx, ctx.HNNTRY, s, NNTRYS(wa, ctx, s) + 1);
        }
        return;
    }
    if (names.size() % static_cast<size_t>(d) != 0) fail(MSG_DERIVED_INDEX_COUNT);
    int32_t err = 0;
    GENCHD(wa, ctx, s, err);
    if (err != 0) {
        ctx.MSGINT[1] = s;
        fail(MSG_SET_ALLOCATION);
    }
    iput(wa, ctx, ctx.HINXNT, s, ctx.NNDRVL + 1);
    for (size_t k = 0; k < names.size(); ++k) {
        const std::string& nm = names[k];
        dermbr(wa, ctx, s, static_cast<int32_t>(k % d) + 1, d, nm.data(), static_cast<int32_t>(nm.size()), g.tupst);
    }
    iput(wa, ctx, ctx.HNNTRY, s, static_cast<int32_t>(names.size()) / d);
    iput(wa, ctx, ctx.HKSMBL, s, 0);
}

// odbcset - @ODBC as the member list of a set declaration.
void odbcset(int32_t* wa, TVRTYPE& ctx, int32_t&) {
    CMPWRK& g = cmpwrk();
    const int32_t s = g.curset, d = setdim(wa, ctx, s), dd = d < 1 ? 1 : d;
    if (!(ctx.NTXTLIT < 3 || ctx.NTXTLIT == dd + 2)) fail(MSG_ODBC_ARGUMENTS);
    std::vector<std::string> defs;
    for (int32_t k = 1; k <= dd; ++k) defs.push_back(component(wa, ctx, s, k));
    DBARGS a = normargs(wa, ctx, defs, tblname(wa, ctx, ksname(ctx), s));
    connect(wa, ctx, a.dsn);
    std::vector<std::string> names = getnames(ctx, a.table, a.list(0, a.cols.size()));
    setmembers(wa, ctx, s, names);
}

// odbcout - the by-kind rest of an @ODBC output record: data source, table, then the column
// list (each text and the list ended by a 0 word).
void odbcout(int32_t* wa, TVRTYPE& ctx, bool status) {
    CMPWRK& g = cmpwrk();
    if (status) {
        if (ctx.NTXTLIT != 3) fail(MSG_ODBC_ARGUMENTS);
        std::vector<std::string> t = argtexts(wa, ctx);
        for (const std::string& s : t) outtxt(wa, ctx, s);
        outword(wa, ctx, 0);
        return;
    }
    std::vector<std::string> defs;
    std::vector<int32_t> lens;   // element count of each defaulted column (-1 none)
    std::string deftab;
    for (size_t j = 0; j < g.oitem.size(); ++j) {
        int32_t num = g.oitem[j], kind = g.okind[j];
        if (kind == 12) {
            int32_t d = std::max(1, setdim(wa, ctx, num));
            if (deftab.empty()) deftab = tblname(wa, ctx, ksname(ctx), num);
            for (int32_t k = 1; k <= d; ++k) {
                defs.push_back(component(wa, ctx, num, k));
                lens.push_back(NNTRYS(wa, ctx, num));
            }
        } else if (kind >= 4 && kind <= 7) {
            if (deftab.empty()) deftab = tblname(wa, ctx, ksname(ctx), IDOWNR(wa, ctx, num));
            defs.push_back(tblname(wa, ctx, kaname(ctx), num));
            lens.push_back(NNTRYS(wa, ctx, IDOWNR(wa, ctx, num)));
        } else if (kind >= 8 && kind <= 11) {
            defs.push_back(tblname(wa, ctx, krname(ctx), num));
            lens.push_back(-1);
        } else if (kind <= 3) {
            defs.push_back(tblname(wa, ctx, kvname(ctx), num));
            lens.push_back(1);
        } else {
            fail(MSG_ODBC_ARGUMENTS);   // a quoted text has no column
        }
    }
    std::vector<std::string> t = argtexts(wa, ctx);
    if (t.empty() && title(wa, ctx).empty()) fail(MSG_ODBC_ARGUMENTS);
    DBARGS a = normargs(wa, ctx, defs, deftab, "ODBCARG3");
    int32_t len = -1;
    for (size_t k = 0; k < defs.size(); ++k) {
        bool given = t.size() > k + 2 && !t[k + 2].empty();
        if (given || lens[k] < 0) continue;
        if (len >= 0 && len != lens[k]) fail(MSG_OUTPUT_LENGTHS);
        len = lens[k];
    }
    outtxt(wa, ctx, a.dsn);
    outtxt(wa, ctx, a.table);
    for (const std::string& c : a.cols) outtxt(wa, ctx, c);
    outword(wa, ctx, 0);
}

// CLSDSN - the link ended, its data source name released.
void CLSDSN(TVRTYPE& ctx) {
    RLSBLK(ctx, ctx.HODSN);
    ctx.HODSN = 0;
    ctx.LODSN = 0;
    intptr_t h = ctx.HODBC;
    ODBCEND(&h);
    ctx.HODBC = h;
}

// OPNDSN - connects the database link to the named data source, or keeps the connection when it
// is the one connected. Status 0; 1 the name could not be kept; 2 the link failed, its
// message in MSGNAM (the text that MSG_ODBC_ERROR shows).
void OPNDSN(int32_t* wa, TVRTYPE& ctx, const char* name, int32_t n, int32_t& status) {
    status = 0;
    int32_t same = 0;
    SAMDSN(wa, ctx, name, n, same);
    if (ctx.LODSN > 0 && same == 1) return;
    if (ctx.LODSN > 0) {
        ODBCEND(&ctx.HODBC);
        ctx.LODSN = 0;
    }
    std::memset(ctx.MSGNAM, ' ', sizeof ctx.MSGNAM);
    if (ctx.HODBC == 0) ODBCINIT(&ctx.HODBC);
    if (ctx.HODBC == 0) {
        const char* t = "Could not initialize database object.";
        std::memcpy(ctx.MSGNAM, t, std::strlen(t));
        status = 2;
        return;
    }
    std::string dsn(name, static_cast<size_t>(n));
    int32_t st = 0;
    ODBCDSRC(&ctx.HODBC, dsn.c_str(), ctx.DBUID, ctx.DBPWD, &st, ctx.MSGNAM);
    if (st > 0) {
        status = 2;
        return;
    }
    int32_t h = ctx.HODSN;
    if (setblk_whole(ELCHR, n < 1 ? 1 : n, wa, ctx, h) != BLKOK) {
        status = 1;
        return;
    }
    ctx.HODSN = h;
    std::memcpy(blkbase(wa, ctx, h), name, static_cast<size_t>(n));
    ctx.LODSN = n;
}

// SAMDSN - 1 when the name is the data source connected, else 0.
void SAMDSN(int32_t* wa, TVRTYPE& ctx, const char* name, int32_t n, int32_t& same) {
    same = ctx.LODSN > 0 && ctx.HODSN > 0 && ctx.LODSN == n &&
           std::memcmp(blkbase(wa, ctx, ctx.HODSN), name, static_cast<size_t>(n)) == 0;
}

// DBUSER - mode 1 stores the user id and password; any other mode returns them.
TAVRO_EXPORT void DBUSER(TVRTYPE& ctx, int32_t& mode, char* uid, char* pwd) {
    const EngineHold hold(ctx);
    if (!hold.held) {
        if (mode != 1) uid[0] = pwd[0] = '\0';
        return;
    }
    auto keep = [](char* to, int32_t& len, const char* from, int32_t lim) {
        size_t n = from ? strnlen(from, static_cast<size_t>(lim)) : 0;
        std::memcpy(to, from, n);
        to[n] = '\0';
        len = static_cast<int32_t>(n);
    };
    if (mode == 1) {
        keep(ctx.DBUID, ctx.DBULEN, uid, 127);
        keep(ctx.DBPWD, ctx.DBPLEN, pwd, 127);
        return;
    }
    std::memcpy(uid, ctx.DBUID, static_cast<size_t>(ctx.DBULEN));
    uid[ctx.DBULEN] = '\0';
    std::memcpy(pwd, ctx.DBPWD, static_cast<size_t>(ctx.DBPLEN));
    pwd[ctx.DBPLEN] = '\0';
}
