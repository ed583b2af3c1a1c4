// lattice.h - integer columns tied by equality rows, taken over the lattice of their whole
// solutions.
#pragma once
#include <vector>

#include "api/api.h"
#include "form/form.h"

namespace pv::mip {

// Lattice - the whole values of the integer columns cols that the equality rows allow (with
// real values of the continuous columns in those rows): x0 + K z for whole z, K's columns in
// basis. rest: the model's other columns.
struct Lattice {
  std::vector<int> cols, rest;
  std::vector<double> x0;
  std::vector<std::vector<double>> basis;  // each a vector over cols
};

// What wholeLattice found: nothing to take over (no equality row ties an integer column open on
// a side, the data are not decimal, the numbers grow too large), no whole solution, or a lattice.
enum class LatticeKind { none, empty, found };

// wholeLattice - the lattice of the equality rows of m with integer columns, when one of those
// columns has no bound on a side in f.
LatticeKind wholeLattice(const pvModelRec& m, const form::CoinForm& f, Lattice& lat);
// latticeModel - the model over the lattice: the other columns first, then one free integer
// column per basis vector; the model's rows, then rows for the bounds of the lattice's columns.
void latticeModel(const pvModelRec& m, const Lattice& lat, pvModelRec& sub);
// fromLattice - the model's point of a point y of latticeModel's (its lattice coordinates
// rounded to whole numbers).
std::vector<double> fromLattice(const pvModelRec& m, const Lattice& lat, const double* y);

}  // namespace pv::mip
