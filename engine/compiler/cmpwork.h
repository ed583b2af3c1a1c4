// Working state of the statement compiler between the steps of one call, and the helpers the
// state actions share. Internal to the compiler.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "core/context.h"
#include "compiler/scanner.h"
#include "core/messages.h"
#include "model/names.h"
#include "compiler/compmod.h"

constexpr int32_t OPSCPC = 40;    // operator stack entries
constexpr int32_t SETSCP = 12;    // set stack levels
constexpr int32_t RKNONE = -16;   // no row kind yet
constexpr int32_t MXPARN = 48;    // parent names in one set declaration

// A compiler state without an action, its number in MSGINT 2: a message number with no text, so
// that only the header is written.
constexpr MsgNo MSG_NO_ACTION = static_cast<MsgNo>(99999);

// Error thrown by an action; caught by COMPMOD, which returns it as its error k, message
// k + CMPMSG.
struct CMPERR {
    int32_t k;
};

// One open set loop.
struct SETLVL {
    int32_t set = 0;
    int32_t ngoto = 0;   // position of the GETNEXT operand; negative while a "|" condition is open
    int32_t paren = 0;   // paren depth at which the loop was opened
    int32_t tok = 0;     // loop token (@FOR(, @SUM(, @MAX(, @MIN()
    int32_t slot0 = 0;   // first index slot of the loop
};

// A column of a data statement.
struct DATCOL {
    int32_t kind = 3;    // 4 new members, 5 member component, 3/1/2 value column state
    int32_t next = 0;    // next element (set number for member columns)
    int32_t item = 0;
    int32_t ikind = 0;   // 0 scalar, 4 attribute, 12 set
    int32_t stride = 1;
    int32_t count = 0;   // elements
    int32_t comp = 0;    // component of a derived set's member column
    std::vector<double> vals;   // while a set is being defined
    std::vector<int32_t> stats;
};

struct CMPWRK {
    // expressions
    int32_t ops[OPSCPC + 4] = {};
    int32_t itop = 0;
    SETLVL lv[SETSCP + 2];
    int32_t isetsp = 0;
    bool idxlst = false;       // an index list is being read (one extra set-stack level)
    int32_t idxexp = 0;        // index names still expected
    int32_t partnr[64] = {};   // per index slot: the enclosing slot of the same name, or 0
    int32_t nparen = 0;
    int32_t rowknd = RKNONE;
    int32_t lastw = 1;         // code of the last instruction written
    int32_t lastat = 0;        // its position
    bool rowst = false, forfl = false;
    int32_t awaitc = 0;        // loops awaiting their ":"
    bool attpnd = false;       // an attribute pair was just pushed
    bool title = false;        // a TITLE statement precedes the statement
    bool mbrmod = false;       // scanner in member mode
    // SETS section
    bool setsec = false, incond = false, derlst = false, declop = false;
    int32_t curset = 0, npar = 0, derdim = 0, comp = 0, declins = 0;
    // @INDEX
    char ixnam1[32] = {}, ixnam2[32] = {};
    int32_t ixn1 = 0, ixn2 = 0;
    // DATA and INIT sections
    bool isdata = true;
    std::vector<std::string> lnames;
    std::vector<DATCOL> cols;
    int32_t ncolsl = 0;        // columns counted at the left side
    int32_t nsetl = 0;         // sets named at the left side
    int32_t owner = -1;        // common owning set (-1 none)
    bool mixed = false;
    int32_t defset = 0, impset = 0;
    int64_t needed = 0;
    int64_t nvals = 0;
    int32_t lastsy = 0;        // 1 "=", 2 ",", 3 a value
    bool negate = false, range = false, eqseen = false;
    int32_t tupst = 0;         // NDRVEL position of the tuple being written
    // input functions and output statements
    int32_t iofn = 0;          // function token
    bool outsec = false;       // the section has written output records
    std::vector<int32_t> oitem, okind, oown, oempty;   // output items: number, NAMKND, owning set, 4/5
    int32_t omod = 0;          // open modifier: 1 @DUAL, 2 @RANGEU, 3 @RANGED
    int32_t qseed = 0;         // @QRAND seed
    // the symbol just read
    SYMOUT sym;
    int32_t tok = 0;
    int32_t modlen = 0;
};

CMPWRK& cmpwrk();

// Code writing: every write checks the room of MODCOD (MSG_COMPILE_MEMORY when it cannot grow).
void emit(int32_t* wa, TVRTYPE& ctx, int32_t code);
void emit1(int32_t* wa, TVRTYPE& ctx, int32_t code, int32_t op);
void emit2(int32_t* wa, TVRTYPE& ctx, int32_t code, int32_t op1, int32_t op2);
void emitn(int32_t* wa, TVRTYPE& ctx, double v);
void emits(int32_t* wa, TVRTYPE& ctx, const char* text, int32_t n);
void putcod(int32_t* wa, TVRTYPE& ctx, int32_t pos, int32_t word);
int32_t getcod(int32_t* wa, TVRTYPE& ctx, int32_t pos);
void room(int32_t* wa, TVRTYPE& ctx, int32_t words);

