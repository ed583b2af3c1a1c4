// Date and numbered range members: first..last expanded into member names (NUL-terminated).
#pragma once
#include <cstdint>

int32_t DAYNDX(const char* text);
int32_t MONNDX(const char* text);
// Bytes the expanded list needs, -1 when the ends form no range; upper-cases both ends.
int32_t RNGSIZ(char* first, char* last);
void YR4TXT(int32_t year, char* dest);
// Writes the members, each followed by a NUL; returns their number; upper-cases both ends.
int32_t RNGEXP(char* first, char* last, char* dest);
