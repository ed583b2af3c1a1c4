// The functions that a host of the callable-library build (Tavrfd80) supplies, besides WINDOZ,
// STSGNC, NWATSUPC, WATSUPGEN, GETPTRVALS and PUTPTRVALS of core/hostcb.h. The library binds
// them by name when it is loaded; numbers are passed by pointer unless noted.
#pragma once
#include <cstdint>

extern "C" {
// The next command line: at most *length characters (the capacity, 202, on entry) into line,
// without a line end; their number into *length (the line ends at a NUL before that). one is 1.
int GETCALLINPUT(const int32_t* hostwd, char* line, int32_t one, int32_t* length);
// The text of the numbered message msgno just written: its lines, each ended by CR LF, the last
// two of one blank, closed by a NUL (no " [Error Code:" header). one is 1; the result is unused.
int SIGERROR(const int32_t* hostwd, const int32_t* msgno, const char* text, int32_t one);
// A routine of the host's own; the library never calls it.
int SIGBOXF();
}
