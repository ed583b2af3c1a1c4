// Weak stand-in for the database link library, whose real definition overrides it at link time
// once the link library is part of the engine.
#include <cstdint>
#include "gen_services.h"

// ODBCEND - ends the data-base connection of a generation; without the link there is none.
extern "C" __attribute__((weak)) void ODBCEND(intptr_t* handle) { if (handle) *handle = 0; }
