// load.cpp - loading a postfix instruction list: one pass per row that splits the row into
// its constant, linear, quadratic and nonlinear parts.
//
// Every value on the symbolic stack is c + (linear terms) + (quadratic terms) + (nonlinear
// remainder over some columns). Each part lives in a shared buffer in stack order, so the
// operands of an operation are always adjacent at the buffers' ends: PLUS is O(1), scaling is
// linear in the terms touched, and nothing is allocated per row.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "../ops/tavops.h"
#include "api/api.h"

namespace pv::input {

using api::QTerm;
using api::callBack;
using api::clearModel;
using api::intParam;
using api::validModel;

namespace {

using tavops::Op;

struct LinT {
  int col;
  double v;
};

struct QuadT {
  int i, j;
  double v;
};

struct Entry {
  double c;
  uint32_t lb, le;  // linear terms
  uint32_t nb, ne;  // nonlinear columns
  uint32_t qb, qe;  // quadratic terms
  bool nl;          // has a nonlinear remainder
  // the size of the constants summed into c (with the factors they were taken by), and what
  // c's sums and products rounded off (c + cl is the constant to twice a double's precision):
  // 0.3 - 0.2 - 0.1 is 5.6E-17 in doubles, -2.8E-17 exactly, of a sum of size 0.6. cr: the same
  // size of the constants that reading may have rounded (all but whole numbers; a value worked
  // out, such as a column that rows fix, counts as read), to first order.
  double cs = 0, cl = 0, cr = 0;
  bool isConst() const { return lb == le && nb == ne && qb == qe && !nl; }
  bool isLinear() const { return nb == ne && qb == qe && !nl; }
};

// lowOfProduct - what a * b rounds off, a's and b's own low parts (al, bl: what made them
// rounded off) carried along: (a + al)(b + bl) is a * b plus this, to twice a double's precision.
inline double lowOfProduct(double a, double al, double b, double bl) {
  return std::fma(a, b, -(a * b)) + a * bl + al * b;
}

// lowOfQuotient - the same for q, the rounded a / b.
inline double lowOfQuotient(double a, double al, double b, double bl, double q) {
  return (std::fma(-q, b, a) + al - q * bl) / b;
}

// readSize - the size of c where reading it from decimals may have rounded it; 0 for a whole
// number and for a value of at most 40 significant bits (1000000.5, 0.375), which a double
// holds as written: a decimal that reading rounds fills all 53 of them but by chance. The size
// is that of c's unit of rounding (a unit over DBL_EPSILON, between half of |c| and |c|), so
// that half of DBL_EPSILON of it is the most that reading moved c: a side of -2.216459671651496E11
// stands for the decimals within 1.5E-5 of its double, not 2.5E-5.
inline double readSize(double c) {
  if (!std::isfinite(c)) return std::fabs(c);
  if (c == 0 || (std::fabs(c) < 0x1p53 && c == std::trunc(c))) return 0.0;
  int e;
  const uint64_t bits = (uint64_t)std::ldexp(std::fabs(std::frexp(c, &e)), 53);
  if (__builtin_ctzll(bits) >= 13) return 0.0;
  const double a = std::fabs(c);
  return (std::nextafter(a, HUGE_VAL) - a) / DBL_EPSILON;
}

struct Decoder {
  pvModelRec& m;
  const int* code;
  const double* nums;
  int nnums;
  const int* varndx;
  bool recog;

  std::vector<Entry> st;
  std::vector<LinT> lin;
  std::vector<int> nlc;
  std::vector<QuadT> qd;
  std::vector<double> at, value;  // affine's points and values

  // row merging scratch, sized n once
  std::vector<int> stamp, nlstamp;
  std::vector<double> acc;
  std::vector<int> touched;
  int rowStamp = 0;

  // row-wise outputs
  std::vector<int> lrow, lcol;
  std::vector<double> lval;
  std::vector<int> nrow, ncol;  // nonlinear pattern (row -1 objective)
  std::vector<char> nlvar;

  int err = 0;

  Decoder(pvModelRec& mm) : m(mm) {}

  // push - a constant entry with empty parts.
  void push(double c) {
    Entry e{c, (uint32_t)lin.size(), (uint32_t)lin.size(), (uint32_t)nlc.size(),
            (uint32_t)nlc.size(), (uint32_t)qd.size(), (uint32_t)qd.size(), false, std::fabs(c), 0,
            readSize(c)};
    st.push_back(e);
  }

