// The in-process test host: every host call-back, over a state that tests set and inspect.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>
#include "core/context.h"
#include "ptrtab.h"

namespace testhost {

struct State {
    std::deque<std::string> input;      // lines that EVENTLOOP hands out, in order
    bool quit_when_empty = true;        // EVENTLOOP answers quit when input is used up
    std::vector<std::string> lines;     // complete lines written through TEXTOUTF(flag 1)
    std::string window;                 // everything written, "\n" after complete lines
    std::string lastcl;                 // what READCL answers
    std::deque<std::string> responses;  // GETRSPC answers (empty deque: cancel)
    std::deque<std::string> filenames;  // FGETFILENAME2 answers
    int more_calls = 0, printb_calls = 0, windoz_calls = 0;
    int interrupt = 0;                  // STSGNC / NWATSUPC hand this back
    int interrupt_after = 0;            // when positive: interrupt turns 1 at this many polls
    int polls = 0;                      // STSGNC and NWATSUPC calls so far
    int interrupt_in_load = 0;          // when set: WATSUPGEN asks for an interrupt while the solver takes the model
    std::vector<int> record_calls;      // RECORD on/off values
    std::vector<int> ebox_calls;        // EBOX message numbers
    std::vector<int> gotolf_calls;
    std::vector<std::pair<int, int>> stsgnc_calls;   // (item, value)
    std::vector<std::pair<std::string, int>> panes;  // SETPANE0LOCK texts, each with the polls before it
    std::string interrupt_pane;         // when this pane goes up: interrupt turns 1 at the
    int interrupt_pane_after = 0;       // interrupt_pane_after-th poll from then on
    int32_t stsmem_free = 0, stsmem_size = 0;
    int warn_cancel = 0; std::vector<std::string> warn_texts;
    hostptr::Table pointers;            // GETPTRVALS / PUTPTRVALS arrays (inactive: zeros)
};

State& state();
void reset();
// Message numbers written since the last reset, read from the message headers.
std::vector<int> messages();

// A context record after INIT, with a work array of the given number of bytes laid out
// (TAVRSTART). Owns both.
struct Engine {
    int64_t* storage;                   // 8-byte aligned words, zeros until the engine writes them
    size_t mapped;                      // bytes of storage
    TVRTYPE* ctx;
    int32_t* wa;
    explicit Engine(int64_t bytes = 4 << 20);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
};

}  // namespace testhost
