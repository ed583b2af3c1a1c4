// The model-table family growth that the compiler relies on.
#pragma once
#include <cstdint>
#include "core/context.h"
#include "core/tables.h"
