// tame.cpp - an integer model with large values made into one with the same points and optimum
// whose values the integer search can hold.
#include <algorithm>
#include <cmath>
#include <vector>

#include "api/api.h"
#include "form/form.h"
#include "mip/mipcheck.h"
#include "mip/tame.h"

namespace pv::mip {

using form::LARGE_BOUND;

namespace {

// Side from which a row is scaled down, and the size it is brought below.
constexpr double SCALED_SIDE = 1e13;
// Rounds of bound tightening over the rows.
constexpr int ROUNDS = 12;

bool boundFinite(double v) { return std::fabs(v) < PV_INFINITY; }

// Rows - the rows of a model, row by row: each entry's column and coefficient.
struct Rows {
  std::vector<std::vector<std::pair<int, double>>> terms;
  explicit Rows(const pvModelRec& m) : terms(m.m) {
    for (int j = 0; j < m.n; ++j)
      for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
        if (m.val[k] != 0) terms[m.rowind[k]].push_back({j, m.val[k]});
  }
};

// Reach - the least and greatest activity of a row's terms over the bounds: the finite part of
// each, the count of terms unbounded that way, and the size of the largest finite term.
struct Reach {
  long double low = 0, high = 0;
  int lowOpen = 0, highOpen = 0;
  double size = 0;
};

// termLow, termHigh - the least and greatest value of a*x over [lo, up] (infinite: +-HUGE_VAL).
double termLow(double a, double lo, double up) {
  double b = a > 0 ? lo : up;
  return boundFinite(b) ? a * b : (a > 0 ? -HUGE_VAL : -HUGE_VAL);
}
double termHigh(double a, double lo, double up) {
  double b = a > 0 ? up : lo;
  return boundFinite(b) ? a * b : HUGE_VAL;
}

Reach reachOf(const std::vector<std::pair<int, double>>& row, const std::vector<double>& lo,
              const std::vector<double>& up) {
  Reach r;
  for (auto [j, a] : row) {
    double l = termLow(a, lo[j], up[j]), h = termHigh(a, lo[j], up[j]);
    if (std::isinf(l)) ++r.lowOpen;
    else r.low += l, r.size = std::max(r.size, std::fabs(l));
    if (std::isinf(h)) ++r.highOpen;
    else r.high += h, r.size = std::max(r.size, std::fabs(h));
  }
  return r;
}

// tightenBounds - lo and up brought in to what the rows imply, rounded outwards by more than the
// rounding of the sums (integer columns' to whole numbers); false when bounds cross, which the
// search itself is left to decide.
bool tightenBounds(const pvModelRec& m, const Rows& rows, const std::vector<char>& dropped,
                   std::vector<double>& lo, std::vector<double>& up) {
  for (int round = 0; round < ROUNDS; ++round) {
    bool moved = false;
    for (int i = 0; i < m.m; ++i) {
      if (dropped[i]) continue;
      const auto& row = rows.terms[i];
      Reach r = reachOf(row, lo, up);
      double rhs = m.rhs[i];
      double size = std::max(r.size, std::fabs(rhs));
      for (auto [j, a] : row) {
        double l = termLow(a, lo[j], up[j]), h = termHigh(a, lo[j], up[j]);
        // the rest's least activity bounds a*x from above (row <= rhs), its greatest from below
        for (int side = 0; side < 2; ++side) {
          bool upper = side == 0;  // a*x <= rhs - rest's least
          if (upper && m.contype[i] == 'G') continue;
          if (!upper && m.contype[i] == 'L') continue;
          long double rest;
          if (upper) {
            int open = r.lowOpen - (std::isinf(l) ? 1 : 0);
            if (open > 0) continue;
            rest = r.low - (std::isinf(l) ? 0.0L : (long double)l);
          } else {
            int open = r.highOpen - (std::isinf(h) ? 1 : 0);
            if (open > 0) continue;
            rest = r.high - (std::isinf(h) ? 0.0L : (long double)h);
          }
          double v = (double)(((long double)rhs - rest) / a);
          if (!std::isfinite(v)) continue;
          double margin = 1e-9 * (std::fabs(v) + size / std::fabs(a)) + 1e-9;
          bool isUpper = upper == (a > 0);  // the bound it gives the column
          if (isUpper) {
            double b = v + margin;
            if (m.vartype[j] != 'C') b = std::floor(b + 1e-6);
            if (b >= PV_INFINITY || !(b < up[j] - 1e-6 * std::max(1.0, std::fabs(up[j])))) continue;
            if (b < lo[j] - 1e-6 * std::max(1.0, std::fabs(lo[j]))) return false;
            up[j] = std::max(b, lo[j]);
          } else {
            double b = v - margin;
            if (m.vartype[j] != 'C') b = std::ceil(b - 1e-6);
            if (b <= -PV_INFINITY || !(b > lo[j] + 1e-6 * std::max(1.0, std::fabs(lo[j])))) continue;
            if (b > up[j] + 1e-6 * std::max(1.0, std::fabs(up[j]))) return false;
            lo[j] = std::min(b, up[j]);
          }
          moved = true;
          r = reachOf(row, lo, up);
          l = termLow(a, lo[j], up[j]);
          h = termHigh(a, lo[j], up[j]);
        }
      }
    }
    if (!moved) break;
  }
  return true;
}

// binaryColumn - true when column j takes only 0 and 1.
bool binaryColumn(const pvModelRec& m, int j, const std::vector<double>& lo, const std::vector<double>& up) {
  return m.vartype[j] != 'C' && lo[j] >= 0 && up[j] <= 1;
}

// cutBigM - each coefficient of a binary column in an inequality row that, at 1, relaxes the
// row by more than the other terms can use cut to what they can (plus a margin): the row at 0
// is as it was, and at 1 it still holds wherever the other terms lie within their bounds.
bool cutBigM(const pvModelRec& m, Rows& rows, const std::vector<char>& dropped, const std::vector<double>& lo,
             const std::vector<double>& up) {
  bool cut = false;
  for (int i = 0; i < m.m; ++i) {
    if (dropped[i] || m.contype[i] == 'E') continue;
    double s = m.contype[i] == 'L' ? 1.0 : -1.0;  // the row as s*terms <= s*rhs
    for (auto& [j, a] : rows.terms[i]) {
      double c = s * a;
      if (c >= 0 || !binaryColumn(m, j, lo, up) || lo[j] > 0) continue;
      long double rest = 0;
      double size = std::fabs(m.rhs[i]);
      bool open = false;
      for (auto [k, b] : rows.terms[i]) {
        if (k == j) continue;
        double h = termHigh(s * b, lo[k], up[k]);
        if (std::isinf(h)) open = true;
        else rest += h, size = std::max(size, std::fabs(h));
      }
      if (open) continue;
      double need = (double)(rest - (long double)(s * m.rhs[i]));  // what b = 1 must allow
      if (!(need > 0)) continue;
      double margin = 1e-9 * (size + need) + 1e-9;
      double cNew = -(need + margin);
      if (!(cNew > c * (1 - 1e-6))) continue;  // no real gain
      a = s * cNew;
      cut = true;
    }
  }
  return cut;
}

// bringIn - each bound of a column that only helps its rows (all inequalities, met the better
// the further it moves one way) and whose cost does not prefer that way brought in to where its
// rows hold whatever the other terms are: a point beyond it moves back to it, meeting every row
// still, at no loss.
bool bringIn(const pvModelRec& m, const Rows& rows, const std::vector<char>& dropped, std::vector<double>& lo,
             std::vector<double>& up) {
  bool moved = false;
  std::vector<std::vector<std::pair<int, double>>> cols(m.n);
  for (int i = 0; i < m.m; ++i)
    if (!dropped[i])
      for (auto [j, a] : rows.terms[i]) cols[j].push_back({i, a});
  for (int j = 0; j < m.n; ++j) {
    if (cols[j].empty()) continue;
    int dir = 0;
    for (auto [i, a] : cols[j]) {
      if (m.contype[i] == 'E') dir = 2;
      if (dir == 2) break;
      double s = m.contype[i] == 'L' ? 1.0 : -1.0;
      int d = s * a > 0 ? -1 : 1;
      dir = dir == 0 || dir == d ? d : 2;
    }
    if (dir == 2) continue;
    double c = m.sense * m.obj[j];  // a minimisation's cost
    if ((dir > 0 && c < 0) || (dir < 0 && c > 0)) continue;
    double far = dir > 0 ? up[j] : lo[j];
    if (!boundFinite(far)) continue;
    double reach = dir > 0 ? lo[j] : up[j];  // the nearest the rows need it
    bool open = false;
    for (auto [i, a] : cols[j]) {
      double s = m.contype[i] == 'L' ? 1.0 : -1.0;
      // s*a*x + rest <= s*rhs for the worst rest: its greatest activity
      long double rest = 0;
      double size = std::fabs(m.rhs[i]);
      for (auto [k, b] : rows.terms[i]) {
        if (k == j) continue;
        double h = termHigh(s * b, lo[k], up[k]);
        if (std::isinf(h)) open = true;
        else rest += h, size = std::max(size, std::fabs(h));
      }
      if (open) break;
      double v = (double)(((long double)(s * m.rhs[i]) - rest) / (s * a));
      double margin = 1e-9 * (std::fabs(v) + size / std::fabs(a)) + 1e-9;
      v += dir * margin;
      reach = dir > 0 ? std::max(reach, v) : std::min(reach, v);
    }
    if (open || !std::isfinite(reach)) continue;
    if (m.vartype[j] != 'C') reach = dir > 0 ? std::ceil(reach) : std::floor(reach);
    if (dir > 0 && reach < up[j] - 1e-6 * std::max(1.0, std::fabs(up[j]))) {
      up[j] = std::max(reach, lo[j]);
      moved = true;
    } else if (dir < 0 && reach > lo[j] + 1e-6 * std::max(1.0, std::fabs(lo[j]))) {
      lo[j] = std::min(reach, up[j]);
      moved = true;
    }
  }
  return moved;
}

// asideDirection - +1 or -1 when column j is continuous, free of cost, only in inequality rows,
// and moving it that way without end meets every one of them; 0 otherwise.
int asideDirection(const pvModelRec& m, int j, const Rows& rows, const std::vector<char>& dropped,
                   const std::vector<double>& lo, const std::vector<double>& up) {
  if (m.vartype[j] != 'C' || m.obj[j] != 0) return 0;
  int dir = 0;
  bool any = false;
  for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
    int i = m.rowind[k];
    if (m.val[k] == 0 || dropped[i]) continue;
    if (m.contype[i] == 'E') return 0;
    double s = m.contype[i] == 'L' ? 1.0 : -1.0;
    int d = s * m.val[k] > 0 ? -1 : 1;  // lowering s*a*x meets the row
    if (dir != 0 && d != dir) return 0;
    dir = d;
    any = true;
  }
  (void)rows;
  if (!any) return 0;
  if (dir > 0 && boundFinite(up[j])) return 0;
  if (dir < 0 && boundFinite(lo[j])) return 0;
  return dir;
}

}  // namespace

