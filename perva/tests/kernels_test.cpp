// Probability, queueing and sampling-distribution kernels: values against independently computed
// references (40-digit arithmetic or exact rationals), interpolation, and domain penalties.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kernels.h"
#include "ops_translate.h"
#include "tavops.h"

using namespace tavops::kernels;

namespace {

// Each kernel called as the model functions take their arguments; f is the main result.
double psn(double z) { double f, c; PSNFUN(z, f, c); return f; }
// Each wrapper takes its arguments in the order the model writes them and hands them on in the
// kernel's own order, which can differ: pbn(p, n, x) calls PBNFUN(n, p, x), pfs(a, c, k) calls
// PFSFUN(c, k, a) and ptd(nu, t) calls PTDFUN(t, nu).
double lgm(double x) { double r, v; GAMLNF(x, r, v); return r; }
double pps(double l, double x) { double f, lo, a; PPSFUN(l, x, f, lo, a); return f; }
// Runs the same kernel as pps but returns its second result instead of the first.
double ppl(double l, double x) { double f, lo, a; PPSFUN(l, x, f, lo, a); return lo; }
double pbn(double p, double n, double x) { double f, a; PBNFUN(n, p, x, f, a); return f; }
double phg(double N, double g, double n, double x) { double f, a; PHGFUN(N, g, n, x, f, a); return f; }
double pel(double a, double c) { double f, x; PELFUN(a, c, f, x); return f; }
double peb(double a, double c) { double f, x; PEBFUN(a, c, f, x); return f; }
double pfs(double a, double c, double k) { double f, x; PFSFUN(c, k, a, f, x); return f; }
double ptd(double nu, double t) { double f, a; PTDFUN(t, nu, f, a); return f; }
double pcx(double nu, double x) { double f, a; PCXFUN(nu, x, f, a); return f; }
double pfd(double n1, double n2, double x) { double f, a; PFDFUN(n1, n2, x, f, a); return f; }

// got is deferred, so each case is evaluated inside the checking loop; a tol of 0 demands an exact
// match.
struct Case {
  std::string what;
  std::function<double()> got;
  double want;
  double tol;
};

}  // namespace

