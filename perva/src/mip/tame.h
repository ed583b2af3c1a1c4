// tame.h - an integer model with large values made into one with the same points and optimum
// whose values the integer search can hold.
#pragma once
#include <vector>

#include "api/api.h"

namespace pv::mip {

// Taming - how a tamed model was made from its model: the continuous columns set aside with the
// rows that they alone can always meet.
struct Taming {
  std::vector<int> setAside;
  std::vector<char> rowDropped;  // m
  std::vector<double> shift;     // n: a point y of the tamed model is y + shift of the model
};

// tameModel - t made the model m with the same integer points and optimum in smaller values:
// bounds that the rows imply brought in (rounded outwards), big-M coefficients of binary columns
// cut to what the other terms of their rows can reach, continuous columns free of cost that can
// always meet their rows set aside with those rows, continuous columns held to a range far out
// (or, in no row, at the bound their cost prefers) moved by its start into the sides, and rows
// with large sides scaled down by powers of two. False when nothing changed.
bool tameModel(const pvModelRec& m, pvModelRec& t, Taming& w);
// untame - x, a point of the tamed model, made a point of m: each column set aside given the
// value that meets its rows at the other columns' values.
void untame(const pvModelRec& m, const Taming& w, std::vector<double>& x);

}  // namespace pv::mip
