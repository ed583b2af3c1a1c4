// CVStream - the graph value store: while a graph of solution values is being collected, every
// item of the solution report arrives here through RECVAR with its name and two values.
#pragma once
#include <cstdint>

class CVStream {
public:
    CVStream();
    ~CVStream();
    CVStream(const CVStream&) = delete;
    CVStream& operator=(const CVStream&) = delete;

    void Clear();
    int32_t Add(const char* name, double value, double second);
    void Finish();

    int32_t recording = 0;
    double* secondValues = nullptr;
    double* values = nullptr;
    double lower, upper;
    char* names = nullptr;
    char** nameIndex = nullptr;
    int32_t count = 0;
    int32_t namesUsed = 0;
    int32_t capacity = 0;
    int32_t namesCapacity = 0;
};

// TheVStream - the application's one store.
CVStream& TheVStream();
