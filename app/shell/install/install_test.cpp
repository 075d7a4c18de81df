// The program installed into a staging folder as a package is made: what a desktop needs to list it, to
// know its story and page files and to open them in it.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/testsupport/returninguser.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/shell/testsupport/stagedinstall.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvstorytest.h"
#include "platform/win/testsupport/xserver.h"
// Last: Xlib defines names the other headers use.
#include "platform/win/testsupport/xsession.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

constexpr const char *kPrefix = kQvStagedPrefix;

// The command's output without its closing newline, and its exit status.
std::string Shell(const std::string &command, int &status) {
  std::string out = QvShellOutput(command, status);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}


bool Have(const char *tool) {
  int status = 0;
  Shell(std::string("command -v ") + tool + " >/dev/null 2>&1", status);
  return status == 0;
}

// The width and height a PNG file states in its header.
std::pair<int, int> PngSize(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char b[24] = {};
  if (!in.read(reinterpret_cast<char *>(b), sizeof b) || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return {0, 0};
  auto be = [&](int at) { return (b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]; };
  return {be(16), be(20)};
}

// A story of one page saved as the program saves them below folder: story/story.qst and
// story/page0001/page.qpg.
void SaveStory(const std::string &folder) {
  fs::create_directories(folder);
  // Saving draws the layers' thumbnails, as in the program.
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0);
  QVTestMain main;
  QVStoryDocument story;
  QVStoryDocument::CREATESTRUCT cs;
  cs.parentFolder = UCFilePath(folder.c_str());
  cs.folderName = "story";
  cs.pageCount = 1;
  cs.pageStructure = 1;
  cs.pageInfo = qvStoryGeometry();
  ASSERT_EQ(story.OnNewDocument(&cs), 1);
  QVPageDocument page;
  page.ShowProgress(0);
  page.CreateNewPage(cs.pageInfo, 1);
  UCFilePath path((folder + "/story/page0001/page.qpg").c_str());
  page.SetDocumentFilePath(path);
  ASSERT_TRUE(page.OnSaveDocument(nullptr));
}

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/qvinstall-XXXXXX";
    stage = mkdtemp(pattern);
    installed = QvStageInstall(stage, log);
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(stage, ignored);
  }
  static std::string Root() { return stage + kPrefix; }
  static std::string Share() { return Root() + "/share"; }
  // A desktop of no known kind whose only data folder is the installed one.
  static std::string Desktop() {
    return "env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID HOME=" +
           QvQuoted(stage) + " XDG_CONFIG_HOME=" + QvQuoted(stage + "/config") + " XDG_DATA_HOME=" + QvQuoted(Share()) +
           " XDG_DATA_DIRS=" + QvQuoted(Share()) + " ";
  }

  static inline std::string stage, log;
  static inline bool installed = false;
};

TEST_F(Installed, TheProgramFindsItsLibrariesAndFoldersFromItsOwnPath) {
  ASSERT_TRUE(installed) << log;
  const std::string link = Root() + "/bin/QV_Sprig";
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::canonical(link), fs::path(Root() + "/lib/quillvessel/bin/QV_Sprig"));
  int status = 0;
  // As the loader runs it: from the program itself, not the link.
  const std::string libraries = Shell("ldd " + QvQuoted(fs::canonical(link).string()) + " 2>&1", status);
  EXPECT_EQ(status, 0) << libraries;
  EXPECT_EQ(libraries.find("not found"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find(QV_BUILD_DIR), std::string::npos) << "a library comes from the build folder:\n" << libraries;
  int own = 0;
  std::stringstream lines(libraries);
  for (std::string line; std::getline(lines, line);)
    if (line.find("libqv") != std::string::npos || line.find("libulw") != std::string::npos) {
      ++own;
      EXPECT_NE(line.find(Root() + "/lib/quillvessel/"), std::string::npos) << line;
    }
  EXPECT_GE(own, 5) << libraries;
  for (const char *folder : {"Settings/Material", "PlugIn", "ICCProfiles/CMYKProfiles"})
    EXPECT_TRUE(fs::is_directory(Root() + "/lib/quillvessel/" + folder)) << folder;
}

