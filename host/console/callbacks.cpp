// The console host's call-backs: command lines from standard input, output to standard output.
// Dialogs become prompts on the terminal; status call-backs are quiet.
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include "console.h"
#include "ptrtab.h"
#include "core/hostcb.h"

namespace console {
volatile std::sig_atomic_t interrupted = 0;
bool interactive = false;
namespace {
std::string lastline;        // the window's last line: what was written since the last line end
bool read_line(std::string& l) {
    std::fflush(stdout);
    if (!std::getline(std::cin, l)) return false;
    while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.pop_back();
    return true;
}
// Without a terminal the typed line is not on the screen: show it after a pending prompt so the
// output reads as a session transcript.
void echo_after_prompt(const std::string& l) {
    if (!interactive && !lastline.empty()) std::fputs((l + "\n").c_str(), stdout);
    lastline.clear();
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
}  // namespace
}  // namespace console

using namespace console;

extern "C" {
int EVENTLOOP(char* line, int32_t* count, int32_t* quit) {
    *count = 0; *quit = 0;
    std::string l;
    if (!read_line(l)) { *quit = 1; return 1; }
    interrupted = 0;
    echo_after_prompt(l);
    if (l.size() > 200) l.resize(200);
    std::memcpy(line, l.data(), l.size());
    *count = static_cast<int32_t>(l.size());
    return 1;
}
int READCL(char* line) {
    line[0] = 0;
    std::memcpy(line, lastline.data(), lastline.size() < 200 ? lastline.size() : 200);
    return 1;
}
int GETRSPC(const char* prompt, int, char* line, int, int32_t* count) {
    *count = 0;
    if (interactive) {
        const size_t n = std::strlen(prompt);
        std::fputs(prompt, stdout);
        if (n == 0 || prompt[n - 1] != ' ') std::fputs(" ", stdout);
        lastline = prompt;
    }
    std::string l;
    if (!read_line(l)) { if (interactive) std::fputs("\n", stdout); lastline.clear(); return 1; }
    echo_after_prompt(l);
    if (l.size() > 199) l.resize(199);
    std::strcpy(line, l.c_str());
    *count = static_cast<int32_t>(l.size());
    return 1;
}
int TEXTOUTF(const char* text, int, const int32_t* flag) {
    if (!*flag && !interactive) return 1;   // a prompt: shown only at a terminal
    std::fputs(text, stdout);
    if (*flag) { std::fputs("\n", stdout); lastline.clear(); }
    else lastline += text;
    return 1;
}
int PRINTB() { std::fflush(stdout); return 1; }
int MORE() {
    if (!interactive) return 1;
    std::fputs("--More--", stdout);
    std::string l; read_line(l);
    return 1;
}
int PAWS(TVRTYPE*, const char* text, int, const int32_t* count) {
    if (!interactive) return 1;
    if (*count >= 1) std::fwrite(text, 1, static_cast<size_t>(*count), stdout);
    else std::fputs("TAVRO has encountered a PAUSE commmand.  Please press the Resume button to proceed.", stdout);
    std::fputs("\n", stdout);
    std::string l; read_line(l);
    return 1;
}
int FGETFILENAME2(const int32_t* mode, int32_t* length, char* name, int) {
    if (interactive) {
        std::fputs(*mode == 1 ? "File Open ... " : "File Save As ... ", stdout);
        lastline = "File";
    }
    std::string l;
    if (!read_line(l) || l.empty() || static_cast<int32_t>(l.size()) >= *length) {
        lastline.clear(); *length = 0; return 1;
    }
    echo_after_prompt(l);
    std::strcpy(name, l.c_str());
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
        std::fputs("OK to continue (Y/N)? ", stdout);
        std::string l;
        if (read_line(l) && !l.empty() && (l[0] == 'n' || l[0] == 'N')) *cancel = 1;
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
int GETRTIC(const char* name, int, const int32_t* kind, double* value, int32_t* cancel) {
    *value = 0; *cancel = 1;
    std::printf("%s %s ", *kind == 2 ? "Please input an initial value for:" : "Please input a value for:", name);
    lastline = "Please";
    std::string l;
    if (!read_line(l)) { std::fputs("\n", stdout); lastline.clear(); return 1; }
    echo_after_prompt(l);
    char* end = nullptr;
    double v = std::strtod(l.c_str(), &end);
    if (end != l.c_str()) { *value = v; *cancel = 0; }
    return 1;
}
int DUINCM(const int32_t*, const int32_t*) { return 1; }
int LOADW() { return 1; }
int NULLNAME() { return 1; }
int RECVAR(const char*, int, const double*, const double*) { return 1; }
int SETPANE0LOCK(const char*, int) { return 1; }
int SETPANE0UNLOCK(const char*, int) { return 1; }
}
