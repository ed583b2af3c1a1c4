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
    case FABS: return tavops::ABS;
    case FSIN: return tavops::SIN;
    case FCOS: return tavops::COS;
    case FTAN: return tavops::TAN;
    case FLOG: return tavops::LN;
    case FEXP: return tavops::EXP;
    case FPA: return tavops::FPA;
    case FPL: return tavops::FPL;
    case PSN: return tavops::PSN;
    case PSL: return tavops::PSL;
    case PBN: return tavops::PBN;
    case PEL: return tavops::PEL;
    case PEB: return tavops::PEB;
    case PPS: return tavops::PPS;
    case PPL: return tavops::PPL;
    case PFS: return tavops::PFS;
    case PTD: return tavops::PTD;
    case PCX: return tavops::PCX;
    case PFD: return tavops::PFD;
    case LGM: return tavops::LGM;
    case FSIGN: return tavops::SIGN;
    case FFLOOR: return tavops::FLOOR;
    case PHG: return tavops::PHG;
    case WRAP: return tavops::WRAP;
    case SMAX: return tavops::MAX;
    case SMIN: return tavops::MIN;
    case RAND: return tavops::RAND;
    case USER: return tavops::USER;
    case OPIF: return tavops::IF;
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
