/*
 * Saves small files through UCSafeOutput and through the document, settings and point writers,
 * then checks the bytes, permissions and names left in a fresh folder. The writers share one
 * signature, a path and a generation, so a table can drive them through the same kill steps. The
 * kill test forks, lets the child die inside a save, and examines the folder from the parent.
 * Tests that switch the unnamed mode set it back to 1 at their end.
 */
#include "common/pack/ucsafeoutput.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/document/ucdocument.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/fileop/ucfileop.h"
#include "common/pointlist/ucdpoint.h"
#include "common/pref/ucprefrecords.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const std::string &p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST(UCSafeOutput, ReplacesOnlyWhenCommittedAndKeepsPermissions) {
  UCTestFolder folder;
  const std::string target = folder.Native("doc.bin");
  std::ofstream(target) << "old";
  // 0640 differs from the 0644 a new file gets under the common umask 022, so the later check can
  // tell kept permissions from default ones.
  chmod(target.c_str(), 0640);
  {
    UCSafeOutput output(folder.PathOf("doc.bin"), "tst");
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // anything later looks at it.
    std::ofstream(static_cast<const char *>(output.GetTempPath())) << "half";
    // Not committed: as if writing had failed.
  }
  EXPECT_EQ(readFile(target), "old");
  // A count of 1 means the target alone; a leftover new file would make it 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
  {
    UCSafeOutput output(folder.PathOf("doc.bin"), "tst");
    std::ofstream(static_cast<const char *>(output.GetTempPath())) << "new";
    output.Commit();
  }
  EXPECT_EQ(readFile(target), "new");
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

namespace {

// Writers over the shared save path: each saves a file whose bytes depend on generation.
class NumberDocument : public UCDocument {
 public:
  NumberDocument() : UCDocument(0, 0x54455354, 0x0500) {}
  void Serialize(UCArchive &ar) override {
    WriteVersionInfo(ar);
    ar << generation;
  }
  int32_t generation = 0;
};

void SaveRaw(const UCFilePath &path, int generation) {
  UCSafeOutput output(path, "tst");
  std::ofstream(static_cast<const char *>(output.GetTempPath())) << "generation " << generation;
  output.Commit();
}

void SaveDocument(const UCFilePath &path, int generation) {
  NumberDocument doc;
  doc.generation = generation;
  UCFilePath target(path);
  doc.OnSaveDocument(&target);
}

void SaveSettings(const UCFilePath &path, int generation) {
  // Both length and fill follow generation: 1 gives 1001 bytes of value 1, 2 gives 1002 bytes of
  // value 2.
  const std::vector<unsigned char> bytes(size_t(1000 + generation), static_cast<unsigned char>(generation));
  ucPrefWriteFile(path, bytes.data(), uint32_t(bytes.size()));
}

void SavePoints(const UCFilePath &path, int generation) {
  UCDPoint points;
  points.SetAngle(10 + generation);
  points.Save(path, 0);
}

int g_stopAt = 0;
DWORD StopTheProcess(int operation, const char *) {
  // _exit runs no destructors or exit handlers, so the half-done save stays on disk as a crash
  // would leave it.
  if (operation == g_stopAt) _exit(42);
  return 0;
}

std::vector<std::string> Names(const std::string &folder) {
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  return names;
}

}  // namespace

// A save that dies after writing, after flushing, or just before the rename leaves the old file; the
// next save of the same file leaves nothing else in the folder.
TEST(UCSafeOutput, ASaveKilledAtAnyStepLosesNothingAndLeavesNothingPastTheNextSave) {
  const struct {
    const char *what;
    void (*save)(const UCFilePath &, int);
  } savers[] = {{"raw", SaveRaw}, {"document", SaveDocument}, {"settings", SaveSettings}, {"points", SavePoints}};
  const int steps[] = {UCFILEOP_REPLACE, UCFILEOP_SAVE_FLUSHED, UCFILEOP_SAVE_NAMED};
  for (int unnamed : {1, 0}) {
    UCReplacementFile::SetUnnamedForTest(unnamed);
    for (const auto &saver : savers)
      for (int step : steps) {
        SCOPED_TRACE(std::string(saver.what) + " step " + std::to_string(step) + (unnamed ? " unnamed" : " named"));
        UCTestFolder folder;
        const UCFilePath target = folder.PathOf("file.bin");
        saver.save(target, 1);
        const std::string old = readFile(folder.Native("file.bin"));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          // The fault procedure is set after the fork, so only the child dies and the parent's
          // next save runs through.
          g_stopAt = step;
          ucSetFileOperationFaultProcForTest(StopTheProcess);
          try {
            saver.save(target, 2);
          } catch (...) {
          }
          // Exit code 1 means the save returned or raised without being stopped; 42 comes only
          // from StopTheProcess.
          _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 42) << "the save never reached the step";
        EXPECT_EQ(readFile(folder.Native("file.bin")), old);
        // Generation 3 must clear up what the killed child left and write bytes unlike those of
        // generation 1.
        saver.save(target, 3);
        EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"file.bin"});
        EXPECT_NE(readFile(folder.Native("file.bin")), old);
      }
  }
  UCReplacementFile::SetUnnamedForTest(1);
}

// A file of the temporary pattern that a running save holds is not removed by another save of the same
// target, and files of other names never are.
TEST(UCSafeOutput, ConcurrentSavesOfOneFileKeepEachOthersFiles) {
  // With named files both saves have directory entries at once, the case where one could take the
  // other's file for a leftover.
  UCReplacementFile::SetUnnamedForTest(0);
  UCTestFolder folder;
  const UCFilePath target = folder.PathOf("file.bin");
  // Resembles a temporary name but belongs to no save, so it must survive both commits.
  folder.Touch("file.bin.tmp");
  {
    UCSafeOutput first(target, "tst");
    UCSafeOutput second(target, "tst");
    ASSERT_NE(std::string(first.GetTempPath()), std::string(second.GetTempPath()));
    std::ofstream(static_cast<const char *>(first.GetTempPath())) << "first";
    std::ofstream(static_cast<const char *>(second.GetTempPath())) << "second";
    first.Commit();
    EXPECT_EQ(readFile(folder.Native("file.bin")), "first");
    second.Commit();
  }
  EXPECT_EQ(readFile(folder.Native("file.bin")), "second");
  std::vector<std::string> names = Names(folder.Path());
  // directory_iterator gives no fixed order, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"file.bin", "file.bin.tmp"}));
  UCReplacementFile::SetUnnamedForTest(1);
}
