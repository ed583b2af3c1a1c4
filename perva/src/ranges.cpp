// ranges.cpp - ranging at the optimal basis: objective coefficients and right-hand sides of
// a linear model, and of the linearisation of a quadratic or nonlinear model at its optimum.
#include <algorithm>
#include <cmath>

#include <coin/CoinPackedMatrix.hpp>

#include "clpform.h"
#include "nlp.h"
#include "nlprows.h"

namespace {

// fromCoin - a Clp amount as ours: 1e30 when unlimited; a finite one divided by scale (the
// scale of the model that the amount belongs to).
double fromCoin(double v, double scale = 1) { return std::fabs(v) >= 1e29 ? PV_INFINITY : v / scale; }

// Ranges of an optimal LP in the model's own sense.
struct Ranging {
  std::vector<double> objdec, objinc, rowdec, rowinc, valdec, valinc;
};

// rangeLp - ranges of the optimal Clp solve s of a model with sense and row types of m, whose
// right-hand sides and bounds were scaled by scale and whose objective by objScale: the ranges
// of amounts are the scaled model's over scale, those of the objective's coefficients over
// objScale.
void rangeLp(const pvModelRec& m, ClpSimplex& s, double scale, double objScale, Ranging& r) {
  const int n = m.n, M = m.m;
  std::vector<int> which(n + M);
  for (int k = 0; k < n + M; ++k) which[k] = k;
  std::vector<double> inc(n + M), dec(n + M);
  std::vector<int> si(n + M), sd(n + M);
  s.dualRanging(n, which.data(), inc.data(), si.data(), dec.data(), sd.data());
  r.objdec.resize(n);
  r.objinc.resize(n);
  for (int j = 0; j < n; ++j) {
    // Clp ranges the costs of the minimisation; a maximisation's coefficients are their negatives
    r.objinc[j] = fromCoin(m.sense > 0 ? inc[j] : dec[j], objScale);
    r.objdec[j] = fromCoin(m.sense > 0 ? dec[j] : inc[j], objScale);
  }
  s.primalRanging(n + M, which.data(), inc.data(), si.data(), dec.data(), sd.data());
  r.valinc.assign(inc.begin(), inc.begin() + n);
  r.valdec.assign(dec.begin(), dec.begin() + n);
  for (int j = 0; j < n; ++j) {
    r.valinc[j] = fromCoin(r.valinc[j], scale);
    r.valdec[j] = fromCoin(r.valdec[j], scale);
  }
  r.rowdec.resize(M);
  r.rowinc.resize(M);
  const double* act = s.primalRowSolution();
  for (int i = 0; i < M; ++i) {
    if (s.getRowStatus(i) == ClpSimplex::basic) {
      // an inactive row: its rhs may move away freely and towards the activity up to it
      double rhs = m.contype[i] == 'L' ? s.getRowUpper()[i] : s.getRowLower()[i];
      double gap = std::fabs(rhs - act[i]) / scale;
      r.rowinc[i] = m.contype[i] == 'L' ? PV_INFINITY : gap;
      r.rowdec[i] = m.contype[i] == 'L' ? gap : PV_INFINITY;
    } else {
      // a binding row moves with its rhs as far as the basis stays feasible
      r.rowinc[i] = fromCoin(inc[n + i], scale);
      r.rowdec[i] = fromCoin(dec[n + i], scale);
    }
  }
}

// optimalLp - solves the linear model again from its optimal basis; objScale: that of the
// objective the simplex has.
int optimalLp(pvModelRec& m, ClpSimplex& s, double& objScale) {
  if (m.nonlinear || !m.quad.empty()) return PVERR_NOT_LINEAR;
  if (m.basis.size() != (size_t)(m.n + m.m) || m.status != PVSTATUS_GLOBAL_OPTIMUM)
    return PVERR_NO_SOLUTION;
  CoinForm f;
  coinForm(m, f, m.lpScale);
  objScale = f.objScale;
  loadClp(s, m, f);
  s.scaling(0);  // ranges of the scaled model carry the tolerances of the scaling
  std::copy(m.basis.begin(), m.basis.end(), s.statusArray());
  std::vector<double> x(m.x);
  for (double& v : x) v *= m.lpScale;
  s.setColSolution(x.data());
  s.primal(1);
  // Clp widens each range by its dual tolerance: keep that below what a report shows
  s.setDualTolerance(1e-12);
  return s.status() == 0 ? 0 : PVERR_SOLVER_FAILED;
}

// copyOut - a range array to the caller's, when asked for.
void copyOut(const std::vector<double>& v, double* out) {
  if (out) std::copy(v.begin(), v.end(), out);
}

// lpRanges - one pair of ranges (decrease, increase) of an optimal linear model.
int lpRanges(pvModel model, std::vector<double> Ranging::*dec, std::vector<double> Ranging::*inc,
             double* decrease, double* increase) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  try {
    ClpSimplex s;
    double objScale;
    if (int err = optimalLp(*model, s, objScale)) return err;
    Ranging r;
    rangeLp(*model, s, model->lpScale, objScale, r);
    copyOut(r.*dec, decrease);
    copyOut(r.*inc, increase);
    return 0;
  } catch (...) {
    return PVERR_SOLVER_FAILED;
  }
}

}  // namespace

