// The statement writer of MPS import: the model read back from the solver library becomes
// model text (title, objective, constraints, integer declarations, bounds), line by line.
#include "commands/mpsimp.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include "compiler/lexical.h"
#include "core/hostcb.h"
#include "core/numfmt.h"
#include "perva.h"

namespace {
// digits - the text of a finite x > 0 with twelve significant digits, fixed point from 0.1 up
// to 10**12, else 0.dddE+xx; trailing zeros after the point dropped.
std::string digits(double x) {
    char buf[64];
    std::string s, exp;
    if (x >= 0.1 && x < 1e12) {
        const int32_t intd = x < 1 ? 0 : static_cast<int32_t>(std::floor(std::log10(x))) + 1;
        std::snprintf(buf, sizeof buf, "%.*f", 12 - intd > 0 ? 12 - intd : 0, x);
        s = buf;
    } else {
        std::snprintf(buf, sizeof buf, "%.11E", x);   // d.dddddddddddE+xx
        const char* e = std::strchr(buf, 'E');
        const int32_t ex = std::atoi(e + 1) + 1;
        s = "0.";
        s += buf[0];
        s.append(buf + 2, static_cast<size_t>(e - buf - 2));
        std::snprintf(buf, sizeof buf, "E%c%02d", ex < 0 ? '-' : '+', ex < 0 ? -ex : ex);
        exp = buf;
    }
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s + exp;
}
}  // namespace

// MPSNUM - the text of a finite x >= 0 (2.5, 3, 0.1E+31, 0.5E-01). A value whose exponent the
// compiler's reader would cut is written as its digits times a power of ten (0.1E+33 would read
// back as 1E31).
std::string MPSNUM(double x) {
    if (x == 0) return "0";
    const std::string t = digits(x);
    double back = 0;
    parse_double(t.data(), static_cast<int>(t.size()), back);
    if (back >= NUMTINY && back < NUMBIG) return t;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.11E", x);   // d.dddddddddddE+xxx
    char* e = std::strchr(buf, 'E');
    const int32_t ex = std::atoi(e + 1);
    std::string m(buf, static_cast<size_t>(e - buf));
    while (m.back() == '0') m.pop_back();
    if (m.back() == '.') m.pop_back();
    return m + " * 10 ^ " + std::to_string(ex);
}

// MPSPUT - room for need more characters on the line: a non-empty line that would reach the
// limit is ended first.
void MpsText::put(int32_t need) {
    if (!cur.empty() && static_cast<int32_t>(cur.size()) + need >= limit) endline();
}
void MpsText::endline() {
    if (cur.empty()) return;
    lines.push_back(cur);
    cur.clear();
}
// MPSVAR - a blank and a name.
void MpsText::name(const std::string& n) {
    put(static_cast<int32_t>(n.size()) + 1);
    cur += " " + n;
}

// The title statement: pieces up to and including each blank, ";" written as "-". A title
// that would not read back whole as bare text (")" and "," end it, "!" starts a comment, a
// quote at its start opens a quoted text) is written between quotes that it does not hold.
void MpsText::title(const std::string& t) {
    if (t.empty()) return;
    cur = " TITLE ";
    std::string rest = t;
    for (char& c : rest)
        if (c == ';') c = '-';
    if (rest.find_first_of(")!,") != std::string::npos || rest[0] == '\'' || rest[0] == '"') {
        const char q = rest.find('\'') == std::string::npos ? '\'' : '"';
        for (char& c : rest)
            if (c == q) c = '\'';
        rest = q + rest + q;
    }
    while (!rest.empty()) {
        size_t b = rest.find(' ');
        std::string piece = b == std::string::npos ? rest : rest.substr(0, b + 1);
        const bool wasempty = cur.empty();
        put(static_cast<int32_t>(piece.size()) + 1);
        if (!wasempty && cur.empty() && static_cast<int32_t>(piece.size()) > limit)
            piece = piece.substr(0, static_cast<size_t>(limit));
        cur += piece;
        rest.erase(0, piece.size());
    }
    put(1);
    cur += ";";
    endline();
}

