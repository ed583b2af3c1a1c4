// The probability and queueing kernels as the generator calls them: arguments and results by
// reference, results in the last arguments; a result below -1e-30 (for GAMLNF a violation
// above 1e-30) marks an argument outside the domain.
#pragma once

void PSNFUN(double& z, double& f, double& zcopy);
void GAMLNF(double& x, double& r, double& viol);
void PPSFUN(double& lam, double& x, double& f, double& w1, double& w2, double& loss, double& aux);
void PBNFUN(double& n, double& p, double& x, double& f, double& aux);
void PHGFUN(double& pop, double& good, double& n, double& x, double& f, double& aux);
void PELFUN(double& a, double& c, double& f, double& aux);
void PEBFUN(double& a, double& c, double& f, double& aux);
void PFSFUN(double& c, double& k, double& a, double& f, double& aux);
void PTDFUN(double& t, double& nu, double& f, double& aux);
void PCXFUN(double& nu, double& x, double& f, double& aux);
void PFDFUN(double& n1, double& n2, double& x, double& f, double& aux);
