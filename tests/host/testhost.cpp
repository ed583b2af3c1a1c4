// The in-process test host.
#include "testhost.h"
#include "commands/commands.h"
#include "solve/solver.h"
#include "core/status.h"
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include "core/hostcb.h"
#include "core/memory.h"

#if defined(__SANITIZE_ADDRESS__)
#define TESTHOST_HEAP_ARRAY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESTHOST_HEAP_ARRAY 1
#endif
#endif

namespace testhost {
State& state() { static State s; return s; }
// Copy-assigning a default-constructed State empties every queue and record, sets the counters
// back to zero and clears the pointer table, so each test starts from the defaults given in the
// header.
void reset() { state() = State(); }
std::vector<int> messages() {
    std::vector<int> out;
    for (const std::string& l : state().lines) {
        auto p = l.find("[Error Code:");
        // The marker "[Error Code:" is 12 characters long, so the number is read from just past
        // it; stoi skips leading blanks and stops at the first non-digit, so "[Error Code:  57]"
        // yields 57.
        if (p != std::string::npos) out.push_back(std::stoi(l.substr(p + 12)));
    }
    return out;
}

Engine::Engine(int64_t bytes) {
    ctx = static_cast<TVRTYPE*>(std::calloc(1, SIZEOFTVRTYPE()));
    INIT(*ctx);
    // Zero pages mapped for this engine alone: only the pages it touches are made, and nothing
    // clears the whole array again for each test (as memory from the heap would need). Under
    // AddressSanitizer it comes from the heap, whose guarded ends catch a write past the array.
    mapped = static_cast<size_t>(bytes / 8 + 1) * 8;
#ifdef TESTHOST_HEAP_ARRAY
    void* p = std::calloc(mapped, 1);
    // A failed calloc is turned into MAP_FAILED so that one check below serves both ways of
    // getting the array.
    if (!p) p = MAP_FAILED;
#else
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
#endif
    if (p == MAP_FAILED) {
        // The constructor throws, so no destructor runs; the context record has to be released
        // here.
        std::free(ctx);
        throw std::bad_alloc();
    }
    storage = static_cast<int64_t*>(p);
    // The engine sees the same zeroed storage as 32-bit words.
    wa = reinterpret_cast<int32_t*>(storage);
    int32_t usr = 0;
    TAVRSTART(wa, *ctx, bytes, usr);
    CREATEPERVA(*ctx);
}
Engine::~Engine() {
    // INTMEM and DELETEPERVA both take the context record, so it is freed only after them, and the
    // array is released last.
    INTMEM(wa, *ctx);   // the heap buffers of the model tables go, as the engine releases them
    DELETEPERVA(*ctx);
    std::free(ctx);
#ifdef TESTHOST_HEAP_ARRAY
    std::free(storage);
#else
    munmap(storage, mapped);
#endif
}
}  // namespace testhost

using testhost::state;

namespace {
// hostpoll - one interrupt poll of the engine or the solver: the flag to hand back.
int hostpoll() {
    auto& s = testhost::state();
    // An interrupt_after of 0 turns the count off. Once it is reached, interrupt stays 1 for every
    // later poll: with interrupt_after 3, polls 1 and 2 return 0 and polls 3 onward return 1.
    if (++s.polls >= s.interrupt_after && s.interrupt_after > 0) s.interrupt = 1;
    return s.interrupt;
}
}  // namespace