// phi0 is the normal kernel's value at 0, the exact reference for cases whose huge arguments are
// expected to land on it.
TEST(Kernels, ValuesAgainstReferences) {
  const double phi0 = psn(0);
  // Worked references: PEL(2, 2) is (4/2)/(1 + 2 + 4/2) = 2/5 and PEL(2, 3) is (8/6)/(1 + 2 + 2 +
  // 8/6) = 4/19; PEB(2, 3) follows as 3 (4/19) / (3 - 2 (15/19)) = 12/27 = 4/9; PBN(0.5, 10, 5) is
  // (1 + 10 + 45 + 120 + 210 + 252)/1024 = 638/1024; PTD(1, 1) is 0.75, the Cauchy value at 1.
  const std::vector<Case> cases = {
      // Standard normal: the approximation is good to 7.5e-8.
      {"PSN(1)", [] { return psn(1); }, 0.8413447460685429, 1e-7},
      {"PSN(0)", [] { return psn(0); }, 0.5, 1e-8},
      {"PSN(-1.96)", [] { return psn(-1.96); }, 0.0249978951482204, 1e-7},
      {"PSN(10) as PSN(8)", [] { return psn(10); }, psn(8), 0},
      {"PSN(-3)+PSN(3)", [] { return psn(-3) + psn(3); }, 1, 1e-15},
      // Log-gamma.
      {"LGM(0.5)", [] { return lgm(0.5); }, 0.5723649429247001, 1e-10},
      {"LGM(1)", [] { return lgm(1); }, 0, 1e-10},
      {"LGM(2)", [] { return lgm(2); }, 0, 1e-10},
      {"LGM(5)", [] { return lgm(5); }, std::log(24.0), 1e-10},
      {"LGM(7.5)", [] { return lgm(7.5); }, 7.534364236758733, 1e-10},
      {"LGM(30)", [] { return lgm(30); }, 71.25703896716801, 1e-10},
      {"LGM(1e6)", [] { return lgm(1e6); }, 12815504.569147612, 1e-7},
      // Poisson: summed over the window up to trunc(mean + 6 sd), as the kernel defines it.
      {"PPS(3,2)", [] { return pps(3, 2); }, 0.4231915207882623, 1e-12},
      {"PPL(3,2)", [] { return ppl(3, 2); }, 1.2489361886989778, 1e-12},
      {"PPS(10,7)", [] { return pps(10, 7); }, 0.22022081495316558, 1e-12},
      {"PPL(10,7)", [] { return ppl(10, 7); }, 3.2401305009588204, 1e-11},
      {"PPS(3,2.5) midway", [] { return pps(3, 2.5); }, (pps(3, 2) + pps(3, 3)) / 2, 1e-15},
      {"PPL(3,0)", [] { return ppl(3, 0); }, 3, 0},
      {"PPS(0,2)", [] { return pps(0, 2); }, 1, 0},
      {"PPS(1e10,1e10) normal", [] { return pps(1e10, 1e10); }, phi0, 0},
      {"PPL(1e10,1e10) normal", [] { return ppl(1e10, 1e10); }, 1e5 * 0.3989422803, 1e-9},
      // Binomial.
      {"PBN(0.5,10,5)", [] { return pbn(0.5, 10, 5); }, 0.623046875, 1e-12},
      {"PBN(0.3,20,7)", [] { return pbn(0.3, 20, 7); }, 0.7722717974181605, 1e-8},
      {"PBN(0.5,10.5,5)", [] { return pbn(0.5, 10.5, 5); }, (0.623046875 + 0.5) / 2, 1e-12},
      {"PBN(0.5,10,4.5)", [] { return pbn(0.5, 10, 4.5); }, (pbn(0.5, 10, 4) + pbn(0.5, 10, 5)) / 2, 1e-15},
      {"PBN(1,5,4.5)", [] { return pbn(1, 5, 4.5); }, 0.5, 0},
      {"PBN(0,5,0)", [] { return pbn(0, 5, 0); }, 1, 0},
      {"PBN(0.5,3e9,1.5e9) normal", [] { return pbn(0.5, 3e9, 1.5e9); }, phi0, 0},
      // Hypergeometric.
      {"PHG(10,4,3,1)", [] { return phg(10, 4, 3, 1); }, 2.0 / 3, 1e-14},
      {"PHG(50,20,10,4)", [] { return phg(50, 20, 10, 4); }, 13522236.0 / 20963833, 1e-13},
      {"PHG(10,4,3.5,1)", [] { return phg(10, 4, 3.5, 1); }, (phg(10, 4, 3, 1) + phg(10, 4, 4, 1)) / 2, 1e-15},
      {"PHG(10,8,5,1) unreachable", [] { return phg(10, 8, 5, 1); }, 0, 0},
      {"PHG(10,4,3,3.5)", [] { return phg(10, 4, 3, 3.5); }, 1, 0},
      {"PHG(0,0,0,1)", [] { return phg(0, 0, 0, 1); }, 1, 0},
      // Erlang loss and delay (exact rationals).
      {"PEL(2,2)", [] { return pel(2, 2); }, 0.4, 1e-15},
      {"PEL(2,3)", [] { return pel(2, 3); }, 4.0 / 19, 1e-15},
      {"PEL(2,2.5)", [] { return pel(2, 2.5); }, 2.0 / 19 + 0.2, 1e-15},
      {"PEL(30,40)", [] { return pel(30, 40); }, 0.014409012539262037, 1e-13},
      {"PEL(100,20) load above servers", [] { return pel(100, 20); }, 0.8024257403898925, 1e-13},
      {"PEL(49.9,5) load far above few servers", [] { return pel(49.9, 5); }, 0.9019286682405985, 1e-13},
      {"PEL(200,3)", [] { return pel(200, 3); }, 0.985075369347853, 1e-13},
      {"PEL(1e9,1e8)", [] { return pel(1e9, 1e8); }, 0.9, 1e-8},
      {"PEL(0.5,8) far tail", [] { return pel(0.5, 8); }, 0, 0},
      {"PEL(0,3)", [] { return pel(0, 3); }, 0, 0},
      {"PEL(3e9,3e9) normal", [] { return pel(3e9, 3e9); },
       1 / 2.5066282749176025 / (std::sqrt(3e9) * phi0), 1e-18},
      {"PEB(2,3)", [] { return peb(2, 3); }, 4.0 / 9, 1e-15},
      {"PEB(3,2)", [] { return peb(3, 2); }, 1, 0},
      {"PEB(20,25)", [] { return peb(20, 25); }, 0.2091028265988366, 1e-13},
      {"PEB(3e9,3.1e9) far tail", [] { return peb(3e9, 3.1e9); }, 0, 0},
      // Finite-source queue against the full birth-and-death chain.
      {"PFS(0.5,3,2)", [] { return pfs(0.5, 3, 2); }, 0.4, 1e-15},
      {"PFS(5,4,30)", [] { return pfs(5, 4, 30); }, 7.524699641566194, 1e-10},
      {"PFS(3,2,10)", [] { return pfs(3, 2, 10); }, 3.9008479493373285, 1e-10},
      {"PFS(0,3,0)", [] { return pfs(0, 3, 0); }, 0, 0},
      // t distribution.
      {"PTD(1,1)", [] { return ptd(1, 1); }, 0.75, 1e-15},
      {"PTD(2,0)", [] { return ptd(2, 0); }, 0.5, 0},
      {"PTD(5,1.3)", [] { return ptd(5, 1.3); }, 0.8748496829146614, 1e-13},
      {"PTD(10,-2.2)", [] { return ptd(10, -2.2); }, 0.026220534224676578, 1e-13},
      {"PTD(2.5,1.2)", [] { return ptd(2.5, 1.2); }, (ptd(2, 1.2) + ptd(3, 1.2)) / 2, 1e-15},
      {"PTD(3e8,1.2) normal", [] { return ptd(3e8, 1.2); }, psn(1.2), 0},
      // Chi-square.
      {"PCX(2,3)", [] { return pcx(2, 3); }, 1 - std::exp(-1.5), 1e-15},
      {"PCX(4,0)", [] { return pcx(4, 0); }, 0, 0},
      {"PCX(1,1)", [] { return pcx(1, 1); }, 0.6826894921370859, 2e-7},
      {"PCX(7,5.5)", [] { return pcx(7, 5.5); }, 0.4008161293336438, 2e-7},
      {"PCX(60,50) log terms", [] { return pcx(60, 50); }, 0.1821039159774551, 1e-12},
      {"PCX(10,100)", [] { return pcx(10, 100); }, 1, 0},
      {"PCX(100,1)", [] { return pcx(100, 1); }, 0, 0},
      {"PCX(2.5,3)", [] { return pcx(2.5, 3); }, (pcx(2, 3) + pcx(3, 3)) / 2, 1e-15},
      // F distribution (2/pi and 1/pi are carried to 8 digits for odd degrees of freedom).
      {"PFD(1,1,1)", [] { return pfd(1, 1, 1); }, 0.5, 1e-7},
      {"PFD(600,600,1)", [] { return pfd(600, 600, 1); }, phi0, 0},
      {"PFD(2,2,3)", [] { return pfd(2, 2, 3); }, 0.75, 1e-15},
      {"PFD(4,6,1.7)", [] { return pfd(4, 6, 1.7); }, 0.73285198211669922, 1e-13},
      {"PFD(2,7,1.5)", [] { return pfd(2, 7, 1.5); }, 0.7130256108988121, 1e-7},
      {"PFD(7,2,1.5)", [] { return pfd(7, 2, 1.5); }, 0.5432221889406212, 1e-7},
      {"PFD(3,5,2.2)", [] { return pfd(3, 5, 2.2); }, 0.7937100441919841, 1e-7},
      {"PFD(5,8,0.9)", [] { return pfd(5, 8, 0.9); }, 0.47529400319999997, 1e-7},
      {"PFD(3,3000,1.2) chi-square", [] { return pfd(3, 3000, 1.2); }, pcx(3, 3.6), 0},
      {"PFD(3000,3,1.2) chi-square", [] { return pfd(3000, 3, 1.2); }, 1 - pcx(3, 2.5), 0},
      {"PFD(2.3,4,1.7)", [] { return pfd(2.3, 4, 1.7); }, 0.3 * pfd(3, 4, 1.7) + 0.7 * pfd(2, 4, 1.7), 1e-15},
      {"PFD(1e8,3,2)", [] { return pfd(1e8, 3, 2); }, 1, 0},
      {"ABSONE(-2.5)", [] { return ABSONE(-2.5); }, 3.5, 0},
  };
  // Non-integer arguments are checked as interpolation between neighbours, so PEL(2, 2.5) = (0.4 +
  // 4/19)/2 = 0.2 + 2/19 and PFD(2.3, 4, 1.7) weights the 3 and 2 cases by 0.3 and 0.7.
  for (const Case& c : cases) EXPECT_NEAR(c.got(), c.want, c.tol) << c.what;
}

