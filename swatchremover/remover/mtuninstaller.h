// The uninstaller's engine: the install records, and the removal of one pack, its items in reverse
// order and then its record. A record lies in a folder its user may write while the removal may run with
// more rights: an item goes only when the installer's own copy in the install folder names it too, only
// inside that folder, and with root only when root wrote that copy; the record goes only once the files
// it names are gone. The uninstaller dialog supplies the user interface through the virtual operations,
// whose own versions do nothing.
#pragma once

#include <cstdint>

#include "common/path/ucfilepath.h"
#include "common/resource/ucstringresource.h"
#include "platform/ulw/ulwtypes.h"
#include "swatchloader/shared/mtarrays.h"
#include "swatchloader/shared/mtinstallinfo.h"

class MTUninstaller {
 public:
  MTUninstaller();
  MTUninstaller(const MTUninstaller &) = delete;
  MTUninstaller &operator=(const MTUninstaller &) = delete;
  virtual ~MTUninstaller();

  virtual void Refresh();
  virtual void Uninstall(int index);
  virtual void EnableCancel(int enable);
  virtual int IsCancelled();
  virtual void ShowProgress(int show);
  virtual void SetProgressText(const char *text);
  virtual void SetProgressItemText(const char *text);
  virtual void StartProgress(int items, int64_t units);
  virtual void StepProgress(int items, int64_t units);

  // The user's answer (6 for Yes); text is the alert's one "%s".
  int ShowAlert(const char *text, unsigned alertId);
  // Deletes the item when it is a file or an empty folder strictly inside the install folder, reached
  // without a link; 1 when it went.
  static int RemoveItem(const UCFilePath &item, const UCFilePath &installFolder);
  // The record's items that the installer's copy names too, in the record's order; 0 without a copy to
  // believe. byRoot: root wrote the copy.
  int ReadRemovable(const INSTALLINFO &record, MTFilePathArray &items, int &byRoot) const;
  // Whether removing the record's pack takes root: root wrote its copy and this instance may not change
  // the folders its items lie in.
  int NeedsRoot(int index) const;

  UCStringResource &GetMessageTable() { return m_messages; }
  MTInstallInfo &GetInstallInfo() { return m_installInfo; }
  const MTInstallInfo &GetInstallInfo() const { return m_installInfo; }

 protected:
  // The window that owns the alerts; none until the dialog exists.
  HWND m_alertOwner = nullptr;
  UCStringResource m_messages;
  MTInstallInfo m_installInfo;
};
