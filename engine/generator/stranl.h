// The structural analyser: runs the executor over the expressions in passes, solves the
// equalities that fix one variable each, and leaves the row and column orders.
#pragma once
#include <cstdint>
#include <vector>
#include "core/context.h"

// Result codes of STRANL (the driver turns them into messages).
enum : int32_t {
    SAOK = 0, SAMEM = 1, SAILL = 2, SADEEP = 3, SAWARN = 4, SANUR = 5, SAOBJ2 = 7, SAARITH = 8,
    SASUBS = 9, SADECL = 10, SANOROOT = 11, SAHALT = 12, SABBIG = 13, SAFULL = 15,
    SAWARN2 = 17, SAIN = 18, SABCONF = 19,
    SATIME = 20   // the time limit passed during the analysis; message 135 already written
};

// STRANL - produces every row of the compiled model and fixes what it can solve alone.
void STRANL(int32_t* wa, TVRTYPE& ctx, int32_t& code);
// MSGNONUNQ - the count of fixed rows solved with a non-unique root and the first (at most
// three) row and variable pairs, for the warning message.
int32_t MSGNONUNQ(int32_t* wa, TVRTYPE& ctx, int32_t rows[3], int32_t vars[3]);
// SYMEXE - runs the executor on expression k for the analyser; status in the analyser's terms.
void SYMEXE(int32_t* wa, TVRTYPE& ctx, int32_t& k, int32_t& pass, int32_t& unfinished,
            int32_t& numcon, int32_t& objrow, int32_t& warnfl, int32_t& rowname, int32_t& hmark,
            int32_t& hlist, int32_t& status);

// Matching and block order over 1-based integer arrays: a[i - 1] is element i.
// TRNREC - a maximum matching of the m equalities to the n variables.
void TRNREC(int32_t& n, int32_t& m, const int32_t* lists, int32_t& listlen, const int32_t* start,
            const int32_t* length, int32_t* match, int32_t& nmatch, int32_t* parent, int32_t* look,
            int32_t* mark, int32_t* scan);
// BLKTRI - the strongly connected blocks of the graph on nodes 1..nn, each after what it needs.
void BLKTRI(int32_t& nn, int32_t& nedge, const int32_t* first, const int32_t* last,
            const int32_t* edges, int32_t* order, int32_t* visit, int32_t* stack, int32_t* low,
            int32_t* parent, int32_t& nblk);
// BLKORD - moves the one-node blocks that need no multi-node block to the front.
void BLKORD(int32_t& nn, const int32_t* edges, const int32_t* first, int32_t& nedge,
            const int32_t* last, int32_t& nblk, int32_t* order, int32_t* bstart, int32_t* status,
            int32_t* neword, int32_t* newbst);

// The one-variable solver. SECSLV status: 0 a root shown unique, -1 a root not shown unique, 1 no
// root within the bounds (shown), -2 no root found and none shown absent. unique, when given,
// marks by variable number the variables fixed at roots shown unique: equalities that read
// them beside v count as rows of v alone. rooms, when given, holds by variable number how far
// each fixed value may be from the one the model's decimals give (0 for a whole root): a whole
// root of v may keep the residual that its row's fixed variables carry, and v's own is set.
void SECSLV(int32_t* wa, TVRTYPE& ctx, int32_t& r, int32_t& v, int32_t& status,
            const std::vector<char>* unique = nullptr, std::vector<double>* rooms = nullptr);
// BLURS - the value of continuous v, fixed with room `room` (how far it may be off), lets more
// than one whole root through in an equality of rows (other than skip) that reads v and one
// integer column not yet fixed: v's error moves the row by half the column's unit or more.
bool BLURS(int32_t* wa, TVRTYPE& ctx, int32_t v, double room, const std::vector<int32_t>& rows, int32_t skip);
// ROOTER - one step of the safeguarded root finder over three points (index 0 the newest).
void ROOTER(double* x, double* f, double* g, int32_t* c, int32_t& isfz);
double ICEILB(double y);
double IFLORB(double y);
double INEARB(double y);
