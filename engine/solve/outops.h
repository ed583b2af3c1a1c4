// Output operations of the data section and the values that output items yield.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "core/context.h"

// One decoded output-operation record for the spreadsheet (kind 2) and database (kind 3)
// writers: n items (-1 for @STATUS()), their name numbers, name kinds and names, and the
// record's by-kind words as the compiler wrote them (texts one character a word, each ended by
// a 0 word).
struct OUTOP {
    int32_t kind = 0, n = 0;
    std::vector<int32_t> numbers, kinds;
    std::vector<std::string> names;
    std::vector<int32_t> rest;
};

// OUTOPS - runs every output record after a solve; error 1 when the run was abandoned. Without
// a point of the solve only the @STATUS() records run, and one message names the others.
void OUTOPS(int32_t* wa, TVRTYPE& ctx, int32_t& error);
// OUTSKIP - after a solve command whose model could not be generated: one message names every
// output record as not run.
void OUTSKIP(int32_t* wa, TVRTYPE& ctx);
// The writers of the spreadsheet and database records, served by their link layers; false when
// some of the record's output was not written.
bool OLEOPS(int32_t* wa, TVRTYPE& ctx, const OUTOP& op);
bool ODBCOPS(int32_t* wa, TVRTYPE& ctx, const OUTOP& op);
// EXPORTX - the spreadsheet export: n items (-1 for @STATUS()) with their packed names, end
// positions and name kinds, into the packed ranges of the workbook (outbook all blank).
TAVRO_EXPORT void EXPORTX(int32_t* wa, TVRTYPE& ctx, const char* book, int32_t& booklen, const char* outbook,
                          int32_t& outlen, int32_t& n, const char* names, int32_t& res1, int32_t& nranges,
                          const char* rnames, int32_t& res2, const int32_t* nends, const int32_t* rends,
                          const int32_t* kinds);
// STATNO - the status number that @STATUS() writes for the solution status SOLSTS.
int32_t STATNO(const TVRTYPE& ctx);

// The rows of one row family, in the order of their index tuples, with what each yields and
// each one's index tuple (the set of each position, then the member number in it).
struct ROWFAMV {
    std::vector<double> slack, dual, rangeu, ranged;
    std::vector<std::vector<int32_t>> tuple;
    int32_t count() const { return static_cast<int32_t>(slack.size()); }
};
// ROWFAM - gathers family f. Code 0; 1 f out of range; 2 no memory; 3 an index tuple of more
// than 32 positions (the rows gathered so far are kept); 4 done, but some rows were solved by the
// structural analyser, so that they have no ranges.
void ROWFAM(int32_t* wa, TVRTYPE& ctx, int32_t f, ROWFAMV& rows, int32_t& code);
