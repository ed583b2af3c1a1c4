// Structural analyser state of the context record that outlives one analysis: the rows solved
// with a root that is not unique (reported by message 66 and the solution report).
#pragma once
#include <cstdint>

struct CtxAnalyser {
    int32_t HNURLS, NUMNUR, NURCAP;   // NURLST: (row, variable) pairs, count of pairs, capacity
};
