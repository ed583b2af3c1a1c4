// load_bench - instructions per second of loading and analysing a large instruction list.
// Usage: perva_load_bench [rows] [terms per row]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "perva.h"
#include "tavops.h"

int main(int argc, char** argv) {
  int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  int terms = argc > 2 ? std::atoi(argv[2]) : 10;
  int cols = rows;
  std::vector<int> code, beg, len;
  std::vector<double> nums;
  std::vector<char> types;
  // Operands take two words (an opcode, then an index into the variables or numbers); PLUS,
  // MULTIPLY and MINUS are pushed as one bare word.
  auto push = [&](int op, int operand) {
    code.push_back(op);
    code.push_back(operand);
  };
  // objective: sum of the first terms columns
  int objBeg = 0;
  // The objective is postfix: push x0, then push each further column and add, so terms=10 gives 2
  // + 9×3 = 29 words.
  push(tavops::PUSHVAR, 0);
  for (int t = 1; t < terms; ++t) {
    push(tavops::PUSHVAR, t);
    code.push_back(tavops::PLUS);
  }
  int objLen = (int)code.size();
  unsigned seed = 1;
  for (int r = 0; r < rows; ++r) {
    beg.push_back((int)code.size());
    for (int t = 0; t < terms; ++t) {
      // A fixed-seed linear congruential step makes every run build the same model, with
      // coefficients 1 to 100 and columns anywhere in 0..cols-1.
      seed = seed * 1103515245u + 12345u;
      nums.push_back(1 + (seed >> 16) % 100);
      push(tavops::PUSHNUM, (int)nums.size() - 1);
      push(tavops::PUSHVAR, (int)((seed >> 8) % cols));
      code.push_back(tavops::MULTIPLY);
      // The first product is left on the stack, and each later one is added, so terms=10 gives
      // 10×5 + 9 + 3 = 62 words per row.
      if (t) code.push_back(tavops::PLUS);
    }
    nums.push_back(100);
    push(tavops::PUSHNUM, (int)nums.size() - 1);
    code.push_back(tavops::MINUS);
    len.push_back((int)code.size() - beg.back());
    types.push_back('L');
  }
  int err, sense = 1;
  pvEnv env = PVcreateEnv(&err);
  pvModel m = PVcreateModel(env, &err);
  // Only the load call is timed, not building the lists or creating the environment.
  auto t0 = std::chrono::steady_clock::now();
  int rc = PVloadNLPCode(m, rows, 1, cols, (int)nums.size(), &sense, types.data(), nullptr,
                         code.data(), (int)code.size(), nullptr, nums.data(), nullptr, &objBeg,
                         &objLen, beg.data(), len.data(), nullptr, nullptr);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("load %d: %zu words in %.3f s, %.1f million words per second\n", rc, code.size(), s,
              code.size() / s / 1e6);
  PVdeleteModel(&m);
  PVdeleteEnv(&env);
  return rc;
}
