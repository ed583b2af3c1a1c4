// Name tables: hashing, growth, look-ups and the object finder.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "testhost.h"
#include "model/names.h"

namespace {
// err starts at 9, so a call that never writes err fails the assert. An ASSERT inside a void
// helper ends only the helper, not the calling test.
void add(testhost::Engine& e, NAMREF t, const std::string& n) {
    int32_t err = 9;
    ADDNAM(e.wa, *e.ctx, t, n.data(), static_cast<int32_t>(n.size()), err);
    ASSERT_EQ(err, 0);
}
// The length is passed explicitly, so the names need no terminating NUL.
int32_t find(testhost::Engine& e, NAMREF t, const std::string& n) {
    return fndnam(e.wa, *e.ctx, t, n.data(), static_cast<int32_t>(n.size()));
}
// Right-pads a name with blanks to the 32-column field width. s must be at most 32 characters
// long.
std::string pad(const std::string& s) { return s + std::string(32 - s.size(), ' '); }
}

// In every case the expected value is the smallest prime at or above the input. For example, 64
// gives 67 and 274 gives 277.
TEST(Names, NxtprmTable) {
    const int32_t cases[][2] = {{64, 67}, {134, 137}, {3, 3}, {9, 11}, {25, 29}, {2, 2}, {4, 5}, {274, 277}};
    for (auto& c : cases) { int32_t r = 0; NXTPRM(c[0], r); EXPECT_EQ(r, c[1]) << c[0]; }
}

// Pins hashnm for a table size of 997, so any change to the hash function shows here.
TEST(Names, HashOfKnownNames) {
    EXPECT_EQ(hashnm("A", 1, 997), 345);
    EXPECT_EQ(hashnm("PLANT", 5, 997), 838);
}

// The first add creates a 64-slot name store and a 67-bucket hash. The 34th name is more than half
// of 67, so the hash grows to 137, the next prime at or above 2*67. By 200 names it has passed 277
// and reached 557, while the store has doubled from 64 to 256. After each rehash every earlier
// index must still be found.
TEST(Names, RehashPointsAndLookups) {
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    // Before any name is added, a lookup returns 0 rather than failing.
    EXPECT_EQ(find(e, kaname(c), "X"), 0);   // no hash block yet
    add(e, kaname(c), "N1");
    EXPECT_EQ(c.KAHSIZ, 67);
    EXPECT_EQ(c.KACAP, 64);
    for (int i = 2; i <= 33; ++i) add(e, kaname(c), "N" + std::to_string(i));
    EXPECT_EQ(c.KAHSIZ, 67);
    add(e, kaname(c), "N34");
    EXPECT_EQ(c.KAHSIZ, 137);
    for (int i = 35; i <= 200; ++i) add(e, kaname(c), "N" + std::to_string(i));
    EXPECT_EQ(c.KACAP, 256);
    EXPECT_EQ(c.KAHSIZ, 557);
    for (int i = 1; i <= 200; ++i) EXPECT_EQ(find(e, kaname(c), "N" + std::to_string(i)), i);
    // A missing name may come back as 0 or as a negative value, so only <= 0 is required.
    EXPECT_LE(find(e, kaname(c), "N201"), 0);
    char out[32]; int32_t len = 0;
    // getnam returns the text by index without a NUL, and len gives its length.
    getnam(e.wa, c, kaname(c), 150, out, len);
    EXPECT_EQ(std::string(out, len), "N150");
}

// Lookups compare the exact bytes over the full length: a lower-case spelling and the prefix "AB"
// both miss "ABC", and a name of the full 32 characters is still found.
TEST(Names, ExactCaseAndFullWidth) {
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    std::string n32(32, 'Q');
    add(e, kvname(c), "ABC");
    add(e, kvname(c), n32);
    EXPECT_EQ(c.SC, 2);
    EXPECT_EQ(find(e, kvname(c), "ABC"), 1);
    EXPECT_LE(find(e, kvname(c), "abc"), 0);
    EXPECT_LE(find(e, kvname(c), "AB"), 0);
    EXPECT_EQ(find(e, kvname(c), n32), 2);
}

