// checkedsearch.h - a branch and bound of our own that proves an integer model has no point:
// every node it closes is closed on a certificate checked on that node's own relaxation.
#pragma once
#include <functional>
#include <vector>

#include "api/api.h"
#include "form/form.h"

namespace pv::mip {

// The outcome of checkedSearch: PVSTATUS_INFEASIBLE when every node is closed on a checked
// certificate, PVSTATUS_FEASIBLE with x a point of the model that holds (its integer columns
// whole), PVSTATUS_UNFINISHED when the work runs out, a relaxation is not settled with no
// integer column left to split, or the caller asks to stop.
struct CheckedOutcome {
  int status = PVSTATUS_UNFINISHED;
  std::vector<double> x;
  long nodes = 0, iterations = 0;
};

// checkedSearch - whether the model m in the form g (of scale 1; its objective aside) has a
// point with whole integer columns, within nodes nodes and pivots simplex iterations; halt is
// asked at every node and ends the search when true.
CheckedOutcome checkedSearch(pvModelRec& m, const form::CoinForm& g, long nodes, long pivots,
                             const std::function<bool()>& halt);

}  // namespace pv::mip
