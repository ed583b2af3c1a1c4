// The graph value store.
#include "vstream.h"
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Clear sets lower and upper to their defaults; the header gives them no initial values.
CVStream::CVStream() { Clear(); }
CVStream::~CVStream() { Clear(); }

// Function-local static, created on the first call.
CVStream& TheVStream() {
    static CVStream store;
    return store;
}

// Clear - releases everything; recording off, no bounds.
void CVStream::Clear() {
    // std::free ignores null, so Clear works on a new or an already cleared store.
    std::free(values);
    std::free(secondValues);
    std::free(names);
    std::free(nameIndex);
    values = secondValues = nullptr;
    names = nullptr;
    nameIndex = nullptr;
    count = namesUsed = capacity = namesCapacity = 0;
    recording = 0;
    lower = -DBL_MAX;
    upper = DBL_MAX;
}

// Add - one entry; 0 when not recording or out of memory (the store is then emptied), 1 when
// taken or skipped for lying outside the bounds.
int32_t CVStream::Add(const char* name, double value, double second) {
    if (!recording) return 0;
    // The bounds are inclusive. NaN or an out-of-range value returns 1 without being stored.
    if (std::isnan(value) || value < lower || value > upper) return 1;
    if (count >= capacity) {
        // Growth goes 0 to 64, then 64 to 128, and doubles after that.
        const int32_t cap = capacity > 32 ? capacity * 2 : 64;
        auto* v = static_cast<double*>(std::realloc(values, sizeof(double) * cap));
        if (v) values = v;
        // secondValues is grown only when values grew. On either failure, Clear frees both.
        auto* s = v ? static_cast<double*>(std::realloc(secondValues, sizeof(double) * cap)) : nullptr;
        if (s) secondValues = s;
        if (!v || !s) { Clear(); return 0; }
        capacity = cap;
    }
    values[count] = value;
    secondValues[count] = second;
    ++count;
    // Names are stored back to back, each with its terminator; the kth name belongs to the kth
    // value pair.
    const int32_t n = static_cast<int32_t>(std::strlen(name)) + 1;
    if (namesUsed + n > namesCapacity) {
        // Example: namesUsed 600, namesCapacity 640 and a 99-character name (n 100) give cap 1280.
        int32_t cap = namesCapacity > 320 ? namesCapacity * 2 : 640;
        while (cap < namesUsed + n) cap *= 2;
        auto* b = static_cast<char*>(std::realloc(names, static_cast<size_t>(cap)));
        if (!b) { Clear(); return 0; }
        names = b;
        namesCapacity = cap;
    }
    std::memcpy(names + namesUsed, name, static_cast<size_t>(n));
    namesUsed += n;
    return 1;
}

// Finish - trims the arrays to what is used and builds the name index.
void CVStream::Finish() {
    // With no entries, Clear also switches recording off.
    if (count == 0) { Clear(); return; }
    // If a shrinking realloc fails, the larger block is kept.
    if (auto* v = static_cast<double*>(std::realloc(values, sizeof(double) * count))) values = v;
    if (auto* s = static_cast<double*>(std::realloc(secondValues, sizeof(double) * count))) secondValues = s;
    if (auto* b = static_cast<char*>(std::realloc(names, static_cast<size_t>(namesUsed)))) names = b;
    capacity = count;
    namesCapacity = namesUsed;
    std::free(nameIndex);
    nameIndex = static_cast<char**>(std::malloc(sizeof(char*) * count));
    if (!nameIndex) { Clear(); return; }
    int32_t k = 0;
    nameIndex[k++] = names;
    // Example: names "ab\0c\0", namesUsed 5, count 2: index 0 points at names, and the NUL at i 2
    // gives names+3. The final terminator is never scanned.
    for (int32_t i = 0; i < namesUsed - 1 && k < count; ++i)
        if (names[i] == '\0') nameIndex[k++] = names + i + 1;
    while (k < count) nameIndex[k++] = names + namesUsed - 1;
}
