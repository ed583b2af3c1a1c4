/* tavrfd80.h - the interface of libTavrfd80.so, the TAVRO engine for a calling program.

   The engine works on a context record that the caller allocates (SIZEOFTVRTYPE() bytes, zeroed)
   and never looks inside. Every number is passed by pointer unless it is marked "by value".
   The engine writes its output on the standard output (or on the files the commands name) and
   reads its command lines through GETCALLINPUT.

   Start sequence:
     1. allocate SIZEOFTVRTYPE() bytes, zeroed, for the context record;
     2. INIT(ctx)                 the record's starting values;
     3. TAVRO(ctx, &code)         the banner, the solver environment, "TAVRO.CNF", the work
                                  array, the command loop until QUIT, the clean-up; code (888)
                                  is kept as the host word, the first argument of every
                                  call-back. Result 1 after a normal end, 0 when the solver
                                  environment or the work array could not be had, and 0 at once
                                  (nothing run, no call-back called) on a record that INIT has
                                  not prepared.

   The calling program supplies the eight functions declared at the end, exported from the
   program itself (link it with -Wl,--export-dynamic): the library binds them by name when it
   is loaded. They are called on the caller's thread, from inside TAVRO.

   Threads: the engine works on one record at a time in the process. Each thread may have a
   record of its own, but while a call of one thread (TAVRO, for the whole session) is at work,
   a call of another thread on any record waits until it returns. A call-back may call the
   exports on the record at work (to read its state, say); a call on another record from inside
   a call-back is refused with message 216 and returns at once (0 where a result is returned). */
#ifndef TAVRFD80_H
#define TAVRFD80_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TVRTYPE TVRTYPE; /* the context record: SIZEOFTVRTYPE() bytes, opaque */

/* ---- exports of the library ---- */

/* The size of the context record in bytes. */
int32_t SIZEOFTVRTYPE(void);
/* Starting values of a zeroed record; 0. */
int32_t INIT(TVRTYPE* ctx);
/* The engine's main program (see the start sequence); *code is the host word, 888. */
int32_t TAVRO(TVRTYPE* ctx, int32_t* code);

/* The engine's own routines, for a caller that drives it without TAVRO: wa is the work array
   of 32-bit words, laid out by INTMEM. Each is the routine of the same name in the engine. */
void INTMEM(int32_t* wa, TVRTYPE* ctx);
void SETBLK(int32_t* eltype, int32_t* count, int32_t* wa, TVRTYPE* ctx, int32_t* handle, int32_t* err);
void RLSBLK(TVRTYPE* ctx, int32_t* handle);
void COMMND(int32_t* wa, TVRTYPE* ctx, int32_t* code);
int32_t GENMOD(int32_t* wa, TVRTYPE* ctx);
int32_t SOLVER(int32_t* wa, TVRTYPE* ctx, int32_t* mode, const char* name, int32_t namelen /* by value */);
void OUTSOL(int32_t* wa, TVRTYPE* ctx, int32_t* full, const char* header, int32_t hdrdecl /* by value */,
            int32_t* hdrlen, const char* pattern, int32_t patdecl /* by value */, int32_t* patlen);
void DORANGE(int32_t* wa, TVRTYPE* ctx);
void DODEBUG(int32_t* wa, TVRTYPE* ctx);
void LOOK2(int32_t* wa, TVRTYPE* ctx, int32_t* first, int32_t* last, int32_t* mode, const char* key,
           int32_t* flags);
void GETNOPT(int32_t* wa, TVRTYPE* ctx, int32_t* kind, int32_t* hchars, int32_t* hoffs, int32_t* count,
             int32_t* maxlen, int32_t* error);
void EXPORTX(int32_t* wa, TVRTYPE* ctx, const char* book, int32_t* booklen, const char* outbook,
             int32_t* outlen, int32_t* n, const char* names, int32_t* res1, int32_t* nranges,
             const char* rnames, int32_t* res2, const int32_t* nends, const int32_t* rends,
             const int32_t* kinds);
/* mode 1 stores the user id and password (NUL-terminated, at most 127 characters each); any
   other mode copies the stored ones into the two buffers (128 bytes each). */
