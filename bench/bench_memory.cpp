// The memory a person meets: QV_Sprig started on a virtual X server in an empty home, its start-up
// questions answered, and its page drawn, either the first start's own new page or an empty B4 page at
// 600 dpi (6071 x 8598) made and saved here and given to the program to open; then the program's
// resident memory read from /proc and reported as counters in MB: all of it and its anonymous part
// (rss, anon: smaps_rollup), its file-backed and shared parts (file, shmem: status), and where it lies
// by mapping (in_*: smaps): anonymous memory with the heap, the thread stacks, Qt, the program's own
// libraries, the other libraries, fonts, fontconfig's caches, CUPS, SANE and shared memory (the
// pictures the X server shows).
//
// The program run is QV_START_COMMAND when set, else the release build's (build-release/app beside
// this build), else the checked build's (build/app).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/shell/testsupport/shellhome.h"
#include "app/windows/pagedochandler.h"
#include "bench/benchpage.h"
#include "common/path/ucfilepath.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "platform/win/testsupport/xserver.h"
// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/pagescreen.h"

namespace {

std::string ProgramToRun() {
  if (const char *command = getenv("QV_START_COMMAND"); command && *command) return command;
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  self[n] = '\0';
  std::string dir(self);
  dir.resize(dir.rfind('/'));  // build-bench/bench
  dir.resize(dir.rfind('/'));  // build-bench
  dir.resize(dir.rfind('/'));  // the source tree
  for (const char *build : {"/build-release/app/QV_Sprig", "/build/app/QV_Sprig"})
    if (access((dir + build).c_str(), X_OK) == 0) return dir + build;
  return {};
}

// The kB of one "Name:   123 kB" line of a /proc file.
double KbOf(const std::string &path, const std::string &name) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(name + ":", 0) == 0) return std::atof(line.c_str() + name.size() + 1);
  return -1;
}

// The group a mapping's resident memory is counted in, by its path.
std::string GroupOf(const std::string &path) {
  auto has = [&](const char *s) { return path.find(s) != std::string::npos; };
  if (path.empty() || path == "[heap]" || has("[anon")) return "anon";
  if (has("[stack")) return "stack";
  if (path[0] == '[') return "kernel";
  if (has("memfd:") || has("SYSV") || has("/dev/shm")) return "shmem";
  if (has("fontconfig") && has(".cache-")) return "fccache";
  if (has(".ttf") || has(".otf") || has(".ttc") || has(".pfb") || has("/fonts/")) return "fonts";
  if (has("libQt6")) return "qt";
  if (has("libcups")) return "cups";
  if (has("libsane") || has("/sane/")) return "sane";
  if (has("libqv") || has("/QV_Sprig") || has("libmt") || has("libulw") || has("/plugins/")) return "program";
  if (has(".so")) return "libs";
  return "otherfiles";
}

// Resident kB by group over the mappings of the process.
std::map<std::string, double> ResidentByGroup(pid_t pid) {
  std::map<std::string, double> groups;
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  std::string group = "anon";
  for (std::string line; std::getline(in, line);) {
    // A mapping's header: "start-end perms offset dev inode [path]"; its fields follow as "Name: value".
    const size_t dash = line.find('-');
    if (dash != std::string::npos && dash > 0 && line.find(':') > dash && std::isxdigit(static_cast<unsigned char>(line[0]))) {
      std::istringstream fields(line);
      std::string range, perms, offset, dev, inode, path;
      fields >> range >> perms >> offset >> dev >> inode;
      std::getline(fields >> std::ws, path);
      group = GroupOf(path);
    } else if (line.rfind("Rss:", 0) == 0) {
      groups[group] += std::atof(line.c_str() + 4);
    }
  }
  return groups;
}

constexpr int kB4Width = 6071, kB4Height = 8598;  // 257 x 364 mm at 600 dpi

// An empty B4 page at 600 dpi with the default layers a new page has, saved at the path.
bool SaveEmptyB4Page(const std::string &path) {
  qvBenchMain();
  auto *handler = new CPageDocHandler;
  auto *page = new QVPageDocument;
  QVPageInfo info;
  info.SetBaseResolution(600);
  info.SetUnit(0);
  info.SetPageSize(UCLength(kB4Width, 0, 600), UCLength(kB4Height, 0, 600));
  page->CreateNewPage(info, 1);
  handler->SetDocument(page);
  page->ShowProgress(0);
  UCFilePath target(path.c_str());
  const bool saved = page->OnSaveDocument(&target) != 0;
  handler->Release();
  return saved && access(path.c_str(), R_OK) == 0;
}

// The program on its page: started (on the files given), its questions answered, its frame shown, the
// page's white paper in the frame's middle and the program waiting in its message loop.
bool StartOnPage(QvXInput &x, QvProgram &program, const std::vector<std::string> &files) {
  if (!program.Start(files)) return false;
  QvAnswerStartupQuestions(x, {}, 40000, 6000, &program);
  const Window frame = QvAwaitProgramFrame(x);
  if (!frame) return false;
  const QvXWindow f = x.Geometry(frame);
  // The page's marks and frame lines cut the white into boxes: any box as large as a page's margin will do.
  const auto paperShown = [&] {
    const QImage shot = x.Screen();
    for (int across = 2; across <= 4; ++across)
      for (int down = 3; down <= 5; ++down) {
        const QvBox paper = QvPaperAround(shot, f.x + f.width * across / 8, f.y + f.height * down / 8);
        if (paper.Width() > 100 && paper.Height() > 100) return true;
      }
    return false;
  };
  return QvXWait::Poll([&] { return paperShown() && program.Idle(); }, 40000, false);
}

// Arg 0: the first start's own page; 1: the program started on an empty B4 page at 600 dpi.
void BM_PageResident(benchmark::State &state) {
  const std::string program = ProgramToRun();
  if (program.empty()) {
    state.SkipWithError("no QV_Sprig built beside (build-release/ or build/) and no QV_START_COMMAND");
    return;
  }
  setenv("QV_START_COMMAND", program.c_str(), 1);
  QvTestXServer server;
  if (!server.Start("1600x1000x24")) {
    state.SkipWithError(QvTestXServer::Failure().c_str());
    return;
  }
  std::map<std::string, double> sums;
  int runs = 0;
  for (auto _ : state) {
    ShellHome home;
    QvXInput x;
    QvProgram sprig;
    std::vector<std::string> files;
    if (state.range(0) == 1) {
      files.push_back(home.Documents() + "/b4.qpg");
      if (!SaveEmptyB4Page(files.back())) {
        state.SkipWithError("the B4 page was not saved");
        break;
      }
    }
    if (!x || !StartOnPage(x, sprig, files)) {
      state.SkipWithError("the program showed no page");
      break;
    }
    const std::string proc = "/proc/" + std::to_string(sprig.Pid());
    for (const auto &[name, value] : ResidentByGroup(sprig.Pid())) sums["in_" + name] += value;
    sums["rss"] += KbOf(proc + "/smaps_rollup", "Rss");
    sums["anon"] += KbOf(proc + "/smaps_rollup", "Anonymous");
    sums["file"] += KbOf(proc + "/status", "RssFile");
    sums["shmem"] += KbOf(proc + "/status", "RssShmem");
    ++runs;
    sprig.Kill();
  }
  for (const auto &[name, value] : sums) state.counters[name + "_MB"] = value / 1024.0 / std::max(runs, 1);
  state.SetLabel(program);
}
BENCHMARK(BM_PageResident)->Arg(0)->Arg(1)->ArgName("b4file")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
