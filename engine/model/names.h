// Name tables: 32-character names numbered by their place, found through a hash block.
#pragma once
#include <cstdint>
#include "core/context.h"

// The five fields of one name table, by reference into the context record.
struct NAMREF {
    int32_t& hname;   // name block (8-character units, four per name)
    int32_t& count;
    int32_t& cap;
    int32_t& hhash;   // hash block (one integer per slot; 0 empty)
    int32_t& hsize;
};
inline NAMREF ksname(TVRTYPE& c) { return {c.HKSNAM, c.NSETS, c.SETCAP, c.KSHASH, c.KSHSIZ}; }
inline NAMREF kaname(TVRTYPE& c) { return {c.HKANAM, c.NATTR, c.KACAP, c.KAHASH, c.KAHSIZ}; }
inline NAMREF kpname(TVRTYPE& c) { return {c.HKPNAM, c.NKPNAM, c.KPCAP, c.KPHASH, c.KPHSIZ}; }
inline NAMREF krname(TVRTYPE& c) { return {c.HKRNAM, c.NKRNAM, c.KRCAP, c.KRHASH, c.KRHSIZ}; }
inline NAMREF kvname(TVRTYPE& c) { return {c.HKVNAM, c.SC, c.KVCAP, c.KVHASH, c.KVHSIZ}; }

// Object kinds that FNDOBJ reports.
enum OBJKND : int32_t { OBJNON = 0, OBJSET = 1, OBJROW = 2, OBJIDX = 3, OBJATT = 4, OBJVAR = 5 };

void ADDNAM(int32_t* wa, TVRTYPE& ctx, NAMREF t, const char* name, int32_t len, int32_t& err);
void FNDNAM(int32_t* wa, TVRTYPE& ctx, int32_t hname, const char* name, int32_t len,
            int32_t hhash, int32_t hsize, int32_t& number);
void FNDNMR(int32_t* wa, TVRTYPE& ctx, int32_t hname, const char* name, int32_t len,
            int32_t hhash, int32_t hsize, int32_t lo, int32_t hi, int32_t& number);
void REHASH(int32_t* wa, TVRTYPE& ctx, int32_t& hhash, int32_t& hsize, int32_t hname,
            int32_t count, int32_t& err);
void GETNMW(const char* names, int32_t n, int32_t w, char* out, int32_t& len);
void GETNMG(const char* names, int32_t n, char* out, int32_t& len);
void PUTNMW(char* names, int32_t n, const char* name, int32_t len, int32_t w);
void PUTNMG(TVRTYPE& ctx, char* names, int32_t n, const char* name, int32_t len);
void LOCNAM(const char* name, const char* names, int32_t count, int32_t w, int32_t& result);
void FNDOBJ(int32_t* wa, TVRTYPE& ctx, const char* name, int32_t& kind, int32_t& number);
char UPCASE(char c);
void BLANKS(char* text, int32_t& len, int32_t n);
void NXTPRM(int32_t n, int32_t& result);

// Conveniences: look a name up in a table; fetch name n of a table (len 0 when out of range).
int32_t fndnam(int32_t* wa, TVRTYPE& ctx, NAMREF t, const char* name, int32_t len);
void getnam(int32_t* wa, TVRTYPE& ctx, NAMREF t, int32_t n, char* out32, int32_t& len);
// Hash of the first len characters into 1..n.
int32_t hashnm(const char* text, int32_t len, int32_t n);