  // scale - multiplies the entry's constant, linear and quadratic parts by f (fr: f's own
  // size in reading, cr).
  void scale(Entry& e, double f, double fr = 0) {
    e.cl = lowOfProduct(e.c, e.cl, f, 0.0);
    e.cr = e.cr * std::fabs(f) + std::fabs(e.c) * fr;
    e.c *= f;
    e.cs *= std::fabs(f);
    for (uint32_t k = e.lb; k < e.le; ++k) lin[k].v *= f;
    for (uint32_t k = e.qb; k < e.qe; ++k) qd[k].v *= f;
  }

  // divide - divides the entry's constant, linear and quadratic parts by d (dr: d's own size
  // in reading, cr).
  void divide(Entry& e, double d, double dr) {
    const double q = e.c / d;
    e.cl = lowOfQuotient(e.c, e.cl, d, 0.0, q);
    e.cr = (e.cr + std::fabs(q) * dr) / std::fabs(d);
    e.c = q;
    e.cs /= std::fabs(d);
    for (uint32_t k = e.lb; k < e.le; ++k) lin[k].v /= d;
    for (uint32_t k = e.qb; k < e.qe; ++k) qd[k].v /= d;
  }

  // combine - the top k entries become one nonlinear remainder over all their columns.
  void combine(int k) {
    if (k == 0) {
      push(0);
      st.back().nl = true;
      return;
    }
    Entry& f = st[st.size() - k];
    Entry& l = st.back();
    uint32_t lb = f.lb, le = l.le, qb = f.qb, qe = l.qe, nb = f.nb;
    for (uint32_t t = lb; t < le; ++t) nlc.push_back(lin[t].col);
    for (uint32_t t = qb; t < qe; ++t) {
      nlc.push_back(qd[t].i);
      nlc.push_back(qd[t].j);
    }
    lin.resize(lb);
    qd.resize(qb);
    st.resize(st.size() - k + 1);
    Entry& r = st.back();
    r = Entry{0, lb, lb, nb, (uint32_t)nlc.size(), qb, qb, true};
  }

  // concat - the top two entries joined as a sum (their ranges are adjacent), the second's
  // constant taken with sign (1 or -1).
  void concat(double sign) {
    Entry b = st.back();
    st.pop_back();
    Entry& a = st.back();
    const double bc = sign * b.c, sum = a.c + bc, back = sum - a.c;
    a.cl += sign * b.cl + ((a.c - (sum - back)) + (bc - back));  // what the sum rounded off
    a.c = sum;
    a.cs += b.cs;
    a.cr += b.cr;
    a.le = b.le;
    a.ne = b.ne;
    a.qe = b.qe;
    a.nl = a.nl || b.nl;
  }

  // fold - replaces the top k constants by the operation's value; false on a domain error.
  bool fold(int32_t op, int k) {
    double args[64];
    std::vector<double> big;
    double* a = args;
    if (k > 64) {
      big.resize(k);
      a = big.data();
    }
    for (int t = 0; t < k; ++t) a[t] = st[st.size() - k + t].c;
    // a product or quotient carries the sizes of its operands' constants and what it rounds
    // off; any other value is measured by itself
    double cs = -1, cl = 0, cr = 0;
    if (k == 2 && (op == Op::MULTIPLY || op == Op::DIVIDE)) {
      const Entry &x = st[st.size() - 2], &y = st.back();
      if (op == Op::MULTIPLY) {
        cs = x.cs * y.cs;
        cl = lowOfProduct(x.c, x.cl, y.c, y.cl);
        cr = x.cr * std::fabs(y.c) + std::fabs(x.c) * y.cr;
      } else {
        const double q = x.c / y.c;
        cs = (x.cs + std::fabs(q) * y.cs) / std::fabs(y.c);
        cl = lowOfQuotient(x.c, x.cl, y.c, y.cl, q);
        cr = (x.cr + std::fabs(q) * y.cr) / std::fabs(y.c);
      }
    }
    double r = 0;
    tavops::Status s = tavops::apply(op, a, k, tavops::Rule::Evaluator, &r);
    if (s == tavops::Unavailable) {
      combine(k);
      return true;
    }
    if (s != tavops::Ok) {
      err = PVERR_NUMERIC;
      return false;
    }
    st.resize(st.size() - k);
    push(r);
    if (cs >= std::fabs(r) && std::isfinite(cs) && std::isfinite(cl) && std::isfinite(cr)) {
      st.back().cs = cs;
      st.back().cl = cl;
      st.back().cr = cr;
    }
    return true;
  }

