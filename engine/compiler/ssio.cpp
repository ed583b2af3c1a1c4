// @OLE in the data and sets sections: argument defaults, reading set members and attribute
// values from workbook ranges through the spreadsheet link, and the texts of an output record.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>
#include "core/messages.h"
#include "core/workarray.h"
#include "compiler/cmpwork.h"
#include "model/names.h"
#include "model/settab.h"
#include "tavrxl2.h"

namespace {

// The spreadsheet link of one input function, released however it ends.
struct SSLINK {
    intptr_t h = 0;
    ~SSLINK() { XLXEXIT(&h); }
};

// failwhy - a failure of the link: its reason where it tells one, else message m.
[[noreturn]] void failwhy(TVRTYPE& ctx, SSLINK& l, MsgNo m) {
    const std::string why = xlreason(&l.h);
    if (why.empty()) fail(m);
    setmsgtxt(ctx, why.c_str());
    fail(MSG_SHEET_LINK_REASON);
}

// XLACTW - the active workbook's name; false when the link gives none.
bool XLACTW(std::string& name) {
    SSLINK l;
    char buf[4096];
    if (!XLXINIT(&l.h) || !XLXGETNAMEOFACTIVEWORKBOOK(&l.h, buf)) return false;
    name = buf;
    return true;
}

// workbook - text 1, or the active workbook when no text is given (MSG_SHEET_LINK_FAILED without one).
std::vector<std::string> withbook(int32_t* wa, TVRTYPE& ctx) {
    std::vector<std::string> t = argtexts(wa, ctx);
    if (t.empty()) {
        std::string b;
        if (!XLACTW(b)) fail(MSG_SHEET_LINK_FAILED);
        if (b.empty()) fail(MSG_OLE_ARGUMENTS);
        t.push_back(b);
    }
    return t;
}

// openbook - starts the link and opens the workbook (MSG_SHEET_LINK_FAILED and MSG_FILE_OPEN).
void openbook(TVRTYPE& ctx, SSLINK& l, const std::string& book) {
    if (!XLXINIT(&l.h)) fail(MSG_SHEET_LINK_FAILED);
    if (!XLXOPENFILE(&l.h, book.c_str())) {
        setmsgtxt(ctx, book.c_str());
        failwhy(ctx, l, MSG_FILE_OPEN);
    }
}

// readnames - a range's cells as names, row by row, upper-cased and trimmed. In a set
// declaration (decl) an empty name is left to the member entry. The cells are read wider than
// a name, so that one too long for a name is refused (MSG_BAD_MEMBER_NAME), not cut.
std::vector<std::string> readnames(TVRTYPE& ctx, SSLINK& l, const std::string& range, bool decl) {
    constexpr int32_t CELLW = 256;
    setmsgnam(ctx, range.data(), static_cast<int32_t>(range.size()));
    std::vector<char> buf(100 * CELLW);
    int32_t cap = 100, w = CELLW, got = 0, st = 0;
    for (int pass = 0;; ++pass) {
        XLXGETSETMEMBERS(&l.h, range.c_str(), buf.data(), &cap, &w, &got, &st);
        if (st != 2) break;
        if (decl && pass > 0) fail(MSG_SHEET_LINK_FAILED);
        cap = got;
        try {
            buf.assign(static_cast<size_t>(cap) * CELLW, ' ');
        } catch (const std::bad_alloc&) {
            fail(MSG_COMPILE_MEMORY);
        }
    }
    if (st == 1) fail(MSG_RANGE_NOT_FOUND);
    if (st == 6) fail(MSG_RANGE_DISCONTINUOUS);
    if (st != 0) failwhy(ctx, l, MSG_SHEET_LINK_FAILED);
    std::vector<std::string> out;
    for (int32_t k = 0; k < got; ++k) {
        std::string s(buf.data() + static_cast<size_t>(k) * CELLW, CELLW);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        for (char& c : s) c = UPCASE(c);
        if (s.size() > static_cast<size_t>(NAMWID)) {
            setmsgnam(ctx, s.data(), static_cast<int32_t>(s.size()));
            fail(MSG_BAD_MEMBER_NAME);
        }
        if (!decl) {
            if (s.empty()) fail(MSG_BAD_MEMBER_NAME);
            if (!okname(s)) {
                setmsgnam(ctx, s.data(), static_cast<int32_t>(s.size()));
                fail(MSG_BAD_NAME);
            }
        }
        out.push_back(s);
    }
    return out;
}

// readvalues - a range's numbers, row by row (MSG_RANGE_NAME and MSG_SHEET_READ).
std::vector<double> readvalues(TVRTYPE& ctx, SSLINK& l, const std::string& range) {
    setmsgnam(ctx, range.data(), static_cast<int32_t>(range.size()));
    std::vector<double> buf(100);
    int32_t cap = 100, got = 0, found = 0, more = 0;
    for (;;) {
        if (!XLXRANGEREAD(&l.h, range.c_str(), buf.data(), &cap, &got, &found, &more)) {
            ctx.MSGINT[1] = 3;
            failwhy(ctx, l, MSG_SHEET_READ);
        }
        if (found < 1) fail(MSG_RANGE_NAME);
        if (!(more > 0 && got >= cap)) break;
        cap = std::max(2 * cap, 1024);
        try {
            buf.resize(static_cast<size_t>(cap));
        } catch (const std::bad_alloc&) {
            fail(MSG_COMPILE_MEMORY);
        }
    }
    buf.resize(static_cast<size_t>(got));
    return buf;
}

// onetoN - a single cell "1..n" (blanks allowed between the parts): n, else 0.
int32_t onetoN(const std::string& s, bool& is) {
    std::string t;
    for (char c : s)
        if (c != ' ') t += c;
    is = t.size() > 3 && t.compare(0, 3, "1..") == 0 &&
         std::all_of(t.begin() + 3, t.end(), [](char c) { return c >= '0' && c <= '9'; }) && t.size() < 13;
    return is ? static_cast<int32_t>(std::stoll(t.substr(3))) : 0;
}

// One item of an @OLE input: its columns of the statement (a derived set's member columns
// count once), its default range, and whether it holds names.
struct SSITEM {
    std::vector<size_t> cols;
    std::string def;
    bool names = false;
    int32_t set = 0;
};

}  // namespace

