// gopsearch.h - the global search's branch and bound over boxes of the columns: its boxes,
// settings and the search itself, whose steps lie in gop.cpp (the search and its outcome),
// gopnode.cpp (the bounds of a box), gopbranch.cpp (the split of a box) and gopincumbent.cpp
// (local solves and the incumbent).
#pragma once
#include <algorithm>
#include <chrono>
#include <memory>
#include <queue>
#include <vector>

#include "interval/interval.h"
#include "global/lagrange.h"
#include "nlp/nlp.h"
#include "global/relax.h"

namespace pv::global {

namespace gop {

using Clock = std::chrono::steady_clock;

struct Box {
  std::vector<interval::Ival> b;
  double bound;  // lower bound of the minimised objective (sense x objective)
  int depth;
  std::vector<interval::Ival> forms;  // the limits of the relaxation's forms (see BoxRelaxation)
};

// Boxes waiting: a stack (depth first) or a heap on the bound (worst bound first).
class BoxPool {
 public:
  explicit BoxPool(bool depthFirst) : depthFirst_(depthFirst) {}
  bool empty() const { return v_.empty(); }
  size_t size() const { return v_.size(); }
  void push(Box&& b) {
    v_.push_back(std::move(b));
    if (!depthFirst_) std::push_heap(v_.begin(), v_.end(), cmp);
  }
  Box pop() {
    if (!depthFirst_) std::pop_heap(v_.begin(), v_.end(), cmp);
    Box b = std::move(v_.back());
    v_.pop_back();
    return b;
  }
  // least - the smallest bound of the waiting boxes (infinity when none).
  double least() const {
    if (v_.empty()) return interval::Ival::kInf;
    if (!depthFirst_) return v_.front().bound;
    double s = interval::Ival::kInf;
    for (const Box& b : v_) s = std::min(s, b.bound);
    return s;
  }

 private:
  static bool cmp(const Box& a, const Box& b) { return a.bound > b.bound; }
  bool depthFirst_;
  std::vector<Box> v_;
};

// Boxes examined when the caller set no iteration limit.
constexpr int kOwnBoxCap = 200000;

// Boxes in a row on which the Lagrangian bound falls short of another before it is tried on
// every sixteenth box only (until it is the best again or the incumbent's multipliers change).
constexpr int kLagrMisses = 64;

// Boxes examined in which the evaluator's caps may be met: beyond them such a box that its
// bound does not close is left unresolved, not split.
constexpr int kCapBoxes = 400;

// The settings of the global search, read from the model's parameters.
struct GopSettings {
  double opt, delta, vbd, ftol;
  int ubd, brn, bxs, level, iterlim;
  bool ownCap;
  int boxCap = kOwnBoxCap;  // boxes examined when the caller set no iteration limit
  Clock::time_point deadline;

  explicit GopSettings(pvModelRec& m) {
    opt = std::max(api::douParam(m, PVPAR_GOP_OPTTOL, 1e-6), 1e-12);
    delta = std::max(api::douParam(m, PVPAR_GOP_DELTA, 1e-7), 0.0);
    vbd = api::douParam(m, PVPAR_GOP_VARBOUND, 1e10);
    ubd = api::intParam(m, PVPAR_GOP_USEBOUND, 2), brn = api::intParam(m, PVPAR_GOP_BRANCH, 5),
        bxs = api::intParam(m, PVPAR_GOP_BOXSEL, 1);
    // the reformulation level: 0 ranges only; 1 bounds propagation and the relaxation of
    // products; 2 also tangents and secants of convex and concave terms; 3 the most of both.
    // The engine passes 0, 2, 6 and 18 for its four levels; 3, the callable build's highest
    // level passed as it stands, counts as the highest too.
    const int ref = api::intParam(m, PVPAR_GOP_REFORM, 18);
    level = ref <= 0 ? 0 : ref <= 2 ? 1 : ref == 3 ? 3 : ref <= 6 ? 2 : 3;
    const int timlim = api::intParam(m, PVPAR_LP_TIMLIM, -1);
    iterlim = api::intParam(m, PVPAR_NLP_ITERLIM, 0);
    ownCap = iterlim <= 0 || iterlim >= 2147483640;
    deadline = timlim > 0 ? Clock::now() + std::chrono::seconds(timlim) : Clock::time_point::max();
    ftol = std::max(api::douParam(m, PVPAR_NLP_FEASTOL, 1e-6), 1e-9);
  }
};

// Outcome of a box's linear relaxation.
enum Relaxed { RELAX_BOUND, RELAX_EMPTY, RELAX_NONE };

// relax - the linear relaxation of the box solved with Clp: each row and the objective lie
// above (and below) their centre value plus the derivative enclosures times the step from the
// centre, the step written as p - q with p, q >= 0. Its proven bound bounds the minimised
// objective from below (*bound); a proof that no point meets it means none of the box meets
// the rows. With at and the rows' curvatures (see convexModel) the rows are linearised at
// that point instead, each on the side its curvature keeps valid over the whole box, moved out
// by its excess.
Relaxed relax(pvModelRec& m, interval::IntervalModel& im, const std::vector<interval::Ival>& box, double delta,
              double* bound, const double* at = nullptr, const std::vector<int>* curv = nullptr,
              const std::vector<double>* excess = nullptr);

// convexOn - true when the model is convex on box by the rules of composition, with no shift in
// the proof.
bool convexOn(interval::IntervalModel& im, const interval::Ival* box);

// GlobalSearch - the branch and bound over boxes of the columns: the root box, the incumbent
// and the point near it, the waiting boxes, and the counts the progress reports give.
class GlobalSearch {
 public:
  GlobalSearch(pvModelRec& m, interval::IntervalModel& im, const GopSettings& s)
      : m(m), im(im), s(s), rows(m), n(m.n), M(m.m), pool(s.bxs == 0), relaxation(im, s.level) {}

