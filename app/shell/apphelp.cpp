// Web pages, help pages with the version text, the movie guide and the companion program.
#include <cstdint>
#include <cstring>
#include <string>

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/introduction.h"
#include "app/shell/userenvironment.h"
#include "common/base/ucalert.h"
#include "common/resource/ucstringresource.h"
#include "platform/win/winshell.h"

namespace {

constexpr const char *kOnlineMenuPage = "https://www.quillvessel.example/sprig/menu/";
constexpr const char *kHomePage = "https://www.quillvessel.example/sprig/";
// The help pages take the version text as their last query value.
struct HelpPage {
  int commandId;
  const char *address;
};
// The addresses end in "?v=", so OpenHelpPage() can append the version text directly. A new entry
// has to keep that ending.
constexpr HelpPage kHelpPages[] = {
    {40926, "https://support.quillvessel.example/sprig/faq/?v="},
    {40927, "https://support.quillvessel.example/sprig/qa/?v="},
    {40928, "https://support.quillvessel.example/sprig/request/?v="},
    {40929, "https://support.quillvessel.example/sprig/lecture/?v="},
};
constexpr const char *kProductGuid = "6b1f3c2e-94d7-4a58-b0e3-2c7d91f45a86";
constexpr const char *kCompanionName = "Bellwick";

}  // namespace

// Takes up to three numbers from the product version and writes them without separators after the
// head text and a fixed mark. Version "1.2.3" ends in "QS4WJ123"; "2.1" ends in "QS4WJ210",
// because missing parts stay 0. A fourth part is ignored.
void GetVersionText(UCString &out) {
  UCString head;
  head.LoadStringA(1732);
  UCString version;
  GetProductVersion(version);
  int parts[3] = {0, 0, 0};
  const char *p = version;
  for (int i = 0; i < 3 && p && *p; ++i) {
    // strtol() stops at the dot, and the next part begins just after it. When no dot is left p
    // becomes null, which ends the loop.
    parts[i] = static_cast<int>(std::strtol(p, nullptr, 10));
    p = std::strchr(p, '.');
    if (p) ++p;
  }
  out.Format("%sQS4WJ%d%d%d", static_cast<const char *>(head), parts[0], parts[1], parts[2]);
}

void AppendVersionText(UCString &text) {
  UCString version;
  GetVersionText(version);
  text += version;
}

int CBaseApp::OpenURL(const char *address) {
  // ShellExecuteA() reports success as a value above 32; the HINSTANCE it returns is only a number
  // to compare.
  const auto opened = reinterpret_cast<intptr_t>(ShellExecuteA(GetMainWindow(), "open", address, nullptr, nullptr, SW_SHOWNORMAL));
  // Nothing would show for a page that no browser opens: the person is told which page it was.
  if (opened <= 32) {
    UCAlert alert;
    alert.SetAlertID(APP_ALERT_NO_BROWSER, 0, address);
    alert.doAlert(GetMainWindow(), ucGetStringResource());
  }
  // The result is 1 even when no browser opened the page: the alert has then already told the
  // user, and callers learn only that the command was handled.
  return 1;
}

int CBaseApp::OpenOnlineMenuPage() { return OpenURL(kOnlineMenuPage); }

int CBaseApp::OpenHomePage() { return OpenURL(kHomePage); }

int CBaseApp::OpenHelpPage(int commandId) {
  for (const HelpPage &page : kHelpPages)
    if (page.commandId == commandId) {
      UCString address(page.address);
      AppendVersionText(address);
      return OpenURL(address);
    }
  // An id that is not in the table opens nothing and gives 0, which tells the caller that the
  // command is not a help page.
  return 0;
}

int CBaseApp::ShowMovieGuide() {
  UCFilePath guide;
  if (userEnvironment) guide = userEnvironment->GetProgramFolder();
  guide.CatSubPath("MovieGuide");
  guide.CatSubPath("index.html");
  // Without a user environment the path was built on an empty folder, so it is rejected here
  // before its existence is asked.
  if (!userEnvironment || !guide.IsExistence()) {
    UCAlert alert;
    alert.SetAlertID(APP_ALERT_NO_MOVIE_GUIDE, 0);
    alert.doAlert(GetMainWindow(), ucGetStringResource());
    return 0;
  }
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  // Keeps the system from showing its own error box. The outcome is not looked at, so the 1 below
  // means that the guide file exists and was handed to the shell.
  info.fMask = SEE_MASK_FLAG_NO_UI;
  info.hwnd = GetMainWindow();
  info.lpVerb = "open";
  info.lpFile = guide;
  info.nShow = SW_SHOWNORMAL;
  ShellExecuteExA(&info);
  return 1;
}

// Builds the line from the program's own folder, so StartCompanionProgram() launches the same path
// it tested. Empty when the program's file name cannot be obtained.
UCString CBaseApp::GetCompanionCommandLine() {
  char self[512] = "";
  if (!GetModuleFileNameA(nullptr, self, sizeof self)) return UCString();
  UCFilePath folder;
  UCFilePath(self).GetFolderPath(folder);
  UCFilePath companion = folder;
  companion.CatSubPath(kCompanionName);
  UCString line;
  // The quotes keep a path with spaces together as one argument. After it come the main window's
  // handle as a decimal number, two fixed texts and the calibration value, which is 0 without
  // preferences. The order is positional, so the receiving program depends on it.
  line.Format("\"%s\" %ld %s %s %d", static_cast<const char *>(companion),
              static_cast<long>(reinterpret_cast<intptr_t>(GetMainWindow())), "Quillvessel", kProductGuid,
              preferences ? preferences->m_tabletPadmoteCalibration : 0);
  return line;
}

void CBaseApp::StartCompanionProgram() {
  char self[512] = "";
  if (!GetModuleFileNameA(nullptr, self, sizeof self)) return;
  UCFilePath companion;
  UCFilePath(self).GetFolderPath(companion);
  companion.CatSubPath(kCompanionName);
  // Started only when it lies beside the program; whether it runs is not checked.
  if (!companion.IsExistence()) return;
  const UCString line = GetCompanionCommandLine();
  // CreateProcessA() takes the command line as a non-const buffer, so it gets a writable copy.
  std::string buffer(static_cast<const char *>(line));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // No application name is given, so the program to start is the first quoted part of the command
  // line.
  CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE,
                 CREATE_DEFAULT_ERROR_MODE | CREATE_NEW_PROCESS_GROUP | CREATE_NEW_CONSOLE, nullptr, nullptr, &startup,
                 &info);
}
