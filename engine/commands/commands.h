// The command language: interpreter, command-word table, line readers, model text entry,
// listing, saving and hiding, command files and output diversion, and the text hand-over.
#pragma once
#include <cstdint>
#include "core/context.h"
#include "generator/cmdline.h"

// Command numbers of CMDTAB; a new command takes the next one, before C_END.
enum Cmd : int32_t {
    C_MODEL = 1, C_LOOK, C_QUIT, C_COM, C_CAT, C_TAKE, C_GO, C_DEL, C_EXT, C_ALT, C_DIV, C_RVRT,
    C_REV, C_TRACE, C_EDIT, C_SOLU, C_NONZ, C_SAVE, C_GENL, C_GEN, C_HELP, C_PAGE, C_IPTOL,
    C_RANGE, C_TERS, C_VERB, C_BAT, C_MEM, C_CLRMEM, C_SMPS, C_X31, C_PAUS, C_TIME, C_MIN, C_MAX,
    C_BIP, C_WIDTH, C_HMODEL, C_HIDE, C_SET, C_X41, C_X42, C_FREEZE, C_NONE44, C_STATS, C_PICTURE,
    C_RMPS, C_FRMPS, C_DBUID, C_DBPWD, C_DEBUG, C_SMPI,
    C_END   // one past the last command
};

// CMDTAB: per command number (1..NCMDS) its word, help category (0: not listed) and whether it
// may run while the model is hidden. Entry 44 has no word; 31, 41, 42 hold "x", which no
// up-cased line matches.
struct CmdEntry {
    const char* word;
    int32_t cat;
    int32_t hidden;
};
constexpr int32_t NCMDS = C_END - 1;
extern const CmdEntry CMDTAB[NCMDS + 1];   // index 0 unused
constexpr int32_t NCATS = 9;
extern const char* const CMDCAT[NCATS + 1];

// Result of the command-word matcher.
enum : int32_t { MATCH_EXACT = 0, MATCH_PREFIX = 1, MATCH_NONE = 2, MATCH_AMBIG = 3 };
// CMDMAT - matches the word at position pos (1-based) of line[0..len) against CMDTAB; cmd gets
// the command number (0 when none). Returns one of MATCH_*.
int32_t CMDMAT(const char* line, int32_t len, int32_t pos, int32_t& cmd);

// Interpreter and engine main program.
TAVRO_EXPORT void COMMND(int32_t* wa, TVRTYPE& ctx, int32_t& mode);
TAVRO_EXPORT int32_t TAVRO(TVRTYPE& ctx, int32_t& mode);
// INIT - the record's start values (touching no memory block), and the routines of higher
// floors that lower floors call, handed over in the record. Returns 0.
TAVRO_EXPORT int32_t INIT(TVRTYPE& ctx);
// INITED - whether INIT has prepared the record (a zeroed or foreign one has not).
bool INITED(const TVRTYPE& ctx);

// Command-line readers (positions and lengths are those of CMDLIN); the prompt, the end of input
// and the readers of a sign and a number are the generator's (generator/cmdline.h).
void NXTWRD(TVRTYPE& ctx);
int32_t SKIPWD(TVRTYPE& ctx, int32_t update);
void NXTCHR(TVRTYPE& ctx, char& ch);
void RDLINO(TVRTYPE& ctx, int32_t& n);
void RDRNG(int32_t* wa, TVRTYPE& ctx, int32_t& first, int32_t& last);
char UPCHAR(char c);
void DOCAT(TVRTYPE& ctx, int32_t unit, int32_t mode);
void CMDCOL(TVRTYPE& ctx, int32_t unit, int32_t cat);
void DOPAUS(TVRTYPE& ctx);
void SOLHDR(TVRTYPE& ctx, char* buf, int32_t decl, int32_t& hdrlen);
void SOLPAT(TVRTYPE& ctx, char* buf, int32_t decl, int32_t& patlen);

// Model text store and model entry.
void MODENT(int32_t mode, int32_t* wa, TVRTYPE& ctx, const char* first, int32_t m, int32_t hidden);
void DELLIN(int32_t* wa, TVRTYPE& ctx, int32_t first, int32_t last);
void INSLIN(int32_t* wa, TVRTYPE& ctx, const char* text, int32_t len, int32_t at, int32_t& status);
// Length of line k of the store and a pointer to its first character (valid until a block moves).
int32_t linelen(int32_t* wa, const TVRTYPE& ctx, int32_t k);
const char* linetext(int32_t* wa, const TVRTYPE& ctx, int32_t k);
// A new model replaces the text: the hidden state and its password are cleared.
void CLRHID(TVRTYPE& ctx);

// Listing, saving and hiding.
TAVRO_EXPORT void LOOK2(int32_t* wa, TVRTYPE& ctx, int32_t& first, int32_t& last, int32_t& mode,
                        const char* key, int32_t& flags);
void LINNUM(int32_t number, int32_t width, char* text);
void SCRMBL(char* line, int32_t keych, int32_t& state, int32_t index, double seconds);
void UNSCRM(char* line, int32_t& len, int32_t& state, int32_t& keych, int32_t index);
void DOSAVE(int32_t* wa, TVRTYPE& ctx);
void DOHIDE(int32_t* wa, TVRTYPE& ctx);

// Command files and output diversion.
TAVRO_EXPORT void DODIVE(TVRTYPE& ctx, int32_t& namelen, char* name, int32_t& status);
TAVRO_EXPORT void DORVRT(TVRTYPE& ctx);
void DOTAKE(int32_t* wa, TVRTYPE& ctx);
void OPNAUT(TVRTYPE& ctx);
void CLSTAK(TVRTYPE& ctx);
// Opens a file named on the command line (as typed; the up-cased name when no such file
// exists); mode 1 reads, 3 replaces the file once complete, 4 appends, else writes. stream 0
// when nothing was opened.
TAVRO_HOSTLAYER void CMDOPN(TVRTYPE& ctx, int32_t& stream, int32_t mode);

// SET, BIP and the small commands of the interpreter's dispatch.
void DOSET(int32_t* wa, TVRTYPE& ctx);
void DOBIP(TVRTYPE& ctx);
void DOTRAC(int32_t* wa, TVRTYPE& ctx);
void DOPAGE(int32_t* wa, TVRTYPE& ctx);
void DOIPTL(int32_t* wa, TVRTYPE& ctx);
void DOWIDT(int32_t* wa, TVRTYPE& ctx);
void DOTIME(TVRTYPE& ctx);
void DOMNMX(int32_t* wa, TVRTYPE& ctx);
void DOFRZE(int32_t* wa, TVRTYPE& ctx);
void DODBID(TVRTYPE& ctx, int32_t pwd);
void DOSOLU(int32_t* wa, TVRTYPE& ctx, int32_t full);

// HELP texts (topic: a command number, 0 the general text), ALT, the row-syntax translator
// and the MPS commands (fixed 1: RMPS, 0: FRMPS; the import itself is in mpsimp.h).
void DOHELP(TVRTYPE& ctx, int32_t& topic, int32_t& unit);
void DOALT(int32_t* wa, TVRTYPE& ctx);
void ROWTRN(int32_t* wa, TVRTYPE& ctx, int32_t& status);
void RDMPS(TVRTYPE& ctx, int32_t* wa, int32_t& fixed);

// Model text hand-over.
TAVRO_EXPORT void GETMODELSIZE(int32_t* wa, TVRTYPE& ctx, int32_t& size);
TAVRO_EXPORT void GETMODEL(int32_t* wa, TVRTYPE& ctx, char* buffer);