TEST(Kernels, DomainPenalties) {
  // Each argument outside its domain gives a negative value: trials of -2 and -0.5 give -200.5 and
  // -50.5, so a fractional negative count is penalised rather than taken as 0 trials, and a sample
  // of 3e9 is measured from 2147483646, giving 2147483646 - 3e9.
  const std::vector<Case> cases = {
      {"PPS(-1,3)", [] { return pps(-1, 3); }, -1000.5, 0},
      {"PPL(-1,3)", [] { return ppl(-1, 3); }, -1000.5, 0},
      {"PBN(1.2,10,5)", [] { return pbn(1.2, 10, 5); }, -120.5, 0},
      {"PBN(-0.1,10,5)", [] { return pbn(-0.1, 10, 5); }, -10.5, 1e-12},
      {"PBN(0.5,-2,1)", [] { return pbn(0.5, -2, 1); }, -200.5, 0},
      {"PBN(0.3,-0.5,2) not taken as 0 trials", [] { return pbn(0.3, -0.5, 2); }, -50.5, 0},
      {"PHG(10,4,12,1)", [] { return phg(10, 4, 12, 1); }, -200.5, 0},
      {"PHG(10,12,3,1)", [] { return phg(10, 12, 3, 1); }, -210, 0},
      {"PHG(10,-1,3,1)", [] { return phg(10, -1, 3, 1); }, -100.5, 0},
      {"PHG(10,4,-0.5,1)", [] { return phg(10, 4, -0.5, 1); }, -50.5, 0},
      {"PHG(10,4,-5e9,1)", [] { return phg(10, 4, -5e9, 1); }, -5e11 - 0.5, 1},
      {"PHG(10,4,3e9,1)", [] { return phg(10, 4, 3e9, 1); }, 2147483646.0 - 3e9, 0},
      {"PEL(-1,-2)", [] { return pel(-1, -2); }, -30, 0},
      {"PEB(2,-1)", [] { return peb(2, -1); }, -10, 0},
      {"PFS(2,0.5,3)", [] { return pfs(2, 0.5, 3); }, -51, 0},
      {"PFS(-1,2,-1)", [] { return pfs(-1, 2, -1); }, -4000, 0},
      {"PTD(0.5,1)", [] { return ptd(0.5, 1); }, -0.5, 0},
      {"PCX(0.5,3)", [] { return pcx(0.5, 3); }, -0.5, 0},
      {"PFD(0.5,0.5,1)", [] { return pfd(0.5, 0.5, 1); }, -1, 0},
      {"PFD(3,0.2,1)", [] { return pfd(3, 0.2, 1); }, -0.8, 1e-15},
  };
  for (const Case& c : cases) {
    double v = c.got();
    EXPECT_NEAR(v, c.want, c.tol) << c.what;
    // Every penalty must also lie below -1e-30, so none can pass for a probability of 0.
    EXPECT_LT(v, -1e-30) << c.what;
  }
  // 0 and -3 differ by 3 in violation (1 + 8e-8 against 4 + 8e-8), so it grows one for one as x
  // falls, while 1e-7 already counts as inside the domain with violation 0.
  double r, viol;
  GAMLNF(0, r, viol);
  EXPECT_EQ(r, 16.635549545288086);
  EXPECT_DOUBLE_EQ(viol, 1 + 8e-8);
  GAMLNF(-3, r, viol);
  EXPECT_DOUBLE_EQ(viol, 4 + 8e-8);
  GAMLNF(1e-7, r, viol);
  EXPECT_EQ(viol, 0);
}

