// The library's modules: a solve maps the solver libraries of its own kind of model only.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "builder.h"

namespace {

// mapped - the names of the shared objects that the process maps, one a line.
std::string mapped() {
  std::ifstream in("/proc/self/maps");
  std::string line, names;
  while (std::getline(in, line)) {
    size_t slash = line.rfind('/');
    if (slash != std::string::npos) names += line.substr(slash + 1) + "\n";
  }
  return names;
}

bool maps(const std::string& names, const std::string& lib) {
  return names.find("\n" + lib + ".") != std::string::npos ||
         names.compare(0, lib.size() + 1, lib + ".") == 0;
}

const char* const kSearchLibs[] = {"libbonmin", "libCbc", "libCbcSolver", "libCgl", "libOsi",
                                   "libOsiClp"};

// A continuous nonlinear solve maps Ipopt but none of the libraries of the mixed-integer
// searches; the first mixed-integer nonlinear solve maps Bonmin.
TEST(Modules, ContinuousNonlinearSolveMapsNoSearchLibraries) {
  // (the process may map them already: the sanitizer builds map every solver at start-up, and
  // a test that ran before this one in the same process may have solved an integer model)
  const std::string before = mapped();
  for (const char* lib : kSearchLibs)
    if (maps(before, lib)) GTEST_SKIP() << lib << " is mapped before the solve";
  Solver s;
  Prog p;
  p.objective("x0 1 - 2 ^ x1 2 - 2 ^ +").row('L', "x0 x1 + 2 -");
  ASSERT_EQ(p.load(s.model, 2), 0);
  int st = 0;
  ASSERT_EQ(PVoptimize(s.model, 0, &st), 0);
  EXPECT_EQ(st, PVSTATUS_LOCAL_OPTIMUM);
  std::string names = mapped();
  EXPECT_TRUE(maps(names, "libipopt")) << names;
  for (const char* lib : kSearchLibs) EXPECT_FALSE(maps(names, lib)) << lib << " is mapped";

  Solver t;
  ASSERT_EQ(p.load(t.model, 2, "IC", {0, 0}, {5, 5}), 0);
  ASSERT_EQ(PVsolveMIP(t.model, &st), 0);
  EXPECT_EQ(st, PVSTATUS_LOCAL_OPTIMUM);
  EXPECT_TRUE(maps(mapped(), "libbonmin"));
}

}  // namespace