  // allConst - true when the top k entries are constants.
  bool allConst(int k) {
    for (size_t t = st.size() - k; t < st.size(); ++t)
      if (!st[t].isConst()) return false;
    return true;
  }

  // squareInto - the top linear entry squared into quadratic terms.
  void squareInto(Entry& a) {
    // (c + sum a_i x_i)^2 = c^2 + 2c sum a_i x_i + sum_ij a_i a_j x_i x_j
    for (uint32_t s = a.lb; s < a.le; ++s)
      for (uint32_t t = a.lb; t < a.le; ++t) qd.push_back({lin[s].col, lin[t].col, lin[s].v * lin[t].v});
    a.qe = (uint32_t)qd.size();
    double c = a.c;
    for (uint32_t s = a.lb; s < a.le; ++s) lin[s].v *= 2 * c;
    a.c = c * c;
    a.cl = std::fma(c, c, -a.c) + 2 * c * a.cl;
    a.cs *= a.cs;
    a.cr *= 2 * std::fabs(c);
  }

  // binary - PLUS, MINUS, MULTIPLY, DIVIDE and POWER.
  bool binary(int32_t op) {
    Entry& a = st[st.size() - 2];
    Entry& b = st.back();
    switch (op) {
      case Op::PLUS:
        concat(1.0);
        return true;
      case Op::MINUS: {
        for (uint32_t k = b.lb; k < b.le; ++k) lin[k].v = -lin[k].v;
        for (uint32_t k = b.qb; k < b.qe; ++k) qd[k].v = -qd[k].v;
        concat(-1.0);
        return true;
      }
      case Op::MULTIPLY:
        if (a.isConst() && b.isConst()) return fold(op, 2);
        if (a.isConst()) {
          double f = a.c, fr = a.cr;
          Entry r = b;
          st.pop_back();
          st.back() = r;
          scale(st.back(), f, fr);
          return true;
        }
        if (b.isConst()) {
          double f = b.c, fr = b.cr;
          st.pop_back();
          scale(st.back(), f, fr);
          return true;
        }
        if (recog && a.isLinear() && b.isLinear()) {
          for (uint32_t s = a.lb; s < a.le; ++s)
            for (uint32_t t = b.lb; t < b.le; ++t)
              qd.push_back({lin[s].col, lin[t].col, lin[s].v * lin[t].v});
          double ac = a.c, bc = b.c;
          for (uint32_t s = a.lb; s < a.le; ++s) lin[s].v *= bc;
          for (uint32_t t = b.lb; t < b.le; ++t) lin[t].v *= ac;
          Entry r{ac * bc, a.lb, b.le, a.nb, b.ne, a.qb, (uint32_t)qd.size(), false, a.cs * b.cs,
                  lowOfProduct(ac, a.cl, bc, b.cl), a.cr * std::fabs(bc) + std::fabs(ac) * b.cr};
          st.pop_back();
          st.back() = r;
          return true;
        }
        combine(2);
        return true;
      case Op::DIVIDE:
        if (b.isConst()) {
          if (a.isConst()) return fold(op, 2);
          if (std::fabs(b.c) < 1e-30) {
            err = PVERR_NUMERIC;
            return false;
          }
          double d = b.c, dr = b.cr;
          st.pop_back();
          divide(st.back(), d, dr);
          return true;
        }
        combine(2);
        return true;
      case Op::POWER:
        if (a.isConst() && b.isConst()) return fold(op, 2);
        if (b.isConst() && b.c == 1.0) {
          st.pop_back();
          return true;
        }
        if (b.isConst() && b.c == 2.0 && recog && a.isLinear()) {
          st.pop_back();
          squareInto(st.back());
          return true;
        }
        combine(2);
        return true;
      default:
        combine(2);
        return true;
    }
  }

  // affine - the top k entries replaced by an operation whose value is affine in them (its
  // row of operations.def says so): the constant is its value at 0, each entry's multiple its
  // value at that entry 1 less the constant. A value the operation does not give leaves the
  // entries one nonlinear remainder.
  void affine(int32_t op, int k) {
    std::vector<double>& a = at;
    std::vector<double>& f = value;
    a.assign(k, 0.0);
    f.assign(k + 1, 0.0);
    for (int t = 0; t <= k; ++t) {
      if (t > 0) a[t - 1] = 1;
      if (tavops::apply(op, a.data(), k, tavops::Rule::Evaluator, &f[t]) != tavops::Ok ||
          !std::isfinite(f[t])) {
        combine(k);
        return;
      }
      if (t > 0) a[t - 1] = 0;
    }
    for (int t = 0; t < k; ++t) scale(st[st.size() - k + t], f[t + 1] - f[0]);
    for (int t = 1; t < k; ++t) concat(1.0);
    if (f[0] == 0 && k > 0) return;
    push(f[0]);
    if (k > 0) concat(1.0);
  }

