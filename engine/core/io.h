// Line input and output through the host, command sources and output diversion.
#pragma once
#include <cstdint>
#include "context.h"

// Modes of GETLIN.
enum : int32_t { GLTEXT = 0, GLCMD = 1, GLSECTXT = 2, GLSECCMD = 3 };

// Read the next command (mode 1) or text (mode 0) line into CMDLIN; prompt is nunits
// two-character units. Secret mode (mode 2 for text, 3 for commands) never echoes the line.
// Lines come from the build's line host (LINEHOST). Messages raised here (3, 49, 195, 9999)
// are reported with no work array.
void GETLIN(TVRTYPE& ctx, const char* prompt, int32_t nunits, int32_t mode);

// What a line source gives GETLIN: a line; nothing yet, read again (the host changed the
// source); the host's quit; the end of a command file; or a command file that cannot be read
// (its message written).
enum class LineRead { Line, Again, Quit, End, Failed };
// The question a line answers: the prompt text (2 * nunits characters), whether the answer is
// secret, and the response-dialog flag that GETLIN found.
struct LineAsk {
    const char* prompt;
    int32_t nunits;
    bool secret;
    int32_t rspflg;
};
// A host build's line sources and the small ways in which its reading differs. Each reader
// puts at most CMDCAP characters (cap - 1 for the console host) in buf, of LINBUF bytes.
constexpr int32_t LINBUF = 256;
struct LineHost {
    // The next line that the host types or hands in: Line, Again or Quit.
    LineRead (*host)(TVRTYPE& ctx, const LineAsk& ask, char* buf, int32_t cap, int32_t& count);
    // The next line of the command file INPUNT: Line, End or Failed.
    LineRead (*file)(TVRTYPE& ctx, char* buf, int32_t cap, int32_t& count);
    int32_t echofrom;         // ECHOLN's from: where the echo looks for a prompt the line repeats
    bool echocomment;         // a comment line at the command prompt is echoed though secret
    bool quitword;            // a line QUIT from the host ends the reading, as its quit does
};
// The line host of this build: the console and windowed hosts' (io.cpp), or the callable
// host's (hostlib).
TAVRO_HOSTLAYER const LineHost& LINEHOST();
// 1 while GETLIN waits for the host's answer to a password prompt, else 0; the windowed host
// keeps such a line out of its log file.
TAVRO_EXPORT int32_t SECRETRD();
// Write one line, cut to LINLEN, to a unit: SCRUNT (the host's output with paging, or the
// host-level diversion file while one is open), TRMUNT (the command window), or a stream.
// A failed write to a stream reports message 195.
TAVRO_HOSTLAYER void WRTLIN(TVRTYPE& ctx, int32_t unit, const char* line, int32_t len);
void WRTLIN(TVRTYPE& ctx, int32_t unit, const char* line);   // NUL-terminated
// Flush every diversion file; message 195 when a write failed.
void FLSOUT(TVRTYPE& ctx);
// Flush one file unit; message 195 when a write failed that was not reported yet.
void FLSUNT(TVRTYPE& ctx, int32_t unit);
// n blank lines.
void SKIPLN(TVRTYPE& ctx, int32_t unit, int32_t n);
TAVRO_HOSTLAYER void OPNFIL(TVRTYPE& ctx, int32_t& stream, int32_t mode);
void UPLINE(char* line, int32_t n, char* copy);
void SKPLBL(char* line, const char* prompt, int32_t& n);
void NXTNBK(const char* text, int32_t& pos, int32_t end, char& ch);
// Echo of a command line read (the batch flag or ECHOIN): see io.cpp.
void ECHOLN(TVRTYPE& c, const char* prompt, int32_t nunits, int32_t count, int32_t from);
void FSTNBK(const char* text, char& ch);

TAVRO_EXPORT void TAKE(int32_t* wa, TVRTYPE& ctx, const char* name);
TAVRO_EXPORT void DOMEMTAKE(TVRTYPE& ctx, int32_t& status);
TAVRO_EXPORT void UNDOMEMTAKE(TVRTYPE& ctx);
TAVRO_EXPORT void DVRTOUT(TVRTYPE& ctx, const char* name, int32_t& status);
TAVRO_EXPORT void RVRTOUT(TVRTYPE& ctx);
