// exactanswer.h - a small linear model settled in rational arithmetic when no floating-point
// solve's certificate checks.
#pragma once
#include "form/clpform.h"
#include "exact/exactlp.h"
#include "api/model.h"

// exactForm - t, with m's matrix, sides and objective, as the rational simplex's program,
// stopped by the host's call-back and by the linear solve's time limit (the user's), counted
// from now.
void exactForm(pvModelRec& m, const CoinForm& t, ExactForm& f);
// exactLpOutcome - t (the model as it stands) solved in rationals when it is small enough: Clp's
// status (0 optimal, 1 infeasible, 2 unbounded) with the outcome in r, else -1 (also when the
// host's call-back stops it).
int exactLpOutcome(pvModelRec& m, const CoinForm& t, ExactOutcome& r);
// exactCheck - the floating-point optimum of t at x (per column) with its basis checked in
// rationals when the model is small enough: the basis's exact solution, carried on by the
// rational simplex when it is not optimal, or else the model solved in rationals afresh. 0 when
// the point stands as it is (the model too large to check, the check cut short by its limits
// or the call-back, the basis exactly optimal with the point within a part in 1e9 of its
// exact solution, or data infeasible only within the rounding of reading them), 1 when r holds
// the exact outcome that must be given instead.
int exactCheck(pvModelRec& m, const CoinForm& t, const std::vector<double>& x,
               const std::vector<unsigned char>& basis, ExactOutcome& r);
// keepExact - the outcome r as the model's point, slacks, duals, reduced costs, basis and
// objective in the model's sense and units.
void keepExact(pvModelRec& m, const CoinForm& t, const ExactOutcome& r);