  // ifSelect - @IF with a constant condition keeps the chosen branch.
  void ifSelect() {
    Entry b = st.back();
    Entry a = st[st.size() - 2];
    bool takeA = st[st.size() - 3].c != 0;
    st.resize(st.size() - 3);
    if (takeA) {
      lin.resize(a.le);
      nlc.resize(a.ne);
      qd.resize(a.qe);
      st.push_back(a);
      return;
    }
    // move b's parts down over a's
    uint32_t dl = b.lb - a.lb, dn = b.nb - a.nb, dq = b.qb - a.qb;
    std::copy(lin.begin() + b.lb, lin.begin() + b.le, lin.begin() + a.lb);
    std::copy(nlc.begin() + b.nb, nlc.begin() + b.ne, nlc.begin() + a.nb);
    std::copy(qd.begin() + b.qb, qd.begin() + b.qe, qd.begin() + a.qb);
    b.lb -= dl; b.le -= dl; b.nb -= dn; b.ne -= dn; b.qb -= dq; b.qe -= dq;
    lin.resize(b.le);
    nlc.resize(b.ne);
    qd.resize(b.qe);
    st.push_back(b);
  }

  // decodeRow - runs the code of one row; leaves its value as the single stack entry.
  bool decodeRow(int beg, int len) {
    st.clear();
    lin.clear();
    nlc.clear();
    qd.clear();
    int end = beg + len;
    for (int p = beg; p < end; ++p) {
      int32_t op = code[p];
      int32_t arity = tavops::opArity(op);
      int32_t inl = 0;
      if (tavops::opHasInline(op)) {
        if (p + 1 >= end) return bad(PVERR_BAD_CODE);
        inl = code[++p];
      }
      switch (op) {
        case Op::NOOP: continue;
        case Op::PUSHNUM:
          if (inl < 0 || inl >= nnums) return bad(PVERR_BAD_CODE);
          push(nums[inl]);
          continue;
        case Op::PUSHVAR: {
          int col = varndx ? (inl >= 0 && inl < m.n ? varndx[inl] : -1) : inl;
          if (col < 0 || col >= m.n) return bad(PVERR_BAD_CODE);
          push(0);
          lin.push_back({col, 1.0});
          st.back().le = (uint32_t)lin.size();
          continue;
        }
        default: break;
      }
      if (arity == -2) return bad(op >= tavops::OP_FIRST && op <= tavops::OP_LAST ? PVERR_UNSUPPORTED_OPCODE : PVERR_BAD_CODE);
      int k = arity == -1 ? inl : arity;
      if (k < 0 || (size_t)k > st.size()) return bad(PVERR_BAD_CODE);
      switch (op) {
        case Op::USER:
          combine(k);
          continue;
        case Op::IF:
          if (st[st.size() - 3].isConst()) {
            ifSelect();
            continue;
          }
          combine(3);
          continue;
        case Op::MIN:
        case Op::MAX:
          if (k < 1) return bad(PVERR_BAD_CODE);
          if (allConst(k)) {
            if (!fold(op, k)) return false;
          } else {
            combine(k);
          }
          continue;
        case Op::PSN: case Op::PSL: case Op::LGM: case Op::PEL: case Op::PEB: case Op::PPS:
        case Op::PPL: case Op::PTD: case Op::PCX: case Op::PBN: case Op::PFS: case Op::PFD:
        case Op::PHG: case Op::RAND:
          combine(k);  // kernels: evaluated by the nonlinear path
          continue;
        case Op::PLUS: case Op::MINUS: case Op::MULTIPLY: case Op::DIVIDE: case Op::POWER:
          if (!binary(op)) return false;
          continue;
        default: break;
      }
      if (tavops::opLinear(op)) {
        affine(op, k);  // constants too: a scaled constant keeps what its reading rounded
      } else if (allConst(k)) {
        if (!fold(op, k)) return false;
      } else {
        combine(k);
      }
    }
    if (st.size() != 1) return bad(PVERR_BAD_CODE);
    return true;
  }

  // bad - records an error code; always false.
  bool bad(int code) {
    err = code;
    return false;
  }

