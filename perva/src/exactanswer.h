// exactanswer.h - a small linear model settled in rational arithmetic when no floating-point
// solve's certificate checks.
#pragma once
#include "clpform.h"
#include "exactlp.h"
#include "model.h"

// exactOutcome - t (the model as it stands) solved in rationals when it is small enough: Clp's
// status (0 optimal, 1 infeasible, 2 unbounded) with the outcome in r, else -1.
int exactOutcome(const pvModelRec& m, const CoinForm& t, ExactOutcome& r);
// keepExact - the outcome r as the model's point, slacks, duals, reduced costs, basis and
// objective in the model's sense and units.
void keepExact(pvModelRec& m, const CoinForm& t, const ExactOutcome& r);
