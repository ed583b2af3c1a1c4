// gop_bench - the global search on small non-convex problems with published optima: per
// problem the optimum found, the known one, the proven gap, boxes examined and seconds.
// Usage: perva_gop_bench [seconds per problem, default 30] [reformulation level id 414, default 18]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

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
    // problem 2: product X may go up to 600
    v.push_back({"Haverly pooling 2 (max)", p, 9, {0, 0, 0, 0, 0, 0, 0, 0, 1},
                 {600, 200, 800, 800, 800, 800, 800, 800, 3}, 600});
    // problem 3: the second crude costs 13
    Prog q = p;
    q.objective("9 x0 * 15 x1 * + 6 x2 * - 13 x3 * - 10 x4 x5 + * -", -1);
    v.push_back({"Haverly pooling 3 (max)", q, 9, {0, 0, 0, 0, 0, 0, 0, 0, 1},
                 {100, 200, 300, 300, 300, 300, 300, 300, 3}, 750});
  }
  {
    // Goldstein-Price
    Prog p;
    p.objective("1 x0 x1 + 1 + 2 ^ 19 14 x0 * - 3 x0 2 ^ * + 14 x1 * - 6 x0 * x1 * + 3 x1 2 ^ * + * + "
                "30 2 x0 * 3 x1 * - 2 ^ 18 32 x0 * - 12 x0 2 ^ * + 48 x1 * + 36 x0 * x1 * - "
                "27 x1 2 ^ * + * + *");
    v.push_back({"Goldstein-Price", p, 2, {-2, -2}, {2, 2}, 3});
  }
  {
    // Rastrigin in two variables, moved off the centre of its box
    Prog p;
    p.objective("20 x0 1.3 - 2 ^ + 10 6.283185307179586 x0 1.3 - * COS * - "
                "x1 0.7 + 2 ^ + 10 6.283185307179586 x1 0.7 + * COS * -");
    v.push_back({"Rastrigin (shifted)", p, 2, {-5, -5}, {5, 5}, 0});
  }
  {
    // a concave quadratic program over a knapsack row (Floudas and Pardalos, 2.1)
    Prog p;
    p.objective("42 x0 * 44 x1 * + 45 x2 * + 47 x3 * + 47.5 x4 * + "
                "x0 2 ^ x1 2 ^ + x2 2 ^ + x3 2 ^ + x4 2 ^ + 50 * -")
        .row('L', "20 x0 * 12 x1 * + 11 x2 * + 7 x3 * + 4 x4 * + 40 -");
    v.push_back({"concave QP (FP 2.1)", p, 5, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, -17});
  }
  {
    // Shubert: 18 global minima among 760 local ones
    Prog p;
    std::string f[2];
    for (int j = 0; j < 2; ++j) {
      std::string x = "x" + std::to_string(j);
      for (int i = 1; i <= 5; ++i) {
        std::string t = std::to_string(i) + " " + std::to_string(i + 1) + " " + x + " * " +
                        std::to_string(i) + " + COS *";
        f[j] += i == 1 ? t : " " + t + " +";
      }
    }
    p.objective(f[0] + " " + f[1] + " *");
    v.push_back({"Shubert", p, 2, {-10, -10}, {10, 10}, -186.7309088});
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  int limit = argc > 1 ? std::atoi(argv[1]) : 30;
  int level = argc > 2 ? std::atoi(argv[2]) : 18;
  std::printf("%-26s %14s %14s %10s %8s %8s  %s\n", "problem", "found", "published", "gap",
              "boxes", "seconds", "status");
  for (Case& c : cases()) {
    Solver s;
    PVsetModelIntParameter(s.model, PVPAR_LP_TIMLIM, limit);
    PVsetModelIntParameter(s.model, 414, level);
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
