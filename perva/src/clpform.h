// clpform.h - the model in the form the COIN-OR solvers take.
#pragma once
#include <vector>

#include <coin/ClpSimplex.hpp>

#include "model.h"

// Arrays of the model in the solvers' form: a minimisation with row and column bounds.
struct CoinForm {
  std::vector<double> collb, colub, obj, rowlb, rowub;
  double objScale = 1;  // obj is the model's objective multiplied by this power of two
};

// toCoin - our infinity as the solvers' infinity.
double toCoin(double v);
// coinForm - bounds, objective (as a minimisation) and row bounds for the solvers.
void coinForm(const pvModelRec& m, CoinForm& f);
// loadClp - the model into a Clp simplex, quietly.
void loadClp(ClpSimplex& s, const pvModelRec& m, const CoinForm& f);
// emptyRowFails - true when a row without entries fails by its bounds alone (the simplex fails
// on such rows).
bool emptyRowFails(const pvModelRec& m, const CoinForm& f);
// feasibleLp - a point within the rows and bounds of f, without objective, into t: Clp's status
// (0 found, 1 none exists). The iterations are added up; stop (null: no progress reported) is
// set when the call-back asks to stop.
int feasibleLp(pvModelRec& m, const CoinForm& f, ClpSimplex& t, bool* stop, int& iterations);
// improvingRay - true when a direction that keeps the rows and finite bounds of f lowers its
// objective (checked, not trusted); stop as above.
bool improvingRay(pvModelRec& m, const CoinForm& f, bool* stop);
