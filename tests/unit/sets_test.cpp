// Set generation, membership tests, member names from data, the compile reset and the dump.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "sets_fixture.h"
#include "compiler/members.h"
#include "model/scalar_model.h"

namespace {
// Condition "not (first == i and second == j)".
std::vector<int32_t> notpair(int32_t i, int32_t j) {
    // Postfix condition: the first index is compared with i and the second with j, the two results
    // are ANDed and the AND is negated, so only the tuple (i, j) evaluates false.
    return cat({{PSHATX, 1}, pushn(i), {CMPEQ, PSHATX, 2}, pushn(j), {CMPEQ, AND, NOT}});
}
// Condition "@IN(other, first, second)".
std::vector<int32_t> inset(int32_t other) { return {BEGCND, PSHATX, 1, PSHATX, 2, ENDCND, OPIN, other}; }
}

// A×B with no condition keeps all 2*3 = 6 tuples and needs no search index, so KSMBLK is -1; the
// two attributes give 6*2 = 12 variables.
TEST(Sets, DenseDerivedSet) {
    SetsModel m;
    int32_t a = m.prim("A", {"A1", "A2"}), b = m.prim("B", {"B1", "B2", "B3"});
    int32_t ab = m.declare("AB", {a, b}, {"X", "Y"}, {});
    int32_t err = 0;
    GENSET(m.wa, m.c, ab, err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(NNTRYS(m.wa, m.c, ab), 6);
    // Tuples come back flattened in pairs, with the first index varying slowest: (1,1) (1,2) (1,3)
    // (2,1) (2,2) (2,3).
    EXPECT_EQ(m.tuples(ab), (std::vector<int32_t>{1, 1, 1, 2, 1, 3, 2, 1, 2, 2, 2, 3}));
    EXPECT_EQ(KSMBLK(m.wa, m.c, ab), -1);
    EXPECT_TRUE(ISGENS(m.wa, m.c, ab));
    EXPECT_EQ(m.c.VC, 12);
    // The expectation puts the attribute block in the last 12 slots below VARCAP.
    EXPECT_EQ(INANTR(m.wa, m.c, ab), m.c.VARCAP - 12 + 1);
    // A freshly created attribute variable starts with status 0 and the unset value.
    EXPECT_EQ(vstat(m.wa, m.c, INANTR(m.wa, m.c, ab)), 0);
    EXPECT_EQ(varval(m.wa, m.c, INANTR(m.wa, m.c, ab)), UNSETV_VALUE);
}

TEST(Sets, FilteredSetGetsSearchIndex) {
    SetsModel m;
    int32_t a = m.prim("A", {"A1", "A2"}), b = m.prim("B", {"B1", "B2", "B3"});
    // notpair(1, 2) rejects only (A1, B2), so 5 of the 6 tuples remain.
    int32_t ab = m.declare("AB", {a, b}, {}, notpair(1, 2));
    int32_t err = 0;
    GENSET(m.wa, m.c, ab, err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(m.tuples(ab), (std::vector<int32_t>{1, 1, 1, 3, 2, 1, 2, 2, 2, 3}));
    // A filtered set gets an index block; here its entries 1..5 are the positions 1..5, because
    // generation already left the tuples in sorted order.
    int32_t h = KSMBLK(m.wa, m.c, ab);
    ASSERT_GT(h, 0);
    for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(iget(m.wa, m.c, h, i), i);
    // membership through the index, and the element finder
    int32_t t[2] = {2, 2};
    // (2,2) is the fourth survivor: (1,1), (1,3), (2,1), (2,2).
    EXPECT_EQ(fndmem(m.wa, m.c, ab, t), 4);
    t[0] = 1; t[1] = 2;
    // (1,2) was filtered out, so the finder returns -1.
    EXPECT_EQ(fndmem(m.wa, m.c, ab, t), -1);
    // a set over AB and A: dimension 3, parent list flattened, KCHILD as written
    int32_t abc = m.declare("ABA", {ab, a}, {}, {});
    // The dimension adds up the parents' dimensions: 2 from AB and 1 from A gives 3.
    EXPECT_EQ(setdim(m.wa, m.c, abc), 3);
    GENSET(m.wa, m.c, abc, err);
    // 5 members of AB times 2 members of A gives 10.
    EXPECT_EQ(NNTRYS(m.wa, m.c, abc), 10);
    EXPECT_GT(KSMBLK(m.wa, m.c, abc), 0);   // a parent has an explicit list: indexed
    std::vector<int32_t> tp = m.tuples(abc);
    // The first two tuples join AB's first member (1,1) with each member of A.
    EXPECT_EQ(std::vector<int32_t>(tp.begin(), tp.begin() + 6), (std::vector<int32_t>{1, 1, 1, 1, 1, 2}));
}

TEST(Sets, UnsortedMembersGetSortedIndex) {
    SetsModel m;
    int32_t a = m.prim("A", {"A1", "A2", "A3"});
    // A×A without (1,1) leaves 8 tuples.
    int32_t aa = m.declare("AA", {a, a}, {}, notpair(1, 1));
    int32_t err = 0;
    GENSET(m.wa, m.c, aa, err);
    // explicit member list given in reverse order through data
    int32_t d = m.declare("D", {aa}, {}, {});
    // D's list start is the next free slot of the derived-value list; three pairs, (3,3), (2,1)
    // and (1,2), are appended there, and the count is set to 3 with KSMBL cleared so that GENSET
    // builds the index.
    m.put(m.c.HINXNT, d, m.c.NNDRVL + 1);
    for (int32_t v : {3, 3, 2, 1, 1, 2}) { m.c.NNDRVL++; m.put(m.c.HNDRVL, m.c.NNDRVL, v); }
    m.put(m.c.HNNTRY, d, 3);
    m.put(m.c.HKSMBL, d, 0);
    GENSET(m.wa, m.c, d, err);
    int32_t h = KSMBLK(m.wa, m.c, d);
    ASSERT_GT(h, 0);
    // Sorted order is (1,2), (2,1), (3,3), and these are list positions 3, 2 and 1, so the index
    // reads 3, 2, 1.
    EXPECT_EQ(iget(m.wa, m.c, h, 1), 3);
    EXPECT_EQ(iget(m.wa, m.c, h, 2), 2);
    EXPECT_EQ(iget(m.wa, m.c, h, 3), 1);
    int32_t t[2] = {2, 1};
    // The finder returns the position in D's own list order, and (2,1) is second there.
    EXPECT_EQ(fndmem(m.wa, m.c, d, t), 2);
    // INSET over D's members: (1,2) is one, (1,1) is not (filtered out of AA too)
    int32_t e = m.declare("E", {d}, {}, {});
    // Two pairs are appended: (1,2) at q and (1,1) at q+2.
    int32_t q = m.c.NNDRVL + 1;
    for (int32_t v : {1, 2, 1, 1}) { m.c.NNDRVL++; m.put(m.c.HNDRVL, m.c.NNDRVL, v); }
    EXPECT_TRUE(INSET(m.wa, m.c, e, q));
    EXPECT_FALSE(INSET(m.wa, m.c, e, q + 2));
}

TEST(Sets, EmptyParentsAndRejectingConditions) {
    SetsModel m;
    int32_t a = m.prim("A", {"A1", "A2"});
    int32_t none = m.declare("NONE", {a}, {}, pushn(2.0));   // value 2 is not "true"
    int32_t over = m.declare("OVER", {none, a}, {}, {});
    int32_t err = 0;
    // Only OVER is generated explicitly; no error comes back even though its parent NONE ends up
    // empty.
    GENSET(m.wa, m.c, over, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(NNTRYS(m.wa, m.c, none), 0);
    // An empty set reports KSMBLK 0, not the -1 seen for a dense set.
    EXPECT_EQ(KSMBLK(m.wa, m.c, none), 0);
    EXPECT_EQ(NNTRYS(m.wa, m.c, over), 0);
    EXPECT_TRUE(ISGENS(m.wa, m.c, over));
}

TEST(Sets, ConditionNeedsAnotherSetFirst) {
    SetsModel m;
    int32_t a = m.prim("A", {"A1", "A2"}), b = m.prim("B", {"B1", "B2", "B3"});
    // A and B are sets 1 and 2, so C is 3 and D is 4. Generating C must generate D first, which
    // the ISGENS check below confirms.
    int32_t c1 = m.declare("C", {a, b}, {}, inset(4));   // D is set 4, declared after C
    int32_t d = m.declare("D", {a, b}, {}, notpair(2, 3));
    ASSERT_EQ(d, 4);
    int32_t err = 0;
    GENSET(m.wa, m.c, c1, err);
    ASSERT_EQ(err, 0);
    EXPECT_TRUE(ISGENS(m.wa, m.c, d));
    EXPECT_EQ(NNTRYS(m.wa, m.c, c1), 5);
    // D keeps 5 of the 6 tuples, and C keeps exactly D's members.
    EXPECT_EQ(m.tuples(c1), m.tuples(d));
}

TEST(Sets, MutuallyDependentConditions) {
    SetsModel m;
    int32_t a = m.prim("A", {"A1"}), b = m.prim("B", {"B1"});
    // C tests membership in D (4), and D tests membership in C (3): a cycle.
    int32_t c1 = m.declare("C", {a, b}, {}, inset(4));
    m.declare("D", {a, b}, {}, inset(3));
    int32_t err = 0;
    GENSET(m.wa, m.c, c1, err);
    // The cycle is reported as an error with message 178 rather than recursing.
    EXPECT_EQ(err, 1);
    EXPECT_EQ(m.c.LASTMSG, 178);
}

TEST(Sets, ConditionErrors) {
    struct Case { std::vector<int32_t> cond; int32_t msg; };
    const Case cases[] = {
        {{PUSHV, 1}, 42},                                      // a variable in a set condition
        {cat({pushn(1), pushn(0), {DIV}}), 43},                // arithmetic error
    };
    // Each case gets a fresh model. The message number identifies the fault, and MSGINT[1] names
    // the set whose condition failed.
    for (auto& cs : cases) {
        SetsModel m;
        int32_t err = 0, n = 10;
        GROVAR(m.wa, m.c, n, err);
        m.c.SC = 1;
        int32_t a = m.prim("A", {"A1"});
        int32_t s = m.declare("S", {a}, {}, cs.cond);
        GENSET(m.wa, m.c, s, err);
        EXPECT_EQ(err, 1);
        EXPECT_EQ(m.c.LASTMSG, cs.msg);
        EXPECT_EQ(m.c.MSGINT[1], s);
    }
}

TEST(Sets, InsetAndSmallTests) {
    SetsModel m;
    int32_t a = m.prim("A", {"A1", "A2"});
    int32_t aa = m.declare("AA", {a, a}, {}, {});
    int32_t q = m.c.NNDRVL + 1;
    // The pair (2,1) is at q and the pair (3,1) is at q+2; A has only 2 members, so 3 lies outside
    // it.
    for (int32_t v : {2, 1, 3, 1}) { m.c.NNDRVL++; m.put(m.c.HNDRVL, m.c.NNDRVL, v); }
    EXPECT_TRUE(INSET(m.wa, m.c, aa, q));
    EXPECT_FALSE(INSET(m.wa, m.c, aa, q + 2));
    // INSETD reads the single value at the pointer and checks it against A's members: 2 is a
    // member and 3 is not.
    EXPECT_TRUE(INSETD(m.wa, m.c, a, q));
    EXPECT_FALSE(INSETD(m.wa, m.c, a, q + 2));
    EXPECT_TRUE(SETEMP(m.wa, m.c, a));
    EXPECT_FALSE(SETEMP(m.wa, m.c, aa));
    EXPECT_FALSE(CHDUND(m.wa, m.c, aa));
}

TEST(Sets, FindMemberByName) {
    SetsModel m;
    m.prim("P", {"X", "Y"});
    m.prim("Q", {"Z", "Y"});
    // Names are passed as 32-character blank-padded fields.
    auto pad = [](std::string s) { return s + std::string(32 - s.size(), ' '); };
    int32_t o = 0;
    // A set number of 0 searches every set: Y is found at position 2, and Z is found at position 1
    // of Q even though P comes first.
    FNDMBR(m.wa, m.c, pad("Y").data(), 0, o); EXPECT_EQ(o, 2);
    FNDMBR(m.wa, m.c, pad("Z").data(), 0, o); EXPECT_EQ(o, 1);
    // With set 2 the search is confined to Q, so X is not found there (0), and a nonexistent set 9
    // also gives 0.
    FNDMBR(m.wa, m.c, pad("Y").data(), 2, o); EXPECT_EQ(o, 2);
    FNDMBR(m.wa, m.c, pad("X").data(), 2, o); EXPECT_EQ(o, 0);
    FNDMBR(m.wa, m.c, pad("X").data(), 9, o); EXPECT_EQ(o, 0);
}

TEST(Sets, NormaliseNames) {
    struct Case { std::string in; int32_t limit, flags; std::string out; int32_t changed; };
    const Case cases[] = {
        {"  my-item 7", 32, 0, "MY_ITEM_7", 0}, {"1ABC", 32, 1, "_1ABC", 0}, {"ABC", 32, 0, "ABC", -1},
        {"1ABC", 32, 0, "1ABC", -1}, {"ABCDEF", 4, 0, "ABCD", 0}, {"1234", 4, 1, "_123", 0},
    };
    for (auto& cs : cases) {
        std::string t = cs.in + std::string(40, ' ');
        // len is in/out: it comes back as the normalised length, for example 11 for "  my-item 7"
        // becomes 9. ch starts at 5 to show that it is always written.
        int32_t len = static_cast<int32_t>(cs.in.size()), ch = 5;
        NRMNAM(t.data(), len, cs.limit, cs.flags, ch);
        EXPECT_EQ(t.substr(0, len), cs.out) << cs.in;
        EXPECT_EQ(ch, cs.changed) << cs.in;
    }
}

TEST(Sets, AddMembersFromData) {
    SetsModel m;
    int32_t p = m.declare("P", {}, {"CAP"}, {});
    int32_t q = m.declare("Q", {}, {}, {});
    // P, CAP = A 1.5 B 2.5;
    {
        // The COLNEW column creates members from the names. The second column, of kind 1 with
        // object 1, writes P's first attribute CAP from vals.
        int32_t kind[] = {COLNEW, 1}, set[] = {p, p}, obj[] = {p, 1}, pos[2] = {}, stride[2] = {};
        std::string names = "a" + std::string(31, ' ') + "b-2" + std::string(29, ' ');
        double vals[] = {1.5, 2.5};
        // err starts at 9 to show that a successful call clears it.
        int32_t err = 9;
        ADDMEMS(m.wa, m.c, {kind, set, obj, pos, stride}, names.data(), vals, 2, 2, 1, 0, err);
        ASSERT_EQ(err, 0);
        EXPECT_EQ(NNTRYS(m.wa, m.c, p), 2);
        int32_t e1 = INANTR(m.wa, m.c, p);
        EXPECT_EQ(varval(m.wa, m.c, e1), 1.5);
        EXPECT_EQ(varval(m.wa, m.c, e1 + 1), 2.5);
        EXPECT_EQ(vstat(m.wa, m.c, e1), VSDATA);
        EXPECT_EQ(DEFPAS(m.wa, m.c, e1), 0);
        int32_t o = 0;
        // "b-2" was stored normalised as "B_2", at position 2.
        FNDMBR(m.wa, m.c, ("B_2" + std::string(29, ' ')).data(), p, o);
        EXPECT_EQ(o, 2);
    }
    // a derived set listed by existing names; an unknown name is error 2 with the name
    int32_t d = m.declare("D", {p}, {}, {});
    (void)q;
    // COLOLD looks the names up among P's existing members. B_2 resolves, while ZZ does not and is
    // copied into MSGNAM.
    int32_t kind[] = {COLOLD}, set[] = {d}, obj[] = {p}, pos[1] = {}, stride[1] = {};
    std::string names = "B_2" + std::string(29, ' ') + "ZZ" + std::string(30, ' ');
    int32_t err = 0;
    ADDMEMS(m.wa, m.c, {kind, set, obj, pos, stride}, names.data(), nullptr, 2, 1, 1, 0, err);
    EXPECT_EQ(err, 2);
    EXPECT_EQ(std::string(m.c.MSGNAM, 2), "ZZ");
    // The value at D's list start is 2, P's position for B_2, stored before the unknown name
    // stopped the call.
    EXPECT_EQ(NDRVEL(m.wa, m.c, INXNTR(m.wa, m.c, d)), 2);
    EXPECT_EQ(KSMBLK(m.wa, m.c, d), 0);
}

TEST(Sets, ResetAndDump) {
    SetsModel m;
    testhost::reset();
    // A dump of an empty model prints nothing.
    DMPSET(m.wa, m.c);
    EXPECT_TRUE(testhost::state().lines.empty());
    int32_t a = m.prim("PLANT", {"P1", "P2"}, {"CAP"});
    int32_t ab = m.declare("LINK", {a, a}, {"FLOW"}, {});
    int32_t err = 0;
    GENSET(m.wa, m.c, ab, err);
    DMPSET(m.wa, m.c);
    auto& l = testhost::state().lines;
    ASSERT_GT(l.size(), 10u);
    // Two sets (PLANT and LINK) and two attributes (CAP and FLOW).
    EXPECT_EQ(l[0], "    SETS=    2 ATTRIBUTES=    2 VARS =       0");
    EXPECT_TRUE(std::find(l.begin(), l.end(), "    PLANT      P1") != l.end());
    EXPECT_TRUE(std::find(l.begin(), l.end(), "    DERIVED SET ELEMENT LIST (NDRVEL)") != l.end());
    EXPECT_TRUE(std::find(l.begin(), l.end(), "        2   FLOW             2") != l.end());
    // after the reset nothing is found and the set table is ready again
    CLRMOD(m.wa, m.c, err);
    EXPECT_EQ(err, 0);
    int32_t kind = 9, num = 9;
    FNDOBJ(m.wa, m.c, "PLANT", kind, num);
    EXPECT_EQ(kind, 0);
    FNDOBJ(m.wa, m.c, "CAP", kind, num);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(m.c.NSETS, 0);
    EXPECT_EQ(LXSTUB(m.wa, m.c, 1), 1);
    EXPECT_EQ(m.c.BUFFPTR, 1);
    EXPECT_EQ(m.c.CBFEND, 0);
}

TEST(Sets, ElementFinder) {
    SetsModel m;
    // A has 3 attributes, and its attribute block is placed at 101 below, so the element is 101 +
    // (member-1)*3 + (attribute-1).
    int32_t a = m.prim("A", {"1", "2", "3"}, {"U", "V", "W"});
    int32_t b = m.prim("B", {"1", "2", "3", "4"});
    int32_t ab = m.declare("AB", {a, b}, {}, {});
    m.put(m.c.HINANT, a, 101);
    // The lambda pushes the index values as operands of kind -1, with OPDEP counting them, then
    // asks FNDELM for the element of attribute att.
    auto find = [&](int32_t att, int32_t s, std::vector<double> idx, int32_t mode = 0) {
        m.c.OPDEP = 0;
        for (double v : idx) { m.c.OPVAL[m.c.OPDEP] = v; m.c.OPKND[m.c.OPDEP] = -1; ++m.c.OPDEP; }
        int32_t e = 0;
        FNDELM(m.wa, m.c, att, s, mode, e);
        return e;
    };
    // 3.9 is taken as member 3: 101 + 2*3 + 0 = 107.
    EXPECT_EQ(find(1, a, {3.9}), 107);   // member 3 of a set with 3 attributes
    // Member 3, attribute 2: 101 + 6 + 1 = 108.
    EXPECT_EQ(find(2, a, {3}), 108);
    int32_t t[2] = {2, 3};
    // Dense position (2-1)*4 + 3 = 7.
    EXPECT_EQ(fndmem(m.wa, m.c, ab, t), 7);
    m.put(m.c.HINANT, ab, 1);
    EXPECT_EQ(find(1, ab, {2, 3}), 1);   // no attributes: every member's element is the first
    // Index 0 is out of range, as are 0 and 4 for A below, giving -1; an unknown set gives 0.
    EXPECT_EQ(find(1, ab, {0, 3}), -1);
    EXPECT_EQ(find(1, a, {0}), -1);
    EXPECT_EQ(find(1, a, {4}), -1);
    EXPECT_EQ(find(1, 99, {1}), 0);
    m.c.OPKND[0] = 0;
    // In mode 1, member 2 attribute 1 still maps to 101 + (2-1)*3 = 104.
    EXPECT_EQ(find(1, a, {2}, 1), 101 + 3);
    m.c.OPDEP = 1; m.c.OPKND[0] = 0;
    int32_t e = 0;
    // With the operand's kind set to 0 directly, mode 1 reports -2 instead of an element.
    FNDELM(m.wa, m.c, 1, a, 1, e);
    EXPECT_EQ(e, -2);
}
