// Lexical conversions: the name, number and integer forms of the modelling language.
#include "lexical.h"
#include <cmath>
#include <cstring>
#include <string>
#include "core/numfmt.h"
#include "model/names.h"
#include "compiler/source.h"

namespace {
bool namech(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }
}

// ENKODE - read a name after pos (upper-cased, at most 32 characters, blank-padded);
// len 0 and pos unchanged when no name starts there.
void ENKODE(int32_t* wa, TVRTYPE& ctx, const char* text, int32_t& pos, int32_t end, int32_t linval,
            char* name, int32_t& len) {
    int32_t save = pos;
    char c = ' ';
    GETKX2(wa, ctx, '!', text, pos, end, linval, c);
    c = UPCASE(c);
    bool digit = c >= '0' && c <= '9';
    if (!((c >= 'A' && c <= 'Z') || c == '_' || (digit && ctx.CMPSTA == 1))) {
        pos = save;
        len = 0;
        return;
    }
    name[0] = c;
    len = 1;
    while (len < NAMWID && pos < end) {
        char d = UPCASE(text[pos]);
        if (!namech(d)) break;
        name[len++] = d;
        ++pos;
    }
    std::memset(name + len, ' ', NAMWID - len);
}

// SCNNUM - read an unsigned real number after pos; the value is rounded from all its digits, an
// exponent beyond NUMEXP counts as NUMEXP, and digits beyond the doubles are out of range
// (NUMRANGE).
void SCNNUM(TVRTYPE& ctx, const char* text, const unsigned char* block, int32_t& pos, int32_t end,
            int32_t noexp, int32_t& noluck, int32_t fromblk, double& value) {
    (void)ctx;
    noluck = NUMNONE;
    value = 0.0;
    if (pos < 0) return;
    auto at = [&](int32_t p) -> char {
        return fromblk ? static_cast<char>(block[p - 1]) : text[p - 1];
    };
    std::string ip, fp, ex;
    bool point = false, inexp = false, anydig = false;
    char esign = '+';
    int32_t p = pos, last = pos;
    while (p < end) {
        char c = at(p + 1);
        if (c >= '0' && c <= '9') {
            anydig = true;
            if (inexp) ex += c; else if (point) fp += c; else ip += c;
            last = ++p;
            continue;
        }
        if (c == ' ') {
            if (!anydig) { ++p; continue; }
            break;
        }
        if (c == '.' && !inexp && !point) {
            if (p + 2 <= end && at(p + 2) == '.') return;   // a range such as 1..5
            point = true;
            ++p;
            if (anydig) last = p;
            continue;
        }
        if ((c == 'E' || c == 'e') && anydig && !inexp && noexp <= 0 && p + 1 < end) {
            int32_t q = p + 1;
            char s = at(q + 1);
            if (s == '+' || s == '-') { esign = s; ++q; }
            if (q < end && at(q + 1) >= '0' && at(q + 1) <= '9') { inexp = true; p = q; continue; }
        }
        break;
    }
    if (!anydig) return;
    while (ex.size() > 1 && ex[0] == '0') ex.erase(0, 1);
    if (ex.size() > 2 || (!ex.empty() && std::stoi(ex) > NUMEXP)) ex = std::to_string(NUMEXP);
    std::string s = (ip.empty() ? "0" : ip) + (fp.empty() ? "" : "." + fp);
    if (!ex.empty()) s += std::string("e") + esign + ex;
    double v = 0.0;
    int used = parse_double(s.data(), static_cast<int>(s.size()), v);
    if (used != static_cast<int>(s.size()) || !std::isfinite(v)) { noluck = NUMRANGE; return; }
    value = v;
    noluck = NUMOK;
    pos = last;
}

// TXT2NM - read an unsigned real number (exponents allowed) after pos.
void TXT2NM(TVRTYPE& ctx, const char* text, int32_t& pos, int32_t end, int32_t& noluck, double& value) {
    SCNNUM(ctx, text, nullptr, pos, end, 0, noluck, 0, value);
}

// TXT2INT - read an unsigned integer after pos; stops before a digit that would pass 2147483640.
void TXT2INT(TVRTYPE&, const char* text, int32_t& pos, int32_t end, int32_t& noluck, int32_t& ival) {
    noluck = NUMNONE;
    ival = 0;
    if (pos < 0) return;
    int32_t p = pos;
    bool any = false;
    while (p < end) {
        char c = text[p];
        if (c == ' ' && !any) { ++p; continue; }
        if (c < '0' || c > '9') break;
        int32_t d = c - '0';
        if (ival > (2147483640 - d) / 10) break;
        ival = ival * 10 + d;
        any = true;
        ++p;
    }
    if (!any) return;
    noluck = NUMOK;
    pos = p;
}

// INT2TX - decimal digits of |n|, left-justified in 10 characters, blank-padded.
void INT2TX(int32_t n, char* text, int32_t& len) {
    int64_t v = n < 0 ? -static_cast<int64_t>(n) : n;
    std::string d = std::to_string(v);
    if (d.size() > 10) d = d.substr(d.size() - 10);
    std::memset(text, ' ', 10);
    std::memcpy(text, d.data(), d.size());
    len = static_cast<int32_t>(d.size());
}
