// The configuration file "TAVRO.CNF" and the hand-over of the parameter table to the host's
// option snapshot and back.
#pragma once
#include <cstdint>
#include <string>
#include "context.h"

// CTAVROTolerances - the host's option snapshot: entry i - 1 of each array belongs to
// parameter i; RETTOLS, given count 100, fills entries for parameters 1..NPARMS and sets count.
struct CTAVROTolerances {
    int32_t count;
    int32_t type[100];
    float fvalue[100], fdefault[100], flower[100], fupper[100];
    int32_t ivalue[100], idefault[100], ilower[100], iupper[100];
};

// Reads "TAVRO.CNF" from directory A, then from directory B (NUL-terminated texts of at most
// maxlen characters), so that B's values win. found 1 when either file exists; errors is the
// number of files with an error (0..2).
TAVRO_EXPORT void GETCONFIG(TVRTYPE& ctx, const char* dira, const char* dirb, int32_t& maxlen,
                            int32_t& found, int32_t& errors);
// Saves the working values and writes "TAVRO.CNF" into directory B, or into A when that fails.
// status 0 written, -1 both failed.
TAVRO_EXPORT void PUTCONFIG(TVRTYPE& ctx, const char* dira, const char* dirb, int32_t& maxlen,
                            int32_t& status);
// Hands the table and the current values to the host: count on entry is the room of each array
// (100 holds them all); at most that many entries are written, and count := their number.
TAVRO_EXPORT void RETTOLS(TVRTYPE& ctx, int32_t& count, int32_t* type, float* fvalue,
                          float* fdefault, float* flower, float* fupper, int32_t* ivalue,
                          int32_t* idefault, int32_t* ilower, int32_t* iupper);
// Takes back the host's values for parameters 1..count, each kept within its bounds.
TAVRO_EXPORT void RECTOLS(TVRTYPE& ctx, int32_t& count, const float* fvalue, const int32_t* ivalue);

// Joins a directory (up to its NUL, at most maxlen characters) and a file name with "/".
// False when the directory has no NUL within maxlen or the path exceeds 255 characters.
bool CNFPATH(const char* dir, int32_t maxlen, const char* name, std::string& path);
// Reads one configuration file into the parameters; error 1 when anything went wrong.
void RDCNF(TVRTYPE& ctx, const std::string& path, int32_t& found, int32_t& error);
// Writes the parameters that differ from their defaults into one configuration file.
void WRTCNF(TVRTYPE& ctx, const std::string& path, bool& written);