// MPSROW - one row statement: objective (type '+' max, '-' min) or constraint. The entries are
// (variable index, value) pairs; quad holds the library's quadratic entries of the row.
void MpsText::row(const std::string& rowname, char type, const std::vector<std::pair<int32_t, double>>& lin,
                  const std::vector<MpsQuad>& quad, double rhs, const std::vector<std::string>& vars) {
    bool any = false;
    for (const auto& e : lin) any = any || e.second != 0;
    for (const MpsQuad& q : quad) any = any || q.v != 0;
    const bool objective = type == '+' || type == '-';
    // A row without coefficients writes nothing, unless it cannot hold at 0: then it stays as
    // a constant row, so that the model stays infeasible.
    const bool holds = type == 'L' ? rhs >= 0 : type == 'G' ? rhs <= 0 : type != 'E' || rhs == 0;
    if (!any && (objective || holds)) return;
    cur = " [";
    name(rowname);
    cur += "]";
    if (objective) {
        put(6);
        cur += type == '+' ? " MAX =" : " MIN =";
    }
    bool first = true;
    auto term = [&](double v, int32_t j) {
        const double a = std::fabs(v);
        const std::string t = a == 1 ? std::string() : MPSNUM(a);
        put(t.empty() ? 3 : static_cast<int32_t>(t.size()) + 3);
        cur += v < 0 ? " - " : first ? " " : " + ";
        first = false;
        if (!t.empty()) {
            cur += t;
            put(2);
            cur += " *";
        }
        name(vars[static_cast<size_t>(j)]);
    };
    if (!any) {
        put(2);
        cur += " 0";
    }
    for (const auto& e : lin)
        if (e.second != 0) term(e.second, e.first);
    for (size_t k = quad.size(); k-- > 0;) {
        const MpsQuad& q = quad[k];
        if (q.v == 0) continue;
        term(q.i == q.j ? q.v / 2 : q.v, q.i);
        put(2);
        cur += " *";
        name(vars[static_cast<size_t>(q.j)]);
    }
    if (type == 'L' || type == 'G') { put(3); cur += type == 'L' ? " <=" : " >="; }
    else if (type == 'E') { put(2); cur += " ="; }
    if (!(objective && rhs == 0)) {
        const std::string t = MPSNUM(std::fabs(rhs));
        put(1);
        cur += " ";
        if (rhs < 0 || objective) { put(2); cur += rhs < 0 ? "- " : "+ "; }
        put(static_cast<int32_t>(t.size()));
        cur += t;
    }
    put(1);
    cur += ";";
    endline();
}

// MPSINT - @GIN and @BIN declarations of the integer variables, sharing lines.
void MpsText::integers(const std::vector<char>& types, const std::vector<std::string>& vars) {
    for (size_t j = 0; j < vars.size(); ++j) {
        if (types[j] != 'I' && types[j] != 'B') continue;
        put(static_cast<int32_t>(vars[j].size()) + 9);
        cur += types[j] == 'I' ? " @GIN( " : " @BIN( ";
        cur += vars[j] + ");";
    }
    endline();
}

// MPSBND - @BND and @FREE statements of the variables whose bounds are not 0 and infinity.
void MpsText::bounds(const std::vector<double>& lo, const std::vector<double>& up,
                     const std::vector<std::string>& vars, double inf) {
    for (size_t j = 0; j < vars.size(); ++j) {
        double l = lo[j], u = up[j];
        if (l == 0 && u >= inf) continue;
        if (u < inf || l > -inf) {
            l = std::fmax(-inf, std::fmin(inf, l));
            u = std::fmax(-inf, std::fmin(inf, u));
            const std::string tl = MPSNUM(std::fabs(l)), tu = MPSNUM(std::fabs(u));
            put(static_cast<int32_t>(vars[j].size() + tl.size() + tu.size()) + (l < 0) + (u < 0) + 14);
            cur += " @BND( " + std::string(l < 0 ? "-" : "") + tl + ", " + vars[j] + ", " +
                   std::string(u < 0 ? "-" : "") + tu + ");";
        } else {
            put(static_cast<int32_t>(vars[j].size()) + 10);
            cur += " @FREE( " + vars[j] + ");";
        }
    }
    endline();
}
