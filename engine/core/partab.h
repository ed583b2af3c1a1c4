// PARTAB - the parameter table: for every parameter its keyword, type, defaults, bounds, help
// line and the working field that holds its current value. Row k (1-based) belongs to parameter
// k; the table alone decides how many parameters there are (NPARMS), and PARVAL's entries past
// them stay 0.
#pragma once
#include <cstdint>
#include "ctx_params.h"

struct TVRTYPE;

extern const int32_t NPARMS;   // parameters in use: the rows of PARTAB

// Parameter types.
enum : int32_t {
    PTONOF = 0,    // on/off real (HURDLE): the flag in the integer entry, the value in the real one
    PTINT = 1,
    PTREAL = 2,
};

struct PARDEF {
    const char* key;            // 6 upper-case characters
    int32_t type;
    int32_t idef, imin, imax;   // integer default and bounds; imax -1: no upper limit
    float rdef, rmin, rmax;     // real default and bounds; rmax -1: no upper limit
    const char* help;           // the parameter's line in the help listing
    int32_t CtxParams::*ifld;   // working integer field (HURDLE: its on/off flag), or null
    float CtxParams::*rfld;     // working real field, or null
};

extern const PARDEF PARTAB[];

// The table entry of parameter k, 1 <= k <= NPARMS.
inline const PARDEF& parslot(int32_t k) { return PARTAB[k - 1]; }
// Upper bound of an integer parameter: imax, or OPENMX when it has no limit.
int32_t parimx(const PARDEF& p);
// Upper bound of a real parameter: rmax, or infval when it has no limit.
double parrmx(const PARDEF& p, double infval);