TEST(Kernels, AuxiliaryResults) {
  double f, a, l, z;
  // The normal kernel's second result is its own argument.
  PSNFUN(-0.7, f, z);
  EXPECT_EQ(z, -0.7);
  PPSFUN(3, 2, f, l, a);
  EXPECT_EQ(a, 0);  // inside the distribution
  // With x = 40 far above mean 3 the whole distribution lies below x: f is 1 and a is 40 - 3 = 37.
  PPSFUN(3, 40, f, l, a);
  EXPECT_EQ(f, 1);
  EXPECT_EQ(a, 37);  // x - mean once the whole distribution lies below x
  // a is (x - mean) / sqrt(mean) = 2e5 / 1e5 = 2.
  PPSFUN(1e10, 1e10 + 2e5, f, l, a);
  EXPECT_DOUBLE_EQ(a, 2);  // the normal deviate
  // Mean 5 and standard deviation sqrt(2.5), about 1.58, put two deviations near 3.16: x = 9 lies
  // 4 away and reports 4, x = 6 lies 1 away and reports 0.
  PBNFUN(10, 0.5, 9, f, a);
  EXPECT_EQ(a, 4);  // |x - mean| beyond two standard deviations
  PBNFUN(10, 0.5, 6, f, a);
  EXPECT_EQ(a, 0);
  PHGFUN(10, 4, 3, -1, f, a);
  EXPECT_EQ(f, 0);
  EXPECT_DOUBLE_EQ(a, 1.00001);
  // Drawing 5 from 10 with only 10 - 8 = 2 not good forces at least 5 - 2 = 3 good, so a is 3 - 1
  // = 2.
  PHGFUN(10, 8, 5, 1, f, a);
  EXPECT_EQ(a, 2);  // the least reachable count (3) minus x
  PHGFUN(1000, 500, 400, 100, f, a);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(a, 40);  // the downward run dies out at 140
  PELFUN(2, 3, f, a);
  EXPECT_EQ(a, 0);
  // a is 8 - 0.5 = 7.5, servers minus load, in the far tail where PEL(0.5, 8) is exactly 0.
  PELFUN(0.5, 8, f, a);
  EXPECT_EQ(a, 7.5);
  PEBFUN(3, 2, f, a);
  EXPECT_EQ(a, -2);
  PFSFUN(3, 2, 0.5, f, a);
  EXPECT_EQ(a, 1);
  PTDFUN(4, 5, f, a);
  EXPECT_EQ(a, 4);
  PTDFUN(2, 5, f, a);
  EXPECT_EQ(a, 0);
  PCXFUN(4, 3, f, a);
  EXPECT_EQ(a, -1);
  // With nu1 = 3, nu2 = 3000 and x = 1.2, a is (3 + 3000)(1.2 - 1) = 600.6.
  PFDFUN(3, 3000, 1.2, f, a);
  EXPECT_DOUBLE_EQ(a, 3003 * 0.2);
  PFDFUN(2.3, 4, 1.7, f, a);
  EXPECT_NEAR(a, 0.7, 1e-15);  // interpolated from the series' x - 1
  PFDFUN(2.5, 3.5, 1.7, f, a);
  EXPECT_DOUBLE_EQ(a, 6 * 0.7);  // fractions summing to 1 keep (nu1 + nu2)(x - 1)
}