extern "C" {
int EVENTLOOP(char* line, int32_t* count, int32_t* quit) {
    auto& s = state();
    *count = 0; *quit = 0;
    // With no input left, the line is empty, and quit is asked only when quit_when_empty is set.
    if (s.input.empty()) { if (s.quit_when_empty) *quit = 1; return 1; }
    std::string l = s.input.front(); s.input.pop_front();
    // Lines are cut to 200 characters and copied without a terminator; count carries the length.
    if (l.size() > 200) l.resize(200);
    std::memcpy(line, l.data(), l.size());
    *count = static_cast<int32_t>(l.size());
    return 1;
}
int READCL(char* line) {
    auto& s = state();
    line[0] = 0;
    // Zeroing the first character makes an empty lastcl read as an empty line.
    std::memcpy(line, s.lastcl.data(), s.lastcl.size() < 200 ? s.lastcl.size() : 200);
    return 1;
}
int GETRSPC(const char*, int, char* line, int, int32_t* count) {
    auto& s = state();
    *count = 0;
    if (s.responses.empty()) return 1;
    std::string r = s.responses.front(); s.responses.pop_front();
    std::strcpy(line, r.c_str());
    *count = static_cast<int32_t>(r.size());
    return 1;
}
int TEXTOUTF(const char* text, int, const int32_t* flag) {
    auto& s = state();
    // A partial write (flag 0) builds up lastcl, and a complete line clears it, so READCL answers
    // with what has been written since the last complete line.
    if (*flag) { s.lines.emplace_back(text); s.window += text; s.window += '\n'; s.lastcl.clear(); }
    else { s.window += text; s.lastcl += text; }
    return 1;
}
int PRINTB() { state().printb_calls++; return 1; }
int MORE() { state().more_calls++; return 1; }
int PAWS(TVRTYPE*, const char*, int, const int32_t*) { return 1; }
int FGETFILENAME2(const int32_t*, int32_t* length, char* name, int) {
    auto& s = state();
    // A name whose length is not below *length is consumed but not handed over. With *length 10,
    // "abcdefghij" gives length 0, and the next call gets the name after it.
    if (s.filenames.empty() || static_cast<int32_t>(s.filenames.front().size()) >= *length) {
        *length = 0; if (!s.filenames.empty()) s.filenames.pop_front(); return 1;
    }
    std::string f = s.filenames.front(); s.filenames.pop_front();
    std::strcpy(name, f.c_str());
    *length = static_cast<int32_t>(f.size());
    return 1;
}
int STSGNC(const int32_t*, const int32_t* item, const int32_t* value, int32_t* interrupt) {
    state().stsgnc_calls.emplace_back(*item, *value);
    *interrupt = hostpoll();
    return 1;
}
int STSMEM(const int32_t* fw, const int32_t* size) {
    state().stsmem_free = *fw; state().stsmem_size = *size; return 1;
}
int RECORD(TVRTYPE*, const int32_t* on) { state().record_calls.push_back(*on); return 1; }
int EBOX(const int32_t* n) { state().ebox_calls.push_back(*n); return 1; }
int GOTOLF(const int32_t* line) { state().gotolf_calls.push_back(*line); return 1; }
int WARN(const char* text, int, int32_t* cancel) {
    state().warn_texts.emplace_back(text); *cancel = state().warn_cancel; return 1;
}
int WINDOZ() { state().windoz_calls++; return 1; }
int GETPTRVALS(const int32_t*, const int32_t* ptrno, const int32_t* count, double* dest) {
    return hostptr::get(state().pointers, *ptrno, *count, dest);
}
int PUTPTRVALS(const int32_t*, const int32_t* ptrno, const int32_t* count, const double* src) {
    return hostptr::put(state().pointers, *ptrno, *count, src);
}
int CALLUSER(const int32_t*, const double*, double* result) { *result = 0; return 0; }
int TSBPOST(TVRTYPE*, const int32_t*, const char*, int) { return 1; }
int TSBUPDT(const int32_t*) { return 1; }
int TSBREMV() { return 1; }
int NWATSUPC(const int32_t*, int32_t* slvint, double*) { slvint[5] = hostpoll(); return 1; }
int WATSUPGEN(const int32_t* h, int32_t* si, double* sr) {
    NWATSUPC(h, si, sr);
    // This runs after the ordinary poll, so the load interrupt adds to the one hostpoll may
    // already have set in slvint[5].
    if (testhost::state().interrupt_in_load && si[SSLOAD] != 0) si[SSINTR] = 1;
    return 1;
}
int CLRSOLVETIME() { return 1; }
int CLRSTAT(const int32_t*) { return 1; }
int CLRSTS(const int32_t*) { return 1; }
int GETRTIC(const char*, int, const int32_t*, double* value, int32_t* cancel) {
    *value = 0; *cancel = 1; return 1;
}
int DUINCM(const int32_t*, const int32_t*) { return 1; }
int LOADW() { return 1; }
int NULLNAME() { return 1; }
int RECVAR(const char*, int, const double*, const double*) { return 1; }
int SETPANE0LOCK(const char* text, int n) {
    auto& s = state();
    // Each pane is kept with the poll count at the moment it went up; a negative n gives empty
    // text.
    s.panes.emplace_back(std::string(text, n > 0 ? n : 0), s.polls);
    if (!s.interrupt_pane.empty() && s.panes.back().first == s.interrupt_pane)
        s.interrupt_after = s.polls + s.interrupt_pane_after;
    return 1;
}
int SETPANE0UNLOCK(const char*, int) { return 1; }
}
