// Saves killed with SIGKILL at moments spread over their run: a child process (this test program run
// again with the child test picked) changes and saves a page in place, a story with its pages in
// place, or a story under a new folder; the parent kills it, then reopens what is on disk. A few kills
// of each kind run with the suite; QV_SAVE_KILLS=<n> runs n of each in the test that is skipped
// otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/qvlayerfiles_p.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvsavetest.h"
#include "core/documents/testsupport/qvstorytest.h"
#include "platform/win/testsupport/testprocess.h"

extern char **environ;

namespace qvsavekill_test {

namespace fs = std::filesystem;

namespace {

enum Kind { kPage = 0, kStoryInPlace = 1, kStoryAs = 2, kGroup = 3, kPageOver = 4, kRenumber = 5 };
const char *const kKindNames[] = {"page in place",        "story in place",
                                  "story as a new folder", "page with a new group",
                                  "page as over another",  "page folders renumbered"};
constexpr int kStoryPages = 3;

std::string StoryFile(const std::string &root) { return root + "/s/s.qst"; }
std::string NewStoryFile(const std::string &root) { return root + "/new/new.qst"; }

bool IsPageKind(Kind kind) { return kind == kPage || kind == kGroup || kind == kPageOver; }

// A page of six drawn layers (four for the group, beside another page of four to be saved over), or
// a story of three pages of three drawn layers each (for the renumbering in folders out of order).
void MakeFixture(Kind kind, const UCTestFolder &dir) {
  if (IsPageKind(kind)) {
    qvSaveDrawnPage(dir.PathOf("page.qpg"), kind == kGroup ? 4 : 6);
    if (kind == kPageOver) qvSaveDrawnPage(dir.PathOf("other.qpg"), 4, 8);
    return;
  }
  fs::create_directory(dir.Native("s"));
  std::vector<std::string> folders;
  for (int i = 0; i < kStoryPages; ++i) folders.push_back("page000" + std::to_string(i + 1));
  if (kind == kRenumber) std::rotate(folders.begin(), folders.begin() + 2, folders.end());
  qvSaveDrawnStory(dir.PathOf("s/s.qst"), folders);
}

std::vector<std::unique_ptr<QVPageDocument>> OpenPages(QVStoryDocument &story) {
  std::vector<std::unique_ptr<QVPageDocument>> pages;
  for (int i = 0; i < story.GetLayerCount(); ++i) {
    UCFilePath path;
    story.GetLayer(i)->GetPageFilePath(path);
    auto page = std::make_unique<QVPageDocument>();
    page->ShowProgress(0);
    if (!path.IsEmpty() && path.IsExistence()) page->OnOpenDocument(path);
    pages.push_back(std::move(page));
  }
  return pages;
}

// What a story shows: each entry's page in order.
std::string StorySignature(const std::string &file) {
  if (!fs::exists(file)) return "(none)";
  QVStoryDocument story;
  UCFilePath path(file.c_str());
  story.OnOpenDocument(path);
  std::string s;
  for (auto &page : OpenPages(story)) s += qvPageSignature(*page) + "\n";
  return s;
}

// Each entry's page folder name.
std::string StoryFolders(const std::string &file) {
  QVStoryDocument story;
  UCFilePath path(file.c_str());
  story.OnOpenDocument(path);
  std::string s;
  for (int i = 0; i < story.GetLayerCount(); ++i) {
    UCString name;
    story.GetLayer(i)->GetPageFolderName(name);
    s += std::string(name.GetStr()) + " ";
  }
  return s;
}

std::string Signature(Kind kind, const std::string &root) {
  const UCFilePath page((root + "/page.qpg").c_str()), other((root + "/other.qpg").c_str());
  if (kind == kPage || kind == kGroup) return qvPageSignatureOf(page);
  if (kind == kPageOver) return qvPageSignatureOf(other) + "--\n" + qvPageSignatureOf(page);
  if (kind == kRenumber) return StoryFolders(StoryFile(root)) + "\n" + StorySignature(StoryFile(root));
  if (kind == kStoryInPlace) return StorySignature(StoryFile(root));
  return StorySignature(StoryFile(root)) + "--\n" + StorySignature(NewStoryFile(root));
}

void Tell(int fd, char c) {
  if (fd >= 0 && write(fd, &c, 1) != 1) _exit(3);
}

// The child's whole run; ready is told just before the save starts, done after it.
void RunChild(Kind kind, const std::string &root, int fd) {
  QVTestMain main;
  if (IsPageKind(kind)) {
    QVPageDocument page;
    UCFilePath path((root + "/page.qpg").c_str()), other((root + "/other.qpg").c_str());
    page.OnOpenDocument(path);
    if (kind == kGroup) {
      qvAddGroup(page, 3, 4);
    } else {
      qvChangePage(page);
    }
    Tell(fd, 'r');
    page.OnSaveDocument(kind == kPageOver ? &other : nullptr);
  } else if (kind == kRenumber) {
    QVStoryDocument story;
    UCFilePath path(StoryFile(root).c_str());
    story.OnOpenDocument(path);
    Tell(fd, 'r');
    story.AlignPageFolderNumber(0);
  } else {
    QVStoryDocument story;
    UCFilePath path(StoryFile(root).c_str());
    story.OnOpenDocument(path);
    if (kind == kStoryInPlace) {
      auto pages = OpenPages(story);
      std::vector<QVPageDocument *> changed;
      for (size_t i = 0; i < pages.size(); ++i) {
        qvChangePage(*pages[i], 9 + static_cast<int>(i));
        changed.push_back(pages[i].get());
      }
      Tell(fd, 'r');
      story.SaveWithPages(changed);
    } else {
      UCFilePath to(NewStoryFile(root).c_str());
      Tell(fd, 'r');
      story.OnSaveDocument(&to);
    }
  }
  Tell(fd, 'd');
}

struct Child {
  pid_t pid = -1;
  int fd = -1;
};

Child Spawn(Kind kind, const std::string &root) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  std::vector<std::string> env;
  for (char **e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back("QV_SAVE_KILL_CHILD=" + std::to_string(kind) + ":" + std::to_string(pipeFds[1]) + ":" + root);
  std::vector<char *> envp;
  for (std::string &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The running program itself, even when a build has replaced its file meanwhile.
  std::string exe = "/proc/self/exe";
  std::string filter = "--gtest_filter=QVSaveKill.DISABLED_Child", disabled = "--gtest_also_run_disabled_tests";
  char *argv[] = {exe.data(), filter.data(), disabled.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Child child;
  if (posix_spawn(&child.pid, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  child.fd = pipeFds[0];
  return child;
}

char Hear(int fd) {
  char c = 0;
  return read(fd, &c, 1) == 1 ? c : 0;
}

// After a kill: the story folder and every page's layer folder hold nothing but what they list, once
// reopened (which settles what the killed save left).
void ExpectNothingLeft(Kind kind, const std::string &root) {
  const auto pageLeftovers = [](const std::string &pageFile) {
    QVPageDocument page;
    UCFilePath path(pageFile.c_str());
    page.OnOpenDocument(path);
    std::vector<UCFilePath> files;
    qvCollectLayerFiles(*page.GetLayerArray(), files);
    std::vector<std::string> used;
    for (const UCFilePath &file : files) used.push_back(qvFileNameOf(file).GetStr());
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    const std::string folder = fs::path(pageFile).parent_path().string() + "/" + page.GetLayerFolderName().GetStr();
    EXPECT_EQ(qvFolderNames(folder), used) << pageFile;
  };
  if (IsPageKind(kind)) {
    pageLeftovers(root + "/page.qpg");
    if (kind == kPageOver) pageLeftovers(root + "/other.qpg");
    return;
  }
  for (const std::string &file : {StoryFile(root), NewStoryFile(root)}) {
    if (!fs::exists(file)) continue;
    QVStoryDocument story;
    UCFilePath path(file.c_str());
    story.OnOpenDocument(path);
    std::vector<std::string> expected = {fs::path(file).filename().string()};
    for (int i = 0; i < story.GetLayerCount(); ++i) {
      UCString name;
      story.GetLayer(i)->GetPageFolderName(name);
      expected.push_back(name.GetStr());
      UCFilePath page;
      story.GetLayer(i)->GetPageFilePath(page);
      pageLeftovers(static_cast<const char *>(page));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(qvFolderNames(fs::path(file).parent_path().string()), expected) << file;
  }
  // A killed save as leaves at most its hidden folder, which the next save under that name removes.
  std::vector<std::string> top = qvFolderNames(root);
  top.erase(std::remove(top.begin(), top.end(), ".new.qvpart"), top.end());
  EXPECT_TRUE(top == std::vector<std::string>{"s"} || top == (std::vector<std::string>{"new", "s"}));
}

// The next save after a kill goes through and reads back.
void SaveAgain(Kind kind, const std::string &root) {
  if (IsPageKind(kind)) {
    QVPageDocument page;
    UCFilePath path((root + (kind == kPageOver ? "/other.qpg" : "/page.qpg")).c_str());
    page.OnOpenDocument(path);
    // A group read back is a placeholder with no image of its own to draw on.
    if (kind == kGroup) {
      qvAddGroup(page, 2, 9);
    } else {
      qvChangePage(page, 5);
    }
    const std::string expected = qvPageSignature(page);
    ASSERT_TRUE(page.OnSaveDocument(nullptr));
    EXPECT_EQ(qvPageSignatureOf(path), expected);
    return;
  }
  QVStoryDocument story;
  UCFilePath path(StoryFile(root).c_str());
  story.OnOpenDocument(path);
  if (kind == kRenumber) {
    const std::string pages = StorySignature(StoryFile(root));
    ASSERT_TRUE(story.AlignPageFolderNumber(0));
    EXPECT_EQ(StoryFolders(StoryFile(root)), "page0001 page0002 page0003 ");
    EXPECT_EQ(StorySignature(StoryFile(root)), pages);
  } else if (kind == kStoryInPlace) {
    auto pages = OpenPages(story);
    std::vector<QVPageDocument *> changed;
    std::string expected;
    for (auto &page : pages) {
      qvChangePage(*page, 4);
      changed.push_back(page.get());
      expected += qvPageSignature(*page) + "\n";
    }
    ASSERT_TRUE(story.SaveWithPages(changed));
    EXPECT_EQ(StorySignature(StoryFile(root)), expected);
  } else {
    const std::string expected = StorySignature(StoryFile(root));
    UCFilePath to(NewStoryFile(root).c_str());
    ASSERT_TRUE(story.OnSaveDocument(&to));
    EXPECT_EQ(StorySignature(NewStoryFile(root)), expected);
    EXPECT_FALSE(fs::exists(root + "/.new.qvpart"));
  }
}

struct Tally {
  int oldOnes = 0, newOnes = 0;
  std::chrono::steady_clock::duration took{};
};

// Runs the save once to its end to learn the new version and how long the save takes, then kills it
// at kills moments spread over that time.
Tally KillSaves(Kind kind, int kills) {
  QVTestMain main;
  UCTestFolder pristine;
  MakeFixture(kind, pristine);
  const std::string oldSignature = Signature(kind, pristine.Path());

  // The middle of three whole runs, as the machine's load makes single runs vary.
  std::vector<std::chrono::steady_clock::duration> runs;
  std::string newSignature;
  int status = 0;
  for (int run = 0; run < 3; ++run) {
    UCTestFolder calibration;
    fs::copy(pristine.Path(), calibration.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    Child full = Spawn(kind, calibration.Path());
    EXPECT_GT(full.pid, 0);
    EXPECT_EQ(Hear(full.fd), 'r');
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Hear(full.fd), 'd');
    runs.push_back(std::chrono::steady_clock::now() - start);
    close(full.fd);
    waitpid(full.pid, &status, 0);
    newSignature = Signature(kind, calibration.Path());
    EXPECT_NE(newSignature, oldSignature);
  }
  std::sort(runs.begin(), runs.end());
  const auto took = runs[1];

  Tally tally;
  tally.took = took;
  for (int k = 0; k < kills; ++k) {
    SCOPED_TRACE(std::string(kKindNames[kind]) + " kill " + std::to_string(k));
    UCTestFolder work;
    fs::copy(pristine.Path(), work.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    Child child = Spawn(kind, work.Path());
    EXPECT_GT(child.pid, 0);
    if (child.pid <= 0) break;
    EXPECT_EQ(Hear(child.fd), 'r');
    // From the start of the save to a little past its end.
    std::this_thread::sleep_for(took * (k + 0.5) * 1.25 / kills);
    kill(child.pid, SIGKILL);
    waitpid(child.pid, &status, 0);
    close(child.fd);
    const std::string got = Signature(kind, work.Path());
    if (got == oldSignature) {
      ++tally.oldOnes;
    } else {
      EXPECT_EQ(got, newSignature) << "neither the old version nor the new one";
      ++tally.newOnes;
    }
    ExpectNothingLeft(kind, work.Path());
    SaveAgain(kind, work.Path());
  }
  return tally;
}

void RunKills(int kills) {
  for (Kind kind : {kPage, kStoryInPlace, kStoryAs, kGroup, kPageOver, kRenumber}) {
    const Tally t = KillSaves(kind, kills);
    std::printf("%s: a whole save %.1f ms; %d kills, %d left the old version, %d the new one\n", kKindNames[kind],
                std::chrono::duration<double, std::milli>(t.took).count(), kills, t.oldOnes, t.newOnes);
  }
}

}  // namespace

TEST(QVSaveKill, DISABLED_Child) {
  const char *request = std::getenv("QV_SAVE_KILL_CHILD");
  if (!request) QV_SKIP_NOT_APPLICABLE() << "the child of a kill run, started by RunKills with QV_SAVE_KILL_CHILD";
  const std::string s = request;
  const size_t a = s.find(':'), b = s.find(':', a + 1);
  RunChild(static_cast<Kind>(std::stoi(s.substr(0, a))), s.substr(b + 1), std::stoi(s.substr(a + 1, b - a - 1)));
  _exit(0);
}

TEST(QVSaveKill, AFewKillsOfEachKindLeaveTheOldVersionOrTheNew) { RunKills(4); }

TEST(QVSaveKill, ManyKillsOfEachKind) {
  const char *many = std::getenv("QV_SAVE_KILLS");
  if (!many)
    QV_SKIP_NOT_APPLICABLE() << "a soak for QV_SAVE_KILLS kills of each kind; the run's own test makes four";
  RunKills(std::atoi(many));
}

}  // namespace qvsavekill_test