// oleinp - @OLE on the right of a data statement: one range per item, or one range holding
// every column; the entries enter the statement record by record.
void oleinp(int32_t* wa, TVRTYPE& ctx) {
    CMPWRK& g = cmpwrk();
    const size_t nc = g.cols.size();
    if (nc < 1) fail(MSG_SYNTAX);
    std::vector<SSITEM> items;
    for (size_t k = 0; k < nc; ++k) {
        const DATCOL& c = g.cols[k];
        bool mbr = c.kind == 4 || c.kind == 5;
        if (mbr && c.comp > 1 && !items.empty() && items.back().names) {
            items.back().cols.push_back(k);
            continue;
        }
        SSITEM it;
        it.cols.push_back(k);
        it.names = mbr;
        if (mbr) {
            it.set = c.kind == 4 && g.defset != 0 ? g.defset : c.next;
            it.def = tblname(wa, ctx, ksname(ctx), it.set);
        } else {
            it.def = tblname(wa, ctx, c.ikind == 4 ? kaname(ctx) : kvname(ctx), c.item);
        }
        items.push_back(it);
    }
    std::vector<std::string> t = withbook(wa, ctx);
    const size_t m = items.size();
    if (!(t.size() == 1 || t.size() == 2 || t.size() == m + 1)) fail(MSG_OLE_ARGUMENTS);
    std::vector<std::string> norm{t[0]};
    if (t.size() == 2) norm.push_back(t[1]);
    else
        for (size_t i = 0; i < m; ++i) norm.push_back(t.size() == m + 1 && !t[i + 1].empty() ? t[i + 1] : items[i].def);
    argtrace(ctx, "SSARGS", norm);
    SSLINK l;
    openbook(ctx, l, t[0]);
    std::vector<std::vector<std::string>> names(m);
    std::vector<std::vector<double>> vals(m);
    size_t recs = 0;
    if (t.size() == 2 && nc >= 2) {
        // one range for all columns: its rows are the records
        bool anyn = false, anyv = false;
        for (const SSITEM& it : items) (it.names ? anyn : anyv) = true;
        if (anyn && anyv) fail(MSG_MIXED_TYPES);
        std::vector<std::string> nm;
        std::vector<double> v;
        size_t n = 0;
        if (anyn) n = (nm = readnames(ctx, l, t[1], false)).size();
        else n = (v = readvalues(ctx, l, t[1])).size();
        if (n % nc != 0) {
            ctx.MSGINT[1] = static_cast<int32_t>(nc);
            ctx.MSGINT[2] = static_cast<int32_t>(n);
            ctx.MSGINT[3] = g.defset != 0 ? g.defset : g.owner > 0 ? g.owner : 0;
            fail(MSG_DATA_ARGUMENTS);
        }
        recs = n / nc;
        for (size_t r = 0; r < recs; ++r)
            for (size_t k = 0; k < nc; ++k) {
                if (anyn) datnam(wa, ctx, nm[r * nc + k].data(), static_cast<int32_t>(nm[r * nc + k].size()));
                else datval(wa, ctx, v[r * nc + k]);
            }
        return;
    }
    for (size_t i = 0; i < m; ++i) {
        const std::string& range = norm[t.size() == 2 ? 1 : i + 1];
        size_t per = items[i].cols.size(), n = 0;
        if (items[i].names) n = (names[i] = readnames(ctx, l, range, false)).size();
        else n = (vals[i] = readvalues(ctx, l, range)).size();
        std::string who = items[i].def;
        setmsgnam(ctx, who.data(), static_cast<int32_t>(who.size()));
        if (n % per != 0) fail(MSG_OBJECT_VALUE_COUNT);
        if (i > 0 && n / per != recs) fail(MSG_OBJECT_VALUE_COUNT);
        recs = n / per;
    }
    XLXEXIT(&l.h);
    for (size_t r = 0; r < recs; ++r)
        for (size_t i = 0; i < m; ++i)
            for (size_t q = 0; q < items[i].cols.size(); ++q) {
                if (items[i].names) {
                    const std::string& s = names[i][r * items[i].cols.size() + q];
                    datnam(wa, ctx, s.data(), static_cast<int32_t>(s.size()));
                } else {
                    datval(wa, ctx, vals[i][r]);
                }
            }
}

