// Compiler list helpers: name clash check, pool text copies, transposition.
#include <gtest/gtest.h>
#include "compile_fixture.h"
#include "core/memory.h"
#include "compiler/listhelp.h"

TEST(ListHelp, ClashingMemberNames) {
    Compiled m({"SETS: S /A X1 B X2 X3 X4/: X1, X2, X3, X4; ENDSETS"});
    ASSERT_EQ(m.msg, 0);
    m.c.LASTMSG = 0;
    // With members X1..X4 that are also attributes of S, the check leaves 2, 4 and 5 in the first
    // three MSGINT slots. A set with no such names sets MSGINT[0] back to 0.
    CHKNAM(m.wa, m.c);
    EXPECT_EQ(m.c.MSGINT[0], 2);
    EXPECT_EQ(m.c.MSGINT[1], 4);
    EXPECT_EQ(m.c.MSGINT[2], 5);
    Compiled n({"SETS: S /A B/; ENDSETS"});
    n.c.MSGINT[0] = 9;
    CHKNAM(n.wa, n.c);
    EXPECT_EQ(n.c.MSGINT[0], 0);
}

TEST(ListHelp, CopyTextsAndTranspose) {
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    int32_t hp = 0, ht = 0, cnt = 0, cap = 0, st = 0;
    setblk(ELCHR, 8, e.wa, c, hp);
    const char txt[] = {'\0', 'a', 'b', '\0'};
    for (int i = 0; i < 4; ++i) bput(e.wa, c, hp, i + 1, txt[i]);
    int32_t pos = 0;
    // The pool holds an empty text and then "ab", each ending in a NUL. pos and cnt move past the
    // terminator, so the first copy gives 1 and 1 and the second gives 4 and 4, with one integer
    // per character in the target.
    CPYSTR(e.wa, c, hp, pos, ht, cnt, cap, st);   // the empty text
    EXPECT_EQ(st, 0);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(cnt, 1);
    CPYSTR(e.wa, c, hp, pos, ht, cnt, cap, st);
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(cnt, 4);
    EXPECT_EQ(iget(e.wa, c, ht, 2), 'a');
    EXPECT_EQ(iget(e.wa, c, ht, 4), 0);
    int32_t hm = 0;
    setblk(ELDBL, 6, e.wa, c, hm);
    for (int i = 1; i <= 6; ++i) dput(e.wa, c, hm, i, i);
    // A 2 by 3 matrix stored as 1..6 comes back as 1, 4, 2, 5, 3, 6. A single row of 6 leaves the
    // handle unchanged.
    TRNSPS(e.wa, c, hm, 2, 3, st);
    std::vector<double> v;
    for (int i = 1; i <= 6; ++i) v.push_back(dget(e.wa, c, hm, i));
    EXPECT_EQ(v, (std::vector<double>{1, 4, 2, 5, 3, 6}));
    int32_t before = hm;
    TRNSPS(e.wa, c, hm, 1, 6, st);
    EXPECT_EQ(hm, before);
}
