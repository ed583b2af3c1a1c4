// The console host's call-backs: command lines from standard input, output to standard output.
// Dialogs become prompts on the terminal; status call-backs are quiet. At a terminal, lines are
// read with line editing and a history (libedit, loaded the first time a terminal line is read,
// so a run from a file or a pipe does not pay for mapping it); password answers are read without
// echo and kept out of the history.
#include <dlfcn.h>
#include <termios.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <stdio_ext.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "console.h"
#include "linein.h"
#include "ptrtab.h"
#include "commands/commands.h"
#include "core/hostcb.h"

namespace console {
volatile std::sig_atomic_t interrupted = 0;
volatile std::sig_atomic_t stopping = 0;
bool interactive = false;
namespace {
constexpr size_t KEEP = 256;              // characters of a line handed on; the rest is dropped
std::string lastline;    // the window's last line: a prompt written without line end, not yet shown
hostline::Reader in;     // standard input, read without a terminal

// read_raw - one line of standard input. False at the end of the input, and at a line that is
// no text (too long, or holding a NUL), which is reported: the session then ends with a failure.
bool read_raw(std::string& l) {
    if (hostline::next(in, l, KEEP)) return true;
    hostline::tell(in, "tavro", "the standard input");
    return false;
}

bool password_prompt(const std::string& prompt) {
    std::string p;
    for (char c : prompt) p += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return p.find("password") != std::string::npos;
}

// A command line that carries a password (HIDE or DBPWD, in any form the engine takes for them,
// with its argument) stays out of the history too. The words are split as the engine splits
// them: tabs and NULs count as blanks.
bool secret_command(const std::string& l) {
    std::string u;
    for (char c : l) u += c == '\t' || c == '\0' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const size_t b = u.find_first_not_of(' ');
    if (b == std::string::npos) return false;
    const size_t e = std::min(u.find(' ', b), u.size());
    int32_t cmd = 0;
    const int32_t how = CMDMAT(u.data(), static_cast<int32_t>(e), static_cast<int32_t>(b) + 1, cmd);
    return (how == MATCH_EXACT || how == MATCH_PREFIX) && (cmd == C_HIDE || cmd == C_DBPWD) &&
           u.find_first_not_of(' ', e) != std::string::npos;
}

// read_secret - a line typed with the terminal's echo off.
// Echo goes off before the prompt shows, and no typed-ahead input is thrown away: an answer
// typed as soon as the prompt appears is read, not lost.
bool read_secret(const std::string& prompt, std::string& l) {
    termios old{};
    const bool tty = tcgetattr(0, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        tcsetattr(0, TCSANOW, &quiet);
    }
    std::fputs(prompt.c_str(), stdout);
    std::fflush(stdout);
    const bool ok = read_raw(l);
    if (tty) tcsetattr(0, TCSANOW, &old);
    if (!ok) std::fputs("\n", stdout);
    return ok;
}

// key_by_key - the terminal hands over each key as typed, before the line editor shows the
// prompt: a key typed as soon as the prompt appears (Ctrl-D above all, which a line-by-line
// terminal would turn into an end of line) reaches the editor as typed. The editor takes the
// terminal over and puts it back line by line when the line is read.
void key_by_key() {
    termios t{};
    if (tcgetattr(0, &t) != 0 || !(t.c_lflag & ICANON)) return;
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(0, TCSANOW, &t);
}

// The line editor's two calls, found in libedit at the first line read at a terminal. Without
// the library a terminal line is read as a plain line after the prompt.
struct Editor {
    char* (*readline)(const char*) = nullptr;
    int (*add_history)(const char*) = nullptr;
};
const Editor& editor() {
    static const Editor e = [] {
        Editor r;
        void* h = dlopen("libedit.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!h) h = dlopen("libedit.so", RTLD_NOW | RTLD_LOCAL);
        if (!h) return r;
        r.readline = reinterpret_cast<char* (*)(const char*)>(dlsym(h, "readline"));
        r.add_history = reinterpret_cast<int (*)(const char*)>(dlsym(h, "add_history"));
        if (!r.readline || !r.add_history) r = Editor{};
        return r;
    }();
    return e;
}

// read_line - the next line of input after the prompt (shown only at a terminal; without one
// the typed line is echoed after a prompt that was written, so the output reads as a session
// transcript). False at the end of the input.
bool read_line(std::string& l, std::string prompt = lastline) {
    lastline.clear();
    std::fflush(stdout);
    if (!interactive) {
        const bool ok = read_raw(l);
        if (ok && !prompt.empty()) std::fputs((l + "\n").c_str(), stdout);
        return ok;
    }
    if (password_prompt(prompt)) return read_secret(prompt, l);
    if (in.ended) return false;
    const Editor& ed = editor();
    if (!ed.readline) {
        std::fputs(prompt.c_str(), stdout);
        std::fflush(stdout);
        return read_raw(l);
    }
    char* r = nullptr;
    for (;;) {
        interrupted = 0;
        key_by_key();
        r = ed.readline(prompt.c_str());
        std::fputs(r ? "" : "\n", stdout);
        if (r || !interrupted || stopping) break;   // Ctrl-C drops the line typed so far, not the session
    }
    if (!r) {
        in.ended = true;
        return false;
    }
    l = r;
    std::free(r);
    if (l.find_first_not_of(" \t") != std::string::npos && !secret_command(l)) ed.add_history(l.c_str());
    if (l.size() > KEEP) l.resize(KEEP);
    return true;
}

// Copies at most max characters of the line to the engine's buffer; their number.
int32_t hand_over(const std::string& l, char* line, size_t max) {
    const size_t n = l.size() < max ? l.size() : max;
    std::memcpy(line, l.data(), n);
    return static_cast<int32_t>(n);
}
// The @POINTER table: the file that TAVRO_POINTERS names, read at its first use and written
// back after every output to it. Without the variable there is no table.
hostptr::Table& pointers() {
    static hostptr::Table t;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        const char* file = std::getenv("TAVRO_POINTERS");
        if (file && *file && !hostptr::load(t, file))
            std::fprintf(stderr, "tavro: cannot read the pointer table %s\n", file);
    }
    return t;
}
bool lost = false;   // a write to the standard output failed (reported once)

// written - after a write to the standard output: a failure (a closed pipe, a full disk) is
// reported once on the standard error and the output it held is dropped; the session goes on,
// and ends with a failure status.
void written() {
    if (!std::ferror(stdout)) return;
    const int err = errno;
    __fpurge(stdout);
    std::clearerr(stdout);
    if (lost) return;
    lost = true;
    std::fprintf(stderr, "tavro: the standard output cannot be written (%s); its text is lost.\n", std::strerror(err));
}
}  // namespace
bool refused() { return hostline::failed(in); }
bool output_lost() { return lost; }
}  // namespace console

