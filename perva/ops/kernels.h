// kernels.h - the probability, queueing and sampling-distribution kernels behind @PSN, @PSL,
// @LGM, @PPS, @PPL, @PBN, @PHG, @PEL, @PEB, @PFS, @PTD, @PCX and @PFD.
//
// Plain functions of doubles shared by the engine and the solver library, so that both evaluate
// them alike. A kernel reports an argument outside its function's domain by a negative result
// (a "penalty") whose size grows with the violation; callers treat a result below -1e-30 as an
// evaluation error (for GAMLNF: a violation above 1e-30). Non-integer values are accepted where
// the function is defined for integers only, by linear interpolation between neighbouring
// integers. Most kernels also return an auxiliary value that the row evaluator adds to a
// running total.
#pragma once
#include <cstdint>

namespace tavops::kernels {

// ABSONE - |x| + 1.
double ABSONE(double x);

// PSNFUN - cumulative standard normal (polynomial approximation); zcopy receives z itself.
void PSNFUN(double z, double& f, double& zcopy);

// GAMLNF - ln Gamma(x); violation > 0 when x is outside the domain (x <= 8e-8).
void GAMLNF(double x, double& result, double& violation);

// PPSFUN - Poisson distribution F and linear loss L at x for mean lambda, with the auxiliary.
void PPSFUN(double lambda, double x, double& f, double& loss, double& aux);

// PBNFUN - binomial distribution at x for n trials of probability p (n may be fractional).
void PBNFUN(double n, double p, double x, double& f, double& aux);

// PBNPRB - binomial distribution at x for an integer number of trials n.
double PBNPRB(double n, double p, double x);

// PHGFUN - hypergeometric distribution at x: population bigN, good items good, sample n.
void PHGFUN(double bigN, double good, double n, double x, double& f, double& aux);

// PHGPRB - hypergeometric distribution at x for an integer sample size n.
void PHGPRB(double bigN, double good, int32_t n, double x, double& f, double& aux);

// PELFUN - Erlang loss probability for offered load a and c servers.
void PELFUN(double a, double c, double& f, double& aux);

// PEBFUN - Erlang delay (busy) probability for offered load a and c servers.
void PEBFUN(double a, double c, double& f, double& aux);

// PFSFUN - expected number in a finite-source system: c servers, k customers, offered load a.
void PFSFUN(double c, double k, double a, double& f, double& aux);

// PFSITR - expected number in the finite-source birth-and-death chain from a start state.
double PFSITR(int32_t c, double k, double a, int32_t start);

// PTDFUN - Student t distribution at t for nu degrees of freedom.
void PTDFUN(double t, double nu, double& f, double& aux);

// PTDSER - t distribution for integer nu; err = 1 when nu < 1.
void PTDSER(double t, int32_t nu, double& f, int32_t& err);

// PCXFUN - chi-square distribution at x for nu degrees of freedom.
void PCXFUN(double nu, double x, double& f, double& aux);

// PCXSER - chi-square distribution for integer nu; err = 1 when nu < 1.
void PCXSER(int32_t nu, double x, double& f, int32_t& err);

// PFDFUN - F distribution at x for nu1 and nu2 degrees of freedom.
void PFDFUN(double nu1, double nu2, double x, double& f, double& aux);

// PFDSUM - F distribution for integer degrees of freedom; aux = x - 1.
void PFDSUM(int32_t nu1, int32_t nu2, double x, double& f, double& aux);

}  // namespace tavops::kernels
