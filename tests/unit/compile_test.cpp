// Statement compiler: compiled code, set table and data values of small models; syntax errors
// with their message and position.
#include <gtest/gtest.h>
#include "compile_fixture.h"

TEST(Compile, ScalarRows) {
    Compiled m({"MAX = 3 * X + 2 * Y;", "X + Y <= 4;", "END"});
    ASSERT_EQ(m.msg, 0);
    EXPECT_EQ(m.code(), "BEGROW PUSHN 3 PUSHV 1 MUL PUSHN 2 PUSHV 2 MUL ADD ENDROW 2 "
                        "BEGROW PUSHV 1 PUSHV 2 ADD PUSHN 4 SUB ENDROW 1");
    EXPECT_EQ(m.c.NUMEXP, 2);
}
