/*
 * Decides how the uninstaller runs. RunRemover builds the dialog first, because its records tell
 * whether root is needed; then either an elevated copy does the work or this process takes the
 * instance lock and shows the dialog. The lock is taken after the elevation step, since the copy
 * started from the same program file asks for it too.
 */
#include "swatchremover/remover/mtuninstallerstart.h"

#include <unistd.h>

#include <memory>
#include <string>

#include "common/base/ucalert.h"
#include "platform/ulw/ulfile.h"
#include "platform/win/windows.h"
#include "swatchloader/shared/mtprivilege.h"
#include "swatchloader/shared/mtprogram.h"
#include "swatchloader/shared/mttexts.h"
#include "swatchremover/remover/mtwuninstallerdlg.h"

namespace {

// 1 when the elevated copy ran.
int RunElevated(const char *self) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = "runas";
  info.lpFile = self;
  info.nShow = SW_SHOWNORMAL;
  // An empty path, a refused elevation and a missing process handle all give 0, and the caller
  // then goes on with the rights it has.
  if (!self || !*self || !ShellExecuteExA(&info) || !info.hProcess) return 0;
  WaitForSingleObject(info.hProcess, INFINITE);
  CloseHandle(info.hProcess);
  return 1;
}

// Carries both values through the single pointer that RunRemover receives.
struct RemoverRun {
  const char *self;
  HMODULE module;
};

void RunRemover(void *context) {
  const RemoverRun &run = *static_cast<RemoverRun *>(context);
  auto dialog = std::make_unique<MTWUninstallerDlg>(run.module);
  // Without the rights, what may be removed still is.
  if (MTNeedsAdministrator(*dialog) && RunElevated(run.self)) return;
  HANDLE lock = MTTakeInstanceLock();
  if (!lock) {
    UCString title;
    dialog->GetMessageTable().LoadStringA(title, MTTEXT_TITLE_UNINSTALLER);
    UCAlert::SetTitleText(title);
    dialog->ShowAlert(nullptr, MTALERT_ALREADY_RUNNING);
    return;
  }
  dialog->DoModal(ucwGetMainWnd());
  CloseHandle(lock);
}

}  // namespace

// Only a pack that root installed asks for the rights.
bool MTNeedsAdministrator(const MTUninstaller &remover) {
  // An instance that has the rights answers no, which also keeps an elevated copy from starting a
  // further one.
  if (IsUserAnAdmin() || MTHasRootInReserve()) return false;
  for (int i = 0; i < remover.GetInstallInfo().GetCount(); ++i)
    if (remover.NeedsRoot(i)) return true;
  return false;
}

int MTUninstallerMain(const char *self) {
  MTProgramScope program(MTMODULE_UNINSTALLER);
  MTTakeInvokingUser();
  RemoverRun run{self, program.GetModule()};
  MTRunGuarded(RunRemover, &run);
  return 0;
}
