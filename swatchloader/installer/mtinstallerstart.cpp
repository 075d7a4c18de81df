#include "swatchloader/installer/mtinstallerstart.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "common/base/ucalert.h"
#include "common/window/ucfont.h"
#include "common/window/ucwenv.h"
#include "platform/ulw/ulfile.h"
#include "platform/win/windows.h"
#include "swatchloader/installer/mtwinstallerdlg.h"
#include "swatchloader/shared/mtprivilege.h"
#include "swatchloader/shared/mtprogram.h"
#include "swatchloader/shared/mttexts.h"

namespace {

// The main program holds this lock while it runs; a copy started before the old one has ended hands
// over to it and ends too, so it is started only once the lock is free (a minute at most).
void WaitForTheProgramToEnd() {
  const char *config = std::getenv("XDG_CONFIG_HOME");
  const char *home = std::getenv("HOME");
  const std::string base = config && *config ? config : std::string(home ? home : "/tmp") + "/.config";
  const int lock = open((base + "/Quillvessel-Sprig.lock").c_str(), O_RDWR | O_CLOEXEC);
  if (lock < 0) return;
  for (int i = 0; i < 600 && flock(lock, LOCK_EX | LOCK_NB) != 0; ++i) usleep(100 * 1000);
  close(lock);
}

std::string Native(const UCFilePath &path) {
  std::string native;
  if (path.IsEmpty() || !ulPathToNative(path, native)) return {};
  return native;
}

// The pairs are written between double quotes, so a value holding one cannot pass.
bool CanPass(const MTInstaller &a) {
  for (const char *value : std::initializer_list<const char *>{a.m_appName.GetStr(), a.m_appVersion.GetStr(), a.m_appGrade.GetStr(),
                            a.m_appLanguage.GetStr(), static_cast<const char *>(a.m_appPath),
                            static_cast<const char *>(a.m_installPath), static_cast<const char *>(a.m_userDataPath),
                            static_cast<const char *>(a.m_vmemoryPath)})
    if (value && std::strchr(value, '"')) return false;
  return true;
}

// Elevation only when the install folder is not writable as it is.
const char *RelaunchVerb(const MTInstaller &a) {
  if (IsUserAnAdmin()) return "open";
  const std::string folder = Native(a.m_installPath);
  return !folder.empty() && access(folder.c_str(), W_OK) == 0 ? "open" : "runas";
}

void RunManager(MTInstaller &a, const char *self) {
  if (self && *self && CanPass(a)) {
    UCString parameters;
    a.MakeInstallCommandLine(parameters);
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = RelaunchVerb(a);
    info.lpFile = self;
    info.lpParameters = parameters;
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExA(&info) && info.hProcess) {
      WaitForSingleObject(info.hProcess, INFINITE);
      CloseHandle(info.hProcess);
    }
  }
  WaitForTheProgramToEnd();
  UCString program;
  if (!a.m_appPath.IsEmpty()) a.m_appPath.GetFullPath(program);
  ShellExecuteA(nullptr, "open", program, nullptr, nullptr, SW_SHOWNORMAL);
}

void SetAlertTitle(MTInstaller &a) {
  UCString title;
  a.GetMessageTable().LoadStringA(title, MTTEXT_TITLE_INSTALLER);
  UCAlert::SetTitleText(title);
}

void RunInstall(MTWInstallerDlg &dialog) {
  HANDLE lock = MTTakeInstanceLock();
  if (!lock) {
    SetAlertTitle(dialog);
    dialog.ShowAlert(nullptr, MTALERT_ALREADY_RUNNING);
    return;
  }
  if (dialog.IsValidArguments()) dialog.DoModal(ucwGetMainWnd());
  CloseHandle(lock);
}

struct InstallerRun {
  int argc;
  char **argv;
  const char *self;
  HMODULE module;
};

void RunInstaller(void *context) {
  const InstallerRun &run = *static_cast<InstallerRun *>(context);
  auto dialog = std::make_unique<MTWInstallerDlg>(run.module);
  if (run.argc < 2) {
    SetAlertTitle(*dialog);
    dialog->ShowAlert(nullptr, MTALERT_START_FROM_PROGRAM);
  } else {
    for (int i = 1; i < run.argc; ++i) {
      std::string argument;
      if (run.argv[i] && ulPathFromNative(run.argv[i], argument)) dialog->ParseArgument(argument.c_str());
    }
  }
  const std::string mode = dialog->m_runMode.GetStr();
  if (mode == "RUN_MANAGER")
    RunManager(*dialog, run.self);
  else if (mode == "RUN_INSTALL")
    RunInstall(*dialog);
}

// The installer's dialog font where dialogs are not scaled to the screen.
UCFont *installerDialogFont = nullptr;

}  // namespace

int MTInstallerMain(int argc, char **argv, const char *self) {
  MTProgramScope program(MTMODULE_INSTALLER);
  MTTakeInvokingUser();
  UCFont dialogFont;
  if (ucwIsHDIgnoreUI()) {
    HDC screen = GetDC(nullptr);
    dialogFont.CreateDialogUIFont(screen, "MS PGothic", 0, 9, 0);
    ReleaseDC(nullptr, screen);
    installerDialogFont = &dialogFont;
    ucwSetQueryHDDialogUIFontProc([] { return installerDialogFont ? static_cast<HFONT>(*installerDialogFont) : HFONT{}; });
  }
  InstallerRun run{argc, argv, self, program.GetModule()};
  MTRunGuarded(RunInstaller, &run);
  ucwSetQueryHDDialogUIFontProc(nullptr);
  installerDialogFont = nullptr;
  return 0;
}