// oleset - @OLE as the member list of a set declaration: one range of members (d names each,
// row by row), or one range per component; a single cell 1..n gives the members 1 to n.
void oleset(int32_t* wa, TVRTYPE& ctx, int32_t& state) {
    CMPWRK& g = cmpwrk();
    const int32_t s = g.curset, d = setdim(wa, ctx, s), dd = d < 1 ? 1 : d;
    const int32_t given = ctx.NTXTLIT;
    if (!(given <= 2 || given == dd + 1)) fail(MSG_OLE_ARGUMENTS);
    std::vector<std::string> t = withbook(wa, ctx);
    setmsgtxt(ctx, t[0].c_str());
    const std::string own = tblname(wa, ctx, ksname(ctx), s);
    std::vector<std::string> norm{t[0]};
    if (t.size() < 3) norm.push_back(t.size() == 2 && !t[1].empty() ? t[1] : own);
    else
        for (int32_t k = 1; k <= dd; ++k) norm.push_back(!t[static_cast<size_t>(k)].empty() ? t[static_cast<size_t>(k)] : own);
    argtrace(ctx, "SSARGS", norm);
    SSLINK l;
    openbook(ctx, l, t[0]);
    std::vector<std::string> names;
    if (t.size() < 3) {
        names = readnames(ctx, l, norm[1], true);
    } else {
        std::vector<std::vector<std::string>> per;
        for (int32_t k = 1; k <= dd; ++k) {
            per.push_back(readnames(ctx, l, norm[static_cast<size_t>(k)], true));
            if (per.back().size() != per.front().size()) fail(MSG_RANGE_LENGTHS);
        }
        for (size_t j = 0; j < per.front().size(); ++j)
            for (const auto& p : per) names.push_back(p[j]);
    }
    XLXEXIT(&l.h);
    bool range = false;
    int32_t n = d == 0 && names.size() == 1 ? onetoN(names[0], range) : 0;
    if (range) {
        if (n < 1) fail(MSG_SYNTAX);
        if (n > 10000000) fail(MSG_COMPILE_MEMORY);
        std::vector<std::string> v;
        for (int32_t k = 1; k <= n; ++k) v.push_back(std::to_string(k));
        setmembers(wa, ctx, s, v);
        state = 54;
        return;
    }
    setmembers(wa, ctx, s, names);
}