// Reads one symbol from the given token list; returns the list index matched (0 none).
int32_t readsym(int32_t* wa, TVRTYPE& ctx, std::initializer_list<int32_t> toks);
// The next non-blank character of the buffer, not consumed (blank at the end).
char peekch(int32_t* wa, TVRTYPE& ctx);
[[noreturn]] void fail(MsgNo m);
// The blank-padded 32-character name of the last name symbol.
std::string symname(const CMPWRK& g);
// newname - the name clash check of a new set, attribute or row name: MSG_NAME_IN_USE naming it.
void newname(int32_t* wa, TVRTYPE& ctx, const CMPWRK& g);

// Grows an integer list block to hold at least need entries (twice its capacity, at least min).
void growlst(int32_t* wa, TVRTYPE& ctx, int32_t& h, int32_t& cap, int32_t need, int32_t min);
// A new scalar variable of the given name; returns its number.
int32_t newscl(int32_t* wa, TVRTYPE& ctx, const char* name, int32_t len);
// Generates set s; MSG_SET_ALLOCATION with s in MSGINT 2 when it cannot.
void gensetc(int32_t* wa, TVRTYPE& ctx, int32_t s);

// State actions, by group.
void actexp(int32_t* wa, TVRTYPE& ctx, int32_t& state);    // expressions, rows, set loops
void actset(int32_t* wa, TVRTYPE& ctx, int32_t& state);    // SETS section
void actdat(int32_t* wa, TVRTYPE& ctx, int32_t& state);    // DATA and INIT sections
void rstdat(CMPWRK& g);
// The next value or member name of a data statement, as if written in the text.
void datval(int32_t* wa, TVRTYPE& ctx, double v);
void datnam(int32_t* wa, TVRTYPE& ctx, const char* name, int32_t len);
// Input functions and output statements of the data sections (states 54, 62-75, 78, 79, 86,
// 89-92, 98), and the close of a section's output list.
void actext(int32_t* wa, TVRTYPE& ctx, int32_t& state);
void endout(int32_t* wa, TVRTYPE& ctx);
// Appends one word to OUTREC (MSG_COMPILE_MEMORY when it cannot grow).
void outword(int32_t* wa, TVRTYPE& ctx, int32_t w);
// The spreadsheet and database forms, served by their link layers: the input of a data
// statement (at its ")"), the member list of a set declaration (at its ")"; may move the state
// on), and the by-kind rest of an output record (status: the statement is @STATUS()).
void oleinp(int32_t* wa, TVRTYPE& ctx);
void odbcinp(int32_t* wa, TVRTYPE& ctx);
void oleset(int32_t* wa, TVRTYPE& ctx, int32_t& state);
void odbcset(int32_t* wa, TVRTYPE& ctx, int32_t& state);
void oleout(int32_t* wa, TVRTYPE& ctx, bool status);
void odbcout(int32_t* wa, TVRTYPE& ctx, bool status);
// Shared by the spreadsheet and database forms: the argument texts as written; entry n of a
// name table, trimmed; the primitive set of component k of set s (the set itself when
// primitive); loaded names as the members of a set in its declaration; whether a loaded name
// scans as a member name; a text of an output record with its 0 word.
std::vector<std::string> argtexts(int32_t* wa, TVRTYPE& ctx);
std::string tblname(int32_t* wa, TVRTYPE& ctx, NAMREF t, int32_t n);
std::string component(int32_t* wa, TVRTYPE& ctx, int32_t s, int32_t k);
void setmembers(int32_t* wa, TVRTYPE& ctx, int32_t s, const std::vector<std::string>& names);
bool okname(const std::string& s);
void outtxt(int32_t* wa, TVRTYPE& ctx, const std::string& s);
// argtrace - the normalised argument texts of an interface function, at trace level 4 or more.
void argtrace(TVRTYPE& ctx, const char* who, const std::vector<std::string>& texts);
// DBUSER - mode 1 stores the database user id and password (each up to its NUL, at most 127
// characters); any other mode copies them, NUL-terminated, into the two buffers.
TAVRO_EXPORT void DBUSER(TVRTYPE& ctx, int32_t& mode, char* uid, char* pwd);
// OPNDSN - connects the database link to a data source, keeping the one connected (status 0;
// 1 no memory; 2 the link failed, its message in MSGNAM). SAMDSN - 1 when it is the one.
void OPNDSN(int32_t* wa, TVRTYPE& ctx, const char* name, int32_t n, int32_t& status);
void SAMDSN(int32_t* wa, TVRTYPE& ctx, const char* name, int32_t n, int32_t& same);
// CLSDSN - ends the database link and forgets its data source: a connection lasts one
// generation, or one compile.
void CLSDSN(TVRTYPE& ctx);
// Component k (of d) of a derived member of set s written in the text; tupst holds the NDRVEL
// position of the tuple's first component. Errors 29 and 149.
void dermbr(int32_t* wa, TVRTYPE& ctx, int32_t s, int32_t k, int32_t d, const char* name, int32_t len,
            int32_t& tupst);
// Finishes the pending row at ";" or at the ")" of an @FOR.
void finrow(int32_t* wa, TVRTYPE& ctx, bool atsemi);
// Pops and writes the operators above the innermost call marker; true when a marker was found.
bool popops(int32_t* wa, TVRTYPE& ctx);
