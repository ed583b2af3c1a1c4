// lppath.h - the steps that the linear path (lppath.cpp) takes in order, and the state a linear
// solve hands from one step to the next.
#pragma once
#include <vector>

#include <coin/ClpSimplex.hpp>
#include <coin/CoinFinite.hpp>

#include "form/form.h"
#include "exact/exact.h"
#include "lp/lp.h"
#include "api/api.h"

namespace pv::lp {

// LpRun - one linear solve as its steps hand it on.
struct LpRun {
  LpRun(pvModelRec& model, int how)
      : m(model), method(how), presolve(api::intParam(model, PVPAR_PRESOLVE, 2) != 0), big(form::largestBound(model)) {
    form::coinForm(m, t);
  }
  pvModelRec& m;
  int method;             // 0 automatic, 1 primal, 2 dual, 3 barrier
  bool presolve;          // asked for, and paying on this model
  bool stop = false;      // the call-back or a limit stopped the solve
  double big;             // the largest side or bound
  double scale = 1;       // of the current pass
  ClpSimplex s;           // the simplex of the last pass
  form::CoinForm f, t;          // the form of the solve, and the model as it stands
  int cs = 0;             // Clp's status of the last pass
  int iterations = 0;
  int pc = -1;            // the proven status, -1 while none is
  Proven p;               // the proven outcome
  exact::ExactOutcome exact;     // the outcome in rationals, when one is given
};

// The linear path's steps (lpsolve.cpp).
int simplexPass(LpRun& r, int pass, int* status);
void settlePass(LpRun& r);
bool passEnds(LpRun& r, int pass);
int finishLp(LpRun& r, int* status);
void uniformForm(const pvModelRec& m, double scale, SolveForm& sf, form::CoinForm& f);
void mapped(const double* v, const std::vector<double>& mul, std::vector<double>& out);
int provenOutcome(pvModelRec& m, const form::CoinForm& t, ClpSimplex& s, int cs, const SolveForm& sf, Proven& p,
                  bool* stop);
int polishSimplex(ClpSimplex& s, int& iterations);
int rescaled(pvModelRec& m, const form::CoinForm& t, std::vector<double> xhat, bool level, Proven& p, bool* stop,
             int& iterations, Resolves& r);
int onFace(pvModelRec& m, const form::CoinForm& t, std::vector<double> y, bool costs, const std::vector<double>& xhat,
           Proven& p, bool* stop, Resolves& r);
int elasticCertificate(pvModelRec& m, const form::CoinForm& t, bool* stop, Proven& p, Resolves& r);

}  // namespace pv::lp
