// Quasi-random numbers for @QRAND: a stratified sample of N points in D dimensions.
#pragma once
#include <cstdint>

// URAND2 - the next uniform value in [0, 1); advances the seed.
double URAND2(int32_t& seed);
// QRANDS - fills x (n x d values, point after point) with stratified values in [0, 1); k holds
// d integers and u n doubles of work space. Returns 0.
int32_t QRANDS(int32_t n, int32_t d, double* x, int32_t& seed, int32_t* k, double* u);
// QRANDF - the compiler's entry: QRANDS with the same arguments.
int32_t QRANDF(int32_t n, int32_t d, double* x, int32_t& seed, int32_t* k, double* u);
