// clpform.h - the model in the form the COIN-OR solvers take.
#pragma once
#include <vector>

#include <coin/ClpSimplex.hpp>

#include "model.h"

// Arrays of the model in the solvers' form: a minimisation with row and column bounds.
struct CoinForm {
  std::vector<double> collb, colub, obj, rowlb, rowub;
};

// toCoin - our infinity as the solvers' infinity.
double toCoin(double v);
// coinForm - bounds, objective (as a minimisation) and row bounds for the solvers.
void coinForm(const pvModelRec& m, CoinForm& f);
// loadClp - the model into a Clp simplex, quietly.
void loadClp(ClpSimplex& s, const pvModelRec& m, const CoinForm& f);
