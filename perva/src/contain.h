// contain.h - work run in a child process, so that a library that asserts or faults in it ends
// the child and never the caller.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

// contained - runs work in a child process, which hands its numbers back through a pipe; the
// child writes nothing else (its error output goes nowhere, it leaves no core file) and ends
// without running exit handlers or flushing the caller's buffers. False when the child could not
// run, or ended (an assertion, a fault, an exception) without handing back its whole answer.
bool contained(const std::function<std::vector<int32_t>()>& work, std::vector<int32_t>& out);
