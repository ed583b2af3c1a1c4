// Clocks, run state, solver handles, database login and solution state of the context record.
#pragma once
#include <cstdint>

struct CtxRun {
    // solve clock, hundredths of a second
    int32_t CLKDAY;      // day offset added each time the clock passes midnight
    int32_t GENSTART;    // start reading
    int32_t CLKLST;      // last reading
    int64_t GENMON;      // monotonic reading (hundredths) that matches GENSTART; elapsed time runs on it
    int32_t GENMST;      // the GENSTART value that GENMON was taken for
    int32_t GENMOK;      // 1 once GENMON has been taken for GENMST
    // the host's messages pumped by time (WINPMP)
    int64_t PMPLST;      // monotonic milliseconds of the last pump
    int64_t PMPRED;      // monotonic milliseconds of the last reading of the clock
    int32_t PMPCNT;      // calls left before the clock is read again
    int32_t PMPSTR;      // calls between readings, following the pace of the calls
    // run state
    intptr_t SLVENV;     // solver library environment (0 when none)
    intptr_t SLVMOD;     // solver library model (0 when none)
    int32_t HIDMOD;      // 1 while the model is hidden
    double STRTIM;       // time of day in seconds at INIT
    int32_t STRDAY;      // day number at INIT
    int32_t USRLIB;      // non-zero when the host found the @USER library
    intptr_t HODBC;      // database link object
    intptr_t HXLS;       // spreadsheet link object
    int32_t SLVSTI[16];  // SLVSTAT, integer part (slots 0..15, handed to the host as one array)
    double SLVSTR[6];    // SLVSTAT, real part (slots 0..5)
    // database login
    int32_t DBULEN, DBPLEN, DBLIM;
    char DBUID[128];
    char DBPWD[128];
    // message and solution state
    int32_t PRIMAV;      // a primal solution is available
    int32_t DUALAV;      // a dual solution is available
    int32_t MODCLS;      // model class
    int32_t GENSET1, GENSET2;   // the two settings kept at the last generation
    int32_t CHPFLG;      // bit 0: instruction lists live on the heap
    int32_t SLVKND;      // solver kind (SLVKIND, core/status.h)
    int32_t GENCMP;      // 1 once the last generation compiled the whole model (its output records)
    // the run's end
    int32_t RUNERR;      // 1 once a write failed or a host's line was refused: the run ends with a failure status
    int32_t STOPSG;      // a signal a host took that ends the run (0 none): it ends before the next command
};
