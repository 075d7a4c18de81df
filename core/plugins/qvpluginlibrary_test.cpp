#include "core/plugins/qvpluginlibrary.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// A trial that hangs: the library's loader, as far as the program can tell.
int Hang(HMODULE) {
  for (;;) pause();
}

long long MsSince(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from).count();
}

// Three libraries whose trials never end cost one trial's time, not three, once; the verdict is kept, so
// that the next start, reading the verdicts anew, tries none of them.
TEST(PlugInLibrary, TrialsThatDoNotEndAreVerdictsAndDoNotAddUp) {
  UCTestFolder settings, restarted, plugins;
  std::vector<std::string> paths;
  for (const char *name : {"a.qfl", "b.qfl", "c.qfl"}) {
    UCTestFolder::WriteBytes(plugins.Native(name), SoftFilter());
    paths.push_back(plugins.Native(name));
  }
  qvSetPlugInTrialTime(1500);
  const int before = qvPlugInTrialCount();
  testing::internal::CaptureStderr();
  {
    UCFilePath folder = settings.PathOf();
    QVTestMain main(&folder);
    const auto start = std::chrono::steady_clock::now();
    qvTryPlugInLibraries(paths, Hang);
    const long long ms = MsSince(start);
    std::printf("[pluginlibrary] three hanging trials: %lld ms\n", ms);
    EXPECT_GE(ms, 1400);
    EXPECT_LT(ms, 3000) << "the trials ran one after another";
    for (const std::string &path : paths) EXPECT_EQ(qvLoadPlugInLibrary(path.c_str(), Hang), nullptr) << path;
    EXPECT_EQ(qvPlugInTrialCount() - before, 3);
  }
  std::filesystem::copy_file(settings.Native("PlugInChecks.txt"), restarted.Native("PlugInChecks.txt"));
  {
    UCFilePath folder = restarted.PathOf();
    QVTestMain main(&folder);
    const auto start = std::chrono::steady_clock::now();
    qvTryPlugInLibraries(paths, Hang);
    for (const std::string &path : paths) EXPECT_EQ(qvLoadPlugInLibrary(path.c_str(), Hang), nullptr) << path;
    const long long ms = MsSince(start);
    std::printf("[pluginlibrary] the next start with them: %lld ms\n", ms);
    EXPECT_LT(ms, 500);
  }
  const std::string log = testing::internal::GetCapturedStderr();
  qvSetPlugInTrialTime(0);
  EXPECT_EQ(qvPlugInTrialCount() - before, 3) << "a kept verdict was tried again";
  EXPECT_NE(log.find("is skipped: its trial did not end in time"), std::string::npos) << log;
  EXPECT_EQ(Text(settings.Native("PlugInChecks.txt")).rfind("2 ", 0), 0u);
}

// Whatever lies at the verdict file's name, the start neither hangs nor reads without end: it tries the
// library again and writes a sound file in its place.
TEST(PlugInLibrary, ADamagedVerdictFileIsReadWithABound) {
  UCTestFolder plugins;
  UCTestFolder::WriteBytes(plugins.Native("soft.qfl"), SoftFilter());
  const std::string library = plugins.Native("soft.qfl");
  const struct {
    const char *what;
    void (*make)(const std::string &file);
  } cases[] = {
      {"a huge file", [](const std::string &file) {
         std::ofstream out(file);
         const std::string line = "1 1 1 1 1 1 /nowhere/" + std::string(200, 'x') + ".qfl\n";
         for (int i = 0; i < 12000; ++i) out << line;
       }},
      {"a FIFO", [](const std::string &file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},
      {"a link to an endless device", [](const std::string &file) {
         std::filesystem::create_symlink("/dev/zero", file);
       }},
      {"lines of files that are gone", [](const std::string &file) {
         std::ofstream(file) << "1 1 1 1 1 1 /nowhere/gone.qfl\n0 2 2 2 2 2 /nowhere/either.qfl\n";
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    UCTestFolder settings;
    const std::string file = settings.Native("PlugInChecks.txt");
    c.make(file);
    UCFilePath folder = settings.PathOf();
    QVTestMain main(&folder);
    const int before = qvPlugInTrialCount();
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    HMODULE loaded = qvLoadPlugInLibrary(library.c_str(), [](HMODULE) { return 1; });
    const long long ms = MsSince(start);
    testing::internal::GetCapturedStderr();
    std::printf("[pluginlibrary] %s: %lld ms\n", c.what, ms);
    EXPECT_NE(loaded, nullptr);
    if (loaded) FreeLibrary(loaded);
    EXPECT_EQ(qvPlugInTrialCount() - before, 1);
    EXPECT_LT(ms, 2000);
    struct stat st {};
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    const std::string kept = Text(file);
    EXPECT_EQ(kept.find("/nowhere/"), std::string::npos) << "the line of a file that is gone stayed";
    EXPECT_NE(kept.find(library), std::string::npos);
  }
}

// A link at the temporary file's name is taken away, not written through.
TEST(PlugInLibrary, TheVerdictsAreNotWrittenThroughALink) {
  UCTestFolder settings, plugins, elsewhere;
  UCTestFolder::WriteBytes(plugins.Native("soft.qfl"), SoftFilter());
  const std::string victim = elsewhere.Native("victim.txt");
  std::ofstream(victim) << "mine\n";
  std::filesystem::create_symlink(victim, settings.Native("PlugInChecks.txt.part"));
  UCFilePath folder = settings.PathOf();
  QVTestMain main(&folder);
  testing::internal::CaptureStderr();
  EXPECT_EQ(qvLoadPlugInLibrary(plugins.Native("soft.qfl").c_str(), [](HMODULE) { return 0; }), nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Text(victim), "mine\n");
  EXPECT_NE(Text(settings.Native("PlugInChecks.txt")).find("soft.qfl"), std::string::npos);
}

// A library rewritten in place with its size and modification time set back is not the one that was
// tried: it is tried again.
TEST(PlugInLibrary, ALibraryRewrittenInPlaceIsTriedAgain) {
  UCTestFolder settings, plugins;
  const std::string path = plugins.Native("soft.qfl");
  const Bytes whole = SoftFilter();
  UCTestFolder::WriteBytes(path, whole);
  UCFilePath folder = settings.PathOf();
  QVTestMain main(&folder);
  const int before = qvPlugInTrialCount();
  testing::internal::CaptureStderr();
  HMODULE loaded = qvLoadPlugInLibrary(path.c_str(), [](HMODULE) { return 1; });
  ASSERT_NE(loaded, nullptr);
  FreeLibrary(loaded);
  struct stat was {};
  ASSERT_EQ(stat(path.c_str(), &was), 0);
  {
    // The same length, other bytes, written into the same inode.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(long(whole.size() - 16));
    f.write("0123456789abcdef", 16);
  }
  const struct timespec times[2] = {was.st_atim, was.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  struct stat now {};
  ASSERT_EQ(stat(path.c_str(), &now), 0);
  ASSERT_EQ(now.st_size, was.st_size);
  ASSERT_EQ(now.st_ino, was.st_ino);
  ASSERT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
  EXPECT_EQ(qvLoadPlugInLibrary(path.c_str(), [](HMODULE) { return 0; }), nullptr) << "the old verdict was kept";
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(qvPlugInTrialCount() - before, 2);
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
