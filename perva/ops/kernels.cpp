// kernels.cpp - probability, queueing and sampling-distribution kernels (see kernels.h).
#include "kernels.h"
#include "tavops.h"

#include <algorithm>
#include <cmath>

namespace tavops::kernels {

namespace {

constexpr double INV_SQRT_2PI = 0.3989422803;       // 1/sqrt(2 pi)
constexpr double SQRT_2PI = 2.5066282749176025;     // sqrt(2 pi), single-precision value
constexpr double TWO_OVER_PI = 0.6366197723675813;  // 2/pi
constexpr double TWO_POW_30 = 1073741824.0;
constexpr double TWO_POW_31 = 2147483648.0;

// cdf - the standard normal distribution as PSNFUN gives it.
double cdf(double z) {
  double f, zc;
  PSNFUN(z, f, zc);
  return f;
}

// toInt - a truncated double that fits in 32 bits, clamped to the int32 range.
int32_t toInt(double v) {
  if (!(v > -2147483647.0)) return -2147483647;
  if (v > 2147483647.0) return 2147483647;
  return static_cast<int32_t>(v);
}

// Partial sums of a distribution kept as relative terms: S all terms, B the terms at indices up
// to o, T the term at o + 1, W the sum of term(j) * (x - j) over j <= o.
struct TermSums {
  double o, x;
  double s = 0, b = 0, t = 0, w = 0;
  void add(double j, double term) {
    s += term;
    if (j <= o) {
      b += term;
      w += term * (x - j);
    } else if (j == o + 1) {
      t = term;
    }
  }
};

// interpolateDf - f * S(n0 + 1) + (1 - f) * S(n0) over integer degrees of freedom; a weight of
// 1e-8 or less drops its term, so an integer nu evaluates one series only.
template <class Series>
double interpolateDf(double nu, Series series) {
  double n0 = std::trunc(nu);
  double f = nu - n0;
  int32_t k = toInt(n0);
  if (f <= 1e-8) return series(k);
  if (1 - f <= 1e-8) return series(k + 1);
  return f * series(k + 1) + (1 - f) * series(k);
}

// erlangSums - relative terms A^k/k! around the reference index ref, summed upward to c0 and
// downward to 0, each direction stopping at a term of 1e-14 or less: m the sum at indices up to
// c0, t the term at c0.
void erlangSums(double a, double ref, double c0, double& m, double& t) {
  m = 0;
  t = 0;
  if (ref <= c0) m += 1;
  if (ref == c0) t = 1;
  double term = 1, k = ref;
  while (k < c0 && term > 1e-14) {
    k += 1;
    term = term * a / k;
    m += term;
    if (k == c0) t = term;
  }
  term = 1;
  k = ref;
  while (k > 0 && term > 1e-14) {
    term = term * k / a;
    k -= 1;
    if (k <= c0) m += term;
    if (k == c0) t = term;
  }
}

// erlangTerms - erlangSums with the reference at trunc(a), or at c0 when the load is above the
// servers: only the terms up to c0 enter the results, and taken relative to the term at trunc(a)
// they fall under the cut-off while their sum still matters (the loss came out as 1 at a load of
// 49.9 on 5 servers).
void erlangTerms(double a, double c0, double& m, double& t) {
  erlangSums(a, c0 < std::trunc(a) ? c0 : std::trunc(a), c0, m, t);
}

// hgPenalty - the domain penalty of the hypergeometric arguments (0 inside the domain).
double hgPenalty(double bigN, double good, double n) {
  double pen = 0;
  if (n < 0) pen += 100 * n - 0.5;
  if (n > bigN) pen += 100 * (bigN - n) - 0.5;
  if (good < 0) pen += 100 * good - 0.5;
  if (good > bigN) pen += -10 - 100 * (good - bigN);
  return pen;
}

}  // namespace

double ABSONE(double x) { return std::fabs(x) + 1; }

void PSNFUN(double z, double& f, double& zcopy) {
  double a = std::fabs(z);
  if (a > 8) a = 8;
  double t = 1 / (1 + 0.2316419 * a);
  double p = t * (0.31938153 +
                  t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + 1.330274429 * t))));
  double q = 1 - INV_SQRT_2PI * std::exp(-a * a / 2) * p;
  if (q < 0.5) q = 0.5;
  f = z >= 0 ? q : 1 - q;
  zcopy = z;
}