TEST(Kernels, SeriesErrorFlags) {
  double f;
  int32_t err;
  PTDSER(1, 0, f, err);
  EXPECT_EQ(err, 1);
  EXPECT_EQ(f, 0);
  PCXSER(0, 1, f, err);
  EXPECT_EQ(err, 1);
  PTDSER(1, 3, f, err);
  EXPECT_EQ(err, 0);
  double a;
  // PFSDUM aside, PFDSUM on (2, 2, 3) gives the same 0.75 as pfd(2, 2, 3) above.
  PFDSUM(2, 2, 3, f, a);
  EXPECT_EQ(f, 0.75);
  EXPECT_EQ(a, 2);
  // PFSITR, with its first three operands in PFSFUN's order, matches the reference of pfs(3, 2,
  // 10); PBNPRB takes trials before p as PBNFUN does and matches pbn(0.5, 10, 5).
  EXPECT_NEAR(PFSITR(2, 10, 3, 4), 3.9008479493373285, 1e-10);
  EXPECT_NEAR(PBNPRB(10, 0.5, 5), 0.623046875, 1e-12);
}

// Each kernel code takes its operands in the order the model writes the function's arguments.
// The arguments of a case differ, so a kernel handed them in another order gives another value;
// the row evaluator's and the translator's paths take the same order.
TEST(Kernels, ModelArgumentOrder) {
  namespace ops = tavops;
  // Pairs a kernel's code with its arguments in model order and the reference value those give.
  struct Order {
    int32_t op;
    std::vector<double> args;
    double want, tol;
  };
  const std::vector<Order> cases = {
      {ops::PSN, {-1.96}, 0.0249978951482204, 1e-7},
      {ops::PSL, {1}, 0.0833154705876863, 2e-7},
      {ops::LGM, {7.5}, 7.534364236758733, 1e-10},
      {ops::PEL, {2, 3}, 4.0 / 19, 1e-15},                    // load, servers
      {ops::PEB, {2, 3}, 4.0 / 9, 1e-15},                     // load, servers
      {ops::PPS, {3, 2}, 0.4231915207882623, 1e-12},          // mean, x
      {ops::PPL, {3, 2}, 1.2489361886989778, 1e-12},          // mean, x
      {ops::PTD, {5, 1.3}, 0.8748496829146614, 1e-13},        // degrees of freedom, t
      {ops::PCX, {2, 3}, 1 - std::exp(-1.5), 1e-15},          // degrees of freedom, x
      {ops::PBN, {0.3, 20, 7}, 0.7722717974181605, 1e-8},     // p, trials, x
      {ops::PFS, {5, 4, 30}, 7.524699641566194, 1e-10},       // load, servers, customers
      {ops::PFD, {2, 7, 1.5}, 0.7130256108988121, 1e-7},      // nu1, nu2, x
      {ops::PHG, {50, 20, 10, 4}, 13522236.0 / 20963833, 1e-13},  // population, good, sample, x
  };
  // For each code kernelValue must meet the reference, and kernelApply and translate must then
  // return that very value, compared with ==, so all three paths agree bit for bit.
  for (const Order& c : cases) {
    const char* name = ops::opName(c.op);
    double v = 0, aux = 0, r = 0;
    // ASSERT stops at a code kernelValue declines, before any value is compared.
    ASSERT_TRUE(ops::kernelValue(c.op, c.args.data(), v, aux)) << name;
    EXPECT_NEAR(v, c.want, c.tol) << name;
    EXPECT_EQ(ops::kernelApply(c.op, c.args.data(), &r), ops::Ok) << name;
    EXPECT_EQ(r, v) << name;
    EXPECT_EQ(ops::translate(c.op, c.args.data(), int32_t(c.args.size()), &r), ops::Ok) << name;
    EXPECT_EQ(r, v) << name;
  }
  // every kernel code is in the table, and no other code is a kernel
  const double some[4] = {1, 2, 3, 4};
  // Scans codes 0 to 1999: opIsKernel and kernelValue must be true for exactly the thirteen listed
  // codes and false for every other; the four values in some are enough for PHG's four operands.
  for (int32_t op = 0; op < 2000; ++op) {
    bool listed = false;
    for (const Order& c : cases) listed = listed || c.op == op;
    double v = 0, aux = 0;
    EXPECT_EQ(ops::opIsKernel(op), listed) << op;
    EXPECT_EQ(ops::kernelValue(op, some, v, aux), listed) << op;
  }
}
