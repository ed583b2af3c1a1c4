// Open file streams, held by the engine as small positive ids (0 means none).
// The context record and the unit stacks store ids, never pointers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>

// Opens the file with an fopen mode; "t" is dropped ("rt" reads text) and "wcr+" opens as "w+".
// A text file read (no "b", no "+") starts after a UTF-8 byte-order mark at its head.
// Returns the stream id, 0 on failure. The open never waits, and what is no file is not opened:
// a directory, a FIFO or a socket (a device is).
int32_t strm_open(const char* name, const char* mode);
// Opens a stream that replaces the named file only when it is complete: the text goes to a
// new file beside it (beside the final target when the name is a symbolic link, which stays),
// and strm_commit puts it in the file's place. A device is written directly. beside, when
// given, tells whether a failure was that of the new file beside the named one (in a folder
// that may not be written, say) while the file itself could have been written.
// A writer that waits for another writer's lock asks stop, when given, every few milliseconds
// whether to give the write up (see WAITSTOP).
using StrmStop = std::function<bool()>;
int32_t strm_open_replace(const char* name, bool* beside = nullptr, const StrmStop& stop = {});
// Opens a stream whose text goes to the end of the named file (made when missing) in one piece
// when strm_commit finishes it, under the writers' lock: lines of two writers never mix.
int32_t strm_open_append(const char* name);
// How long a writer waits for another writer of the same file, in milliseconds.
constexpr int STRM_LOCKWAIT = 5000;
// Closes the stream; for a replacing stream, puts the finished file in place of the old one,
// for an appending stream, appends its text. False when anything failed (a write of it among
// them, strm_spoil); the old file is then left as it was.
bool strm_commit(int32_t id, const StrmStop& stop = {});
// Replaces the named file by what write puts into the file whose name it is handed (a new file
// beside it; a device is handed itself), under the writers' lock: NoFile when no such file could
// be made (a directory or a FIFO in the file's place among them), Failed when write returned
// false, NotPlaced when it could not be put in place. Only Done changes the file.
enum class StrmPlaced { Done, NoFile, Failed, NotPlaced };
StrmPlaced strm_replace_named(const char* name, const std::function<bool(const char*)>& write,
                              const StrmStop& stop = {});
// Marks a write to the stream as failed, once its failure was reported: strm_commit keeps none
// of its text.
void strm_spoil(int32_t id);
// Removes the temporary files of the replacing streams and of a workbook being saved; safe in a
// signal handler, for a signal that ends the process.
extern "C" void DROPTEMPS();
// The FILE of an id, nullptr when the id names no open stream.
std::FILE* strm_file(int32_t id);
// The name the stream was opened with ("" for none).
const char* strm_name(int32_t id);
// Closes the stream; false when the close failed (buffered output could not be written). A
// replacing stream is dropped: the file it was to replace stays as it was.
bool strm_close(int32_t id);
// True when a read or write failed or a binary byte was read.
bool strm_failed(int32_t id);

// True for a control byte that no text file holds: those below 30 but TAB, LF, VT, FF, CR and
// the DOS end-of-file mark (30 and 31 occur in the scrambled lines of a hidden model's file).
inline bool strm_binary_byte(int c) { return (c >= 0 && c < 9) || (c > 13 && c < 30 && c != 26); }

// The longest line a text file may have: a longer one (a file without line ends, say) is no
// text, and its reader reports it rather than hold it or pass over it.
constexpr size_t STRM_MAXLINE = size_t{1} << 20;

enum class StrmRead { Line, End, Error, Binary };
// Reads one text line: at most n - 1 characters and a NUL into buf, count their number. The
// line end (CR LF, LF or CR) is consumed and not stored; ended tells whether it was reached
// (when not, the buffer filled first or the file ended without one). A control byte that no
// text file holds (NUL and the like; TAB, VT, FF and the DOS end mark are text) stops the read
// with Binary.
StrmRead strm_readline(int32_t id, char* buf, int32_t n, int32_t& count, bool& ended);
// Hands a piece of a line just read back to the stream: the next strm_readline returns it
// (with ended as given) before reading on.
void strm_unread(int32_t id, const char* buf, int32_t count, bool ended);
// Reads one line (at most n - 1 characters, keeping a line end as a single LF whatever the
// file used: CR LF, LF or CR) into buf with a NUL. Returns false at end of file, on error and
// at a binary byte (strm_failed then tells the last two apart from the end).
bool strm_getline(int32_t id, char* buf, int32_t n);
