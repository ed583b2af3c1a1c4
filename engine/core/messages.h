// Numbered messages: the one way the engine reports an error or a notice.
#pragma once
#include <cstdint>
#include "context.h"
#include "msgtab.h"

// Writes message n (callers fill MSGINT, MSGTXT, MSGNAM first): ERRMSH for a host, MSGWRT
// (errmsh) inside the engine, within the export that holds it.
TAVRO_EXPORT void ERRMSH(int32_t* wa, TVRTYPE& ctx, int32_t& n);
void MSGWRT(int32_t* wa, TVRTYPE& ctx, int32_t n);
inline void errmsh(int32_t* wa, TVRTYPE& ctx, int32_t n) { MSGWRT(wa, ctx, n); }
// Called at the start of every message that is written (empty).
void ERRHOOK();
TAVRO_HOSTLAYER void ERRHDR(TVRTYPE& ctx, int32_t unit, int32_t n);
void ERRPOS(TVRTYPE& ctx, int32_t unit, int32_t pos);
TAVRO_HOSTLAYER void WARNBOX(TVRTYPE& ctx, const unsigned char* bytes, int32_t start, int32_t len, int32_t& cancel);
// Helpers for callers: store a text argument blank-padded into MSGTXT or MSGNAM.
void setmsgtxt(TVRTYPE& ctx, const char* text, int32_t len = -1);
void setmsgnam(TVRTYPE& ctx, const char* text, int32_t len = -1);
