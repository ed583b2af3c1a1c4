// HOSTCB - the call-backs that the engine imports from its host by name.
// Every host (the console program, the test host, the windowed front end, the callable-library
// host) defines all of them with C linkage; the engine library resolves them from the
// executable at load time. Numbers are passed by pointer; a text is NUL-terminated and is
// followed by its length, which hosts may ignore. Each returns 1 unless noted.
#pragma once
#include <cstdint>

struct TVRTYPE;

extern "C" {
// Next command line: the characters (at most 200, no NUL) into line, their number into count;
// count 0 with quit 0 means "the command source changed, read again"; quit bit 0: exit.
int EVENTLOOP(char* line, int32_t* count, int32_t* quit);
// Last line of the host's command window (at most 200 characters, no NUL); line[0] = NUL if none.
int READCL(char* line);
// Modal prompt: the answer (NUL-terminated) and its length; count 0 on cancel, -1 when the
// host asks to quit (a console host at the end of its input): the engine reads that as QUIT.
int GETRSPC(const char* prompt, int plen, char* line, int llen, int32_t* count);
// flag non-zero: one complete line; 0: a piece without line end (a prompt).
int TEXTOUTF(const char* text, int tlen, const int32_t* flag);
int PRINTB();
int MORE();
int PAWS(TVRTYPE* ctx, const char* text, int tlen, const int32_t* count);
int FGETFILENAME2(const int32_t* mode, int32_t* length, char* name, int nlen);
int STSGNC(const int32_t* hostwd, const int32_t* item, const int32_t* value, int32_t* interrupt);
int STSMEM(const int32_t* freewords, const int32_t* size);
int RECORD(TVRTYPE* ctx, const int32_t* on);
int EBOX(const int32_t* msgno);
int GOTOLF(const int32_t* line);
int WARN(const char* text, int tlen, int32_t* cancel);
int WINDOZ();
int GETPTRVALS(const int32_t* hostwd, const int32_t* ptrno, const int32_t* count, double* dest);
int PUTPTRVALS(const int32_t* hostwd, const int32_t* ptrno, const int32_t* count, const double* src);
// Result other than 0 from the scalar-model builder's point of view is a failure of @USER.
int CALLUSER(const int32_t* argc, const double* args, double* result);
int TSBPOST(TVRTYPE* ctx, const int32_t* range, const char* caption, int clen);
int TSBUPDT(const int32_t* pos);
int TSBREMV();
int NWATSUPC(const int32_t* hostwd, int32_t* slvint, double* slvreal);
int WATSUPGEN(const int32_t* hostwd, int32_t* slvint, double* slvreal);
int CLRSOLVETIME();
int CLRSTAT(const int32_t* flag);
int CLRSTS(const int32_t* flag);
int GETRTIC(const char* name, int nlen, const int32_t* kind, double* value, int32_t* cancel);
int DUINCM(const int32_t* ignored, const int32_t* n);
int LOADW();
int NULLNAME();
int RECVAR(const char* name, int nlen, const double* value, const double* second);
int SETPANE0LOCK(const char* text, int tlen);
int SETPANE0UNLOCK(const char* text, int tlen);
}