void GAMLNF(double x, double& result, double& violation) {
  violation = 0;
  if (x > 1e31) x = 1e31;
  if (x <= 8e-8) {
    result = 16.635549545288086;
    violation = 1 + (8e-8 - x);
    return;
  }
  double c = 0, z = x;
  if (x < 7) {
    double prod = 1;
    int k = 0;
    while (x + k < 7) {
      prod *= x + k;
      ++k;
    }
    c = -std::log(prod);
    z = x + k;
  }
  double r = 1 / (z * z);
  result = (z - 0.5) * std::log(z) - z + 0.918938533204673 + c +
           (0.083333333333333 -
            r * (0.002777777777778 - r * (0.000793650793651 - 0.000595238095238 * r))) /
               z;
}

void PPSFUN(double lambda, double x, double& f, double& loss, double& aux) {
  f = 0;
  loss = lambda - x;
  aux = x - lambda;
  if (lambda < 0) {
    f = loss = 1000 * lambda - 0.5;
    return;
  }
  if (lambda == 0) {
    if (x >= 0) {
      f = 1;
      loss = 0;
    }
    return;
  }
  if (x < 0) return;
  double s = std::sqrt(lambda);
  double g = (x - lambda) / s;
  if (g >= 6 && lambda > 6) {
    f = 1;
    loss = 0;
    return;
  }
  if (g <= -5) return;
  if (lambda + 6 * s > TWO_POW_30) {
    f = cdf(g);
    double dens = INV_SQRT_2PI * std::exp(-g * g / 2);
    loss = s * (dens - g * (1 - f));
    aux = g;
    return;
  }
  double m = std::trunc(lambda);
  TermSums sum{std::trunc(x), x};
  double frac = x - sum.o;
  sum.add(m, 1);
  double term = 1, i = m;
  while (term > 1e-11 && i > 0) {
    term = term * i / lambda;
    i -= 1;
    sum.add(i, term);
  }
  double limit = std::trunc(lambda + 6 * s) - m;
  term = 1;
  i = m;
  for (double step = 0; step < limit && term > 1e-11; step += 1) {
    i += 1;
    term = term * lambda / i;
    sum.add(i, term);
  }
  f = (sum.b + frac * sum.t) / sum.s;
  loss = std::max(0.0, sum.w / sum.s + lambda - x);
  if (sum.b > 0) aux = sum.b >= sum.s ? x - lambda : 0;
}

double PBNPRB(double n, double p, double x) {
  double pen = 0;
  if (n < 0) pen += 100 * n - 0.5;
  if (p < 0) pen += 100 * p - 0.5;
  if (p > 1) pen += -0.5 - 100 * p;
  if (pen < 0) return pen;
  if (x < 0) return 0;
  if (x >= n) return 1;
  double o = std::trunc(x), frac = x - o;
  // Certain success: all the mass sits at n (the term ratio p/(1 - p) would divide by zero).
  if (p == 1) return o + 1 == n ? frac : 0;
  double e = std::trunc(n * p), b = p / (1 - p);
  TermSums sum{o, x};
  sum.add(e, 1);
  double term = 1, k = e;
  for (int32_t step = 0; step < 10000000 && k > 0; ++step) {
    term = term * k / (b * (n - k + 1));
    k -= 1;
    sum.add(k, term);
    if (term <= 1e-8) break;
  }
  term = 1;
  k = e;
  for (int32_t step = 0; step < 10000000 && k < n; ++step) {
    term = term * b * (n - k) / (k + 1);
    k += 1;
    sum.add(k, term);
    if (term <= 1e-8) break;
  }
  return (sum.b + frac * sum.t) / sum.s;
}

void PBNFUN(double n, double p, double x, double& f, double& aux) {
  double mu = n * p, v = n * p * (1 - p);
  aux = (x - mu) * (x - mu) >= 4 * v ? std::fabs(x - mu) : 0;
  if (v > 0 && mu + 5 * std::sqrt(v) > TWO_POW_30) {
    double g = (x - mu) / std::sqrt(v);
    f = cdf(g);
    aux = g;
    return;
  }
  // A negative count is penalised at its own value, so that -1 < n < 0 is not taken as 0 trials.
  if (n < 0) {
    f = PBNPRB(n, p, x);
    return;
  }
  double n0 = n >= TWO_POW_30 ? n : std::trunc(n);
  f = PBNPRB(n0, p, x);
  if (n > n0) f = (n0 + 1 - n) * f + (n - n0) * PBNPRB(n0 + 1, p, x);
}

