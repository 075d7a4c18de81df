#include "app/dialogs/folderquestion.h"

#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/string/ucstring.h"

namespace {

constexpr unsigned kAskCreateFolder = 0xD280016Fu, kAlertFolderFailed = 0x82800171u;

int ask(HWND owner, unsigned alert, const char *folder) {
  UCAlert a;
  a.SetAlertID(alert, 0, folder);
  return a.doAlert(owner);
}

}  // namespace

int AskToMakeFolder(HWND owner, const UCFilePath &folder) {
  if (folder.IsExistence()) return 1;
  UCString shown;
  folder.GetFullPath(shown);
  if (ask(owner, kAskCreateFolder, shown.GetStr()) != IDYES) return 0;
  try {
    UCFilePath made = folder;
    made.CreateFolder2();
  } catch (UCException &) {
    ask(owner, kAlertFolderFailed, shown.GetStr());
    return 0;
  }
  return folder.IsExistence() ? 1 : 0;
}
