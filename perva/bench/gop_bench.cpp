// gop_bench - the global search on small non-convex problems with published optima: per
// problem the optimum found, the known one, the proven gap, boxes examined and seconds.
// Usage: perva_gop_bench [seconds per problem, default 30]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "../tests/builder.h"

namespace {

struct Case {
  const char* name;
  Prog prog;
  int n;
  std::vector<double> lo, up;
  double known;
};

// cases - the problems, written from their formulas.
std::vector<Case> cases() {
  std::vector<Case> v;
  {
    Prog p;
    p.objective("x0 x0 SIN * x0 20 - 2 ^ 0.05 * +");
    v.push_back({"x sin x + 0.05 (x - 20)^2", p, 1, {-30}, {30}, -24.998805});
  }
  {
    Prog p;
    p.objective("4 x0 2 ^ * 2.1 x0 4 ^ * - x0 6 ^ 3 / + x0 x1 * + 4 x1 2 ^ * - 4 x1 4 ^ * +");
    v.push_back({"six-hump camel", p, 2, {-3, -2}, {3, 2}, -1.0316285});
  }
  {
    Prog p;
    p.objective("2 x0 2 ^ * 1.05 x0 4 ^ * - x0 6 ^ 6 / + x0 x1 * + x1 2 ^ +");
    v.push_back({"three-hump camel", p, 2, {-5, -5}, {5, 5}, 0});
  }
  {
    // Branin: (y - 5.1/(4 pi^2) x^2 + 5/pi x - 6)^2 + 10 (1 - 1/(8 pi)) cos x + 10
    Prog p;
    p.objective("x1 0.12918450914398066 x0 2 ^ * - 1.5915494309189535 x0 * + 6 - 2 ^ "
                "9.602112642270262 x0 COS * + 10 +");
    v.push_back({"Branin", p, 2, {-5, 0}, {10, 15}, 0.39788736});
  }
  {
    Prog p;
    p.objective("x0 2 ^ x1 + 11 - 2 ^ x0 x1 2 ^ + 7 - 2 ^ +");
    v.push_back({"Himmelblau", p, 2, {-5, -5}, {5, 5}, 0});
  }
  {
    Prog p;
    p.objective("1 x0 - 2 ^ 100 x1 x0 2 ^ - 2 ^ * +");
    v.push_back({"Rosenbrock", p, 2, {-5, -5}, {5, 5}, 0});
  }
  {
    // Haverly's pooling problem 1: X Y A B CX CY PX PY P
    Prog p;
    p.objective("9 x0 * 15 x1 * + 6 x2 * - 16 x3 * - 10 x4 x5 + * -", -1)
        .row('E', "x6 x7 + x2 - x3 -")
        .row('E', "x0 x6 - x4 -")
        .row('E', "x1 x7 - x5 -")
        .row('L', "x8 x6 * 2 x4 * + 2.5 x0 * -")
        .row('L', "x8 x7 * 2 x5 * + 1.5 x1 * -")
        .row('E', "x8 x6 * x8 x7 * + 3 x2 * - x3 -");
    v.push_back({"Haverly pooling 1 (max)", p, 9, {0, 0, 0, 0, 0, 0, 0, 0, 1},
                 {100, 200, 300, 300, 300, 300, 300, 300, 3}, 400});
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  int limit = argc > 1 ? std::atoi(argv[1]) : 30;
  std::printf("%-26s %14s %14s %10s %8s %8s  %s\n", "problem", "found", "published", "gap",
              "boxes", "seconds", "status");
  for (Case& c : cases()) {
    Solver s;
    PVsetModelIntParameter(s.model, PVPAR_LP_TIMLIM, limit);
    if (c.prog.load(s.model, c.n, "", c.lo, c.up)) {
      std::printf("%-26s load failed\n", c.name);
      continue;
    }
    auto t0 = std::chrono::steady_clock::now();
    int status = 0;
    PVsolveGOP(s.model, &status);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double best = 0, bound = 0;
    int boxes = 0;
    PVgetInfo(s.model, PVINF_GOP_BEST, &best);
    PVgetInfo(s.model, PVINF_GOP_BOUND, &bound);
    PVgetInfo(s.model, PVINF_GOP_BRANCHES, &boxes);
    std::printf("%-26s %14.8g %14.8g %10.2g %8d %8.2f  %s\n", c.name, best, c.known,
                std::fabs(best - bound), boxes, secs,
                status == PVSTATUS_GLOBAL_OPTIMUM ? "global" : "not proven");
  }
  return 0;
}