void PHGPRB(double bigN, double good, int32_t n, double x, double& f, double& aux) {
  f = 0;
  aux = 0;
  double dn = n;
  double pen = hgPenalty(bigN, good, dn);
  if (pen < 0) {
    f = pen;
    return;
  }
  if (x < 0) {
    aux = 0.00001 - x;
    return;
  }
  double mean = bigN > 0 ? dn * good / bigN : 0;
  if (x >= dn) {
    f = 1;
    aux = x - mean + 0.00001;
    return;
  }
  if (x >= good) {
    f = 1;
    aux = x - good + 0.00001;
    return;
  }
  double e = std::trunc(mean);
  TermSums sum{std::trunc(x), x};
  double frac = x - sum.o;
  sum.add(e, 1);
  // Downward, while index k - 1 is one the sample can reach.
  double term = 1, k = e;
  while (term > 1e-13 && k > 0 && bigN - good - dn + k > 0) {
    term = term * (k * (bigN - good - dn + k)) / ((good - k + 1) * (dn - k + 1));
    k -= 1;
    sum.add(k, term);
  }
  if (k > x) {
    f = 0;
    aux = k - x;
    return;
  }
  // Upward, while index k + 1 is one the sample can reach.
  term = 1;
  k = e;
  while (term > 1e-13 && good - k > 0 && dn - k > 0) {
    term = term * ((good - k) * (dn - k)) / ((k + 1) * (bigN - good - dn + k + 1));
    k += 1;
    sum.add(k, term);
  }
  if (k < x) aux = x - k;
  f = (sum.b + frac * sum.t) / sum.s;
}

void PHGFUN(double bigN, double good, double n, double x, double& f, double& aux) {
  aux = 0;
  if (!(n <= 2147483646.0)) {
    f = 2147483646.0 - n;
    return;
  }
  // A negative sample size is penalised at its own value (never truncated toward 0).
  if (n < 0) {
    f = hgPenalty(bigN, good, n);
    return;
  }
  double n0 = std::trunc(n);
  PHGPRB(bigN, good, static_cast<int32_t>(n0), x, f, aux);
  if (n > n0) {
    double f1, aux1;
    PHGPRB(bigN, good, static_cast<int32_t>(n0) + 1, x, f1, aux1);
    f = (n0 + 1 - n) * f + (n - n0) * f1;
    aux = (n0 + 1 - n) * aux + (n - n0) * aux1;
  }
}

void PELFUN(double a, double c, double& f, double& aux) {
  double pen = 0;
  if (c < 0) pen = 10 * c;
  if (a < 0) pen += 10 * a;
  aux = c - a;
  if (pen < 0) {
    f = pen;
    return;
  }
  if (a == 0) {
    f = 0;
    return;
  }
  bool done = false;
  if (c > 6 || a >= TWO_POW_31) {
    double s = std::sqrt(a), v = (c - a) / s;
    if (v >= 6) {
      f = 0;
      return;
    }
    if (c >= TWO_POW_31 || a >= TWO_POW_31) {
      double pv = cdf(v);
      f = pv <= 1e-14 ? 1 : (std::exp(-v * v / 2) / SQRT_2PI) / (s * pv);
      done = true;
    }
  }
  if (!done) {
    double c0 = std::trunc(c), m, t;
    erlangTerms(a, c0, m, t);
    double u = t * a / (c0 + 1);
    f = u * (c - c0) / (m + u) + t * (c0 + 1 - c) / m;
  }
  if (f > 1e-14) aux = f >= 1 ? c - a : 0;
}

