// Model source reading: the model text and its @FILE inclusions as one stream of characters
// with comments removed and a line marker (MRKLEN, core/ctx_files.h) before each line.
#pragma once
#include <cstdint>
#include "core/context.h"
#include "core/msgtab.h"

// Errors of the source reader.
enum : int32_t { SRCOK = 0, SRCNAM = 1, SRCFUL = 2, SRCOPN = 3, SRCRED = 4 };

// SRCMSG - the message that reports source error e (SRCNAM .. SRCRED).
inline MsgNo SRCMSG(int32_t e) { return static_cast<MsgNo>(int32_t{MSG_BAD_FILE_NAME} + e - SRCNAM); }

void CPYBYT(int32_t n, const char* src, char* dst);

void GETKX2(int32_t* wa, TVRTYPE& ctx, char comment, const char* text, int32_t& pos, int32_t end,
            int32_t linval, char& ch);
void GETKX3(TVRTYPE& ctx, char comment, const unsigned char* block, int32_t& pos, int32_t end,
            int32_t keep, char& ch);
void NXTSRC(int32_t* wa, TVRTYPE& ctx, char comment, int32_t hmod, int32_t& modptr, int32_t modlen,
            int32_t& follow, char& ch, int32_t& state, int32_t& err);
void FILBUF(int32_t* wa, TVRTYPE& ctx, int32_t hmod, int32_t& modptr, int32_t modlen, int32_t& err);

// True while source remains beyond the buffer: a file is being read, model text is left, or
// characters are pending.
bool MORSRC(const TVRTYPE& ctx, int32_t modptr, int32_t modlen);
// True when nothing but blanks and line markers is left of the source; refills the buffer
// while more source exists, so long runs of blank or comment lines are looked past.
bool SRCEND(int32_t* wa, TVRTYPE& ctx, int32_t hmod, int32_t& modptr, int32_t modlen, int32_t& err);
// The model text's length (characters of all lines).
int32_t modtxtlen(int32_t* wa, const TVRTYPE& ctx);
