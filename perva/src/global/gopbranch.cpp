// gopbranch.cpp - the split of a box of the global search: the column the branching rule
// picks, and the two boxes cut at it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "form/form.h"
#include "interval/interval.h"
#include "global/lagrange.h"
#include "nlp/nlp.h"
#include "global/relax.h"
#include "global/gopsearch.h"

namespace pv::global {

using interval::Ival;

namespace gop {

// Boxes narrower than this (relative to the variable's size) are not split again.
constexpr double kMinWidth = 1e-9;



// splittable - true when column j of the box can still be split.
bool splittable(const pvModelRec& m, const Ival& v, int j) {
  if (m.vartype[j] != 'C') return v.hi - v.lo >= 1;
  return v.width() > kMinWidth * std::max(1.0, std::max(std::fabs(v.lo), std::fabs(v.hi)));
}

// branchColumn - the column to split by the branching rule (-1: none can be split); the
// violation rules take the relaxation's errors viol where it has some
int GlobalSearch::branchColumn(const Box& box, const Examined& e, const std::vector<double>* viol) const {
  int pick = -1;
  double score = -1;
  for (int j = 0; j < n; ++j) {
    const Ival& b = box.b[j];
    if (!used[j] || !splittable(m, b, j)) continue;
    double w = std::isfinite(b.width()) ? b.width() : 1e300, sc;
    double g = e.smooth && !grad.empty() ? std::max(std::fabs(grad[j].lo), std::fabs(grad[j].hi)) : 0;
    if (!std::isfinite(g)) g = 1e300;
    switch (s.brn) {
      case 0: sc = w; break;                                                // absolute width
      case 1: sc = w / std::max(1.0, std::max(std::fabs(b.lo), std::fabs(b.hi))); break;
      case 2: sc = w / std::max(1e-300, rootB[j].width()); break;           // share of the root
      case 3:                                                               // off the incumbent
        sc = best.empty() ? w : std::max(std::fabs(best[j] - b.lo), std::fabs(b.hi - best[j]));
        break;
      case 4: sc = e.smooth ? g * w : w; break;                             // absolute effect
      default:                                                              // relative effect
        sc = e.smooth ? g * w / std::max(1.0, std::fabs(e.f.width()) < 1e300 ? std::fabs(e.f.width()) : 1.0)
                      : w / std::max(1e-300, rootB[j].width());
    }
    if (viol) {
      // an error in a column already narrow counts less
      // (a root range as wide as the search's limit counts as the column's size instead)
      const double root = rootB[j].width() >= s.vbd
                              ? std::max(1.0, std::max(std::fabs(b.lo), std::fabs(b.hi)))
                              : rootB[j].width();
      double share = root > 0 && std::isfinite(root) ? w / root : 1.0;
      sc = (*viol)[j] * std::min(1.0, share * 1e3);
    }
    if (!std::isfinite(sc)) sc = 1e300;
    if (sc > score) score = sc, pick = j;
  }
  return pick;
}

// split - the box cut in two at a column, or at the range of a form of the relaxation whose
// envelopes are the farthest off; both halves go to the pool. A box with nothing to split
// leaves its bound among the unresolved.
void GlobalSearch::split(Box& box, const Examined& e) {
  // where the evaluator's caps may be met the relaxation's errors do not tell where the box
  // is held: its ranges are split as the rule says
  const std::vector<double>* viol =
      e.haveLp && !e.farExp && s.brn >= 4 ? &relaxation.violation(s.brn == 5) : nullptr;
  if (viol) {
    double most = 0;
    for (int j = 0; j < n; ++j)
      if (used[j] && splittable(m, box.b[j], j)) most = std::max(most, (*viol)[j]);
    if (!(most > 1e-9)) viol = nullptr;
  }
  Ival fr;
  double fat = 0;
  const int form = viol ? relaxation.formToSplit(s.brn == 5, &fr, &fat) : -1;
  int pick = form < 0 ? branchColumn(box, e, viol) : -1;
  if (e.farExp) {
    // the widest of the columns that take an @EXP's argument out of the relaxation's reach
    double widest = -1;
    for (int j = 0; j < n; ++j) {
      const Ival& b = box.b[j];
      if (!expCols[j] || !used[j] || !splittable(m, b, j)) continue;
      const double w = std::isfinite(b.width()) ? b.width() : 1e300;
      if (w > widest) widest = w, pick = j;
    }
  }
  if (pick < 0 && form < 0) {
    unresolved = std::min(unresolved, box.bound);
    return;
  }
  const Ival c = form >= 0 ? fr : box.b[pick];
  const double at = form >= 0 ? fat : viol ? lpx[pick] : 0;
  double cut;
  if (viol && (form >= 0 || m.vartype[pick] == 'C') && at > c.lo + 0.1 * c.width() &&
      at < c.hi - 0.1 * c.width())
    cut = at;  // where the relaxation's point lies
  else if (std::isfinite(c.lo) && std::isfinite(c.hi)) cut = 0.5 * (c.lo + c.hi);
  else if (std::isfinite(c.lo)) cut = c.lo + std::max(1.0, 10 * std::fabs(c.lo));
  else if (std::isfinite(c.hi)) cut = c.hi - std::max(1.0, 10 * std::fabs(c.hi));
  else cut = 0;
  if (form >= 0) box.forms.resize(relaxation.forms(), Ival(-Ival::kInf, Ival::kInf));
  Box left{box.b, box.bound, box.depth + 1, box.forms};
  Box right{std::move(box.b), box.bound, box.depth + 1, std::move(box.forms)};
  if (form >= 0) {
    left.forms[form] = Ival(c.lo, cut);
    right.forms[form] = Ival(cut, c.hi);
  } else if (m.vartype[pick] != 'C') {
    double fl = std::floor(cut);
    left.b[pick].hi = fl;
    right.b[pick].lo = fl + 1;
  } else {
    left.b[pick].hi = cut;
    right.b[pick].lo = cut;
  }
  // depth first explores the half holding the incumbent first
  bool rightFirst = form < 0 && !best.empty() && best[pick] >= cut;
  if (rightFirst) {
    pool.push(std::move(left));
    pool.push(std::move(right));
  } else {
    pool.push(std::move(right));
    pool.push(std::move(left));
  }
}

}  // namespace gop

}  // namespace pv::global
