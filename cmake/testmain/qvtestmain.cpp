// The main of every test program: GoogleTest's, with the processes the tests start guarded from the
// first (testprocess.h), and skips held to account. A skip says why; under CI, where everything a test
// needs is installed, a skipped test fails the program, as a program that skips whole fails the run,
// unless the case cannot arise there (QV_SKIP_NOT_APPLICABLE).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win/testsupport/testprocess.h"

namespace {

class SkipReport : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo &info) override {
    const ::testing::TestResult &result = *info.result();
    if (!result.Skipped()) return;
    std::string why;
    for (int i = 0; i < result.total_part_count(); ++i)
      if (result.GetTestPartResult(i).skipped()) why += result.GetTestPartResult(i).message();
    const std::string name = std::string(info.test_suite_name()) + "." + info.name();
    if (why.empty()) unexplained.push_back(name);
    else if (why.rfind(kQvNotApplicable, 0) != 0) skipped.push_back(name + ": " + why);
  }
  std::vector<std::string> skipped, unexplained;
};

}  // namespace

int main(int argc, char **argv) {
  QvGuardTestProcesses();
  ::testing::InitGoogleTest(&argc, argv);
  auto *report = new SkipReport;
  ::testing::UnitTest::GetInstance()->listeners().Append(report);
  int status = RUN_ALL_TESTS();
  if (!report->unexplained.empty()) {
    std::fprintf(stderr, "tests skipped without saying why (GTEST_SKIP() << the reason):\n");
    for (const std::string &name : report->unexplained) std::fprintf(stderr, "  %s\n", name.c_str());
    status = 1;
  }
  if (!report->skipped.empty() && QvUnderCi()) {
    std::fprintf(stderr, "under CI no test may skip; these did:\n");
    for (const std::string &line : report->skipped) std::fprintf(stderr, "  %s\n", line.c_str());
    status = 1;
  }
  return status;
}
