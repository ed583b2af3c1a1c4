// The console host's own state, shared by its main program and its call-backs.
#pragma once
#include <csignal>
#include <cstdint>

namespace console {
extern volatile std::sig_atomic_t interrupted;   // set by SIGINT, handed to the engine's polls
extern volatile std::sig_atomic_t stopping;      // set by SIGTERM and SIGHUP: the run ends
extern bool interactive;                         // standard input is a terminal
bool refused();                                  // a line of the input was no text (too long, a NUL)
bool output_lost();                              // a write to the standard output failed
bool load_user_library();
bool call_user(const int32_t* argc, const double* args, double* result);
}