using namespace console;

extern "C" {
// The end of the input is the quit request.
int EVENTLOOP(char* line, int32_t* count, int32_t* quit) {
    *count = 0; *quit = 0;
    std::string l;
    if (!read_line(l)) { *quit = 1; return 1; }
    interrupted = 0;
    *count = hand_over(l, line, 200);
    return 1;
}
int READCL(char* line) {
    line[0] = 0;
    std::memcpy(line, lastline.data(), lastline.size() < 200 ? lastline.size() : 200);
    return 1;
}
// The question's answer; count -1 (the quit request) at the end of the input.
int GETRSPC(const char* prompt, int, char* line, int, int32_t* count) {
    *count = 0;
    std::string p(prompt);
    if (p.empty() || p.back() != ' ') p += ' ';
    std::string l;
    if (!read_line(l, interactive ? p : std::string())) { *count = -1; return 1; }
    *count = hand_over(l, line, 200);
    line[*count] = '\0';
    return 1;
}
// A text without line end is a prompt: kept for the next read (which shows it at a terminal).
int TEXTOUTF(const char* text, int, const int32_t* flag) {
    if (!*flag) {
        if (interactive) lastline += text;
        return 1;
    }
    std::fputs((lastline + text + "\n").c_str(), stdout);
    lastline.clear();
    written();
    return 1;
}
int PRINTB() {
    std::fflush(stdout);
    written();
    return 1;
}
int MORE() {
    if (!interactive) return 1;
    std::string l; read_line(l, "--More--");
    return 1;
}
int PAWS(TVRTYPE*, const char* text, int, const int32_t* count) {
    if (!interactive) return 1;
    if (*count >= 1) std::fwrite(text, 1, static_cast<size_t>(*count), stdout);
    else std::fputs("TAVRO has encountered a PAUSE commmand.  Please press the Resume button to proceed.", stdout);
    std::fputs("\n", stdout);
    std::string l; read_line(l, "");
    return 1;
}
int FGETFILENAME2(const int32_t* mode, int32_t* length, char* name, int) {
    std::string l;
    const bool ok = read_line(l, interactive ? (*mode == 1 ? "File Open ... " : "File Save As ... ") : "");
    const size_t nul = l.find('\0');
    if (nul != std::string::npos) l.resize(nul);
    if (!ok || l.empty() || static_cast<int32_t>(l.size()) >= *length) { *length = 0; return 1; }
    std::memcpy(name, l.data(), l.size());
    name[l.size()] = '\0';
    *length = static_cast<int32_t>(l.size());
    return 1;
}
int STSGNC(const int32_t*, const int32_t*, const int32_t*, int32_t* interrupt) {
    *interrupt = interrupted ? 1 : 0; return 1;
}
int STSMEM(const int32_t*, const int32_t*) { return 1; }
int RECORD(TVRTYPE*, const int32_t*) { return 1; }
int EBOX(const int32_t*) { return 1; }
int GOTOLF(const int32_t*) { return 1; }
int WARN(const char* text, int, int32_t* cancel) {
    std::fflush(stdout);
    std::fputs(text, stdout); std::fputs("\n", stdout);
    *cancel = 0;
    if (interactive) {
        std::string l;
        if (read_line(l, "OK to continue (Y/N)? ") && !l.empty() && (l[0] == 'n' || l[0] == 'N')) *cancel = 1;
    }
    return 1;
}
int WINDOZ() { return 1; }
int GETPTRVALS(const int32_t*, const int32_t* ptrno, const int32_t* count, double* dest) {
    return hostptr::get(pointers(), *ptrno, *count, dest);
}
int PUTPTRVALS(const int32_t*, const int32_t* ptrno, const int32_t* count, const double* src) {
    hostptr::Table& t = pointers();
    if (hostptr::put(t, *ptrno, *count, src) != 0) return 1;
    if (t.active && !hostptr::save(t, std::getenv("TAVRO_POINTERS"))) return 1;
    return 0;
}
// A result of 0 tells the engine that the user's function ran.
int CALLUSER(const int32_t* argc, const double* args, double* result) {
    return call_user(argc, args, result) ? 0 : 1;
}
int TSBPOST(TVRTYPE*, const int32_t*, const char*, int) { return 1; }
int TSBUPDT(const int32_t*) { return 1; }
int TSBREMV() { return 1; }
int NWATSUPC(const int32_t*, int32_t* slvint, double*) { slvint[5] = interrupted ? 1 : 0; return 1; }
int WATSUPGEN(const int32_t* h, int32_t* si, double* sr) { return NWATSUPC(h, si, sr); }
int CLRSOLVETIME() { return 1; }
int CLRSTAT(const int32_t*) { return 1; }
int CLRSTS(const int32_t*) { return 1; }
// The engine asks run-time values itself on this host (it is not the windowed one).
int GETRTIC(const char*, int, const int32_t*, double* value, int32_t* cancel) {
    *value = 0; *cancel = 1;
    return 1;
}
int DUINCM(const int32_t*, const int32_t*) { return 1; }
int LOADW() { return 1; }
int NULLNAME() { return 1; }
int RECVAR(const char*, int, const double*, const double*) { return 1; }
int SETPANE0LOCK(const char*, int) { return 1; }
int SETPANE0UNLOCK(const char*, int) { return 1; }
}
