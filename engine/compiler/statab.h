// Parser tables of the statement compiler.
// TOKTXT/TOKBEG: the token texts; token t is TOKTXT[TOKBEG[t]-1 .. TOKBEG[t+1]-2].
// IBEG/TOKEN/NEXT: the transitions of state s are entries IBEG[s]+1 .. IBEG[s+1] of TOKEN
// (the token accepted) and NEXT (the state entered); entry 1 holds no transition.
#pragma once
#include <cstdint>

constexpr int32_t NTOKEN = 98;    // tokens
constexpr int32_t NTOKCH = 421;   // characters of all token texts
constexpr int32_t NSTATE = 98;    // parser states
constexpr int32_t NTRANS = 944;   // transitions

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

// Token numbers the compiler's actions refer to.
enum TOKNUM : int32_t {
    TKNUM = 1, TKNAME = 2, TKTEXT = 3, TKNOT = 4, TKPLUS = 5, TKMINUS = 6, TKMUL = 7, TKDIV = 8,
    TKPOW = 9, TKEQ = 10, TKOR = 17, TKMAXE = 18, TKMINE = 19, TKEND = 20, TKSEMI = 21,
    TKLE = 22, TKLT = 23, TKEQL = 24, TKGE = 25, TKGT = 26, TKRPAR = 27, TKCOMA = 28,
    TKCOLN = 29, TKBAR = 30, TKAMP = 31, TKLBRK = 32, TKRBRK = 33, TKSIZE = 34, TKFOR = 35,
    TKSUM = 36, TKMAX = 37, TKMIN = 38, TKLPAR = 39, TKABS = 40, TKSMAX = 64, TKSMIN = 65,
    TKRAND = 66, TKUSER = 67, TKIN = 68, TKIF = 69, TKGIN = 70, TKBND = 71, TKBIN = 72,
    TKFREE = 73, TKWARN = 74, TKIMPT = 75, TKWKX = 76, TKOLE = 77, TKODBC = 78, TKTXTF = 79,
    TKINDX = 80, TKQRND = 81, TKDATA = 82, TKENDD = 83, TKQUES = 84, TKSETS = 85, TKENDS = 86,
    TKINIT = 88, TKENDI = 89, TKTITL = 90, TKSTAT = 91, TKDUAL = 92, TKRNGU = 93, TKRNGD = 94,
    TKPNTR = 95, TKQTXT = 96, TKDOTS = 97, TKINT = 98,
};