void DBUSER(TVRTYPE* ctx, int32_t* mode, char* uid, char* pwd);
void ERRMSH(int32_t* wa, TVRTYPE* ctx, int32_t* n);
void LINKTOTAVR(int32_t* wa, TVRTYPE* ctx, int32_t* flag, int32_t* code, double* rval, int32_t* ival);
/* Directory names NUL-terminated. */
void GETCONFIG(TVRTYPE* ctx, const char* dira, const char* dirb, int32_t* maxlen, int32_t* found,
               int32_t* errors);
void PUTCONFIG(TVRTYPE* ctx, const char* dira, const char* dirb, int32_t* maxlen, int32_t* status);
/* The parameter table: entry i - 1 of each of the nine arrays for parameter i. *count on entry
   is the number of entries each array has room for (arrays of 100 hold every parameter); at most
   that many are written, and *count returns their number. */
void RETTOLS(TVRTYPE* ctx, int32_t* count, int32_t* type, float* fvalue, float* fdefault, float* flower,
             float* fupper, int32_t* ivalue, int32_t* idefault, int32_t* ilower, int32_t* iupper);
void RECTOLS(TVRTYPE* ctx, int32_t* count, const float* fvalue, const int32_t* ivalue);
void TSTOPT(int32_t* wa, TVRTYPE* ctx, int32_t* flag);
int32_t CREATEPERVA(TVRTYPE* ctx);
int32_t DELETEPERVA(TVRTYPE* ctx);
void DODIVE(TVRTYPE* ctx, int32_t* namelen, char* name, int32_t* status);
void DORVRT(TVRTYPE* ctx);
void DVRTOUT(TVRTYPE* ctx, const char* name, int32_t* status);
void RVRTOUT(TVRTYPE* ctx);
void LOADMPS(int32_t* wa, TVRTYPE* ctx, const char* name, int32_t* format, int32_t* status);
void GETMODELSIZE(int32_t* wa, TVRTYPE* ctx, int32_t* size);
void GETMODEL(int32_t* wa, TVRTYPE* ctx, char* buffer);

/* ---- call-backs that the calling program supplies ----
   hostwd points to the host word (the code given to TAVRO). The results are not used unless
   it is said; return 1. */

/* The next command line: at most *length characters (202 on entry) into line, without a line
   end; their number into *length. The buffer is cleared before each call, and the line ends at
   its first NUL, so a line copied as a C string may leave *length as it was. A *length outside
   0..202 on return is refused with message 215, and the session ends there. one is 1 (by
   value). The line QUIT (in any case), also when the engine is asking a question, ends what it
   is reading and then the session: return it at the end of the caller's input. */
int GETCALLINPUT(const int32_t* hostwd, char* line, int32_t one, int32_t* length);
/* The number of the numbered message just written and its text: its lines, each ended by
   CR LF, the last two of one blank, closed by a NUL. one is 1 (by value). */
int SIGERROR(const int32_t* hostwd, const int32_t* msgno, const char* text, int32_t one);
/* Called now and then during long operations (loading a model, generating sets). */
int WINDOZ(void);
/* Solver status item and value; set *interrupt to 1 to ask for an interrupt, else 0. */
int STSGNC(const int32_t* hostwd, const int32_t* item, const int32_t* value, int32_t* interrupt);
/* The solver's progress: slvint and slvreal are the status words (integers, reals); setting
   slvint[5] to 1 asks for an interrupt. */
int NWATSUPC(const int32_t* hostwd, int32_t* slvint, double* slvreal);
/* The same during model generation and the load into the solver. */
int WATSUPGEN(const int32_t* hostwd, int32_t* slvint, double* slvreal);
/* @POINTER(ptrno) in a model's data: copy count values of the caller's array into dest;
   return 0, or 1 to refuse. */
int GETPTRVALS(const int32_t* hostwd, const int32_t* ptrno, const int32_t* count, double* dest);
/* @POINTER(ptrno) as an output: take count values from src; return 0, or 1 to refuse. */
int PUTPTRVALS(const int32_t* hostwd, const int32_t* ptrno, const int32_t* count, const double* src);

#ifdef __cplusplus
}
#endif

#endif
