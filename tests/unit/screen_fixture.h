// Test helper: an engine that shows its message headers on the screen (no dialog), with the
// recorded output cleared.
#pragma once
#include <gtest/gtest.h>
#include "core/params.h"
#include "testhost.h"

struct ScreenEngine : ::testing::Test {
    testhost::Engine e;
    TVRTYPE& c = *e.ctx;
    void SetUp() override {
        int32_t st = 0;
        SETPAR(c, "ERRDLG", 0, 0, st);   // message headers on the screen, no dialog
        testhost::reset();
    }
};