bool tameModel(const pvModelRec& m, pvModelRec& t, Taming& w) {
  w.setAside.clear();
  w.rowDropped.assign(m.m, 0);
  Rows rows(m);
  std::vector<double> lo = m.lb, up = m.ub;
  for (int j = 0; j < m.n; ++j)
    if (m.vartype[j] == 'B') {
      lo[j] = std::max(lo[j], 0.0);
      up[j] = std::min(up[j], 1.0);
    }
  bool changed = false;
  // continuous columns free of cost that can always meet their rows take those rows with them
  // (judged on the model's own bounds: tightened ones come from those very rows)
  for (int j = 0; j < m.n; ++j) {
    int dir = asideDirection(m, j, rows, w.rowDropped, lo, up);
    if (dir == 0) continue;
    w.setAside.push_back(j);
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      if (m.val[k] != 0) w.rowDropped[m.rowind[k]] = 1;
    changed = true;
  }
  std::vector<double> lo0 = lo, up0 = up;
  if (!tightenBounds(m, rows, w.rowDropped, lo, up)) return false;
  if (bringIn(m, rows, w.rowDropped, lo, up) && !tightenBounds(m, rows, w.rowDropped, lo, up)) return false;
  if (cutBigM(m, rows, w.rowDropped, lo, up)) {
    changed = true;
    if (!tightenBounds(m, rows, w.rowDropped, lo, up)) return false;
  }
  // a continuous column far out within a narrow range, or a column in no row, moves by its
  // range's start (or its best bound, a whole number for an integer column) into the sides: the
  // search holds the rest, the rows their large terms
  w.shift.assign(m.n, 0.0);
  std::vector<char> inRow(m.n, 0);
  for (int i = 0; i < m.m; ++i)
    if (!w.rowDropped[i])
      for (auto [j, a] : rows.terms[i]) inRow[j] = 1;
  for (int j = 0; j < m.n; ++j) {
    if (std::find(w.setAside.begin(), w.setAside.end(), j) != w.setAside.end()) continue;
    double v = 0;
    if (!inRow[j]) {
      double c = m.sense * m.obj[j];
      v = c > 0 ? lo[j] : c < 0 ? up[j] : std::min(std::max(0.0, lo[j]), up[j]);
      if (!boundFinite(v) || (m.vartype[j] != 'C' && (v != std::round(v) || std::fabs(v) >= WHOLE_LIMIT))) continue;
      lo[j] = up[j] = v;
    } else {
      if (m.vartype[j] != 'C' || !boundFinite(lo[j]) || !boundFinite(up[j]) ||
          std::max(std::fabs(lo[j]), std::fabs(up[j])) < LARGE_BOUND || up[j] - lo[j] >= LARGE_BOUND / 2)
        continue;
      v = std::fabs(lo[j]) < std::fabs(up[j]) ? lo[j] : up[j];
    }
    if (v == 0) continue;
    w.shift[j] = v;
    lo[j] -= v;
    up[j] -= v;
  }
  changed = changed || lo != lo0 || up != up0;
  if (!changed) return false;

  linearCopy(m, t);  // its matrix is written again below, rows scaled and set aside
  t.lb = lo;
  t.ub = up;
  for (int j : w.setAside) t.lb[j] = t.ub[j] = 0;  // in no row and free of cost
  std::vector<long double> side(m.rhs.begin(), m.rhs.end());
  for (int j = 0; j < m.n; ++j) {
    if (w.shift[j] == 0) continue;
    t.objconst += m.obj[j] * w.shift[j];
  }
  for (int i = 0; i < m.m; ++i)
    for (auto [j, a] : rows.terms[i])
      if (w.shift[j] != 0) side[i] -= (long double)a * w.shift[j];
  for (int i = 0; i < m.m; ++i) t.rhs[i] = (double)side[i];
  // the matrix again by columns, without the rows set aside, each row scaled by its power of two
  std::vector<double> rowScale(m.m, 1.0);
  for (int i = 0; i < m.m; ++i) {
    if (w.rowDropped[i]) {
      t.rhs[i] = 0;
      t.contype[i] = 'L';
      continue;
    }
    while (std::fabs(t.rhs[i] * rowScale[i]) >= SCALED_SIDE) rowScale[i] *= 0.5;
    t.rhs[i] *= rowScale[i];
  }
  std::vector<std::vector<std::pair<int, double>>> cols(m.n);
  for (int i = 0; i < m.m; ++i)
    if (!w.rowDropped[i])
      for (auto [j, a] : rows.terms[i]) cols[j].push_back({i, a * rowScale[i]});
  t.colbeg.assign(m.n + 1, 0);
  t.rowind.clear();
  t.val.clear();
  for (int j = 0; j < m.n; ++j) {
    std::sort(cols[j].begin(), cols[j].end());
    for (auto [i, a] : cols[j]) {
      t.rowind.push_back(i);
      t.val.push_back(a);
    }
    t.colbeg[j + 1] = (int)t.rowind.size();
  }
  return true;
}