void PEBFUN(double a, double c, double& f, double& aux) {
  double pen = 0;
  if (c < 0) pen = 10 * c;
  if (a < 0) pen += 10 * a;
  aux = c - a - 1;
  if (pen < 0) {
    f = pen;
    return;
  }
  if (a >= c) {
    f = 1;
    return;
  }
  bool done = false;
  if (c > 6) {
    if (a == 0) {
      f = 0;
      return;
    }
    double s = std::sqrt(a), v = (c - a) / s;
    if (v >= 6) {
      f = 0;
      return;
    }
    if (c >= TWO_POW_31) {
      double q = 1 / (1 - a / c);
      f = q / (q + s * cdf(v) / (std::exp(-v * v / 2) / SQRT_2PI));
      done = true;
    }
  }
  if (!done) {
    double c0 = std::trunc(c), m, t;
    erlangTerms(a, c0, m, t);
    double tail = t * (a / c) / (1 - a / c);
    f = (tail + t * (c0 + 1 - c)) / (m + tail);
  }
  if (f > 1e-14) aux = f >= 1 ? c - a - 1 : 0;
}

double PFSITR(int32_t c, double k, double a, int32_t start) {
  double s0 = std::min(static_cast<double>(start), k);
  if (!(a > 0)) return 0;  // no load: nobody in the system
  double dc = c;
  double sw = 1, skw = s0;
  double w = 1, j = s0;
  double limit = std::min(k - 1, 32766.0) - s0 + 1;
  for (double step = 0; step < limit; step += 1) {
    w = w * a * (1 - j / k) / std::min(j + 1, dc);
    j += 1;
    sw += w;
    skw += j * w;
    if (w < 1e-12) break;
  }
  w = 1;
  j = s0;
  while (j >= 1) {
    w = w * std::min(j, dc) / (a * (1 - (j - 1) / k));
    j -= 1;
    sw += w;
    skw += j * w;
    if (w < 1e-12) break;
  }
  return skw / sw;
}

void PFSFUN(double c, double k, double a, double& f, double& aux) {
  aux = 0;
  double pen = 0;
  if (c < 1) pen = 100 * c - 101;
  if (k < 0) pen += -1000 * (1 - k);
  if (a < 0) pen += -1000 * (1 - a);
  if (pen < 0) {
    f = pen;
    return;
  }
  // No customers: nobody in the system (the estimate's formula would give 0/0 at no load).
  double e = k > 0 ? a / (a / k + 1) : 0;
  if (c >= k) {
    f = e;
    aux = c - k;
    return;
  }
  if (a > 0) e = std::max(e, (1 - c / a) * k);
  if ((e <= c && e + 4 * std::sqrt(e) <= c) || (e > c + 25 && a * (1 / c - 1 / k) > 15) ||
      c > 32700 || std::isnan(e)) {
    f = e;
    return;
  }
  int32_t c0 = toInt(std::trunc(c));
  double k0 = k > 32700 ? k : std::trunc(k);
  int32_t start = toInt(std::trunc(e + 1));
  double fc = c - c0, fk = k - k0;
  double r00 = PFSITR(c0, k0, a, start);
  if (fk <= fc) {
    f = r00;
    if (fc != 0) {
      double r10 = PFSITR(c0 + 1, k0, a, start);
      f = r00 + fc * (r10 - r00);
      if (fk != 0) f = f + fk * (PFSITR(c0 + 1, k0 + 1, a, start) - r10);
    }
  } else {
    double r01 = PFSITR(c0, k0 + 1, a, start);
    f = r00 + fk * (r01 - r00);
    if (fc != 0) f = f + fc * (PFSITR(c0 + 1, k0 + 1, a, start) - r01);
  }
}

void PTDSER(double t, int32_t nu, double& f, int32_t& err) {
  err = 0;
  if (nu < 1) {
    err = 1;
    f = 0;
    return;
  }
  if (nu >= 100000) {
    f = cdf(t);
    return;
  }
  double h = std::fabs(t) / std::sqrt(static_cast<double>(nu));
  double m = 1 / (1 + h * h);
  double r, b;
  if (nu % 2 == 1) {
    r = 1 - TWO_OVER_PI * std::atan(h);
    if (nu >= 3) {
      b = TWO_OVER_PI * h * m;
      r -= b;
      for (int32_t u = 1; u <= (nu - 3) / 2; ++u) {
        b = b * m * (2.0 * u) / (2.0 * u + 1);
        r -= b;
      }
    }
  } else {
    b = h * std::sqrt(m);
    r = 1 - b;
    for (int32_t u = 1; u <= (nu - 2) / 2; ++u) {
      b = b * m * (2.0 * u - 1) / (2.0 * u);
      r -= b;
    }
  }
  if (r < 0) r = 0;
  f = 1 - r / 2;
  if (t < 0) f = 1 - f;
}

