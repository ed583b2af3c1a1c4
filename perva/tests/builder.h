// builder.h - instruction lists for tests, written as postfix text:
// "x0 3 * x1 +" pushes column 0, the number 3, multiplies, pushes column 1 and adds.
// Tokens: numbers, xN (column N), + - * / ^, NEG, any code name (LN, SIN, IF, ...),
// and NAME:k for codes with a count (MIN:3, MAX:2, USER:1).
#pragma once
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "perva.h"
#include "tavops.h"

struct Prog {
  std::vector<int> code;
  std::vector<double> nums;
  std::vector<int> beg, len;
  std::vector<char> types;
  int objBeg = 0, objLen = 0;
  int sense = 1;

  void emit(const std::string& text) {
    std::istringstream in(text);
    std::string t;
    while (in >> t) {
      if (t == "+") code.push_back(tavops::PLUS);
      else if (t == "-") code.push_back(tavops::MINUS);
      else if (t == "*") code.push_back(tavops::MULTIPLY);
      else if (t == "/") code.push_back(tavops::DIVIDE);
      else if (t == "^") code.push_back(tavops::POWER);
      else if (t == "NEG") code.push_back(tavops::NEGATE);
      else if (t[0] == 'x') {
        code.push_back(tavops::PUSHVAR);
        code.push_back(std::atoi(t.c_str() + 1));
      } else if ((t[0] >= '0' && t[0] <= '9') || t[0] == '.' ||
                 (t[0] == '-' && t.size() > 1)) {
        code.push_back(tavops::PUSHNUM);
        code.push_back((int)nums.size());
        nums.push_back(std::strtod(t.c_str(), nullptr));
      } else {
        auto colon = t.find(':');
        code.push_back(tavops::opCode(t.substr(0, colon).c_str()));
        if (colon != std::string::npos) code.push_back(std::atoi(t.c_str() + colon + 1));
      }
    }
  }
  Prog& objective(const std::string& text, int s = 1) {
    objBeg = (int)code.size();
    emit(text);
    objLen = (int)code.size() - objBeg;
    sense = s;
    return *this;
  }
  Prog& row(char type, const std::string& text) {
    beg.push_back((int)code.size());
    emit(text);
    len.push_back((int)code.size() - beg.back());
    types.push_back(type);
    return *this;
  }
  // load - into model with n columns; types/lower/upper may be empty for defaults.
  int load(pvModel m, int n, const std::string& vartypes = "", std::vector<double> lower = {},
           std::vector<double> upper = {}) const {
    return PVloadNLPCode(m, (int)types.size(), 1, n, (int)nums.size(), &sense, types.data(),
                         vartypes.empty() ? nullptr : vartypes.data(), code.data(),
                         (int)code.size(), nullptr, nums.data(), nullptr, &objBeg, &objLen,
                         beg.data(), len.data(), lower.empty() ? nullptr : lower.data(),
                         upper.empty() ? nullptr : upper.data());
  }
};

// Models that several tests share.

// max 3x + 5y  st  x <= 4; 2y <= 12; 3x + 2y <= 18: 36 at (2, 6) (glpsol, with marginals c2
// 1.5, c3 1); the dual, min 4u1 + 12u2 + 18u3 with u1 + 3u3 >= 3, 2u2 + 2u3 >= 5, is 36 at
// u = (0, 1.5, 1) by hand.
inline Prog productMix() {
  Prog p;
  p.objective("3 x0 * 5 x1 * +", -1)
      .row('L', "x0 4 -")
      .row('L', "2 x1 * 12 -")
      .row('L', "3 x0 * 2 x1 * + 18 -");
  return p;
}

// min (x-1)^2 + (y-2)^2  st  x + y <= 2: x = 0.5, y = 1.5, objective 0.5; the row's multiplier
// is 1 (2(x-1) + u = 0: the slope (-1, -1) balanced by 1 * (1, 1)), so the objective falls by 1
// per unit of rhs: dual -1 here, which the report negates for a minimisation.
inline Prog circle() {
  Prog p;
  p.objective("x0 1 - 2 ^ x1 2 - 2 ^ +").row('L', "x0 x1 + 2 -");
  return p;
}

// Env + model pair that cleans up after itself.
struct Solver {
  pvEnv env = nullptr;
  pvModel model = nullptr;
  Solver() {
    int err = 0;
    env = PVcreateEnv(&err);
    model = PVcreateModel(env, &err);
  }
  ~Solver() {
    if (model) PVdeleteModel(&model);
    if (env) PVdeleteEnv(&env);
  }
};
