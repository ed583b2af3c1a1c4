// Date and numbered range members.
#include "ranges.h"
#include <cstring>
#include <string>

namespace {
constexpr char MONTHS[12][4] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr char DAYS[7][4] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
constexpr int32_t NMON = 12, NDAY = 7;

void upper(char* t) { for (; *t; ++t) if (*t >= 'a' && *t <= 'z') *t = static_cast<char>(*t - 'a' + 'A'); }
bool isdig(char c) { return c >= '0' && c <= '9'; }
// Month-year end: MMMYYYY; month position and year, false when not of that form.
bool monyear(const char* t, int32_t& m, int32_t& y) {
    if (std::strlen(t) != 7) return false;
    m = MONNDX(t);
    if (m < 0) return false;
    y = 0;
    for (int i = 3; i < 7; ++i) { if (!isdig(t[i])) return false; y = y * 10 + (t[i] - '0'); }
    return true;
}
// Numbered end: prefix length and value of the trailing digits; false when no trailing digit.
bool numbered(const char* t, int32_t& plen, int64_t& n) {
    int32_t l = static_cast<int32_t>(std::strlen(t));
    if (l == 0 || !isdig(t[l - 1])) return false;
    plen = l;
    while (plen > 0 && isdig(t[plen - 1])) --plen;
    n = 0;
    for (int32_t i = plen; i < l; ++i) {
        n = n * 10 + (t[i] - '0');
        if (n > 2147483640) n = 2147483640;   // a longer digit run is capped, never wrapped
    }
    return true;
}
enum Kind { NONE, DAY, MON, MONYR, NUM, SAME };
struct Range { Kind k = NONE; int32_t a = 0, b = 0, ya = 0, yb = 0, plen = 0; int64_t na = 0, nb = 0; };

Range classify(char* first, char* last) {
    upper(first);
    upper(last);
    Range r;
    size_t l1 = std::strlen(first), l2 = std::strlen(last);
    if (l1 == 3 && l2 == 3) {
        int32_t d1 = DAYNDX(first), d2 = DAYNDX(last);
        if (d1 >= 0 && d2 >= 0) { r.k = DAY; r.a = d1; r.b = d2; return r; }
        int32_t m1 = MONNDX(first), m2 = MONNDX(last);
        if (m1 >= 0 && m2 >= 0) { r.k = MON; r.a = m1; r.b = m2; return r; }
    }
    int32_t m1, m2, y1, y2;
    if (monyear(first, m1, y1) && monyear(last, m2, y2) && (y1 < y2 || (y1 == y2 && m1 <= m2))) {
        r.k = MONYR; r.a = m1; r.b = m2; r.ya = y1; r.yb = y2;
        return r;
    }
    int32_t p1, p2;
    if (numbered(first, p1, r.na) && numbered(last, p2, r.nb)) {
        if (p1 != p2 || std::memcmp(first, last, p1) != 0) return r;
        r.k = NUM; r.plen = p1;
        return r;
    }
    if (std::strcmp(first, last) == 0) r.k = SAME;
    return r;
}
}  // namespace

// DAYNDX - position 0..6 of the day name equal to the whole text, -1 when none.
int32_t DAYNDX(const char* text) {
    for (int32_t i = 0; i < NDAY; ++i) if (std::strcmp(text, DAYS[i]) == 0) return i;
    return -1;
}

// MONNDX - position 0..11 of the month name equal to the text's first 3 characters, -1 when none.
int32_t MONNDX(const char* text) {
    for (int32_t i = 0; i < NMON; ++i) if (std::strncmp(text, MONTHS[i], 3) == 0 && std::strlen(text) >= 3) return i;
    return -1;
}

// RNGSIZ - room the expanded range needs, -1 when the ends form no range.
int32_t RNGSIZ(char* first, char* last) {
    Range r = classify(first, last);
    int32_t l1 = static_cast<int32_t>(std::strlen(first)), l2 = static_cast<int32_t>(std::strlen(last));
    switch (r.k) {
    case DAY: return ((r.b - r.a + NDAY) % NDAY) * 4 + 4;
    case MON: return ((r.b - r.a + NMON) % NMON) * 4 + 4;
    case MONYR: return ((r.yb - r.ya) * 12 - r.a + r.b) * 8 + 8;
    case NUM: {
        int64_t v = r.na < r.nb ? (r.nb - r.na + 1) * (l2 + 1) : (r.na - r.nb + 1) * (l1 + 1);
        return v > 2147483640 ? -1 : static_cast<int32_t>(v);
    }
    case SAME: return l1 + 1;
    default: return -1;
    }
}

// YR4TXT - the year in at least 4 digits, leading zeros, then a NUL.
void YR4TXT(int32_t year, char* dest) {
    std::string s = std::to_string(year < 0 ? -static_cast<int64_t>(year) : year);
    while (s.size() < 4) s = "0" + s;
    std::memcpy(dest, s.c_str(), s.size() + 1);
}

// RNGEXP - write the members of a range that RNGSIZ accepted; returns their number.
int32_t RNGEXP(char* first, char* last, char* dest) {
    Range r = classify(first, last);
    char* p = dest;
    auto put = [&](const std::string& s) { std::memcpy(p, s.c_str(), s.size() + 1); p += s.size() + 1; };
    int32_t count = 0;
    switch (r.k) {
    case DAY:
        count = (r.b - r.a + NDAY) % NDAY + 1;
        for (int32_t i = 0; i < count; ++i) put(DAYS[(r.a + i) % NDAY]);
        return count;
    case MON:
        count = (r.b - r.a + NMON) % NMON + 1;
        for (int32_t i = 0; i < count; ++i) put(MONTHS[(r.a + i) % NMON]);
        return count;
    case MONYR: {
        int32_t m = r.a, y = r.ya;
        while (y < r.yb || (y == r.yb && m <= r.b)) {
            char yt[16];
            YR4TXT(y, yt);
            put(std::string(MONTHS[m]) + yt);
            ++count;
            if (++m == NMON) { m = 0; ++y; }
        }
        return count;
    }
    case NUM: {
        std::string pre(first, r.plen);
        int64_t step = r.na <= r.nb ? 1 : -1;
        for (int64_t j = r.na;; j += step) {
            put(pre + std::to_string(j));
            ++count;
            if (j == r.nb) break;
        }
        return count;
    }
    default:
        put(first);
        return 1;
    }
}
