// Open file streams, held by the engine as small positive ids (0 means none).
// The context record and the unit stacks store ids, never pointers.
#pragma once
#include <cstdint>
#include <cstdio>

// Opens the file with an fopen mode; "t" is dropped ("rt" reads text) and "wcr+" opens as "w+".
// Returns the stream id, 0 on failure; a directory is never opened (it cannot be read as a file).
int32_t strm_open(const char* name, const char* mode);
// The FILE of an id, nullptr when the id names no open stream.
std::FILE* strm_file(int32_t id);
// Closes the stream; nothing for an id that names none.
void strm_close(int32_t id);
// Reads one line (at most n - 1 characters, keeping a line end as a single LF whatever the
// file used: CR LF, LF or CR) into buf with a NUL. Returns false at end of file or on error.
bool strm_getline(int32_t id, char* buf, int32_t n);
