// The diagnosis's helpers, built from their sources: the simplex in rationals and the helper
// process that serves its searches.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <thread>

#include "../src/exact/exact.h"

using namespace pv::exact;

namespace {

const double inf = HUGE_VAL;

// program - rows given by their columns' entries; a slack column -1 per row (its bounds the
// row's sides) is basic at the start, every other column starts at `at`.
struct Program {
  ExactLp p;
  Program(int rows) { p.rows = rows; }
  Program& column(double lo, double up, double c, std::vector<std::pair<int, double>> entries,
                  double at = 0) {
    p.column(lo, up, c, at);
    p.col.back() = entries;
    return *this;
  }
  ExactLp withSlacks(std::vector<std::pair<double, double>> sides) {
    ExactLp q = p;
    for (int r = 0; r < q.rows; ++r) {
      q.basis.push_back((int)q.col.size());
      q.column(sides[r].first, sides[r].second, 0, 0);
      q.col.back() = {{r, -1.0}};
    }
    return q;
  }
};

double objective(const ExactLp& p, const std::vector<double>& z) {
  double s = 0;
  for (size_t j = 0; j < z.size(); ++j) s += p.cost[j] * z[j];
  return s;
}

TEST(ExactLp, OptimumAndDuals) {
  // min -x1 - x2, x1 + x2 <= 4, 0 <= x1, x2 <= 3: -4, the row's dual -1 (at its upper side)
  ExactLp p = Program(1)
                  .column(0, 3, -1, {{0, 1.0}})
                  .column(0, 3, -1, {{0, 1.0}})
                  .withSlacks({{-inf, 4}});
  std::vector<double> z, y;
  int sign = 0;
  ASSERT_TRUE(solveExact(p, z, y, &sign));
  EXPECT_EQ(sign, -1);
  EXPECT_EQ(objective(p, z), -4);
  EXPECT_EQ(z[2], 4);
  EXPECT_EQ(y[0], -1);
}

TEST(ExactLp, LeastIndexRuleEndsOnACyclingProgram) {
  // Beale's program, on which the largest-cost rule cycles from the slack basis: min -3/4 x4 +
  // 20 x5 - 1/2 x6 + 6 x7, 1/4 x4 - 8 x5 - x6 + 9 x7 <= 0, 1/2 x4 - 12 x5 - 1/2 x6 + 3 x7 <= 0,
  // x6 <= 1, x >= 0: -5/4 at x4 = 1, x6 = 1
  ExactLp p = Program(3)
                  .column(0, inf, -0.75, {{0, 0.25}, {1, 0.5}})
                  .column(0, inf, 20, {{0, -8.0}, {1, -12.0}})
                  .column(0, inf, -0.5, {{0, -1.0}, {1, -0.5}, {2, 1.0}})
                  .column(0, inf, 6, {{0, 9.0}, {1, 3.0}})
                  .withSlacks({{-inf, 0}, {-inf, 0}, {-inf, 1}});
  std::vector<double> z, y;
  ASSERT_TRUE(solveExact(p, z, y));
  EXPECT_EQ(objective(p, z), -1.25);
}

TEST(ExactLp, FreeColumnStartsAnywhereWithinItsBounds) {
  // min x, x - s = 0, s in [-7, 2], x free starting at 1 (no bound to start on): -7
  ExactLp p = Program(1).column(-inf, inf, 1, {{0, 1.0}}, 1).withSlacks({{-7, 2}});
  std::vector<double> z, y;
  ASSERT_TRUE(solveExact(p, z, y));
  EXPECT_EQ(z[0], -7);
}

TEST(ExactLp, Declines) {
  std::vector<double> z, y;
  // unbounded: min -x, x - s = 0, s >= 0
  EXPECT_FALSE(solveExact(Program(1).column(0, inf, -1, {{0, 1.0}}).withSlacks({{0, inf}}), z, y));
  // a start whose basic column lies outside its bounds: x = 5 needs s = 5 > 2
  EXPECT_FALSE(solveExact(Program(1).column(5, 5, 0, {{0, 1.0}}, 5).withSlacks({{0, 2}}), z, y));
  // a basis column that is not a unit column of its row
  ExactLp p = Program(1).column(0, 1, 0, {{0, 1.0}}).withSlacks({{0, 1}});
  p.basis = {0};
  p.col[0] = {{0, 1.0}, {0, 2.0}};
  EXPECT_FALSE(solveExact(p, z, y));
}

// A program for solveExactForm from dense rows.
struct FormCase {
  const char* name;
  std::vector<std::vector<double>> a;  // rows
  std::vector<double> rowlb, rowub, collb, colub, cost;
  int status;        // expected: 0 optimal, 1 infeasible, 2 unbounded, -1 declined
  double objective;  // of an optimum
};

TEST(ExactForm, SettlesEachOutcome) {
  const FormCase cases[] = {
      // min -x - y, x + y <= 4, x - y >= -2 (free columns): -4
      {"optimum of free columns", {{1, 1}, {1, -1}}, {-inf, -2}, {4, inf}, {-inf, -inf}, {inf, inf}, {-1, -1}, 0, -4},
      // the start breaks both rows: x + y = 1e23, x - y = 3e22, x, y >= 0, min x: 6.5e22
      {"optimum far out", {{1, 1}, {1, -1}}, {1e23, 3e22}, {1e23, 3e22}, {0, 0}, {inf, inf}, {1, 0}, 0, 6.5e22},
      // a row that fixes x at 1e-6 of a coefficient 1e-5 beside one of 1e5: min y, 1e-5 x + 1e5 y = 3,
      // x in [0, 1]: y = (3 - 1e-5) / 1e5
      {"optimum of spread coefficients", {{1e-5, 1e5}}, {3}, {3}, {0, -inf}, {1, inf}, {0, 1}, 0, (3 - 1e-5) / 1e5},
      // x + y >= 3 with x, y <= 1
      {"infeasible", {{1, 1}}, {3}, {inf}, {0, 0}, {1, 1}, {1, 1}, 1, 0},
      // x - y = 0, min -x, x, y >= 0
      {"unbounded", {{1, -1}}, {0}, {0}, {0, 0}, {inf, inf}, {-1, 0}, 2, 0},
      // the objective 0.1 times the row 10 x + y <= 1 (free columns): along the row it gains
      // only the rounding of 0.1 in binary, a tie, and the optimum is -0.1
      {"tie of free columns", {{10, 1}}, {-inf}, {1}, {-inf, -inf}, {inf, inf}, {-1, -0.1}, 0, -0.1},
      // the same with columns bounded below: 700 x - 1e-8 y >= 4.6, min 280 x - 4e-9 y: 1.84
      {"tie of bounded columns", {{700, -1e-8}}, {4.6}, {inf}, {0, 0}, {inf, inf}, {280, -4e-9}, 0, 1.84},
      // a gain of 1e-12 a unit is no rounding: x - y <= 1, min -x + 0.999999999999 y
      {"unbounded by 1e-12", {{1, -1}}, {-inf}, {1}, {0, 0}, {inf, inf}, {-1, 0.999999999999}, 2, 0},
      // crossed sides
      {"declined", {{1}}, {2}, {1}, {0}, {1}, {0}, -1, 0},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExactForm f;
    f.rows = (int)c.a.size();
    f.cols = (int)c.cost.size();
    std::vector<int> beg{0}, ind;
    std::vector<double> val;
    for (int j = 0; j < f.cols; ++j) {
      for (int i = 0; i < f.rows; ++i)
        if (c.a[i][j] != 0) ind.push_back(i), val.push_back(c.a[i][j]);
      beg.push_back((int)ind.size());
    }
    f.colbeg = beg.data();
    f.rowind = ind.data();
    f.val = val.data();
    f.collb = c.collb;
    f.colub = c.colub;
    f.cost = f.objective = c.cost;
    f.rowlb = c.rowlb;
    f.rowub = c.rowub;
    f.side = c.rowlb;
    ExactOutcome r;
    bool settled = solveExactForm(f, r);
    EXPECT_EQ(settled ? r.status : -1, c.status);
    if (!settled) continue;
    if (c.status == 0) {
      EXPECT_DOUBLE_EQ(r.value, c.objective);
      for (int i = 0; i < f.rows; ++i) {
        double act = 0;
        for (int j = 0; j < f.cols; ++j) act += c.a[i][j] * r.x[j];
        EXPECT_LE(act, c.rowub[i] * (1 + 1e-15) + 1e-300);
        EXPECT_GE(act, c.rowlb[i] * (1 - 1e-15) - 1e-300);
      }
    }
    if (c.status == 1) {
      // y's sides against y A x within the bounds: x + y >= 3 fails by 1
      ASSERT_EQ(r.y.size(), 1u);
      EXPECT_GT(r.y[0], 0);
    }
    if (c.status == 2) {
      EXPECT_LT(c.cost[0] * r.ray[0] + c.cost[1] * r.ray[1], 0);
      EXPECT_EQ(r.ray[0], r.ray[1]);
    }
  }
}

TEST(ExactForm, FromAFloatingPointBasis) {
  // min -2x - y, x + y <= 4, x - y >= -2, x, y in [0, 3]: -7 at x = 3, y = 1. Statuses as the
  // simplex gives them (1 basic, 2 at upper, 3 at lower), per column then per row.
  const std::vector<int> beg{0, 2, 4}, ind{0, 1, 0, 1};
  const std::vector<double> val{1, 1, 1, -1};
  ExactForm f;
  f.rows = 2;
  f.cols = 2;
  f.colbeg = beg.data();
  f.rowind = ind.data();
  f.val = val.data();
  f.collb = {0, 0};
  f.colub = {3, 3};
  f.cost = f.objective = {-2, -1};
  f.rowlb = {-inf, -2};
  f.rowub = {4, inf};
  f.side = {4, -2};
  struct {
    const char* name;
    std::vector<unsigned char> status;
    std::vector<double> at;  // the floating-point point, then its rows' activities
    bool settled;
    bool moved;
  } cases[] = {
      // y and the second row basic: exactly optimal, even from a point a little off it
      {"optimal basis", {2, 1, 2, 1}, {3 - 1e-12, 1 + 1e-12, 4, 2}, true, false},
      // every column at its lower bound: feasible, carried on to the optimum
      {"feasible basis", {3, 3, 1, 1}, {0, 0, 0, 0}, true, true},
      // both columns at their upper bounds break the first row
      {"infeasible basis", {2, 2, 1, 1}, {3, 3, 6, 0}, false, false},
      {"one basic too few", {2, 3, 1, 2}, {3, 0, 3, 3}, false, false},
      {"one basic too many", {1, 1, 1, 2}, {3, 1, 4, 2}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExactOutcome r;
    long pivots = -1;
    ASSERT_EQ(solveExactFromBasis(f, c.status, c.at, r, pivots), c.settled);
    if (!c.settled) continue;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.value, -7);
    EXPECT_EQ(r.x, (std::vector<double>{3, 1}));
    EXPECT_EQ(pivots > 0, c.moved);
  }
}

// serveAsked - a helper's work, as its request's first byte asks: an answer, its process's
// number, a long answer, an answer a minute late, or an end in the library (an assertion, a
// fault, an exception, an exit).
std::vector<int32_t> serveAsked(const std::vector<char>& request) {
  switch (request.empty() ? 'A' : request[0]) {
    case 'P':
      return {(int32_t)getpid()};
    case 'L':
      return std::vector<int32_t>(300000 + request.size(), 7);
    case 'w':
      std::this_thread::sleep_for(std::chrono::seconds(60));
      break;
    case 'a':
      std::abort();
    case 'f':
      std::raise(SIGSEGV);
      return {};
    case 't':
      throw std::runtime_error("x");
    case 'x':
      std::exit(0);
  }
  return {3, -1, 70000};
}

int32_t helperPid(Helper& h) {
  std::vector<int32_t> out;
  EXPECT_EQ(served(h, {'P'}, out), Served::ANSWERED);
  return out.size() == 1 ? out[0] : -1;
}

// A helper that ends in the library fails its request without ending the caller, and the next
// request is answered by a new one.
TEST(Helper, AnswersOrFailsWithoutEndingTheCaller) {
  Helper h(serveAsked);
  std::vector<int32_t> out;
  ASSERT_EQ(served(h, {'A'}, out), Served::ANSWERED);
  EXPECT_EQ(out, (std::vector<int32_t>{3, -1, 70000}));
  for (char end : {'a', 'f', 't', 'x'}) {
    SCOPED_TRACE(end);
    int32_t before = helperPid(h);
    out = {99};
    EXPECT_EQ(served(h, {end}, out), Served::FAILED);
    EXPECT_EQ(out, (std::vector<int32_t>{99}));
    int32_t after = helperPid(h);
    EXPECT_NE(after, before);
    EXPECT_NE(after, getpid());
  }
}

// One helper serves request after request, long ones too, until its count of answers: then a
// new one takes over, and no request fails.
TEST(Helper, ServesManyAndStartsAfreshAfterItsCount) {
  Helper h(serveAsked);
  std::vector<int32_t> out;
  ASSERT_EQ(served(h, std::vector<char>(200000, 'L'), out), Served::ANSWERED);
  EXPECT_EQ(out, std::vector<int32_t>(500000, 7));
  std::set<int32_t> pids;
  for (int k = 0; k < 150; ++k) pids.insert(helperPid(h));
  EXPECT_EQ(pids.size(), 2u);
  EXPECT_EQ(pids.count(-1), 0u);
}

// A helper left idle leaves; a request sent as it leaves goes to a new one, so that none fails.
TEST(Helper, LeavesWhenIdleAndLosesNoRequest) {
  Helper h(serveAsked, 30);
  int32_t first = helperPid(h);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NE(helperPid(h), first);
  Helper racing(serveAsked, 1);
  std::set<int32_t> pids;
  for (int k = 0; k < 200; ++k) {
    std::this_thread::sleep_for(std::chrono::microseconds(k % 3 * 700));
    pids.insert(helperPid(racing));
  }
  EXPECT_EQ(pids.count(-1), 0u);
  EXPECT_GT(pids.size(), 1u);
}

// A request that its caller's poll stops ends its helper at once, with nothing in out; the next
// request goes to a new helper.
TEST(Helper, StoppedRequestEndsItsHelper) {
  Helper h(serveAsked);
  int32_t first = helperPid(h);
  int polls = 0;
  auto start = std::chrono::steady_clock::now();
  std::vector<int32_t> out = {99};
  EXPECT_EQ(served(h, {'w'}, out, [&] { return ++polls == 3; }), Served::STOPPED);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(out, (std::vector<int32_t>{99}));
  EXPECT_NE(kill(first, 0), 0);  // ended and reaped
  EXPECT_NE(helperPid(h), first);
}

// A helper killed while it waits costs no request: the next goes to a new one.
TEST(Helper, KilledWhileWaitingLosesNoRequest) {
  Helper h(serveAsked);
  int32_t first = helperPid(h);
  kill(first, SIGKILL);
  std::vector<int32_t> out;
  EXPECT_EQ(served(h, {'A'}, out), Served::ANSWERED);
  EXPECT_EQ(out, (std::vector<int32_t>{3, -1, 70000}));
  EXPECT_NE(helperPid(h), first);
}

// The helper holds none of the caller's files: a pipe's reader sees its end once the caller
// closes the writer.
TEST(Helper, HoldsNoneOfTheCallersFiles) {
  int fd[2];
  ASSERT_EQ(pipe(fd), 0);
  Helper h(serveAsked);
  helperPid(h);
  close(fd[1]);
  pollfd p = {fd[0], POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 5000), 1);
  char c;
  EXPECT_EQ(read(fd[0], &c, 1), 0);
  close(fd[0]);
}

// A child process of the caller has a helper of its own, and leaves its parent's alone.
TEST(Helper, AChildOfTheCallerHasItsOwn) {
  Helper h(serveAsked);
  int32_t parents = helperPid(h);
  int fd[2];
  ASSERT_EQ(pipe(fd), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::vector<int32_t> out;
    int32_t own = served(h, {'P'}, out) == Served::ANSWERED && out.size() == 1 ? out[0] : -1;
    ssize_t k = write(fd[1], &own, sizeof own);
    _exit(k == sizeof own ? 0 : 1);
  }
  int32_t childs = -1;
  EXPECT_EQ(read(fd[0], &childs, sizeof childs), (ssize_t)sizeof childs);
  int status = 0;
  waitpid(child, &status, 0);
  close(fd[0]);
  close(fd[1]);
  EXPECT_GT(childs, 0);
  EXPECT_NE(childs, parents);
  EXPECT_EQ(helperPid(h), parents);
}

}  // namespace
