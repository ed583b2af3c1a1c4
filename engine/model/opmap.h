// The solver instruction of a compiled-code operation: one map for the executor, the row
// evaluator and the row translator.
#pragma once
#include <cstdint>
#include "model/modcod.h"
#include "tavops.h"

// insop - the instruction that a compiled-code operation becomes (0: none).
constexpr int32_t insop(int32_t c) {
    switch (c) {
    case NEGATE: return tavops::NEGATE;
    case NOT: return tavops::NOT;
    case ADD: return tavops::PLUS;
    case SUB: return tavops::MINUS;
    case MUL: return tavops::MULTIPLY;
    case DIV: return tavops::DIVIDE;
    case POW: return tavops::POWER;
    case CMPEQ: return tavops::EQUAL;
    case CMPNE: return tavops::NOTEQUAL;
    case CMPLE: return tavops::LTOREQ;
    case CMPGE: return tavops::GTOREQ;
    case CMPLT: return tavops::LTHAN;
    case CMPGT: return tavops::GTHAN;
    case AND: return tavops::AND;
    case OR: return tavops::OR;
    // the @functions: the instruction of their row of operations.def
#define OP(...)
#define FN(name, code, arity, inl, coupling, linear, text, token, ename, ...) case ename: return tavops::name;
#include "operations.def"
#undef OP
#undef FN
    default: return 0;
    }
}

// iskernel - true for the operations computed by the probability kernels, @RAND and @USER,
// which the executor and the row evaluator evaluate themselves.
constexpr bool iskernel(int32_t c) {
    switch (c) {
    case PSN: case PSL: case PBN: case PEL: case PEB: case PPS: case PPL: case PFS: case PTD:
    case PCX: case PFD: case LGM: case PHG: case RAND: case USER: return true;
    default: return false;
    }
}
