// Replacing a file only when its new content is complete: the content goes to a temporary file
// beside the file a name stands for (beside the final target of a symbolic link, which stays a
// link) and is renamed over it at the end. A file without any write bit, or one this process may
// not write, is never replaced, whoever runs the program. The temporary files are named
// .tavro-PID-XXXXXX after the process that writes them: one that a killed process left behind is
// removed when the next write into its folder starts.
#pragma once
#include <functional>
#include <string>

// file_open - the named file opened with the open flags (O_CREAT makes it with mode 0666 less
// the umask) without waiting on it, and only when it is a file: a directory (EISDIR), a FIFO or
// a socket (ENXIO) is refused, a device opens. Its reads and writes then wait as usual. The
// descriptor (closed on exec), or -1 with errno.
int file_open(const std::string& name, int flags);
// file_unfit - true when the name stands for what file_open refuses: for the readers and writers
// that open a file themselves.
bool file_unfit(const std::string& name);
// repl_target - the file a name stands for: symbolic links followed to their final target,
// which need not exist.
std::string repl_target(const std::string& name);
// repl_replaceable - the target is missing, or a regular file with a write bit that this process
// may write (root may write any file; a read-only one is still left alone).
bool repl_replaceable(const std::string& target);
// repl_begin - a new temporary file beside target, with the target's mode and, where this
// process may give it, its owner (for a new file, the mode the umask gives); its descriptor, and
// its name in temp. -1 when the target may not be replaced or no temporary file can be made there.
// The temporary files of dead processes in the target's folder are removed first.
int repl_begin(const std::string& target, std::string& temp);
// repl_finish - puts the temporary file (closed) in the target's place once its content is on the
// disk, checking once more that the target may be replaced; false when it is not done (the
// temporary file is then removed).
bool repl_finish(const std::string& temp, const std::string& target);
// repl_abandon - removes a temporary file of repl_begin whose content is not to be kept.
void repl_abandon(const std::string& temp);
// repl_drop - removes every temporary file this process is writing; safe in a signal handler,
// for a signal that ends the process.
void repl_drop();
// repl_lock - the writers' lock of an existing file (an advisory lock on the file itself), for a
// writer to hold from reading the file to putting its new content in place, so that writers
// take turns; readers take no lock. Waits at most millis milliseconds for another writer, and
// only while stop (when given, asked every few milliseconds of the wait) does not ask to end it.
// The descriptor to hand to repl_unlock; -1 when the file cannot be opened, the wait ran out
// (errno ETIMEDOUT) or stop ended it (ECANCELED).
int repl_lock(const std::string& target, int millis, const std::function<bool()>& stop = {});
// repl_unlock - releases a lock of repl_lock (nothing for -1).
void repl_unlock(int fd);
// repl_append - appends n bytes to the named file (made when missing) in one piece under the
// writers' lock, waiting as repl_lock does; on the disk before it returns. False when it failed:
// the file is then cut back to what it held. A device is written as it is, without a lock; what
// file_open refuses is not written.
bool repl_append(const std::string& name, const char* data, size_t n, int millis,
                 const std::function<bool()>& stop = {});
