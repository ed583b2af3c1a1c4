// Parser tables of the statement compiler, written at build time from grammar.txt and the
// @function rows of perva/ops/operations.def (gengrammar.py): the counts and token names come
// from statab_tokens.h in the build folder.
// TOKTXT/TOKBEG: the token texts; token t is TOKTXT[TOKBEG[t]-1 .. TOKBEG[t+1]-2].
// IBEG/TOKEN/NEXT: the transitions of state s are entries IBEG[s]+1 .. IBEG[s+1] of TOKEN
// (the token accepted) and NEXT (the state entered); entry 1 holds no transition.
#pragma once
#include <cstdint>
#include "statab_tokens.h"

struct STTRANS {
    int16_t tok;
    int16_t next;
};

extern const char* const TOKTXT;        // NTOKCH characters
extern const int32_t* const TOKBEG;     // 1..NTOKEN+1
extern const int32_t* const STCNT;      // transitions of state s, 1..NSTATE
extern const STTRANS* const STTRAN;     // all transitions, state by state, 0-based

// Derived 1-based arrays (index 0 unused).
extern const int32_t* const IBEG;       // 1..NSTATE+1
extern const int32_t* const TOKEN;      // 1..NTRANS+1
extern const int32_t* const NEXT;       // 1..NTRANS+1

// fnopcode - the compiled-code word of an @function token (operations.def), 0 for another token.
constexpr int32_t fnopcode(int32_t t) {
    switch (t) {
#define OP(...)
#define FN(name, code, arity, inl, coupling, linear, text, token, ename, opcode, mnemonic, run) \
    case token: return opcode;
#include "operations.def"
#undef OP
#undef FN
    default: return 0;
    }
}

// fnargs - the argument count of an @function token (-1: any number), 0 for another token.
constexpr int32_t fnargs(int32_t t) {
    switch (t) {
#define OP(...)
#define FN(name, code, arity, inl, coupling, linear, text, token, ename, opcode, mnemonic, run) \
    case token: return arity;
#include "operations.def"
#undef OP
#undef FN
    default: return 0;
    }
}

// fnrun - true for an @function token of the run F that every expression state accepts.
constexpr bool fnrun(int32_t t) {
    switch (t) {
#define OP(...)
#define FN(name, code, arity, inl, coupling, linear, text, token, ename, opcode, mnemonic, run) \
    case token: return run;
#include "operations.def"
#undef OP
#undef FN
    default: return false;
    }
}
