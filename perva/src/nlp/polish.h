// polish.h - a nonlinear optimum finished on the rows and bounds that hold at it.
#pragma once
#include "api/model.h"
#include "nlp/nlpcheck.h"

class NlpRows;

// polishActive - the checked optimum r carried onto the rows and bounds that hold at it, as a
// quadratic one's step carries it there at once: the rows and bounds its point and multipliers
// tell are holding are held at equality, the other columns and the held rows' multipliers are
// solved for by Newton's method to the rounding of their terms, and the set is mended where
// that ends past a bound or outside a row (held from then on) or with a multiplier of the wrong
// sign (let go). The point found replaces r's only where it passes the check of an optimum
// (kktHolds), no row ends further outside than at r and its objective is no worse beyond the
// optimality tolerance (id 207); true then. The interior-point method ends a little inside the
// bounds and rows that hold, by more than a report's digits where their multipliers are small.
bool polishActive(pvModelRec& m, NlpRows& rows, NlpPoint& r);
