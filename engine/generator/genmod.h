// The model generation driver.
#pragma once
#include <cstdint>
#include "core/context.h"

// GENMOD - compiles and generates the current model text and loads it into the solver
// library; LTRUE on success or when the unchanged text needs no new generation.
TAVRO_EXPORT int32_t GENMOD(int32_t* wa, TVRTYPE& ctx);
// FREGEN - what only the generator reads of the variables, released once the model is loaded.
void FREGEN(int32_t* wa, TVRTYPE& ctx);
