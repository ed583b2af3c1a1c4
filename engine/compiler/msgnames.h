// Names that message bodies show, from the model's name tables and the report namers.
#pragma once
#include <cstdint>
#include "core/context.h"
#include "core/msgtab.h"

// MSGOBJNAM - the name of a model object for a message, without trailing blanks, at most cap
// characters; its length (0 when the object does not exist).
int32_t MSGOBJNAM(int32_t* wa, TVRTYPE& ctx, MsgObj kind, int32_t num, int32_t num2, char* out,
                  int32_t cap);