  // the search and its outcome (gop.cpp)
  Box rootBox();
  void firstIncumbent();
  void boundRoot(Box& root);
  bool convexOptimum(const std::vector<double>& excess);
  void search(Box&& root);
  int finish(int* status);
  // The end of the search of one block of a model (see BlockSearch): whether it was cut
  // short, whether it proved that no point of the block meets its rows, its point (the
  // incumbent, else the point near one; empty when none) with its minimised objective, and the
  // least bound of its boxes.
  bool halted() const { return stop || timed || capped; }
  bool stopped() const { return stop; }
  bool timedOut() const { return timed; }
  bool cappedOut() const { return capped; }
  bool provenEmpty() const;
  const std::vector<double>& point(double* f, bool* incumbent) const;
  double leastBound() const { return std::min(std::min(unresolved, prunedMin), pool.least()); }
  int boxCount() const { return boxes; }
  int localIterations() const { return localIter; }
  void take(const std::vector<double>& px, bool incumbent, double gap, bool stopped, bool timedOut,
            bool cappedOut, bool leftOpen, int nboxes, int iters);

 private:
  // What the bounding of a box found, for the points and the split that follow.
  struct Examined {
    bool haveLp = false;  // the relaxation gave a bound and its point (lpx)
    bool smooth = true;   // the objective's enclosure has a gradient enclosure (grad)
    bool capped = false;  // the evaluator's caps may be met in the box
    bool farExp = false;  // an @EXP's argument reaches where the relaxation cannot follow it
    interval::Ival f;               // the objective's range on the box
  };

  double tolOf(double f) const;
  bool within(const std::vector<double>& x, double floor, double share);
  // feasible - the test of the local solves' points; the points of boxes and relaxations,
  // which lie on the rows' far side as often as not, are held to a thousandth of it
  bool feasible(const std::vector<double>& x) { return within(x, 0.0, 1.0); }
  void midpoint(const std::vector<interval::Ival>& b, std::vector<double>& x) const;
  bool pruned(double b);
  void report(bool force);
  bool curvedRowHolds(const std::vector<double>& x);
  bool growsOut();
  bool rayProven();
  // the bounds of a box (gopnode.cpp)
  bool lowerBound(Box& box, Examined& e);
  void reducedCostFixing(Box& box, double lp);
  void upperBounds(const Box& box, const Examined& e);
  // the split of a box (gopbranch.cpp)
  int branchColumn(const Box& box, const Examined& e, const std::vector<double>* viol) const;
  void split(Box& box, const Examined& e);
  // local solves and the incumbent (gopincumbent.cpp)
  void local(const std::vector<double>& x0);
  void tryPoint(const std::vector<double>& p);
  void keepPoint(const std::vector<double>& px);
  int polishLocal(bool proven, double lb, int code);
  bool finishLocal(nlp::LocalPoint& p);
  nlp::LocalPoint checkedOnly(nlp::LocalPoint p);
  nlp::LocalPoint finishedIncumbent();

 public:
  // unsettled - true when the search ended on its limit of a column without a ray that
  // proves the model unbounded, or without a proof where it left boxes in which the
  // evaluator's caps may be met: its outcome is none, and no status was reported
  bool unsettled() const { return unsettled_; }
  // capsLeft - the search left boxes unresolved in which the evaluator's caps may be met;
  // leaveCaps - so did a block's
  bool capsLeft() const { return capBoxes > kCapBoxes; }
  void leaveCaps() { capBoxes = std::max(capBoxes, kCapBoxes + 1); }

 private:
  pvModelRec& m;
  interval::IntervalModel& im;
  const GopSettings& s;
  nlp::NlpRows rows;
  const int n, M;
  BoxPool pool;
  BoxRelaxation relaxation;
  int passes = 0;                          // rounds of bounds propagation per box
  std::vector<interval::Ival> rootB;                 // the root box as first set
  std::vector<char> limitLo, limitHi;      // the ends the search's limit set
  std::vector<double> saveLb, saveUb;      // the model's own bounds
  std::vector<char> used, curved;          // columns worth splitting; those in nonlinear terms
  bool integers = false;
  // the incumbent, minimised: sense x objective
  std::vector<double> best;
  double fbest = interval::Ival::kInf;
  // the Lagrangian bound and the multipliers of the local solve that found the incumbent
  std::unique_ptr<LagrangianBound> lagrangian;
  std::vector<double> bestLam;
  bool lamNew = false;
  nlp::LocalPoint bestAt;  // the local solve's point that is the incumbent (none where another is)
  int lagrMisses = 0;  // boxes in a row whose best bound was not the Lagrangian's
  // a local solve's point that meets the rows only within the absolute tolerance: the answer
  // when no incumbent turns up, never a proven one
  nlp::LocalPoint near;
  double fnear = interval::Ival::kInf;
  double objScale = 1;
  bool stop = false, timed = false, capped = false;
  bool open = false;  // the blocks of the model left boxes they could not settle (see take)
  int localIter = 0, boxes = 0;
  double unresolved = interval::Ival::kInf;  // bounds of boxes too small to split
  double prunedMin = interval::Ival::kInf;   // least bound of the boxes dropped by their bound
  std::vector<interval::Ival> grad;
  std::vector<char> expCols;       // the columns of the @EXP arguments of the box (farExp)
  int capBoxes = 0;                // boxes examined where the caps may be met
  std::vector<double> x, lpx;      // the box's midpoint; the relaxation's point
  int lastLpLocal = -1000;
  bool unsettled_ = false;
};

}  // namespace gop

}  // namespace pv::global
