// The uninstaller's engine: the install records, and the removal of one pack, its items in reverse
// order and then its record. Items are removed only inside the record's install folder, since a record
// lies in a folder its user may write while the removal may run with more rights. The uninstaller
// dialog supplies the user interface through the virtual operations, whose own versions do nothing.
#pragma once

#include <cstdint>

#include "common/path/ucfilepath.h"
#include "common/resource/ucstringresource.h"
#include "platform/ulw/ulwtypes.h"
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

  UCStringResource &GetMessageTable() { return m_messages; }
  MTInstallInfo &GetInstallInfo() { return m_installInfo; }

 protected:
  // The window that owns the alerts; none until the dialog exists.
  HWND m_alertOwner = nullptr;
  UCStringResource m_messages;
  MTInstallInfo m_installInfo;
};