extern "C" {

// PVgetObjectiveRanges - how far each objective coefficient may fall and rise with the
// optimal basis unchanged.
int PVgetObjectiveRanges(pvModel model, double* decrease, double* increase) {
  return lpRanges(model, &Ranging::objdec, &Ranging::objinc, decrease, increase);
}

// PVgetConstraintRanges - how far each right-hand side may fall and rise with the optimal
// basis unchanged.
int PVgetConstraintRanges(pvModel model, double* decrease, double* increase) {
  return lpRanges(model, &Ranging::rowdec, &Ranging::rowinc, decrease, increase);
}

// PVgetNLPRanges - the ranges of the linearisation at the optimum of a quadratic or nonlinear
// model (of the model itself when it is linear): column values, right-hand sides and
// objective coefficients (the gradient's entries), each as decrease and increase.
int PVgetNLPRanges(pvModel model, double* valdec, double* valinc, double* rowdec,
                   double* rowinc, double* objdec, double* objinc) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  pvModelRec& m = *model;
  try {
    ClpSimplex s;
    double objScale, scale = m.lpScale;
    if (!m.nonlinear && m.quad.empty()) {
      if (int err = optimalLp(m, s, objScale)) return err;
    } else {
      if (!m.haveDual || (m.status != PVSTATUS_GLOBAL_OPTIMUM &&
                          m.status != PVSTATUS_LOCAL_OPTIMUM))
        return PVERR_NO_SOLUTION;
      NlpRows rows(m);
      std::vector<int> ir(rows.nnzJac()), jc(rows.nnzJac());
      std::vector<double> jv(rows.nnzJac()), grad(m.n), act(m.m);
      rows.jacPattern(ir.data(), jc.data());
      if (rows.jacobian(m.x.data(), jv.data()) || rows.objGradient(m.x.data(), grad.data()))
        return PVERR_NUMERIC;
      for (int i = 0; i < m.m; ++i)
        if (rows.value(i, m.x.data(), &act[i])) return PVERR_NUMERIC;
      // row i of the linearisation: J_i x compared with rhs - g_i(x*) + J_i x*
      // (scaled as a linear model is when its right-hand sides or bounds are large)
      std::vector<double> shift(m.m, 0.0), rhs(m.m);
      for (size_t k = 0; k < jv.size(); ++k) shift[ir[k]] += jv[k] * m.x[jc[k]];
      double size = largestBound(m);
      for (int i = 0; i < m.m; ++i) {
        rhs[i] = m.rhs[i] - act[i] + shift[i];
        size = std::max(size, std::fabs(rhs[i]));
      }
      scale = downScale(size);
      CoinForm f;
      coinForm(m, f, scale);
      for (int j = 0; j < m.n; ++j) f.obj[j] = m.sense * grad[j];
      f.objScale = objScale = scaleObjective(f.obj);
      for (int i = 0; i < m.m; ++i) {
        if (f.rowlb[i] > -COIN_DBL_MAX) f.rowlb[i] = rhs[i] * scale;
        if (f.rowub[i] < COIN_DBL_MAX) f.rowub[i] = rhs[i] * scale;
      }
      CoinPackedMatrix a(true, ir.data(), jc.data(), jv.data(), (int)jv.size());
      a.setDimensions(m.m, m.n);
      s.loadProblem(a, f.collb.data(), f.colub.data(), f.obj.data(), f.rowlb.data(),
                    f.rowub.data());
      s.setLogLevel(0);
      std::vector<double> x(m.x);
      for (double& v : x) v *= scale;
      s.setColSolution(x.data());
      s.primal();
      s.setDualTolerance(1e-12);
      if (s.status() != 0) return PVERR_SOLVER_FAILED;
    }
    Ranging r;
    rangeLp(m, s, scale, objScale, r);
    copyOut(r.valdec, valdec);
    copyOut(r.valinc, valinc);
    copyOut(r.rowdec, rowdec);
    copyOut(r.rowinc, rowinc);
    copyOut(r.objdec, objdec);
    copyOut(r.objinc, objinc);
    return 0;
  } catch (...) {
    return PVERR_SOLVER_FAILED;
  }
}

}  // extern "C"
