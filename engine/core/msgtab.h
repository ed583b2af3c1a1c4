// MSGTAB - the texts of the numbered messages: for each number its body lines, the items that
// they show and how the message ends; and the look-ups that some bodies need from tables that
// other modules own.
#pragma once
#include <cstdint>
#include "context.h"

// How a message closes: two blank lines; one blank line; or a blank line, the position
// display of MSGINT 1 and a blank line.
enum class MsgEnd : int8_t { Two, One, Pos };

// MSGBODY - writes the body of message n on the unit and sets its ending; false (nothing
// written) when n has no text.
bool MSGBODY(int32_t* wa, TVRTYPE& ctx, int32_t unit, int32_t n, MsgEnd& end);

// Objects whose names messages show.
enum class MsgObj : int32_t {
    Set,         // set k (set-name table)
    Attribute,   // attribute at place num2 of set num's attribute list (attribute-name table)
    Member,      // primitive-set member k
    RowName,     // named row k (row-name table)
    Column,      // element k of the variable table, as the solution report names it
    Row          // generated row k, as the solution report names it
};

// A parameter's type and bounds as the parameter table holds them (type 1 integer, 2 real,
// 0 on/off real; a maximum of -1 means no upper limit).
struct MsgParRange {
    int32_t type;
    int32_t imin, imax;
    float rmin, rmax;
};

// The look-ups of message bodies. A context whose MSGLKP is null uses the defaults below,
// which the modules owning the tables define.
struct MsgLookups {
    // Name of the object (no trailing blanks, at most cap characters) into out; its length.
    int32_t (*name)(int32_t* wa, TVRTYPE& ctx, MsgObj kind, int32_t num, int32_t num2, char* out,
                    int32_t cap);
    // Type and bounds of parameter parno; false when there is no such parameter.
    bool (*parrange)(TVRTYPE& ctx, int32_t parno, MsgParRange& r);
    // Count of fixed rows with non-unique roots, and the first (at most 3) row/variable pairs.
    int32_t (*nonunique)(int32_t* wa, TVRTYPE& ctx, int32_t rows[3], int32_t vars[3]);
    // The solver library's text for an error code (at most cap characters) into out; its length.
    int32_t (*solvererr)(TVRTYPE& ctx, int32_t code, char* out, int32_t cap);
};

int32_t MSGOBJNAM(int32_t* wa, TVRTYPE& ctx, MsgObj kind, int32_t num, int32_t num2, char* out,
                  int32_t cap);
bool MSGPARRNG(TVRTYPE& ctx, int32_t parno, MsgParRange& r);
int32_t MSGNONUNQ(int32_t* wa, TVRTYPE& ctx, int32_t rows[3], int32_t vars[3]);
int32_t MSGSLVERR(TVRTYPE& ctx, int32_t code, char* out, int32_t cap);