TEST_F(Installed, ADesktopListsTheProgramAndOpensItsFilesInIt) {
  ASSERT_TRUE(installed) << log;
  for (const char *tool : {"desktop-file-validate", "update-desktop-database", "update-mime-database", "xdg-mime"})
    if (!Have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
  const std::string entry = Share() + "/applications/quillvessel.desktop";
  int status = 0;
  const std::string complaints = Shell("desktop-file-validate " + QvQuoted(entry) + " 2>&1", status);
  EXPECT_EQ(status, 0) << complaints;
  EXPECT_EQ(complaints, "");
  std::ifstream in(entry);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(std::string("\nExec=") + kPrefix + "/bin/QV_Sprig %F\n"), std::string::npos) << text;

  for (const char *name : {"apps/quillvessel", "mimetypes/application-x-quillvessel-story",
                           "mimetypes/application-x-quillvessel-page"})
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
      const std::string icon = Share() + "/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/" +
                               name + ".png";
      EXPECT_EQ(PngSize(icon), std::make_pair(size, size)) << icon;
    }

  std::string out = Shell("update-mime-database " + QvQuoted(Share() + "/mime") + " 2>&1", status);
  ASSERT_EQ(status, 0) << out;
  out = Shell("update-desktop-database " + QvQuoted(Share() + "/applications") + " 2>&1", status);
  ASSERT_EQ(status, 0) << out;

  const std::string docs = stage + "/docs";
  SaveStory(docs);
  const std::string storyFile = docs + "/story/story.qst", pageFile = docs + "/story/page0001/page.qpg";
  ASSERT_TRUE(fs::exists(storyFile) && fs::exists(pageFile)) << testing::PrintToString(qvFolderTree(docs));
  // Without their extensions they are known by their first bytes.
  fs::copy_file(storyFile, docs + "/story-copy");
  fs::copy_file(pageFile, docs + "/page-copy");
  const struct {
    std::string file, type;
  } files[] = {{storyFile, "application/x-quillvessel-story"},
               {pageFile, "application/x-quillvessel-page"},
               {docs + "/story-copy", "application/x-quillvessel-story"},
               {docs + "/page-copy", "application/x-quillvessel-page"}};
  for (const auto &f : files) {
    EXPECT_EQ(Shell(Desktop() + "xdg-mime query filetype " + QvQuoted(f.file) + " 2>&1", status), f.type) << f.file;
    EXPECT_EQ(Shell(Desktop() + "xdg-mime query default " + f.type + " 2>&1", status), "quillvessel.desktop");
  }
}

// The frame of the program started from the prefix with args, as it stands once the screen is still.
// The program is ended by force afterwards: its settings are of no interest here.
QImage ShowFrame(const std::string &program, const std::vector<std::string> &args) {
  ShellHome home;
  WriteReturningUser();
  std::vector<char *> argv{const_cast<char *>(program.c_str())};
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return QImage();
  QvXInput x;
  QvXWindow frame;
  for (int i = 0; i < 600 && frame.id == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const QvXWindow &w : x.TopLevels())
      if (w.width >= 600 && w.width * w.height > frame.width * frame.height) frame = w;
    if (waitpid(pid, nullptr, WNOHANG) == pid) return QImage();
  }
  QImage shot;
  if (frame.id) {
    // The splash keeps its minimum time before the frame is drawn.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    shot = x.SettledScreen(8000).copy(frame.x, frame.y, frame.width, frame.height);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return shot;
}

// The page window is drawn inside the frame, not a window of the X server: it shows as the difference
// between the frame started without a file (a new story) and the frame with the page, whose caption and
// canvas take the document area.
TEST_F(Installed, TheProgramOpensThePageOnItsCommandLine) {
  ASSERT_TRUE(installed) << log;
  QvTestXServer server;
  if (!server.Start("1280x800x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  SaveStory(stage + "/shown");
  const std::string page = stage + "/shown/story/page0001/page.qpg";
  const std::string program = Root() + "/bin/QV_Sprig";
  const QImage empty = ShowFrame(program, {});
  const QImage opened = ShowFrame(program, {page});
  ASSERT_FALSE(empty.isNull()) << "no frame appeared";
  ASSERT_FALSE(opened.isNull()) << "no frame appeared with the page";
  EXPECT_TRUE(empty.save("installed_empty_screenshot.png"));
  EXPECT_TRUE(opened.save("installed_page_screenshot.png"));
  ASSERT_EQ(empty.size(), opened.size());
  // Below the menu bar: the document area, where the page window stands.
  int changed = 0, area = 0;
  for (int y = 60; y < empty.height() - 40; ++y)
    for (int x = 10; x < empty.width() - 10; ++x, ++area) changed += empty.pixel(x, y) != opened.pixel(x, y);
  EXPECT_GT(changed, area / 20) << "the frame looks the same with the page as without it";
}

}  // namespace
