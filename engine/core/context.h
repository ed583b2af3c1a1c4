// TVRTYPE - the engine context record.
// All engine state that does not live in a memory block of the work array. The host allocates
// SIZEOFTVRTYPE() bytes and never looks inside; every engine routine takes the record by
// reference. Field groups live in their own headers; the record is their union by inheritance,
// so fields are reached flat (ctx.TRCLVL, ctx.BLKSTA[h]). The parameters' named working fields
// are the exception: parwrk(ctx).LINLEN, declared in ctx_params.h where parameters are read.
#pragma once
#include <cstdint>
#include "ctx_text.h"
#include "ctx_memory.h"
#include "ctx_units.h"
#include "ctx_files.h"
#include "ctx_parval.h"
#include "ctx_model.h"
#include "ctx_messages.h"
#include "ctx_run.h"
#include "ctx_compiler.h"
#include "ctx_commands.h"
#include "ctx_generator.h"
#include "ctx_statements.h"
#include "ctx_scalar.h"
#include "ctx_solve.h"
#include "ctx_host.h"

struct TVRTYPE : CtxText, CtxMemory, CtxUnits, CtxFiles, CtxParVal, CtxModel, CtxMessages, CtxRun,
                 CtxCompiler, CtxCommands, CtxGenerator, CtxStatements, CtxScalar, CtxSolve, CtxHost {
};

// Logical values of the engine: true is all bits set, false is 0; tests look at bit 0.
constexpr int32_t LTRUE = -1;
constexpr int32_t LFALSE = 0;
constexpr int32_t OPENMX = 2147483640;   // the largest integer the engine uses: open count, no limit

#define TAVRO_EXPORT extern "C" __attribute__((visibility("default")))
// A routine through which the engine meets its host; the callable-library build links its own
// routine of the same name in its place (engine/hostlib, which defines TAVRO_HOSTLAYER empty).
#ifndef TAVRO_HOSTLAYER
#define TAVRO_HOSTLAYER __attribute__((weak))
#endif
// LIBBLD - 1 in the callable-library build, 0 in the others: the few texts in which that build
// differs (the end of message 156, the parameters of the SET help) ask it.
TAVRO_HOSTLAYER int32_t LIBBLD();

// ENGHOLD, ENGFREE - an export's hold on the engine for the length of its call. The
// callable-library build works on one record at a time in the process: a call on another record
// from another thread waits until the call that holds the engine returns, and one from inside a
// call-back (the same thread) is refused with its message (ENGHOLD 0); a call on the record at
// work goes on. The other builds serve one record in one thread and hold nothing.
TAVRO_HOSTLAYER int32_t ENGHOLD(TVRTYPE& ctx);
TAVRO_HOSTLAYER void ENGFREE();
struct EngineHold {
    const bool held;
    explicit EngineHold(TVRTYPE& ctx) : held(ENGHOLD(ctx) != 0) {}
    ~EngineHold() {
        if (held) ENGFREE();
    }
    EngineHold(const EngineHold&) = delete;
    EngineHold& operator=(const EngineHold&) = delete;
};

TAVRO_EXPORT int32_t SIZEOFTVRTYPE();
// The record's start values; INIT (commands/startup.cpp) gives them and hands the lower floors
// the routines of higher ones that they call.
void STRVAL(TVRTYPE& ctx);
TAVRO_EXPORT void WNDPARAM(TVRTYPE& ctx);
TAVRO_EXPORT void TAVRSTART(int32_t* wa, TVRTYPE& ctx, int64_t& bytes, int32_t& usrlib);