void untame(const pvModelRec& m, const Taming& w, std::vector<double>& x) {
  if ((int)x.size() != m.n) return;
  for (int j = 0; j < m.n; ++j) x[j] += w.shift[j];
  if (w.setAside.empty()) return;
  Rows rows(m);
  for (int j : w.setAside) x[j] = 0;
  for (int j : w.setAside) {
    // the value that meets each of its rows, pushed a hair further its own way
    double v = 0;
    int dir = 0;
    bool have = false;
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
      int i = m.rowind[k];
      double a = m.val[k];
      if (a == 0) continue;
      long double rest = 0;
      double size = std::fabs(m.rhs[i]);
      for (auto [c, b] : rows.terms[i])
        if (c != j) {
          rest += (long double)b * x[c];
          size = std::max(size, std::fabs(b * x[c]));
        }
      double need = (double)(((long double)m.rhs[i] - rest) / a);
      double s = m.contype[i] == 'L' ? 1.0 : -1.0;
      dir = s * a > 0 ? -1 : 1;
      need += dir * (1e-12 * (std::fabs(need) + size / std::fabs(a)));
      if (!have || (dir > 0 ? need > v : need < v)) v = need;
      have = true;
    }
    if (dir > 0 && boundFinite(m.lb[j])) v = std::max(v, m.lb[j]);
    if (dir < 0 && boundFinite(m.ub[j])) v = std::min(v, m.ub[j]);
    if (!have) v = boundFinite(m.lb[j]) ? m.lb[j] : boundFinite(m.ub[j]) ? m.ub[j] : 0;
    x[j] = v;
  }
}

}  // namespace pv::mip
