#include "core/plugins/qvpluginlibrary.h"

#include <elf.h>
#include <link.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/plugins/qvfpimanager.h"
#include "core/plugins/qvlpimodule.h"
#include "platform/win/dialog/windialog.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::string Text(const std::string &path) {
  const Bytes b = UCTestFolder::ReadBytes(path);
  return std::string(b.begin(), b.end());
}

// A real filter plug-in of the build, whole.
Bytes SoftFilter() { return UCTestFolder::ReadBytes(std::string(QV_TEST_FILTER_DIR) + "/softfilter.qfl"); }

// Where the last loaded segment's bytes end in the file: a cut before it leaves a segment short.
size_t SegmentsEnd(const Bytes &library) {
  ElfW(Ehdr) head;
  std::memcpy(&head, library.data(), sizeof head);
  size_t end = 0;
  for (int i = 0; i < head.e_phnum; ++i) {
    ElfW(Phdr) h;
    std::memcpy(&h, library.data() + head.e_phoff + size_t(i) * sizeof h, sizeof h);
    end = std::max<size_t>(end, h.p_offset + h.p_filesz);
  }
  return end;
}

TEST(PlugInLibrary, OnlyAWholeLibraryOfThisMachinePasses) {
  const Bytes whole = SoftFilter();
  ASSERT_GT(whole.size(), sizeof(ElfW(Ehdr)));
  UCTestFolder dir;
  UCTestFolder::WriteBytes(dir.Native("whole"), whole);
  EXPECT_EQ(qvPlugInLibraryFault(dir.Native("whole").c_str()), "");

  ElfW(Ehdr) head;
  std::memcpy(&head, whole.data(), sizeof head);
  const auto patched = [&](size_t at, const void *value, size_t size) {
    Bytes b = whole;
    std::memcpy(b.data() + at, value, size);
    return b;
  };
  const unsigned char otherClass = head.e_ident[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64;
  const unsigned char otherData = head.e_ident[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB;
  const uint16_t otherMachine = head.e_machine == EM_X86_64 ? EM_AARCH64 : EM_X86_64, executable = ET_EXEC;
  const size_t segmentsEnd = SegmentsEnd(whole);
  const struct {
    const char *what;
    Bytes bytes;
  } cases[] = {
      {"text", Bytes{'n', 'o', ' ', 'l', 'i', 'b', 'r', 'a', 'r', 'y'}},
      {"empty", Bytes{}},
      {"head only", Bytes(whole.begin(), whole.begin() + sizeof(ElfW(Ehdr)))},
      {"cut inside the program headers", Bytes(whole.begin(), whole.begin() + long(head.e_phoff) + 10)},
      {"cut inside the segments", Bytes(whole.begin(), whole.begin() + long(segmentsEnd / 2))},
      {"cut one byte before the segments end", Bytes(whole.begin(), whole.begin() + long(segmentsEnd) - 1)},
      {"other word size", patched(EI_CLASS, &otherClass, 1)},
      {"other byte order", patched(EI_DATA, &otherData, 1)},
      {"other machine", patched(offsetof(ElfW(Ehdr), e_machine), &otherMachine, 2)},
      {"a program", patched(offsetof(ElfW(Ehdr), e_type), &executable, 2)},
  };
  for (const auto &c : cases) {
    UCTestFolder::WriteBytes(dir.Native("case"), c.bytes);
    EXPECT_NE(qvPlugInLibraryFault(dir.Native("case").c_str()), "") << c.what;
  }
  EXPECT_NE(qvPlugInLibraryFault(dir.Native("missing").c_str()), "");
  EXPECT_NE(qvPlugInLibraryFault(dir.Path().c_str()), "");
}

// Copies of a real plug-in cut short lie beside a whole one: the managers list the whole one and skip the
// others with a line each, where the system loader would end the process.
TEST(PlugInLibrary, ManagersSkipLibrariesCutShort) {
  const Bytes whole = SoftFilter();
  const size_t segmentsEnd = SegmentsEnd(whole);
  UCTestFolder dir;
  UCTestFolder::WriteBytes(dir.Native("soft.qfl"), whole);
  for (size_t cut : {segmentsEnd / 3, segmentsEnd / 2, segmentsEnd - 1}) {
    const Bytes part(whole.begin(), whole.begin() + long(cut));
    UCTestFolder::WriteBytes(dir.Native("cut" + std::to_string(cut) + ".qfl"), part);
    UCTestFolder::WriteBytes(dir.Native("cut" + std::to_string(cut) + ".qsl"), part);
  }
  testing::internal::CaptureStderr();
  QVLPIManager filters;
  EXPECT_EQ(filters.Initialize(dir.PathOf()), 1);
  QVFPIManager files;
  EXPECT_EQ(files.Initialize(dir.PathOf()), 0);
  const std::string log = testing::internal::GetCapturedStderr();
  winDriverClearMessageBoxes();
  ASSERT_EQ(filters.GetLPICount(), 1);
  EXPECT_EQ(std::string(filters.GetLPIModule(0, 0)->GetFilterName().GetStr()), "Soft");
  EXPECT_EQ(files.GetFPICount(0xFFFFFFFFu), 0);
  size_t lines = 0;
  for (size_t at = log.find("is skipped: it is cut short"); at != std::string::npos;
       at = log.find("is skipped: it is cut short", at + 1))
    ++lines;
  EXPECT_EQ(lines, 6u) << log;
}

// Copies of a real plug-in with one word overwritten beyond its program headers (whole length, sound
// headers: nothing the first look can tell) lie beside a whole one. Each is tried in a child first, so
// that one that takes the loader down takes only the child; the whole one is still listed, and a second
// search tries nothing again.
TEST(PlugInLibrary, ManagersStartThroughLibrariesDamagedInside) {
  const Bytes whole = SoftFilter();
  ElfW(Ehdr) head;
  std::memcpy(&head, whole.data(), sizeof head);
  const size_t from = head.e_phoff + size_t(head.e_phnum) * sizeof(ElfW(Phdr)), words = (whole.size() - from) / 8;
  UCTestFolder dir;
  UCTestFolder::WriteBytes(dir.Native("soft.qfl"), whole);
  constexpr int kCopies = 48;
  for (int k = 0; k < kCopies; ++k) {
    Bytes damaged = whole;
    const size_t at = from + (size_t(k) * words / kCopies) * 8;
    const uint64_t word = k % 2 ? ~uint64_t{0} : 0x4141414141414141u * uint64_t(k + 1);
    std::memcpy(damaged.data() + at, &word, 8);
    UCTestFolder::WriteBytes(dir.Native("damaged" + std::to_string(k) + (k % 3 ? ".qfl" : ".qsl")), damaged);
  }
  const int before = qvPlugInTrialCount();
  testing::internal::CaptureStderr();
  {
    QVLPIManager filters;
    EXPECT_EQ(filters.Initialize(dir.PathOf()), 1);
    QVFPIManager files;
    files.Initialize(dir.PathOf());
    bool soft = false;
    for (int i = 0; i < filters.GetLPICount(); ++i)
      soft = soft || std::string(filters.GetLPIModule(i, 0)->GetFilterName().GetStr()) == "Soft";
    EXPECT_TRUE(soft);
  }
  const int tried = qvPlugInTrialCount() - before;
  EXPECT_GE(tried, kCopies + 1);
  {
    QVLPIManager again;
    EXPECT_EQ(again.Initialize(dir.PathOf()), 1);
  }
  const std::string log = testing::internal::GetCapturedStderr();
  winDriverClearMessageBoxes();
  EXPECT_EQ(qvPlugInTrialCount() - before, tried) << "the verdicts were kept";
  EXPECT_NE(log.find("is skipped: it fails to load"), std::string::npos) << log;
}

// The verdicts live in the settings folder, one line a library; a file that changes is tried again.
TEST(PlugInLibrary, VerdictsAreKeptInTheSettingsFolderUntilTheFileChanges) {
  UCTestFolder settings, plugins;
  UCFilePath folder = settings.PathOf();
  QVTestMain main(&folder);
  UCTestFolder::WriteBytes(plugins.Native("soft.qfl"), SoftFilter());
  const std::string path = plugins.Native("soft.qfl");
  const auto refuse = [](HMODULE) { return 0; };
  const int before = qvPlugInTrialCount();
  testing::internal::CaptureStderr();
  EXPECT_EQ(qvLoadPlugInLibrary(path.c_str(), refuse), nullptr);
  EXPECT_EQ(qvLoadPlugInLibrary(path.c_str(), refuse), nullptr);
  EXPECT_EQ(qvPlugInTrialCount() - before, 1);
  const std::string kept = Text(settings.Native("PlugInChecks.txt"));
  EXPECT_EQ(kept.rfind("0 ", 0), 0u) << kept;
  EXPECT_NE(kept.find(path), std::string::npos) << kept;
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
  HMODULE loaded = qvLoadPlugInLibrary(path.c_str(), [](HMODULE) { return 1; });
  testing::internal::GetCapturedStderr();
  EXPECT_NE(loaded, nullptr);
  if (loaded) FreeLibrary(loaded);
  EXPECT_EQ(qvPlugInTrialCount() - before, 2);
  EXPECT_EQ(Text(settings.Native("PlugInChecks.txt")).rfind("1 ", 0), 0u);
}

// A link back up and folders nested far below the plug-in folder: the search neither loops nor grows a
// path past its limit, and finds what lies within reach.
TEST(PlugInSearch, FolderLinksAreNotFollowedAndDeepFoldersNotSearched) {
  namespace fs = std::filesystem;
  const Bytes whole = SoftFilter();
  UCTestFolder dir;
  UCTestFolder::WriteBytes(dir.Native("soft.qfl"), whole);
  fs::create_directory_symlink(dir.Path(), dir.Native("up"));
  std::string deep = dir.Native("n");
  for (int i = 1; i < 200; ++i) deep += "/n";
  fs::create_directories(deep);
  UCTestFolder::WriteBytes(dir.Native("n/n/n/soft.qfl"), whole);
  UCTestFolder::WriteBytes(deep + "/soft.qfl", whole);
  testing::internal::CaptureStderr();
  QVLPIManager filters;
  QVFPIManager files;
  int found = -1;
  EXPECT_NO_THROW(found = filters.Initialize(dir.PathOf()));
  EXPECT_NO_THROW(files.Initialize(dir.PathOf()));
  const std::string log = testing::internal::GetCapturedStderr();
  winDriverClearMessageBoxes();
  EXPECT_EQ(found, 1);
  EXPECT_EQ(filters.GetLPICount(), 2);
  EXPECT_NE(log.find("the folder link"), std::string::npos) << log;
  EXPECT_NE(log.find("lies too deep"), std::string::npos) << log;
}

}  // namespace
