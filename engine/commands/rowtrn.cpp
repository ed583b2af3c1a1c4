// ROWTRN: translates a model in the older row-oriented syntax (MAX or MIN, ST, rows, END,
// then GIN, INTEGER, SUB, SLB and FREE declarations) into statements of the modelling
// language, which then become the current model text.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "commands/commands.h"
#include "compiler/lexical.h"
#include "core/ctx_params.h"
#include "core/hostcb.h"
#include "core/messages.h"
#include "model/modtext.h"
#include "core/num2tx.h"

namespace {
// The keywords by token number 1..24: their texts back to back and the end of each; a "*"
// marks where an abbreviation may stop. Tokens 17 (name) and 18 (number) have no text.
constexpr char KWTEXT[] = "MAXMINSTS.T.SUBJECT TO+--+<==<<>==>>=ENDG*INI*NTEGERSU*BSL*BF*REE";
constexpr int32_t KWEND[25] = {0, 3, 6, 8, 12, 22, 23, 24, 25, 26, 28, 30, 31, 33, 35, 36, 37, 37, 37, 40, 44,
                               52, 56, 60, 65};
enum : int32_t { TNAME = 17, TNUMBER = 18 };

// The accepted tokens of each state with the state each leads to, in the order they are tried.
struct Step {
    int32_t token, next;
};
const std::vector<Step> STATES[18] = {
    {},
    {{1, 2}, {2, 2}},
    {{8, 6}, {9, 6}, {TNAME, 5}, {TNUMBER, 4}},
    {{8, 6}, {9, 6}, {TNAME, 5}, {TNUMBER, 4}},
    {{TNAME, 5}},
    {{3, 3}, {4, 3}, {5, 3}, {6, 6}, {7, 6}, {10, 8}, {11, 8}, {12, 8}, {13, 8}, {14, 8}, {15, 8}, {16, 8}},
    {{TNAME, 5}, {TNUMBER, 4}},
    {{TNAME, 9}, {TNUMBER, 9}},
    {{8, 7}, {9, 7}, {TNUMBER, 9}},
    {{8, 6}, {9, 6}, {19, 10}, {TNAME, 5}, {TNUMBER, 4}},
    {{20, 11}, {21, 12}, {22, 13}, {23, 14}, {24, 15}},
    {{TNAME, 16}}, {{TNAME, 16}}, {{TNAME, 16}}, {{TNAME, 16}}, {{TNAME, 16}},
    {{20, 11}, {21, 12}, {22, 13}, {23, 14}, {24, 15}, {TNUMBER, 17}},
    {{20, 11}, {21, 12}, {22, 13}, {23, 14}, {24, 15}},
};

constexpr float NOUPPER = 1000000.0f, FREELO = -1000000.0f;

bool blank(char c) { return c == ' ' || c == '\t'; }
bool letter(char c) { c = UPCHAR(c); return c >= 'A' && c <= 'Z'; }
// RSNMCH - a character that may continue a name.
bool RSNMCH(char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_'; }

// A variable of the row-syntax model: its key (first 8 characters as typed), its name as
// first met, and its bounds.
struct Var {
    std::string key, name;
    float lo = 0, up = NOUPPER;
    bool clash = false;
};

struct Trn {
    int32_t* wa;
    TVRTYPE& ctx;
    std::string out;
    std::vector<Var> vars;
    int32_t state = 1, status = 0;

    // The table entry of a name (added when new unless add is false), or -1.
    int32_t lookup(const std::string& name, bool add) {
        std::string key = name.substr(0, 8);
        for (size_t k = 0; k < vars.size(); ++k) {
            if (vars[k].key != key) continue;
            if (vars[k].name != name && !vars[k].clash) {
                // Names longer than the key would share one variable's bounds: say so.
                vars[k].clash = true;
                std::string both = vars[k].name + " " + name;
                setmsgnam(ctx, both.c_str(), static_cast<int32_t>(both.size()));
                errmsh(wa, ctx, MSG_SHARED_PREFIX);
            }
            return static_cast<int32_t>(k);
        }
        if (!add) return -1;
        vars.push_back(Var{key, name});
        return static_cast<int32_t>(vars.size()) - 1;
    }
};

// RSKEYW - matches keyword token t at position p of the line (up-cased); the end of the match
// (one past its last character) or -1.
int32_t RSKEYW(const std::string& s, int32_t p, int32_t t) {
    const int32_t n = static_cast<int32_t>(s.size());
    bool star = false, hasstar = false;
    int32_t i = p;
    for (int32_t j = KWEND[t - 1]; j < KWEND[t]; ++j) {
        if (KWTEXT[j] == '*') { star = hasstar = true; continue; }
        const char c = i < n ? UPCHAR(s[i]) : ' ';
        if (c == KWTEXT[j]) { ++i; continue; }
        if (star && blank(c)) return i;
        return -1;
    }
    if (hasstar && i < n) ++i;
    return i;
}

// RSNAME - a name (a letter, then letters, digits and "_") at p; one past its end, or -1.
int32_t RSNAME(const std::string& s, int32_t p) {
    const int32_t n = static_cast<int32_t>(s.size());
    if (p >= n || !letter(s[p])) return -1;
    while (p < n && RSNMCH(s[p])) ++p;
    return p;
}

// RSNUMB - a number at p; one past its end with its value, or -1.
int32_t RSNUMB(TVRTYPE& ctx, const std::string& s, int32_t p, double& value) {
    int32_t pos = p, noluck = NUMNONE;
    if (p >= static_cast<int32_t>(s.size()) || !((s[p] >= '0' && s[p] <= '9') || s[p] == '.')) return -1;
    SCNNUM(ctx, s.c_str(), nullptr, pos, static_cast<int32_t>(s.size()), 0, noluck, 0, value);
    return noluck == NUMOK ? pos : -1;
}

int32_t skipblanks(const std::string& s, int32_t p) {
    while (p < static_cast<int32_t>(s.size()) && blank(s[p])) ++p;
    return p;
}

// RSTOKN - the next token of the line after p in the current state: its number (0 when the
// line is used up or nothing accepted matches), its start and end; the state moves on.
int32_t RSTOKN(TVRTYPE& ctx, const std::string& s, int32_t& p, int32_t& state, int32_t& start) {
    p = skipblanks(s, p);
    start = p;
    if (p >= static_cast<int32_t>(s.size())) return 0;
    for (const Step& st : STATES[state]) {
        int32_t e = -1;
        double v = 0;
        if (st.token == TNAME) e = RSNAME(s, p);
        else if (st.token == TNUMBER) e = RSNUMB(ctx, s, p, v);
        else e = RSKEYW(s, p, st.token);
        if (e < 0) continue;
        p = e;
        state = st.next;
        return st.token;
    }
    return 0;
}

// RSSIGN - a run of "+" and "-" (blanks between them allowed): -1 for an odd count of "-".
int32_t RSSIGN(const std::string& s, int32_t& p) {
    int32_t sign = 1;
    for (;;) {
        int32_t q = skipblanks(s, p);
        if (q >= static_cast<int32_t>(s.size()) || (s[q] != '+' && s[q] != '-')) return sign;
        if (s[q] == '-') sign = -sign;
        p = q + 1;
    }
}

// Skips a character c that follows after blanks.
void skipchar(const std::string& s, int32_t& p, char c) {
    int32_t q = skipblanks(s, p);
    if (q < static_cast<int32_t>(s.size()) && s[q] == c) p = q + 1;
}

// A declaration by count (GIN n, INTEGER n, FREE n): the first n variables of the table.
void bycount(Trn& t, const char* head, int32_t n, bool free) {
    if (n > static_cast<int32_t>(t.vars.size())) n = static_cast<int32_t>(t.vars.size());
    for (int32_t k = 0; k < n; ++k) {
        if (free) t.vars[k].lo = FREELO;
        t.out += head + t.vars[k].name + ");";
    }
}

// The bound of SUB (upper) or SLB (lower): a name, signs and a number. false after a message.
bool bound(Trn& t, const std::string& s, int32_t& p, bool upper) {
    int32_t q = skipblanks(s, p);
    int32_t e = RSNAME(s, q);
    if (e < 0) { errmsh(t.wa, t.ctx, MSG_EXPECTED_VARIABLE); t.status = 3; return false; }
    const std::string name = s.substr(q, e - q);
    p = e;
    int32_t sign = RSSIGN(s, p);
    double v = 0;
    q = skipblanks(s, p);
    e = RSNUMB(t.ctx, s, q, v);
    if (e < 0) { errmsh(t.wa, t.ctx, MSG_EXPECTED_NUMBER); t.status = 4; return false; }
    p = e;
    const float b = static_cast<float>(sign * std::trunc(v));
    if (std::fabs(b) >= 9999999.0f) {   // no room in the bound statement's number
        setmsgnam(t.ctx, name.c_str(), static_cast<int32_t>(name.size()));
        errmsh(t.wa, t.ctx, MSG_ROW_BOUND);
        t.status = 4;
        return false;
    }
    int32_t k = t.lookup(name, false);
    if (k >= 0) (upper ? t.vars[k].up : t.vars[k].lo) = b;
    t.state = 16;
    return true;
}

// The tokens of one line from p on; false when translation must stop.
bool tokens(Trn& t, const std::string& s, int32_t p, int32_t lineno) {
    for (;;) {
        int32_t start = 0;
        const int32_t tok = RSTOKN(t.ctx, s, p, t.state, start);
        if (tok == 0) {
            if (skipblanks(s, p) >= static_cast<int32_t>(s.size())) return true;
            t.ctx.MSGINT[0] = lineno + 1;
            errmsh(t.wa, t.ctx, t.state < 10 ? MSG_TRANSLATION_SYNTAX : MSG_UNRECOGNIZED_SYNTAX);
            t.status = 1;
            return false;
        }
        const int32_t ns = t.state;
        if (ns < 10 && ns != 3 && ns != 8) t.out += " " + s.substr(start, p - start);
        switch (ns) {
        case 2: t.out += " ="; skipchar(s, p, '='); break;
        case 3: t.out += ";"; break;
        case 4: t.out += " *"; skipchar(s, p, '*'); break;
        case 5: t.lookup(s.substr(start, p - start), true); break;
        case 8: t.out += tok <= 12 ? " <" : tok <= 15 ? " >" : " ="; break;
        case 9: t.out += ";"; skipchar(s, p, ';'); break;
        case 11:
        case 12:
        case 15: {
            const char* head = ns == 11 ? "@GIN( " : ns == 12 ? "@BIN( " : "@FREE(";
            double v = 0;
            int32_t q = skipblanks(s, p), e = RSNUMB(t.ctx, s, q, v);
            if (e >= 0) {
                p = e;
                bycount(t, head, static_cast<int32_t>(v), ns == 15);
                t.state = 16;
                break;
            }
            t.out += head;
            if (ns == 15) {
                e = RSNAME(s, q);
                if (e < 0) { errmsh(t.wa, t.ctx, MSG_EXPECTED_VARIABLE); t.status = 3; return false; }
                int32_t k = t.lookup(s.substr(q, e - q), false);
                if (k >= 0) t.vars[k].lo = FREELO;
            }
            break;
        }
        case 13:
        case 14:
            if (!bound(t, s, p, ns == 13)) return false;
            break;
        case 16: t.out += s.substr(start, p - start) + ");"; break;
        default: break;
        }
    }
}

// One input line: a comment, an optional row label, then tokens. false when translation stops.
bool transline(Trn& t, const std::string& s, int32_t lineno) {
    int32_t p = skipblanks(s, 0);
    const int32_t n = static_cast<int32_t>(s.size());
    if (p >= n) return true;
    if (s[p] == '!') { t.out += s + ";"; return true; }
    const size_t close = s.find(')');
    if (close != std::string::npos) {
        std::string label;
        for (size_t i = 0; i < close; ++i)
            if (!blank(s[i])) label += s[i];
        const int32_t ln = static_cast<int32_t>(label.size());
        const bool name = RSNAME(label, 0) == ln && ln > 0;
        const bool number = ln > 0 && label.find_first_not_of("0123456789") == std::string::npos;
        if (name || number) {
            if (name) t.out += " [" + label + "]";
            p = skipblanks(s, static_cast<int32_t>(close) + 1);
            if (p >= n) return true;
            if (s[p] == '!') { t.out += s.substr(static_cast<size_t>(p)) + ";"; return true; }
        }
    }
    return tokens(t, s, p, lineno);
}

// The bound statements of the variables whose bounds differ from 0 and 1,000,000.
void bounds(Trn& t) {
    char text[16];
    auto num = [&](float v) {
        int32_t k = NUM2TX(t.ctx, v, text);
        return std::string(v < 0 ? "-" : "") + std::string(text + 15 - k, static_cast<size_t>(k));
    };
    for (const Var& v : t.vars) {
        if (!(v.up < NOUPPER || v.lo != 0)) continue;
        t.out += "@BND( " + num(v.lo) + "," + v.name + "," + num(v.up) + ");";
    }
}

// The output cut into lines: after each ";" and, once a line is long, at the next blank.
std::string cutlines(const std::string& out, int32_t linlen, int32_t& count) {
    std::string text;
    count = 0;
    size_t from = 0;
    const size_t longline = linlen > 40 ? static_cast<size_t>(linlen - 40) : 1;
    for (size_t i = 0; i < out.size(); ++i) {
        const bool end = out[i] == ';' || (out[i] == ' ' && i - from >= longline);
        if (!end) continue;
        if (count > 0) text += '\n';
        text.append(out, from, i + 1 - from);
        ++count;
        from = i + 1;
    }
    return text;
}
}  // namespace

// ROWTRN - translates the current model text from the row-oriented syntax and makes the
// translation the current model text. status 0 done, 1 a token was not accepted, 2 memory ran
// out, 3 a declaration lacks its variable, 4 a bound lacks its number or does not fit.
void ROWTRN(int32_t* wa, TVRTYPE& ctx, int32_t& status) {
    Trn t{wa, ctx, {}, {}, 1, 0};
    // Every stored line is read: blank ones (such as the empty line that ended the command
    // source) are skipped, so no row is lost however entry ended.
    for (int32_t k = 1; k <= ctx.NLINES; ++k) {
        const std::string s(linetext(wa, ctx, k), static_cast<size_t>(linelen(wa, ctx, k)));
        if (!transline(t, s, k)) break;
    }
    bounds(t);
    int32_t count = 0;
    std::string text = cutlines(t.out, parwrk(ctx).LINLEN, count);
    status = t.status;
    int32_t size = static_cast<int32_t>(text.size()) + 1;
    ctx.NLINES = 0;
    if (count > 0) LOADMODEL(wa, ctx, text.c_str(), size);
    if (ctx.NLINES != count) {   // LOADMODEL reported message 0
        ctx.NLINES = 0;
        status = 2;
        return;
    }
    LOADW();
}