// The table holds duplicates, with each copy under its own index. FNDNMR searches only the index
// range it is given, so "A" is 4 in 3..4 and 1 in 1..2, and "C" at index 3 is missed in 1..2.
TEST(Names, SameMemberInTwoSets) {
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    add(e, kpname(c), "A"); add(e, kpname(c), "B");   // set 1: members 1..2
    add(e, kpname(c), "C"); add(e, kpname(c), "A");   // set 2: members 3..4
    int32_t k = 0;
    FNDNMR(e.wa, c, c.HKPNAM, "A", 1, c.KPHASH, c.KPHSIZ, 3, 4, k);
    EXPECT_EQ(k, 4);
    FNDNMR(e.wa, c, c.HKPNAM, "A", 1, c.KPHASH, c.KPHSIZ, 1, 2, k);
    EXPECT_EQ(k, 1);
    FNDNMR(e.wa, c, c.HKPNAM, "C", 1, c.KPHASH, c.KPHSIZ, 1, 2, k);
    EXPECT_LE(k, 0);
}

// LOCNAM scans fixed 32-character rows. With "I" at rows 1 and 3 it returns 3, the later match. A
// missing name, or an empty table, gives the count plus one.
TEST(Names, LocnamAndObjects) {
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    int32_t r = 0;
    LOCNAM(pad("I").data(), &c.KXNAME[0][0], 0, 32, r);
    EXPECT_EQ(r, 1);
    std::memcpy(c.KXNAME[0], pad("I").data(), 32);
    std::memcpy(c.KXNAME[1], pad("J").data(), 32);
    std::memcpy(c.KXNAME[2], pad("I").data(), 32);
    c.NKXNAM = 3;
    LOCNAM(pad("I").data(), &c.KXNAME[0][0], 3, 32, r);
    EXPECT_EQ(r, 3);
    LOCNAM(pad("K").data(), &c.KXNAME[0][0], 3, 32, r);
    EXPECT_EQ(r, 4);
    add(e, kaname(c), "J");
    add(e, kvname(c), "V");
    add(e, krname(c), "R");
    int32_t kind = 0, num = 0;
    // "J" is both the second index name and an attribute. The index is reported first; only after
    // NKXNAM is set to 0 is the attribute found.
    FNDOBJ(e.wa, c, pad("J").data(), kind, num);
    EXPECT_EQ(kind, OBJIDX); EXPECT_EQ(num, 2);
    c.NKXNAM = 0;
    FNDOBJ(e.wa, c, pad("J").data(), kind, num);
    EXPECT_EQ(kind, OBJATT); EXPECT_EQ(num, 1);
    FNDOBJ(e.wa, c, "V", kind, num);   // NUL-ended names are accepted too
    EXPECT_EQ(kind, OBJVAR);
    FNDOBJ(e.wa, c, pad("R").data(), kind, num);
    EXPECT_EQ(kind, OBJROW);
    FNDOBJ(e.wa, c, pad("Z").data(), kind, num);
    EXPECT_EQ(kind, OBJNON);
}

// UPCASE changes only 'a' to 'z': '{', which comes right after 'z', is left as it is. BLANKS is
// expected to blank the first three characters and set len to 0.
TEST(Names, UpcaseAndBlanks) {
    EXPECT_EQ(UPCASE('a'), 'A'); EXPECT_EQ(UPCASE('z'), 'Z'); EXPECT_EQ(UPCASE('_'), '_');
    EXPECT_EQ(UPCASE('5'), '5'); EXPECT_EQ(UPCASE('{'), '{');
    char t[5] = {'a', 'b', 'c', 'd', 'e'}; int32_t len = 5;
    BLANKS(t, len, 3);
    EXPECT_EQ(std::string(t, 5), "   de"); EXPECT_EQ(len, 0);
}
