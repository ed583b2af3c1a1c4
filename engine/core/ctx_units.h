// Console, units, command line, prompts and command-source stacks of the context record.
#pragma once
#include <cstdint>

constexpr int32_t MEMSRC = -32000;   // the in-memory command source as an input unit
constexpr int32_t CMDCAP = 200;      // capacity of CMDLIN

struct CtxUnits {
    int32_t TRCLVL;          // trace level
    int32_t SCRUNT;          // screen unit (0, or a host-level diversion stream)
    int32_t OUTUNT;          // current report output unit
    int32_t CMDLEN;          // CMDLIN length
    int32_t CMDCAPY;         // CMDLIN capacity (200)
    int32_t TRMUNT;          // terminal unit (0)
    int32_t INPUNT;          // current command input unit
    int32_t PAGCNT;          // lines since the last page break
    int32_t CMDPOS;          // CMDLIN read position
    int32_t BATFLG;          // batch flag
    int32_t NAMUNT;          // 8-character units per name (4)
    int32_t TAKDEP, TAKLIM, TAKSTK[10];   // command-source stack
    int32_t DIVDEP, DIVLIM, DIVSTK[10];   // output-diversion stack
    int32_t HOSTKD;          // host kind (13 windowed)
    int32_t RSPFLG;          // response-dialog flag of GETLIN
    int32_t HOSTWD;          // host word: mode the command interpreter was started with
    int32_t HSTQIT;          // 1: the line read last is the host's quit request, not typed
    int32_t TRMHST;          // 1: the host runs the engine's main program; no dialogs, a terminal
    int32_t LNKSCR;          // a word kept for the host (link code 26); nothing else reads it
    char CMDLIN[CMDCAP];     // current command line, upper case
    char CMDRAW[CMDCAP];     // the same line as typed
    char SCRLIN[202];        // scratch output line
    char PRMQST[2], PRMCMD[2], PRMCUR[2];   // prompts
    char SPCHAR[9];          // TAB ] * ! NUL CR LF NUL ~
};
