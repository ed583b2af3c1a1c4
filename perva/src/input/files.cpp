// files.cpp - model files: MPS (fixed and free, with OBJSENSE, integer markers, QUADOBJ,
// QMATRIX and QCMATRIX) and the instruction-list text files (.pvx and .mpi).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "../ops/tavops.h"
#include "api/api.h"
#include "input/input.h"

namespace pv::input {

using api::QTerm;
using api::clearModel;
using api::matrixHeld;
using api::validModel;

namespace {

using tavops::Op;

// fmtNum - shortest text that reads back as the same double ("C" locale).
std::string fmtNum(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// parseNum - a whole token as a double ("C" locale; a leading + and D exponents accepted).
// NaN is never a number; an infinite value only where infinite says so (a bound).
bool parseNum(std::string_view t, double& v, bool infinite = false) {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return false;
  std::string s(t);
  for (char& c : s)
    if (c == 'd' || c == 'D') c = 'e';
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  return infinite ? !std::isnan(v) : std::isfinite(v);
}

// parseInt - a whole token as an int.
bool parseInt(std::string_view t, int& v) {
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// readLines - the file's lines, any of CR LF, LF and CR ending a line. 0 or an error code.
int readLines(const char* name, std::vector<std::string>& lines) {
  FILE* f = std::fopen(name, "rb");
  if (!f) return PVERR_CANNOT_OPEN;
  std::string data;
  char buf[65536];
  size_t k;
  bool binary = false;   // a NUL byte: no text file (and /dev/zero would never end)
  while (!binary && (k = std::fread(buf, 1, sizeof buf, f)) > 0) {
    binary = std::memchr(buf, '\0', k) != nullptr;
    data.append(buf, k);
  }
  bool failed = binary || std::ferror(f);
  std::fclose(f);
  if (failed) return PVERR_CANNOT_READ;
  std::string cur;
  const size_t mark = data.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;   // a UTF-8 byte-order mark
  for (size_t i = mark; i < data.size(); ++i) {
    char c = data[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return 0;
}

// tokens - the blank- or tab-separated words of a line.
std::vector<std::string_view> tokens(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t b = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > b) out.push_back(s.substr(b, i - b));
  }
  return out;
}

// trim - the text without leading and trailing blanks and tabs.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// fixedComment - a fixed-format data line without its comment: a field 3 or 5 that begins
// with "$" starts a comment that runs to the end of the line.
std::string_view fixedComment(std::string_view s) {
  for (size_t p : {14, 39})
    if (s.size() > p && s[p] == '$' && s[p - 1] == ' ') return s.substr(0, p);
  return s;
}

// fixedFields - the six fields of a fixed-format data line, when its separators are blank
// and nothing stands past the last field.
bool fixedFields(std::string_view s, std::vector<std::string_view>& out) {
  static constexpr int SEP[] = {0, 3, 12, 13, 22, 23, 36, 37, 38, 47, 48};
  for (int p : SEP)
    if (p < (int)s.size() && s[p] != ' ') return false;
  if (s.size() > 61 && !trim(s.substr(61)).empty()) return false;
  if (s.find('\t') != std::string_view::npos) return false;
  static constexpr int FB[] = {1, 4, 14, 24, 39, 49}, FE[] = {3, 12, 22, 36, 47, 61};
  out.clear();
  for (int f = 0; f < 6; ++f) {
    if (FB[f] >= (int)s.size()) break;
    out.push_back(trim(s.substr(FB[f], std::min<int>(FE[f], (int)s.size()) - FB[f])));
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  if (!out.empty() && out.front().empty()) out.erase(out.begin());
  return true;
}

struct MpsModel {
  std::string title, objname, rhsname, rngname, bndname;
  int sense = 1;
  std::vector<std::string> rows;  // constraints
  std::vector<char> rtype;
  std::vector<double> rhs, range;
  std::vector<char> hasRange;
  std::vector<std::string> cols;
  std::vector<char> ctype;
  std::vector<double> obj, lb, ub;
  std::vector<char> loSeen;
  std::vector<char> bndSeen;  // a bound card named the column
  double objconst = 0;
  std::vector<int> trow, tcol;  // triplets
  std::vector<double> tval;
  struct Q {
    int row, i, j;
    double v;
  };
  std::vector<Q> quad;
};

struct MpsReader {
  pvModelRec& m;
  MpsModel d;
  std::unordered_map<std::string, int> rowIx, colIx;
  std::string objRow;
  std::vector<std::string> freeRows;
  int line = 0;
  std::string text;

  explicit MpsReader(pvModelRec& mm) : m(mm) {}

  // fail - records the failing line and gives the syntax error code.
  int fail(int ln, const std::string& t) {
    line = ln;
    text = t;
    return PVERR_MPS_SYNTAX;
  }

  // rowOf - constraint index, -1 objective, -2 a free row (ignored), -3 unknown.
  int rowOf(std::string_view name) {
    std::string s(name);
    if (s == objRow) return -1;
    auto it = rowIx.find(s);
    if (it != rowIx.end()) return it->second;
    if (std::find(freeRows.begin(), freeRows.end(), s) != freeRows.end()) return -2;
    return -3;
  }

  // colOf - column index of a name, or -1.
  int colOf(std::string_view name) {
    auto it = colIx.find(std::string(name));
    return it == colIx.end() ? -1 : it->second;
  }

  enum Sec { NONE, NAME, OBJSENSE, ROWS, COLUMNS, RHS, RANGES, BOUNDS, QOBJ, QMAT, QCMAT, END };
  Sec sec = NONE;
  bool intMarker = false;  // between the INTORG and INTEND markers of COLUMNS
  int qcRow = -1;          // the constraint of a QCMATRIX section
  int lastCol = -1;        // the column of the last COLUMNS card

  // read - parses the lines into the file model; 0 or the syntax error code.
  int read(const std::vector<std::string>& lines, bool fixed) {
    std::vector<std::string_view> f;
    for (size_t li = 0; li < lines.size() && sec != END; ++li) {
      const std::string& raw = lines[li];
      std::string_view s(raw);
      if (trim(s).empty() || s[0] == '*') continue;
      bool ok;
      if (s[0] != ' ' && s[0] != '\t') {
        ok = header(s);
      } else {
        if (fixed) s = fixedComment(s);
        if (!(fixed && fixedFields(s, f))) f = tokens(s);
        if (f.empty()) continue;
        ok = dataCard(s, f);
      }
      if (!ok) return fail((int)li + 1, raw);
    }
    if (sec != END) return fail((int)lines.size(), lines.empty() ? std::string() : lines.back());
    return 0;
  }

  // header - a section line (it starts in the first column): the section it opens.
  bool header(std::string_view s) {
    auto t = tokens(s);
    std::string_view k = t[0];
    if (k == "NAME") {
      sec = NAME;
      std::string_view rest = s.size() > 4 ? trim(s.substr(4)) : std::string_view();
      d.title = std::string(rest);
    } else if (k == "OBJSENSE") {
      sec = OBJSENSE;
      if (t.size() > 1 && !setSense(t[1])) return false;
    } else if (k == "ROWS") sec = ROWS;
    else if (k == "COLUMNS") sec = COLUMNS;
    else if (k == "RHS") sec = RHS;
    else if (k == "RANGES") sec = RANGES;
    else if (k == "BOUNDS") sec = BOUNDS;
    else if (k == "QUADOBJ") sec = QOBJ;
    else if (k == "QMATRIX") sec = QMAT;
    else if (k == "QCMATRIX" || k == "QSECTION") {
      if (t.size() < 2) return false;
      int r = rowOf(t[1]);
      if (r == -3 || r == -2) return false;
      if (r == -1) {
        sec = k == "QSECTION" ? QMAT : QOBJ;
      } else {
        sec = QCMAT;
        qcRow = r;
      }
    } else if (k == "ENDATA") sec = END;
    else return false;
    return true;
  }

  // dataCard - one data line of the current section (s the line, f its fields); the row and
  // column arrays then grow to the names seen so far.
  bool dataCard(std::string_view s, const std::vector<std::string_view>& f) {
    bool ok = false;
    switch (sec) {
      case OBJSENSE: ok = setSense(f[0]); break;
      case ROWS: ok = rowCard(f); break;
      case COLUMNS: ok = columnCard(s, f); break;
      case RHS:
      case RANGES: ok = rhsCard(f); break;
      case BOUNDS: ok = boundCard(f); break;
      case QOBJ:
      case QMAT:
      case QCMAT: ok = quadCard(f); break;
      default: break;
    }
    if (!ok) return false;
    if (sec == ROWS) {
      d.rhs.resize(d.rows.size(), 0.0);
      d.range.resize(d.rows.size(), 0.0);
      d.hasRange.resize(d.rows.size(), 0);
    }
    if (sec == COLUMNS) {
      d.lb.resize(d.cols.size(), 0.0);
      d.ub.resize(d.cols.size(), PV_INFINITY);
      d.loSeen.resize(d.cols.size(), 0);
      d.bndSeen.resize(d.cols.size(), 0);
    }
    return true;
  }

  // rowCard - a ROWS card: the first N row is the objective, later ones are free rows.
  bool rowCard(const std::vector<std::string_view>& f) {
    if (f.size() != 2 || f[0].size() != 1) return false;
    char t = f[0][0];
    std::string name(f[1]);
    if (t == 'N') {
      if (objRow.empty()) {
        objRow = name;
        d.objname = name;
      } else {
        freeRows.push_back(name);
      }
    } else if (t == 'L' || t == 'G' || t == 'E') {
      if (rowIx.count(name) || name == objRow) return false;
      rowIx[name] = (int)d.rows.size();
      d.rows.push_back(name);
      d.rtype.push_back(t);
    } else {
      return false;
    }
    return true;
  }

  // columnCard - a COLUMNS card: an integer marker, or one or two coefficients of a column.
  bool columnCard(std::string_view s, const std::vector<std::string_view>& f) {
    auto mk = tokens(s);
    if (mk.size() >= 3 && mk[1] == "'MARKER'") {
      if (mk[2] == "'INTORG'") intMarker = true;
      else if (mk[2] == "'INTEND'") intMarker = false;
      else return false;
      return true;
    }
    if (f.size() != 3 && f.size() != 5) return false;
    // a blank name field of the fixed format continues the column before
    if (f[0].empty() && lastCol < 0) return false;
    int c = f[0].empty() ? lastCol : colOf(f[0]);
    if (c < 0) {
      c = (int)d.cols.size();
      colIx[std::string(f[0])] = c;
      d.cols.emplace_back(f[0]);
      d.ctype.push_back(intMarker ? 'I' : 'C');
      d.obj.push_back(0);
    }
    lastCol = c;
    for (size_t p = 1; p + 1 < f.size(); p += 2) {
      double v;
      if (!parseNum(f[p + 1], v)) return false;
      int r = rowOf(f[p]);
      if (r == -3) return false;
      if (r == -2) continue;
      if (r == -1) {
        d.obj[c] += v;
      } else {
        d.trow.push_back(r);
        d.tcol.push_back(c);
        d.tval.push_back(v);
      }
    }
    return true;
  }

  // rhsCard - an RHS or RANGES card: an optional set name, then one or two row values.
  bool rhsCard(const std::vector<std::string_view>& f) {
    size_t p = (f.size() % 2 == 1) ? 1 : 0;
    if (f.size() < 2 || f.size() > 5) return false;
    if (p == 1) (sec == RHS ? d.rhsname : d.rngname) = std::string(f[0]);
    for (; p + 1 < f.size(); p += 2) {
      double v;
      if (!parseNum(f[p + 1], v)) return false;
      int r = rowOf(f[p]);
      if (r == -3) return false;
      if (r == -2) continue;
      if (sec == RHS) {
        if (r == -1) d.objconst = -v;
        else d.rhs[r] = v;
      } else {
        if (r < 0) return false;
        d.range[r] = v;
        d.hasRange[r] = 1;
      }
    }
    return true;
  }

  // boundCard - a BOUNDS card: its type, an optional set name, the column and a value.
  bool boundCard(const std::vector<std::string_view>& f) {
    std::string_view bt = f[0];
    bool needsValue = !(bt == "FR" || bt == "MI" || bt == "PL" || bt == "BV");
    size_t want = needsValue ? 3 : 2;
    size_t p;
    if (f.size() == want) p = 1;
    else if (f.size() == want + 1) {
      d.bndname = std::string(f[1]);
      p = 2;
    } else if (bt == "BV" && f.size() == 4) {
      p = 2;
    } else {
      return false;
    }
    int c = colOf(f[p]);
    if (c < 0) return false;
    double v = 0;
    if (needsValue && !parseNum(f[p + 1], v, true)) return false;
    d.bndSeen[c] = 1;
    if (bt == "UP") {
      d.ub[c] = v;
      if (v < 0 && d.lb[c] == 0 && !d.loSeen[c]) d.lb[c] = -PV_INFINITY;
    } else if (bt == "LO") {
      d.lb[c] = v;
      d.loSeen[c] = 1;
    } else if (bt == "FX") {
      d.lb[c] = d.ub[c] = v;
    } else if (bt == "FR") {
      d.lb[c] = -PV_INFINITY;
      d.ub[c] = PV_INFINITY;
    } else if (bt == "MI") {
      d.lb[c] = -PV_INFINITY;
    } else if (bt == "PL") {
      d.ub[c] = PV_INFINITY;
    } else if (bt == "BV") {
      d.ctype[c] = 'B';
      d.lb[c] = 0;
      d.ub[c] = 1;
    } else if (bt == "LI" || bt == "UI") {
      if (d.ctype[c] == 'C') d.ctype[c] = 'I';
      (bt == "LI" ? d.lb[c] : d.ub[c]) = v;
      if (bt == "LI") d.loSeen[c] = 1;
    } else {
      return false;
    }
    return true;
  }

  // quadCard - a card of QUADOBJ, QMATRIX or QCMATRIX: two columns and a coefficient.
  bool quadCard(const std::vector<std::string_view>& f) {
    if (f.size() != 3) return false;
    int i = colOf(f[0]), j = colOf(f[1]);
    double v;
    if (i < 0 || j < 0 || !parseNum(f[2], v)) return false;
    if (sec == QMAT && i > j) return true;  // full matrix: the upper triangle holds it all
    d.quad.push_back({sec == QCMAT ? qcRow : -1, i, j, v});
    return true;
  }

  // setSense - MAX or MIN (and their long forms) of OBJSENSE.
  bool setSense(std::string_view t) {
    if (t == "MAX" || t == "MAXIMIZE" || t == "MAXIMISE") d.sense = -1;
    else if (t == "MIN" || t == "MINIMIZE" || t == "MINIMISE") d.sense = 1;
    else return false;
    return true;
  }
};

// MpsInstall - the file's model, as the reader left it, made the model's data.
struct MpsInstall {
  pvModelRec& m;
  MpsModel& d;

  // install - the file's model becomes the model's data; a ranged row becomes two rows.
  void install() {
    clearModel(m);
    int nr = (int)d.rows.size();
    std::vector<int> extra(nr, -1);
    int total = nr;
    for (int i = 0; i < nr; ++i)
      if (d.hasRange[i] && d.range[i] != 0) extra[i] = total++;
    m.n = (int)d.cols.size();
    m.m = total;
    m.sense = d.sense;
    m.objconst = d.objconst;
    m.obj = d.obj;
    m.lb = d.lb;
    m.ub = d.ub;
    m.vartype = d.ctype;
    for (int j = 0; j < m.n; ++j) {
      // an integer column of a marker section without any bound card is binary, as is usual
      if (m.vartype[j] == 'I' && !d.bndSeen[j]) m.ub[j] = 1;
      if (m.vartype[j] == 'I' && m.lb[j] == 0 && m.ub[j] == 1) m.vartype[j] = 'B';
      m.lb[j] = std::max(m.lb[j], -PV_INFINITY);
      m.ub[j] = std::min(m.ub[j], PV_INFINITY);
    }
    m.rhs.resize(total);
    m.contype.resize(total);
    m.rownames.resize(total);
    for (int i = 0; i < nr; ++i) {
      m.rhs[i] = d.rhs[i];
      m.contype[i] = d.rtype[i];
      m.rownames[i] = d.rows[i];
      if (extra[i] < 0) continue;
      double r = std::fabs(d.range[i]), b = d.rhs[i];
      int e = extra[i];
      m.rownames[e] = d.rows[i] + "_RNG";
      char t = d.rtype[i];
      if (t == 'E') {
        m.contype[i] = d.range[i] > 0 ? 'G' : 'L';
        m.contype[e] = d.range[i] > 0 ? 'L' : 'G';
        m.rhs[e] = d.range[i] > 0 ? b + r : b - r;
      } else if (t == 'L') {
        m.contype[e] = 'G';
        m.rhs[e] = b - r;
      } else {
        m.contype[e] = 'L';
        m.rhs[e] = b + r;
      }
    }
    installMatrix(extra);
    installQuad();
    m.nlbeg.assign(m.n + 1, 0);
    m.title = d.title;
    m.objname = d.objname;
    m.rhsname = d.rhsname;
    m.rngname = d.rngname;
    m.bndname = d.bndname;
    m.colnames = d.cols;
    m.loaded = true;
  }

  // installMatrix - the coefficients column-wise, duplicates summed, zeros dropped; a ranged
  // row's coefficients again in its extra row.
  void installMatrix(const std::vector<int>& extra) {
    size_t nz = d.tval.size();
    std::vector<int> rr(d.trow), cc(d.tcol);
    std::vector<double> vv(d.tval);
    for (size_t k = 0; k < nz; ++k)
      if (extra[d.trow[k]] >= 0) {
        rr.push_back(extra[d.trow[k]]);
        cc.push_back(d.tcol[k]);
        vv.push_back(d.tval[k]);
      }
    m.colbeg.assign(m.n + 1, 0);
    for (int c : cc) m.colbeg[c + 1]++;
    for (int j = 0; j < m.n; ++j) m.colbeg[j + 1] += m.colbeg[j];
    std::vector<int> ri(rr.size());
    std::vector<double> va(rr.size());
    std::vector<int> next(m.colbeg.begin(), m.colbeg.end() - 1);
    for (size_t k = 0; k < rr.size(); ++k) {
      int p = next[cc[k]]++;
      ri[p] = rr[k];
      va[p] = vv[k];
    }
    // seen: the column in which a row last had an entry, at position mark
    std::vector<int> seen(m.m, -1), mark(m.m, -1);
    int out = 0;
    for (int j = 0; j < m.n; ++j) {
      int b = m.colbeg[j], e = m.colbeg[j + 1], first = out;
      for (int k = b; k < e; ++k) {
        int r = ri[k];
        if (seen[r] == j) {
          va[mark[r]] += va[k];
          continue;
        }
        seen[r] = j;
        mark[r] = out;
        ri[out] = r;
        va[out++] = va[k];
      }
      int w = first;
      for (int k = first; k < out; ++k)
        if (va[k] != 0) {
          ri[w] = ri[k];
          va[w++] = va[k];
        }
      out = w;
      m.colbeg[j] = first;
    }
    m.colbeg[m.n] = out;
    ri.resize(out);
    va.resize(out);
    m.rowind = std::move(ri);
    m.val = std::move(va);
  }

  // installQuad - the quadratic terms: per row, pairs ordered and summed; the row form of
  // QCMATRIX sums both triangles, so its diagonal is doubled to the stored convention.
  void installQuad() {
    std::stable_sort(d.quad.begin(), d.quad.end(), [](const MpsModel::Q& a, const MpsModel::Q& b) {
      return a.row < b.row;
    });
    m.nlconflag.assign(m.m, 0);
    for (size_t k = 0; k < d.quad.size();) {
      int row = d.quad[k].row;
      std::vector<std::pair<std::pair<int, int>, double>> terms;
      for (; k < d.quad.size() && d.quad[k].row == row; ++k) {
        auto q = d.quad[k];
        int a = std::min(q.i, q.j), b = std::max(q.i, q.j);
        double v = (row >= 0 && a == b) ? 2 * q.v : q.v;
        terms.push_back({{a, b}, v});
      }
      std::sort(terms.begin(), terms.end());
      for (size_t t = 0; t < terms.size();) {
        auto key = terms[t].first;
        double s = 0;
        while (t < terms.size() && terms[t].first == key) s += terms[t++].second;
        if (s != 0) m.quad.push_back({row, key.first, key.second, s});
      }
      if (row >= 0) m.nlconflag[row] = 1;
    }
  }
};

// ---- writing ----

struct Out {
  FILE* f;
  bool ok = true;
  // put - writes a text, remembering a failure.
  void put(const std::string& s) {
    if (std::fputs(s.c_str(), f) < 0) ok = false;
  }
};

// card - one data line: in the fixed format each field starts in its column (a field that
// overflows pushes the rest along by one blank); in the free format fields are blank-separated.
std::string card(bool fixed, const char* f1, const std::string& f2, const std::string& f3,
                 const std::string& f4, const std::string& f5 = "", const std::string& f6 = "") {
  const std::string* fields[] = {nullptr, &f2, &f3, &f4, &f5, &f6};
  std::string first(f1);
  fields[0] = &first;
  static constexpr size_t START[] = {1, 4, 14, 24, 39, 49};
  std::string s;
  for (int k = 0; k < 6; ++k) {
    if (fields[k]->empty()) continue;
    if (!fixed) {
      s += " " + *fields[k];
      continue;
    }
    if (s.size() < START[k]) s.append(START[k] - s.size(), ' ');
    else s += ' ';
    s += *fields[k];
  }
  if (s.empty() || s[0] != ' ') s = " " + s;
  return s + "\n";
}

// writeMps - writes the model as MPS; a nonlinear model has no MPS form.
int writeMps(pvModelRec& m, const char* name, bool fixed) {
  if (m.nonlinear) return PVERR_NONLINEAR_MPS;
  FILE* f = std::fopen(name, "wb");
  if (!f) return PVERR_CANNOT_OPEN;
  Out o{f};
  std::string objn = m.objname.empty() ? std::string("OBJ") : m.objname;
  std::string title = m.title;
  o.put(title.empty() ? "NAME\n" : (fixed ? "NAME          " : "NAME ") + title + "\n");
  if (m.sense == -1) o.put("OBJSENSE\n    MAX\n");
  o.put("ROWS\n");
  o.put(card(fixed, "N", objn, "", ""));
  for (int i = 0; i < m.m; ++i) o.put(card(fixed, std::string(1, m.contype[i]).c_str(), pvRowName(m, i), "", ""));
  o.put("COLUMNS\n");
  bool inInt = false;
  int marker = 0;
  auto mark = [&](bool on) {
    char nm[32];
    std::snprintf(nm, sizeof nm, "MARKER%02d", marker++ % 100);
    o.put(card(fixed, "", nm, "'MARKER'", "", on ? "'INTORG'" : "'INTEND'"));
  };
  for (int j = 0; j < m.n; ++j) {
    bool isInt = m.vartype[j] != 'C';
    if (isInt != inInt) {
      mark(isInt);
      inInt = isInt;
    }
    std::string cn = pvColName(m, j);
    bool any = false;
    if (m.obj[j] != 0) {
      o.put(card(fixed, "", cn, objn, fmtNum(m.obj[j])));
      any = true;
    }
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k) {
      o.put(card(fixed, "", cn, pvRowName(m, m.rowind[k]), fmtNum(m.val[k])));
      any = true;
    }
    if (!any) o.put(card(fixed, "", cn, objn, "0"));
  }
  if (inInt) mark(false);
  o.put("RHS\n");
  if (m.objconst != 0) o.put(card(fixed, "", "RHS", objn, fmtNum(-m.objconst)));
  for (int i = 0; i < m.m; ++i)
    if (m.rhs[i] != 0) o.put(card(fixed, "", "RHS", pvRowName(m, i), fmtNum(m.rhs[i])));
  o.put("BOUNDS\n");
  for (int j = 0; j < m.n; ++j) {
    std::string cn = pvColName(m, j);
    double lo = m.lb[j], up = m.ub[j];
    bool loInf = lo <= -PV_INFINITY, upInf = up >= PV_INFINITY;
    if (loInf && upInf) {
      o.put(card(fixed, "FR", "BND", cn, ""));
      continue;
    }
    if (!loInf && !upInf && lo == up) {
      o.put(card(fixed, "FX", "BND", cn, fmtNum(lo)));
      continue;
    }
    if (loInf) o.put(card(fixed, "MI", "BND", cn, ""));
    else if (lo != 0 || up < 0) o.put(card(fixed, "LO", "BND", cn, fmtNum(lo)));
    if (!upInf) o.put(card(fixed, "UP", "BND", cn, fmtNum(up)));
    else if (m.vartype[j] != 'C' && !loInf) o.put(card(fixed, "PL", "BND", cn, ""));
  }
  bool objQ = false;
  for (const QTerm& q : m.quad)
    if (q.row == -1) objQ = true;
  if (objQ) {
    o.put("QUADOBJ\n");
    for (const QTerm& q : m.quad)
      if (q.row == -1) o.put(card(fixed, "", pvColName(m, q.c1), pvColName(m, q.c2), fmtNum(q.v)));
  }
  for (size_t k = 0; k < m.quad.size();) {
    int row = m.quad[k].row;
    if (row < 0) {
      ++k;
      continue;
    }
    o.put("QCMATRIX   " + pvRowName(m, row) + "\n");
    for (; k < m.quad.size() && m.quad[k].row == row; ++k) {
      const QTerm& q = m.quad[k];
      std::string a = pvColName(m, q.c1), b = pvColName(m, q.c2);
      if (q.c1 == q.c2) {
        o.put(card(fixed, "", a, a, fmtNum(q.v / 2)));
      } else {
        o.put(card(fixed, "", a, b, fmtNum(q.v / 2)));
        o.put(card(fixed, "", b, a, fmtNum(q.v / 2)));
      }
    }
  }
  o.put("ENDATA\n");
  bool closed = std::fclose(f) == 0;
  return o.ok && closed ? 0 : PVERR_CANNOT_WRITE;
}

// Instruction lists of every row in one block, the objective's last.
struct CodeLists {
  std::vector<int> code;
  std::vector<double> numbers;
  std::vector<int> beg, len;
};

// allCode - the loaded list of each row that kept one (a row with a nonlinear part), and for
// every other row a list made from its linear and quadratic terms.
void allCode(const pvModelRec& m, CodeLists& c) {
  c.code.clear();
  c.numbers = m.numbers;
  std::vector<std::vector<std::pair<int, double>>> rows(m.m + 1);
  auto kept = [&](int slot) { return slot < (int)m.rowlen.size() && m.rowlen[slot] > 0; };
  for (int j = 0; j < m.n; ++j) {
    if (m.obj[j] != 0 && !kept(m.m)) rows[m.m].push_back({j, m.obj[j]});
    for (int k = m.colbeg[j]; k < m.colbeg[j + 1]; ++k)
      if (!kept(m.rowind[k])) rows[m.rowind[k]].push_back({j, m.val[k]});
  }
  auto num = [&](double v) {
    c.code.push_back(Op::PUSHNUM);
    c.code.push_back((int)c.numbers.size());
    c.numbers.push_back(v);
  };
  auto var = [&](int j) {
    c.code.push_back(Op::PUSHVAR);
    c.code.push_back(j);
  };
  c.beg.assign(m.m + 1, 0);
  c.len.assign(m.m + 1, 0);
  for (int r = -1; r < m.m; ++r) {
    int slot = r < 0 ? m.m : r;
    c.beg[slot] = (int)c.code.size();
    if (kept(slot)) {
      c.code.insert(c.code.end(), m.code.begin() + m.rowbeg[slot],
                    m.code.begin() + m.rowbeg[slot] + m.rowlen[slot]);
      c.len[slot] = m.rowlen[slot];
      continue;
    }
    num(r < 0 ? m.objconst : -m.rhs[r]);
    for (auto [j, v] : rows[slot]) {
      num(v);
      var(j);
      c.code.push_back(Op::MULTIPLY);
      c.code.push_back(Op::PLUS);
    }
    for (const QTerm& q : m.quad) {
      if (q.row != r) continue;
      num(q.c1 == q.c2 ? q.v / 2 : q.v);
      var(q.c1);
      c.code.push_back(Op::MULTIPLY);
      var(q.c2);
      c.code.push_back(Op::MULTIPLY);
      c.code.push_back(Op::PLUS);
    }
    c.len[slot] = (int)c.code.size() - c.beg[slot];
  }
}

// writeCodeFile - the instruction-list text file; mnemonics makes the code readable.
int writeCodeFile(const pvModelRec& m, const char* name, bool mnemonics) {
  CodeLists c;
  allCode(m, c);
  FILE* f = std::fopen(name, "wb");
  if (!f) return PVERR_CANNOT_OPEN;
  Out o{f};
  o.put("PERVA 1\n");
  o.put("TITLE " + m.title + "\n");
  o.put("OBJNAME " + m.objname + "\n");
  o.put("DIMS " + std::to_string(m.n) + " " + std::to_string(m.m) + " " +
        std::to_string(c.numbers.size()) + " " + std::to_string(c.code.size()) + "\n");
  o.put("SENSE " + std::to_string(m.sense) + "\n");
  o.put("OBJECTIVE " + std::to_string(c.beg[m.m]) + " " + std::to_string(c.len[m.m]) + "\n");
  o.put("ROWS\n");
  for (int i = 0; i < m.m; ++i)
    o.put(std::string(1, m.contype[i]) + " " + std::to_string(c.beg[i]) + " " +
          std::to_string(c.len[i]) + " " + pvRowName(m, i) + "\n");
  o.put("COLUMNS\n");
  for (int j = 0; j < m.n; ++j)
    o.put(std::string(1, m.vartype[j]) + " " + fmtNum(m.lb[j]) + " " + fmtNum(m.ub[j]) + " " +
          pvColName(m, j) + "\n");
  o.put("NUMBERS\n");
  for (size_t k = 0; k < c.numbers.size(); ++k)
    o.put(fmtNum(c.numbers[k]) + ((k % 8 == 7 || k + 1 == c.numbers.size()) ? "\n" : " "));
  o.put("CODE\n");
  // one line per row, objective first
  for (int r = -1; r < m.m; ++r) {
    int slot = r < 0 ? m.m : r;
    std::string line;
    int b = c.beg[slot], e = b + c.len[slot];
    for (int p = b; p < e; ++p) {
      int w = c.code[p];
      line += mnemonics && tavops::opName(w)[0] ? tavops::opName(w) : std::to_string(w);
      if (tavops::opHasInline(w) && p + 1 < e) line += " " + std::to_string(c.code[++p]);
      line += p + 1 < e ? " " : "";
    }
    o.put(line + "\n");
  }
  o.put("END\n");
  bool closed = std::fclose(f) == 0;
  return o.ok && closed ? 0 : PVERR_CANNOT_WRITE;
}

// readCodeFile - loads an instruction-list text file through the ordinary load.
int readCodeFile(pvModelRec& m, const char* name) {
  std::vector<std::string> lines;
  int rc = readLines(name, lines);
  if (rc) return rc;
  size_t li = 0;
  auto failAt = [&](size_t k) {
    m.fileLine = (int)k + 1;
    m.fileText = k < lines.size() ? lines[k] : std::string();
    return PVERR_MPS_SYNTAX;
  };
  auto restAfter = [](const std::string& s, size_t n) {
    return s.size() > n ? s.substr(n) : std::string();
  };
  auto expect = [&](const char* key) {
    return li < lines.size() && lines[li].compare(0, std::strlen(key), key) == 0;
  };
  if (!expect("PERVA 1")) return failAt(li);
  ++li;
  std::string title, objname;
  int n, mm, nn, nc, sense, ob, ol;
  if (!expect("TITLE")) return failAt(li);
  title = restAfter(lines[li++], 6);
  if (!expect("OBJNAME")) return failAt(li);
  objname = restAfter(lines[li++], 8);
  auto ints = [&](const char* key, std::initializer_list<int*> outs) {
    if (!expect(key)) return false;
    auto t = tokens(lines[li]);
    if (t.size() != outs.size() + 1) return false;
    size_t k = 1;
    for (int* p : outs)
      if (!parseInt(t[k++], *p)) return false;
    ++li;
    return true;
  };
  if (!ints("DIMS", {&n, &mm, &nn, &nc}) || n < 0 || mm < 0 || nn < 0 || nc < 0) return failAt(li);
  if (!ints("SENSE", {&sense})) return failAt(li);
  if (!ints("OBJECTIVE", {&ob, &ol})) return failAt(li);
  if (!expect("ROWS")) return failAt(li);
  ++li;
  std::vector<char> ctype(mm), vtype(n);
  std::vector<int> rb(mm), rl(mm);
  std::vector<std::string> rn(mm), cn(n);
  std::vector<double> lo(n), up(n), nums;
  for (int i = 0; i < mm; ++i, ++li) {
    if (li >= lines.size()) return failAt(li);
    auto t = tokens(lines[li]);
    if (t.size() < 3 || t[0].size() != 1 || !parseInt(t[1], rb[i]) || !parseInt(t[2], rl[i]))
      return failAt(li);
    ctype[i] = t[0][0];
    rn[i] = t.size() > 3 ? std::string(t[3]) : std::string();
  }
  if (!expect("COLUMNS")) return failAt(li);
  ++li;
  for (int j = 0; j < n; ++j, ++li) {
    if (li >= lines.size()) return failAt(li);
    auto t = tokens(lines[li]);
    if (t.size() < 3 || t[0].size() != 1 || !parseNum(t[1], lo[j], true) || !parseNum(t[2], up[j], true))
      return failAt(li);
    vtype[j] = t[0][0];
    cn[j] = t.size() > 3 ? std::string(t[3]) : std::string();
  }
  if (!expect("NUMBERS")) return failAt(li);
  ++li;
  while (li < lines.size() && !expect("CODE")) {
    for (auto t : tokens(lines[li])) {
      double v;
      if (!parseNum(t, v, true)) return failAt(li);
      nums.push_back(v);
    }
    ++li;
  }
  if (!expect("CODE") || (int)nums.size() != nn) return failAt(li);
  ++li;
  std::vector<int> code;
  code.reserve(nc);
  while (li < lines.size() && !expect("END")) {
    for (auto t : tokens(lines[li])) {
      int w;
      if (!parseInt(t, w)) {
        w = tavops::opCode(std::string(t).c_str());
        if (w < 0) return failAt(li);
      }
      code.push_back(w);
    }
    ++li;
  }
  if (!expect("END") || (int)code.size() != nc) return failAt(li);
  int objsense = sense;
  rc = PVloadNLPCode(&m, mm, 1, n, nn, &objsense, ctype.data(), vtype.data(), code.data(), nc,
                     nullptr, nums.data(), nullptr, &ob, &ol, rb.data(), rl.data(), lo.data(),
                     up.data());
  if (rc) return rc;
  std::vector<char*> rp(mm), cp(n);
  for (int i = 0; i < mm; ++i) rp[i] = rn[i].data();
  for (int j = 0; j < n; ++j) cp[j] = cn[j].data();
  return PVloadNameData(&m, title.c_str(), objname.c_str(), nullptr, nullptr, nullptr, rp.data(),
                        cp.data());
}

// readFile - runs a reader into the model after clearing the last file error; a failed
// allocation is out of memory.
template <class Read>
int readFile(pvModel model, const char* name, Read read) {
  if (!validModel(model) || !name) return PVERR_BAD_ARGUMENT;
  model->fileLine = 0;
  model->fileText.clear();
  try {
    return read(*model);
  } catch (const std::bad_alloc&) {
    return PVERR_OUT_OF_MEMORY;
  }
}

// writeFile - runs a writer of the loaded model; a failed allocation is out of memory.
template <class Write>
int writeFile(pvModel model, const char* name, Write write) {
  if (!validModel(model) || !name) return PVERR_BAD_ARGUMENT;
  if (!model->loaded || !matrixHeld(*model)) return PVERR_NO_MODEL;
  try {
    return write(*model);
  } catch (const std::bad_alloc&) {
    return PVERR_OUT_OF_MEMORY;
  }
}

}  // namespace

}  // namespace pv::input

using pv::api::validModel;

using pv::input::MpsInstall;
using pv::input::MpsReader;
using pv::input::readCodeFile;
using pv::input::readFile;
using pv::input::readLines;
using pv::input::writeCodeFile;
using pv::input::writeFile;
using pv::input::writeMps;

extern "C" {

// PVreadMPSFile - replaces the model by an MPS file's model (format 1 fixed, 0 free).
int PVreadMPSFile(pvModel model, const char* name, int format) {
  if (format < 0 || format > 1) return PVERR_BAD_ARGUMENT;
  return readFile(model, name, [&](pvModelRec& m) {
    std::vector<std::string> lines;
    int rc = readLines(name, lines);
    if (rc) return rc;
    MpsReader r(m);
    rc = r.read(lines, format == 1);
    if (rc) {
      m.fileLine = r.line;
      m.fileText = r.text;
      return rc;
    }
    MpsInstall{r.m, r.d}.install();
    return 0;
  });
}

// PVwriteMPSFile - writes the model as an MPS file (format 1 fixed, 0 free).
int PVwriteMPSFile(pvModel model, const char* name, int format) {
  if (format < 0 || format > 1) return PVERR_BAD_ARGUMENT;
  return writeFile(model, name, [&](pvModelRec& m) { return writeMps(m, name, format == 1); });
}

// PVwriteMPIFile - writes the instruction list as text with the codes by name.
int PVwriteMPIFile(pvModel model, const char* name) {
  return writeFile(model, name, [&](pvModelRec& m) { return writeCodeFile(m, name, true); });
}

// PVwritePERVAFile - writes the instruction list as text with the codes as numbers.
int PVwritePERVAFile(pvModel model, const char* name) {
  return writeFile(model, name, [&](pvModelRec& m) { return writeCodeFile(m, name, false); });
}

// PVreadPERVAFile - loads a file written by PVwritePERVAFile or PVwriteMPIFile.
int PVreadPERVAFile(pvModel model, const char* name) {
  return readFile(model, name, [&](pvModelRec& m) { return readCodeFile(m, name); });
}

// PVgetFileError - number and text of the line where the last file read failed.
int PVgetFileError(pvModel model, int* line, char* text) {
  if (!validModel(model)) return PVERR_BAD_ARGUMENT;
  if (line) *line = model->fileLine;
  if (text) {
    size_t k = std::min<size_t>(model->fileText.size(), 255);
    std::memcpy(text, model->fileText.data(), k);
    text[k] = 0;
  }
  return 0;
}

}  // extern "C"
