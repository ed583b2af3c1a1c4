// Spreadsheet link: the engine's access to .xlsx workbooks for @OLE input and output. A link
// object holds one open workbook; ranges are workbook-level defined names or A1 references
// (Sheet1!A1:B3); sheet and defined names match in any case. Writes rewrite the workbook through
// a temporary file, so a failure never loses the original; the target of a symbolic link is
// written, and a workbook without write bits, or one that this process may not write, is never
// replaced (the write fails). Writers of one workbook, in any process, take turns: each write
// waits for the one before it (a few seconds at most, else it fails as a link failure) and
// starts from the workbook as that one left it; reads never wait. Texts are NUL-terminated;
// names are fixed-width blank-padded fields, a longer text is cut to the width.
// Statuses of the member calls: 0 done, 1 range not found, 2 buffer too small, 4 link failure,
// 6 range not contiguous.
#pragma once
#include <cstdint>
#include <string>

extern "C" {
// XLXINIT - a new link object in *link; 0 on failure.
int32_t XLXINIT(intptr_t* link);
// XLXOPENFILE - opens the workbook; it becomes the active workbook. Non-zero when open.
int32_t XLXOPENFILE(intptr_t* link, const char* name);
// XLXGETNAMEOFACTIVEWORKBOOK - the workbook opened last in this process, else 0.
int32_t XLXGETNAMEOFACTIVEWORKBOOK(intptr_t* link, char* buffer);
// XLXGETNAMES2 - the open workbook's range names back to back, each with its NUL; *size is the
// room needed (the caller retries with a larger buffer when it exceeds the buffer's).
int32_t XLXGETNAMES2(intptr_t* link, char* buffer, int32_t* size, int32_t* count);
// XLXREADTEXTRANGE - the text of a range's cells, one line per row; owned by the link.
int32_t XLXREADTEXTRANGE(intptr_t* link, const char* range, int32_t* zero, const char** text);
// XLXGETSETMEMBERS - the range's cells as texts, row by row (numbers as their shortest text).
void XLXGETSETMEMBERS(intptr_t* link, const char* range, char* texts, const int32_t* cap, const int32_t* width,
                      int32_t* count, int32_t* status);
// XLXPUTSETMEMBERS - writes texts into the range, row by row; *size returns the range's cells.
void XLXPUTSETMEMBERS(intptr_t* link, const char* range, const char* texts, const int32_t* count,
                      const int32_t* width, int32_t* size, int32_t* status);
// XLXRANGEREAD - the range's numbers, row by row (empty cells 0). found 1 when the range exists;
// more 1 when values remain beyond the capacity.
int32_t XLXRANGEREAD(intptr_t* link, const char* range, double* values, const int32_t* cap, int32_t* count,
                     int32_t* found, int32_t* more);
// XLXEXPORT2 - writes values starts[i]..starts[i+1]-1 (1-based) into range i of the packed list.
int32_t XLXEXPORT2(intptr_t* link, const int32_t* nranges, const char* names, const int32_t* ends,
                   const double* values, const int32_t* starts, int32_t* found, int32_t* mismatches,
                   int32_t* transferred);
// XLXREASON - why the link's last call failed, where it can tell (not enough memory, a workbook
// part it cannot read, a cell that names a shared string the workbook does not have): the text
// into buffer (at most *cap bytes with its NUL); its length, 0 when there is none.
int32_t XLXREASON(intptr_t* link, char* buffer, const int32_t* cap);
// XLXSTOP - the caller's poll for a long write of this link: asked now and then with data while
// cells are written and the workbook is saved; a nonzero answer ends the write as a link failure,
// the workbook left as it was.
void XLXSTOP(intptr_t* link, int32_t (*ask)(void*), void* data);
// XLXEXIT - releases the link object; nothing when there is none.
void XLXEXIT(intptr_t* link);
// XLXDROP - removes the temporary file of a workbook being saved; safe in a signal handler, for
// a signal that ends the process.
void XLXDROP();
}

// xlreason - XLXREASON as a text; empty when the link tells none.
inline std::string xlreason(intptr_t* link) {
    char b[512];
    const int32_t cap = sizeof b;
    const int32_t n = XLXREASON(link, b, &cap);
    return std::string(b, static_cast<size_t>(n > 0 ? n : 0));
}

// The longest a writer waits for another writer of the same workbook, in milliseconds (5 s; the
// tests shorten it).
extern int xlsx_lockwait;
