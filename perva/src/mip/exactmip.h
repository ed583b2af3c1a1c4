// exactmip.h - the integer search in rationals: branch and bound over the rational simplex, for
// small linear integer models whose values span more magnitudes than a search in doubles holds
// together (sides of 1E24 beside coefficients of 1E-4), where that search cannot stand by its
// answer.
#pragma once
#include <cmath>
#include <vector>

#include "api/api.h"

namespace pv::mip {

// Limits of the search in rationals: its nodes and its work (the rational simplex's count,
// EXACT_FORM_WORK), within the model's own limits of nodes and time; where it goes first, before
// the search in doubles, and where it is the last way. Work, not seconds: the search ends at the
// same point on any machine at any load (some three and twenty seconds of a quiet one).
constexpr long EXACT_FIRST_NODES = 5000, EXACT_LAST_NODES = 50000;
constexpr long long EXACT_FIRST_WORK = 30000000, EXACT_LAST_WORK = 200000000;
constexpr long EXACT_LAST_TURN = 10000;  // the last search's turns of depth first

// The outcome of exactSearch: status PVSTATUS_GLOBAL_OPTIMUM with x the optimum (its integer
// columns whole numbers exactly, its continuous ones the rationals rounded), PVSTATUS_UNBOUNDED
// with x a whole point of a model whose relaxation is unbounded, PVSTATUS_INFEASIBLE when no
// node holds a whole point, PVSTATUS_UNFINISHED when it cannot decide (a relaxation beyond the
// rational simplex, a branch on a value beyond 2^53, the limits reached
// or the host's stop).
struct ExactMip {
  int status = PVSTATUS_UNFINISHED;
  std::vector<double> x;
  long nodes = 0, pivots = 0;
  long long work = 0;    // the rational simplex's work (EXACT_FORM_WORK)
  bool stopped = false;  // the host asked to stop
  bool timeUp = false;   // the model's time limit ended it
  bool beyond = false;   // a relaxation's integer column lay off a whole number beyond 2^53
  // where unfinished, the least cost a point of the search could have (the solvers' sense, the
  // model's units): its relaxation's at the root
  double bound = -HUGE_VAL;
  bool unbounded = false;  // the relaxation has no bound
};

// fitsExact - true when m is a linear model small enough for the rational simplex.
bool fitsExact(const pvModelRec& m);
// exactCompletion - x (a point of m, which fitsExact) with its integer columns at their whole
// values and its continuous ones made again in rationals on the model's decimals, the best for
// them (with anyPoint any that hold): false when none meet the rows (a side that lost digits
// taken at any decimal that reads as its double).
bool exactCompletion(pvModelRec& m, std::vector<double>& x, bool anyPoint);
// exactSearch - m (a linear integer model small enough for the rational simplex) searched in
// rationals within work (of the rational simplex), nodes nodes and the seconds that the model's
// time limit leaves (HUGE_VAL: none): every node's relaxation solved exactly and checked (an
// optimum or a certificate that it has no point), a node pruned only where its exact optimum is
// no better than the best whole point's, so that an optimum is exact on the model's doubles.
// Best bound first; with turn, until a first whole point, turns of turn nodes depth first and
// best bound first. With above (a point of m), only points better than it by more than the
// model's gaps are searched for: PVSTATUS_CUTOFF when there is none.
ExactMip exactSearch(pvModelRec& m, long long work, double seconds, long nodes, long turn = 0,
                     const std::vector<double>* above = nullptr);

}  // namespace pv::mip
