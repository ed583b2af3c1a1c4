// Generator state of the context record: snapshot settings, the run-time value lists, the
// attribute slide, the @USER answer and the generated matrix handles.
#pragma once
#include <cstdint>

struct GenSolve;

constexpr int32_t NGMATH = 12;   // handles of the generated matrix blocks
constexpr int32_t USRMXA = 32;   // @USER arguments remembered with the answer

struct CtxGenerator {
    int32_t SNPQPR, SNPLNR;      // USEQPR and linearization level recorded with GENSNAP
    int32_t JSLIDE;              // distance the attribute elements moved down after compiling
    int32_t NPARMV;              // variables with a data value (parameters) in the column order
    int32_t HODSN, LODSN;        // name of the database that @ODBC opened in this run
    int32_t USRASK;              // 1 once the user typed the value of @USER
    double USRANS;               // that value
    int32_t USRNAR;              // argument count it was given for
    double USRARG[USRMXA];       // and the arguments
    int32_t GENHLT;              // interrupt flag that halted generation (1 the user, 2 the time limit)
    int32_t HBNDST, NBNDST;      // bound-state marks per variable (none, declared, free)
    int32_t GMATH[NGMATH];       // GENMAT: coefficient, row index, column start, rhs, row type,
                                 // lower, upper, variable type, further row and column arrays
    const GenSolve* GENSLV;      // the solve side's routines that generation calls (handed over by INIT)
};
