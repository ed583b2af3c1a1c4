// FILTAB: the files kept open by name during a run (@FILE inclusion, @TEXT output).
#pragma once
#include <cstdint>
#include "core/context.h"

void INIFTB(TVRTYPE& ctx);
// Enters an open stream under a name; 1 (and stream := 0) when the table is full, else 0.
int32_t NEWFIL(TVRTYPE& ctx, const char* name, int32_t len, int32_t& stream);
// Slot of the used list whose name equals the name exactly, or 0.
int32_t FNDFIL(TVRTYPE& ctx, const char* name, int32_t len);
void CLSFTB(TVRTYPE& ctx);
// Releases one slot: closes its file, frees its line block, moves it to the free list.
void RLSFIL(TVRTYPE& ctx, int32_t slot);