// oleout - the by-kind rest of an @OLE output record: the workbook, then one range name per
// item or one for all (each with its 0 word, the list ended by a further 0 word); @STATUS()
// writes the workbook and its one range.
void oleout(int32_t* wa, TVRTYPE& ctx, bool status) {
    CMPWRK& g = cmpwrk();
    std::vector<std::string> t = argtexts(wa, ctx);
    if (status) {
        std::string b;
        if (t.empty() && XLACTW(b) && !b.empty()) t.push_back(b);
        if (t.size() == 1) t.push_back("TAVRO_STATUS");
        if (t.size() != 2) fail(MSG_OLE_ARGUMENTS);
        outtxt(wa, ctx, t[0]);
        outtxt(wa, ctx, t[1]);
        return;
    }
    t = withbook(wa, ctx);
    const size_t m = g.oitem.size();
    if (!(t.size() == 1 || t.size() == 2 || t.size() == m + 1)) fail(MSG_OLE_ARGUMENTS);
    auto length = [&](size_t j) {
        int32_t k = g.okind[j], num = g.oitem[j];
        if (k <= 3) return 1;
        if (k <= 7) return NNTRYS(wa, ctx, IDOWNR(wa, ctx, num));
        if (k == 12) return NNTRYS(wa, ctx, num);
        return 0;
    };
    std::vector<std::string> norm{t[0]};
    if (t.size() == 2) {
        setmsgnam(ctx, t[1].data(), static_cast<int32_t>(t[1].size()));
        if (m > 1) {
            bool sets = false, others = false;
            for (size_t j = 0; j < m; ++j) (g.okind[j] == 12 ? sets : others) = true;
            if (sets && others) fail(MSG_MIXED_TYPES);
            int32_t len = 0;
            for (size_t j = 0; j < m; ++j) {
                int32_t n = length(j);
                if (n == 0) continue;
                if (len != 0 && n != len) fail(MSG_OUTPUT_LENGTHS);
                len = n;
            }
        }
        norm.push_back(t[1]);
    } else {
        for (size_t j = 0; j < m; ++j) {
            int32_t k = g.okind[j], num = g.oitem[j];
            std::string def = k == 12 ? tblname(wa, ctx, ksname(ctx), num)
                            : k >= 8 && k <= 11 ? tblname(wa, ctx, krname(ctx), num)
                            : k >= 4 && k <= 7 ? tblname(wa, ctx, kaname(ctx), num)
                            : k <= 3 ? tblname(wa, ctx, kvname(ctx), num) : std::string();
            norm.push_back(t.size() == m + 1 && !t[j + 1].empty() ? t[j + 1] : def);
        }
    }
    argtrace(ctx, "SSARGS", norm);
    for (const std::string& x : norm) outtxt(wa, ctx, x);
    outword(wa, ctx, 0);
}
