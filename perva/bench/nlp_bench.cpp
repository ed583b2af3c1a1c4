// nlp_bench - seconds and interior-point iterations of a chained Rosenbrock model with one
// nonlinear row per pair of columns (exact sparse second derivatives).
// Usage: perva_nlp_bench [columns] [dense]; with dense, one more row couples every column
// (sum of x_j^2 <= 50 columns), the shape whose factor ordering once ran out of memory.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "perva.h"
#include "tavops.h"

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 500;
  if (n < 3) n = 3;
  bool dense = argc > 2 && std::atoi(argv[2]) != 0;
  std::vector<int> code, beg, len;
  std::vector<double> nums = {1, 2, 100, 10, 50.0 * n};
  std::vector<char> types;
  auto var = [&](int j) { code.push_back(tavops::PUSHVAR); code.push_back(j); };
  auto num = [&](int k) { code.push_back(tavops::PUSHNUM); code.push_back(k); };
  auto op = [&](int o) { code.push_back(o); };
  // objective: sum over i of (1 - x_i)^2 + 100 (x_{i+1} - x_i^2)^2
  int objBeg = 0;
  for (int i = 0; i + 1 < n; ++i) {
    num(0); var(i); op(tavops::MINUS); num(1); op(tavops::POWER);
    num(2); var(i + 1); var(i); num(1); op(tavops::POWER); op(tavops::MINUS); num(1);
    op(tavops::POWER); op(tavops::MULTIPLY); op(tavops::PLUS);
    if (i > 0) op(tavops::PLUS);
  }
  int objLen = (int)code.size();
  // rows: sin(x_i) * x_{i+1} <= 10 - ... i.e. sin(x_i) x_{i+1} - 10 <= 0
  for (int i = 0; i + 2 < n; i += 2) {
    beg.push_back((int)code.size());
    var(i); op(tavops::SIN); var(i + 1); op(tavops::MULTIPLY); num(3); op(tavops::MINUS);
    len.push_back((int)code.size() - beg.back());
    types.push_back('L');
  }
  if (dense) {
    beg.push_back((int)code.size());
    for (int j = 0; j < n; ++j) {
      var(j); num(1); op(tavops::POWER);
      if (j > 0) op(tavops::PLUS);
    }
    num(4); op(tavops::MINUS);
    len.push_back((int)code.size() - beg.back());
    types.push_back('L');
  }
  std::vector<double> lo(n, -10), up(n, 10), start(n, -1.2);
  int err = 0, sense = 1;
  pvEnv env = PVcreateEnv(&err);
  pvModel m = PVcreateModel(env, &err);
  err = PVloadNLPCode(m, (int)types.size(), 1, n, (int)nums.size(), &sense, types.data(), nullptr,
                      code.data(), (int)code.size(), nullptr, nums.data(), nullptr, &objBeg,
                      &objLen, beg.data(), len.data(), lo.data(), up.data());
  if (err) {
    std::printf("load failed: %d\n", err);
    return 1;
  }
  PVloadVarStartPoint(m, start.data());
  auto t0 = std::chrono::steady_clock::now();
  int status = 0;
  err = PVoptimize(m, 0, &status);
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  int iter = 0;
  double obj = 0;
  PVgetInfo(m, PVINF_NLP_ITER, &iter);
  PVgetInfo(m, PVINF_OBJ, &obj);
  std::printf("columns %d rows %d: code %d status %d objective %.6g, %d iterations in %.3f s "
              "(%.2f ms each)\n", n, (int)types.size(), err, status, obj, iter, secs,
              iter ? 1000 * secs / iter : 0.0);
  PVdeleteModel(&m);
  PVdeleteEnv(&env);
  return 0;
}