void PTDFUN(double t, double nu, double& f, double& aux) {
  if (!(nu >= 1)) {
    f = nu - 1;
    aux = 1 - nu;
    return;
  }
  if (nu >= 214748000) {
    f = cdf(t);
  } else {
    f = interpolateDf(nu, [t](int32_t n) {
      double r;
      int32_t err;
      PTDSER(t, n, r, err);
      return r;
    });
  }
  aux = std::fabs(t) > 3 ? t : 0;
}

void PCXSER(int32_t nu, double x, double& f, int32_t& err) {
  err = 0;
  f = 0;
  if (nu < 1) {
    err = 1;
    return;
  }
  if (x <= 0) return;
  double dnu = nu;
  double d = 5 * std::sqrt(2 * dnu);
  if (x <= dnu - d) return;
  if (x >= dnu + d) {
    f = 1;
    return;
  }
  double a = x / 2;
  bool odd = nu % 2 == 1;
  double q = odd ? 2 * cdf(-std::sqrt(x)) : std::exp(-a);
  if (nu >= 3) {
    int32_t terms = (nu - 1) / 2;
    double z = odd ? 0.5 : 1;
    if (x <= 40) {
      double e = odd ? 0.5641896 / std::sqrt(a) : 1, sum = 0;
      for (int32_t i = 0; i < terms; ++i, z += 1) {
        e = e * a / z;
        sum += e;
      }
      q = q + std::exp(-a) * sum;
    } else {
      double l = odd ? 0.5723649263381958 : 0, la = std::log(a);
      for (int32_t i = 0; i < terms; ++i, z += 1) {
        l += std::log(z);
        q += std::exp(z * la - a - l);
      }
    }
  }
  f = 1 - q;
}

void PCXFUN(double nu, double x, double& f, double& aux) {
  if (!(nu >= 1)) {
    f = nu - 1;
    aux = 1 - nu;
    return;
  }
  aux = x - nu;
  if (nu >= 214748000) {
    f = cdf((x - nu) / std::sqrt(2 * nu));
    return;
  }
  f = interpolateDf(nu, [x](int32_t n) {
    double r;
    int32_t err;
    PCXSER(n, x, r, err);
    return r;
  });
}

void PFDSUM(int32_t nu1, int32_t nu2, double x, double& f, double& aux) {
  aux = x - 1;
  double d1 = nu1, d2 = nu2;
  double c = d1 * x / d2, h = 1 / (1 + c), r = 2 * c / h;
  int32_t e = 2 - nu2 % 2, fo = 2 - nu1 % 2;
  bool even1 = nu1 % 2 == 0, even2 = nu2 % 2 == 0;
  double l, m;
  if (even1 && even2) {
    l = c * h;
    m = h * h;
  } else if (even1) {
    l = 1 - std::sqrt(h);
    m = 0.5 * h * std::sqrt(h);
  } else if (even2) {
    l = std::sqrt(c * h);
    m = 0.5 * h * std::sqrt(c * h) / c;
  } else {
    l = 0.63661975 * std::atan(std::sqrt(c));
    m = 0.31830987 * h / std::sqrt(c);
  }
  double o = e;
  for (int32_t i = 0; i < (nu2 - e) / 2; ++i, o += 2) {
    m = h * m * (fo / o + 1);
    if (even1)
      l = h * (l + c);
    else
      l = l + r * m / (o + 1);
  }
  double bb = d2 + fo, dd = fo;
  for (int32_t i = 0; i < (nu1 - fo) / 2; ++i, bb += 2, dd += 2) {
    m = bb * h * c * m / dd;
    l = l - (2 / h) * m / bb;
  }
  f = l;
}