  // finishRow - merges the row's parts and appends them to the outputs. row -1: objective.
  void finishRow(int row) {
    const Entry& e = st.back();
    ++rowStamp;
    bool hasNL = e.nl || e.nb != e.ne;
    keepNonlinearPart(row, e, hasNL);
    keepLinearPart(row, e);
    keepConstant(row, e);
    if (!hasNL && e.qb != e.qe) keepQuadraticPart(row, e);
  }

  // keepNonlinearPart - the columns of a nonlinear row's remainder (its quadratic terms among
  // them) into the nonlinear pattern.
  void keepNonlinearPart(int row, const Entry& e, bool hasNL) {
    if (hasNL) {
      // quadratic terms of a nonlinear row belong to its nonlinear remainder
      for (uint32_t t = e.qb; t < e.qe; ++t) {
        nlc.push_back(qd[t].i);
        nlc.push_back(qd[t].j);
      }
    }
    uint32_t ne = hasNL ? (uint32_t)nlc.size() : e.ne;
    for (uint32_t t = e.nb; t < ne; ++t) {
      int c = nlc[t];
      if (nlstamp[c] != rowStamp) {
        nlstamp[c] = rowStamp;
        nrow.push_back(row);
        ncol.push_back(c);
        nlvar[c] = 1;
      }
    }
    if (hasNL) {
      if (row >= 0) m.nlconflag[row] = 1;
      m.nonlinear = true;
      m.loadNlRows++;
    }
  }

  // keepLinearPart - the linear terms, duplicates summed, columns of the nonlinear part left out.
  void keepLinearPart(int row, const Entry& e) {
    touched.clear();
    for (uint32_t t = e.lb; t < e.le; ++t) {
      int c = lin[t].col;
      if (nlstamp[c] == rowStamp) continue;
      if (stamp[c] != rowStamp) {
        stamp[c] = rowStamp;
        acc[c] = 0;
        touched.push_back(c);
      }
      acc[c] += lin[t].v;
    }
    for (int c : touched) {
      if (acc[c] == 0) continue;
      if (row < 0) {
        m.obj[c] = acc[c];
      } else {
        lrow.push_back(row);
        lcol.push_back(c);
        lval.push_back(acc[c]);
      }
    }
  }

  // keepConstant - the row's constant as its side (the objective's as its constant). A row's
  // constant whose sum (to twice a double's precision) is within what reading its decimal data
  // into doubles may move it, two units of rounding of the constants' size, is none: a row of
  // columns fixed at 0.2 and 0.1 against 0.3 holds, and is not infeasible by 5.6E-17;
  // 1E15 + 1 - 1E15 is 1
  void keepConstant(int row, const Entry& e) {
    if (row < 0) {
      m.objconst = e.c;
    } else {
      m.rhs[row] = std::fabs(e.c + e.cl) <= 2 * DBL_EPSILON * e.cs ? 0.0 : -e.c;
      // how far the side may be from the one its decimals give: what its sums and products
      // rounded off, and half a unit of rounding of each constant that reading may have rounded
      m.rhsRoom[row] = std::fabs(e.cl) + DBL_EPSILON / 2 * e.cr;
    }
  }