void PFDFUN(double nu1, double nu2, double x, double& f, double& aux) {
  f = 0;
  aux = 0;
  if (nu1 < 1) f = nu1 - 1;
  if (nu2 < 1) f += nu2 - 1;
  if (f < 0) return;
  if (std::isnan(nu1) || std::isnan(nu2)) {
    f = nu1 + nu2;
    return;
  }
  aux = (nu1 + nu2) * (x - 1);
  if (x <= 0) {
    f = 0;
    return;
  }
  if (nu1 > 9999999 || nu2 > 9999999) {
    f = x > 1 ? 1 : 0;
    return;
  }
  if (nu1 >= 500 && nu2 >= 500) {
    f = cdf((x - 1) / std::sqrt(2 / nu2 + 2 / nu1));
    return;
  }
  double chiAux;
  if (nu2 >= 750 * nu1) {
    PCXFUN(nu1, nu1 * x, f, chiAux);
    return;
  }
  if (nu1 >= 750 * nu2) {
    double g;
    PCXFUN(nu2, nu2 / x, g, chiAux);
    f = 1 - g;
    return;
  }
  int32_t n1 = static_cast<int32_t>(nu1), n2 = static_cast<int32_t>(nu2);
  double f1 = nu1 - n1, f2 = nu2 - n2, s = f1 + f2;
  double a00, a01, a10, a11;
  if (s > 0.99999999) {
    double f01, f10;
    PFDSUM(n1, n2 + 1, x, f01, a01);
    PFDSUM(n1 + 1, n2, x, f10, a10);
    if (s > 1.00000001) {
      double f11;
      PFDSUM(n1 + 1, n2 + 1, x, f11, a11);
      f = (f01 * f2 + f10 * f1) * (2 - f1 - f2) / s + (s - 1) * f11;
      aux = (a01 * f2 + a10 * f1) * (2 - f1 - f2) / s + (s - 1) * a11;
    } else {
      f = (f01 * f2 + f10 * f1) / s;
    }
    return;
  }
  double f00;
  PFDSUM(n1, n2, x, f00, a00);
  if (f1 <= 1e-8 && f2 <= 1e-8) {
    f = f00;
    aux = a00;
  } else if (f1 <= 1e-8) {
    double f01;
    PFDSUM(n1, n2 + 1, x, f01, a01);
    f = f01 * f2 + (1 - f2) * f00;
    aux = a01 * f2 + (1 - f2) * a00;
  } else if (f2 <= 1e-8) {
    double f10;
    PFDSUM(n1 + 1, n2, x, f10, a10);
    f = f10 * f1 + (1 - f1) * f00;
    aux = a10 * f1 + (1 - f1) * a00;
  } else {
    double f01, f10;
    PFDSUM(n1, n2 + 1, x, f01, a01);
    PFDSUM(n1 + 1, n2, x, f10, a10);
    f = f10 * f1 + (1 - f1 - f2) * f00 + f01 * f2;
    aux = a10 * f1 + (1 - f1 - f2) * a00 + a01 * f2;
  }
}

}  // namespace tavops::kernels

namespace tavops {

// kernelValue - the one place where the model's order of a kernel's arguments meets the
// kernel's own: @PBN(p, n, x), @PFS(a, c, k), @PTD(nu, t) and the others as the model writes them.
bool kernelValue(int32_t op, const double* a, double& value, double& aux) {
  namespace k = kernels;
  double v = 0, x = 0, loss = 0, f = 0;   // the outputs are written last: they may be operands
  switch (op) {
    case PSN: k::PSNFUN(a[0], v, x); break;
    case PSL:
      k::PSNFUN(a[0], f, x);
      v = k::INV_SQRT_2PI * std::exp(-a[0] * a[0] / 2) - a[0] * (1 - f);
      break;
    case LGM: k::GAMLNF(a[0], v, x); break;
    case PEL: k::PELFUN(a[0], a[1], v, x); break;
    case PEB: k::PEBFUN(a[0], a[1], v, x); break;
    case PPS: k::PPSFUN(a[0], a[1], v, loss, x); break;
    case PPL: k::PPSFUN(a[0], a[1], f, v, x); break;
    case PTD: k::PTDFUN(a[1], a[0], v, x); break;
    case PCX: k::PCXFUN(a[0], a[1], v, x); break;
    case PBN: k::PBNFUN(a[1], a[0], a[2], v, x); break;
    case PFS: k::PFSFUN(a[1], a[2], a[0], v, x); break;
    case PFD: k::PFDFUN(a[0], a[1], a[2], v, x); break;
    case PHG: k::PHGFUN(a[0], a[1], a[2], a[3], v, x); break;
    default: return false;
  }
  value = v;
  aux = x;
  return true;
}

}  // namespace tavops