  // keepQuadraticPart - the quadratic terms of a row without nonlinear remainder: pairs ordered,
  // duplicates summed, the diagonal doubled.
  void keepQuadraticPart(int row, const Entry& e) {
    auto first = qd.begin() + e.qb, last = qd.begin() + e.qe;
    for (auto it = first; it != last; ++it)
      if (it->i > it->j) std::swap(it->i, it->j);
    std::sort(first, last, [](const QuadT& a, const QuadT& b) {
      return a.i != b.i ? a.i < b.i : a.j < b.j;
    });
    bool any = false;
    for (auto it = first; it != last;) {
      auto nx = it;
      double s = 0;
      while (nx != last && nx->i == it->i && nx->j == it->j) s += (nx++)->v;
      if (s != 0) {
        m.quad.push_back({row, it->i, it->j, it->i == it->j ? 2 * s : s});
        nlvar[it->i] = nlvar[it->j] = 1;
        any = true;
      }
      it = nx;
    }
    if (any && row >= 0) m.nlconflag[row] = 1;
  }
};

// keepNonlinearCode - keeps the instruction lists of the rows with a nonlinear part, with their
// numbers and columns renumbered for the kept lists alone. Every other row is read from the
// linear matrix and the quadratic terms, so a linear or quadratic model keeps no code at all.
void keepNonlinearCode(pvModelRec& m, const int* code, const double* numval, int nnums,
                       const int* varndx, const int* objs_beg, const int* objs_length,
                       const int* cons_beg, const int* cons_length) {
  std::vector<char> keep(m.m + 1, 0);
  if (m.nonlinear) {
    for (int i = 0; i < m.m; ++i) keep[i] = m.nlconflag[i];
    for (int r : m.nlrow) keep[r] = 1;
    keep[m.m] = !m.nlobj.empty();
  }
  m.rowbeg.assign(m.m + 1, 0);
  m.rowlen.assign(m.m + 1, 0);
  auto begOf = [&](int r) { return r < m.m ? cons_beg[r] : objs_beg[0]; };
  auto lenOf = [&](int r) { return r < m.m ? cons_length[r] : objs_length[0]; };
  size_t words = 0;
  for (int r = 0; r <= m.m; ++r)
    if (keep[r]) words += lenOf(r);
  m.code.reserve(words);
  std::vector<int> numberAt(m.nonlinear ? nnums : 0, -1);
  for (int r = 0; r <= m.m; ++r) {
    if (!keep[r]) continue;
    int beg = begOf(r), end = beg + lenOf(r);
    m.rowbeg[r] = (int)m.code.size();
    for (int p = beg; p < end; ++p) {
      int32_t op = code[p];
      m.code.push_back(op);
      if (!tavops::opHasInline(op) || p + 1 >= end) continue;
      int32_t inl = code[++p];
      if (op == Op::PUSHNUM) {
        if (numberAt[inl] < 0) {
          numberAt[inl] = (int)m.numbers.size();
          m.numbers.push_back(numval[inl]);
        }
        inl = numberAt[inl];
      } else if (op == Op::PUSHVAR && varndx) {
        inl = varndx[inl];
      }
      m.code.push_back(inl);
    }
    m.rowlen[r] = (int)m.code.size() - m.rowbeg[r];
  }
}

// checkType - true when t is one of the allowed type letters.
bool checkType(char t, const char* allowed) {
  for (const char* p = allowed; *p; ++p)
    if (t == *p) return true;
  return false;
}

// argumentsHold - true when the arguments of a load describe a model: its sizes, the types of
// its rows and columns, and every row's code within the list.
bool argumentsHold(int ncons, int nobjs, int nvars, int nnums, const char* contype,
                   const char* vartype, const int* code, int lsize, const double* numval,
                   const int* objs_beg, const int* objs_length, const int* cons_beg,
                   const int* cons_length) {
  if (ncons < 0 || nvars < 0 || nnums < 0 || lsize < 0 || nobjs < 0 || nobjs > 1)
    return false;
  if ((lsize > 0 && !code) || (nnums > 0 && !numval) ||
      (ncons > 0 && (!contype || !cons_beg || !cons_length)) ||
      (nobjs == 1 && (!objs_beg || !objs_length)))
    return false;
  for (int i = 0; i < ncons; ++i) {
    if (!checkType(contype[i], "GLE")) return false;
    if (cons_beg[i] < 0 || cons_length[i] < 1 || (long long)cons_beg[i] + cons_length[i] > lsize)
      return false;
  }
  if (nobjs == 1 && (objs_beg[0] < 0 || objs_length[0] < 1 ||
                     (long long)objs_beg[0] + objs_length[0] > lsize))
    return false;
  if (vartype)
    for (int j = 0; j < nvars; ++j)
      if (!checkType(vartype[j], "CIB")) return false;
  return true;
}

// startModel - the model emptied and given its sizes, sense, row and column types, bounds and
// start.
void startModel(pvModelRec& m, int ncons, int nobjs, int nvars, const int* objsense,
                const char* contype, const char* vartype, const double* varval,
                const double* lower, const double* upper) {
  clearModel(m);
  m.n = nvars;
  m.m = ncons;
  m.sense = (nobjs == 1 && objsense && *objsense == -1) ? -1 : 1;
  m.obj.assign(nvars, 0.0);
  m.rhs.assign(ncons, 0.0);
  m.rhsRoom.assign(ncons, 0.0);
  m.contype.assign(contype, contype + ncons);
  m.vartype.assign(nvars, 'C');
  if (vartype) m.vartype.assign(vartype, vartype + nvars);
  m.lb.assign(nvars, 0.0);
  m.ub.assign(nvars, PV_INFINITY);
  for (int j = 0; j < nvars; ++j) {
    if (lower) m.lb[j] = std::max(lower[j], -PV_INFINITY);
    if (upper) m.ub[j] = std::min(upper[j], PV_INFINITY);
  }
  m.nlconflag.assign(ncons, 0);
  if (varval) m.start.assign(varval, varval + nvars);
}

// decodeRows - the objective's code and every row's decoded into d's parts, the progress
// reported as the code is read; false with the model cleared and error set (the row of a
// numeric error kept) when a row fails or the call-back stops the load.
bool decodeRows(pvModelRec& m, Decoder& d, int ncons, int nobjs, int lsize, const int* objs_beg,
                const int* objs_length, const int* cons_beg, const int* cons_length, int& error) {
  m.loadProgress = 0;
  m.loadNz = m.loadNlNz = m.loadNlRows = m.loadNlVars = 0;
  if (callBack(m, PVLOC_LOAD_START, true)) {
    clearModel(m);
    error = PVERR_INTERRUPTED;
    return false;
  }
  long long done = 0;
  int lastPct = 0;
  for (int r = (nobjs == 1 ? -1 : 0); r < ncons; ++r) {
    int beg = r < 0 ? objs_beg[0] : cons_beg[r];
    int len = r < 0 ? objs_length[0] : cons_length[r];
    if (!d.decodeRow(beg, len)) {
      int e = d.err;
      clearModel(m);
      m.errorRow = r;
      error = e;
      return false;
    }
    d.finishRow(r);
    done += len;
    int pct = lsize ? (int)(done * 100 / lsize) : 100;
    if (pct > lastPct && m.cb) {
      lastPct = pct;
      m.loadProgress = pct;
      m.loadNz = (int)d.lval.size();
      m.loadNlNz = (int)d.nrow.size();
      if (callBack(m, PVLOC_LOAD, true)) {
        clearModel(m);
        error = PVERR_INTERRUPTED;
        return false;
      }
    }
  }
  return true;
}

// quadraticAsNonlinear - a model with any nonlinear remainder is nonlinear throughout: its
// quadratic terms join the nonlinear pattern of their rows.
void quadraticAsNonlinear(pvModelRec& m, Decoder& d, int ncons, int nvars) {
  std::vector<std::pair<int, int>> pairs;
  pairs.reserve(d.nrow.size() + 2 * m.quad.size());
  for (size_t k = 0; k < d.nrow.size(); ++k) pairs.push_back({d.nrow[k], d.ncol[k]});
  for (const QTerm& q : m.quad) {
    pairs.push_back({q.row, q.c1});
    pairs.push_back({q.row, q.c2});
    if (q.row >= 0) m.nlconflag[q.row] = 1;
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  // the columns of those terms are no longer linear in their rows
  std::vector<char> hadQuad(ncons + 1, 0);
  for (const QTerm& q : m.quad) hadQuad[q.row + 1] = 1;
  auto nonlinearIn = [&](int row, int col) {
    return std::binary_search(pairs.begin(), pairs.end(), std::make_pair(row, col));
  };
  if (hadQuad[0])
    for (int j = 0; j < nvars; ++j)
      if (m.obj[j] != 0 && nonlinearIn(-1, j)) m.obj[j] = 0;
  size_t w = 0;
  for (size_t k = 0; k < d.lval.size(); ++k) {
    if (hadQuad[d.lrow[k] + 1] && nonlinearIn(d.lrow[k], d.lcol[k])) continue;
    d.lrow[w] = d.lrow[k];
    d.lcol[w] = d.lcol[k];
    d.lval[w++] = d.lval[k];
  }
  d.lrow.resize(w);
  d.lcol.resize(w);
  d.lval.resize(w);
  d.nrow.clear();
  d.ncol.clear();
  m.loadNlRows = 0;
  for (size_t k = 0; k < pairs.size(); ++k) {
    d.nrow.push_back(pairs[k].first);
    d.ncol.push_back(pairs[k].second);
    if (k == 0 || pairs[k].first != pairs[k - 1].first) m.loadNlRows++;
  }
  m.quad.clear();
}

// storeColumnwise - the linear matrix and the nonlinear pattern of d's entries by row stored by
// column in the model; the linear matrix's entries.
int storeColumnwise(pvModelRec& m, Decoder& d, int nvars) {
  // column-wise linear matrix
  int nz = (int)d.lval.size();
  m.colbeg.assign(nvars + 1, 0);
  for (int c : d.lcol) m.colbeg[c + 1]++;
  for (int j = 0; j < nvars; ++j) m.colbeg[j + 1] += m.colbeg[j];
  m.rowind.resize(nz);
  m.val.resize(nz);
  {
    std::vector<int> next(m.colbeg.begin(), m.colbeg.end() - 1);
    for (int k = 0; k < nz; ++k) {
      int p = next[d.lcol[k]]++;
      m.rowind[p] = d.lrow[k];
      m.val[p] = d.lval[k];
    }
  }
  // nonlinear pattern: objective columns and column-wise constraint entries
  m.nlbeg.assign(nvars + 1, 0);
  for (size_t k = 0; k < d.nrow.size(); ++k) {
    if (d.nrow[k] < 0)
      m.nlobj.push_back(d.ncol[k]);
    else
      m.nlbeg[d.ncol[k] + 1]++;
  }
  for (int j = 0; j < nvars; ++j) m.nlbeg[j + 1] += m.nlbeg[j];
  m.nlrow.resize(m.nlbeg[nvars]);
  {
    std::vector<int> next(m.nlbeg.begin(), m.nlbeg.end() - 1);
    for (size_t k = 0; k < d.nrow.size(); ++k)
      if (d.nrow[k] >= 0) m.nlrow[next[d.ncol[k]]++] = d.nrow[k];
  }
  return nz;
}

}  // namespace

}  // namespace pv::input

using pv::api::callBack;
using pv::api::clearModel;
using pv::api::intParam;
using pv::api::validModel;

using pv::input::Decoder;
using pv::input::argumentsHold;
using pv::input::decodeRows;
using pv::input::keepNonlinearCode;
using pv::input::quadraticAsNonlinear;
using pv::input::startModel;
using pv::input::storeColumnwise;

extern "C" {

// PVloadNLPCode - loads the model given as postfix code per row (lhs - rhs, compared with 0
// by the row type) and analyses it into linear, quadratic and nonlinear parts.
int PVloadNLPCode(pvModel model, int ncons, int nobjs, int nvars, int nnums, const int* objsense,
                  const char* contype, const char* vartype, const int* code, int lsize,
                  const int* varndx, const double* numval, const double* varval,
                  const int* objs_beg, const int* objs_length, const int* cons_beg,
                  const int* cons_length, const double* lower, const double* upper) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  pvModelRec& m = *model;
  if (!argumentsHold(ncons, nobjs, nvars, nnums, contype, vartype, code, lsize, numval, objs_beg,
                     objs_length, cons_beg, cons_length))
    return PVERR_BAD_ARGUMENT;

  try {
    startModel(m, ncons, nobjs, nvars, objsense, contype, vartype, varval, lower, upper);
    Decoder d(m);
    d.code = code;
    d.nums = numval;
    d.nnums = nnums;
    d.varndx = varndx;
    d.recog = intParam(m, PVPAR_QUADRATIC_RECOG, 0) == 1;
    d.stamp.assign(nvars, 0);
    d.nlstamp.assign(nvars, 0);
    d.acc.assign(nvars, 0.0);
    d.nlvar.assign(nvars, 0);
    d.lrow.reserve(lsize / 2);
    d.lcol.reserve(lsize / 2);
    d.lval.reserve(lsize / 2);

    int error = 0;
    if (!decodeRows(m, d, ncons, nobjs, lsize, objs_beg, objs_length, cons_beg, cons_length, error))
      return error;
    if (m.nonlinear && !m.quad.empty()) quadraticAsNonlinear(m, d, ncons, nvars);
    const int nz = storeColumnwise(m, d, nvars);
    keepNonlinearCode(m, code, numval, nnums, varndx, objs_beg, objs_length, cons_beg,
                      cons_length);
    m.loaded = true;
    m.loadProgress = 100;
    m.loadNz = nz + (int)m.quad.size() + (int)d.nrow.size();
    m.loadNlNz = (int)d.nrow.size();
    m.loadNlVars = 0;
    for (char f : d.nlvar) m.loadNlVars += f;
    m.rownames.clear();
    m.colnames.clear();
    if (callBack(m, PVLOC_LOAD_END, true)) {
      clearModel(m);
      return PVERR_INTERRUPTED;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    clearModel(m);
    return PVERR_OUT_OF_MEMORY;
  }
}

// PVloadVarStartPoint - the starting point of the next solve (one value per column).
int PVloadVarStartPoint(pvModel model, const double* values) {
  if (!validModel(model) || !values) return PVERR_BAD_ARGUMENT;
  if (!model->loaded) return PVERR_NO_MODEL;
  model->start.assign(values, values + model->n);
  return 0;
}

// PVgetErrorRowIndex - the row of the last numeric error (-1: the objective).
int PVgetErrorRowIndex(pvModel model, int* row) {
  if (!validModel(model) || !row) return PVERR_BAD_ARGUMENT;
  if (model->errorRow < -1) return PVERR_NO_SOLUTION;
  *row = model->errorRow;
  return 0;
}

}  // extern "C"
