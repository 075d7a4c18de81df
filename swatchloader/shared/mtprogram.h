// What the installer and the uninstaller do around their dialogs: the common library with its
// allocation-failure handler, the common controls and OLE, the program's own resources, and the lock
// that lets one installer or uninstaller dialog run at a time.
#pragma once

#include "platform/ulw/ulwtypes.h"

inline constexpr const char *MTINSTANCE_MUTEX = "7C3E91B2-4D05-4F6A-9E28-B61C0D5A3F47";

// zh_CN and zh_SG (with any code set or modifier): the programs then show their Simplified Chinese
// texts and read narrow text as CP936; any other locale keeps CP932.
int MTIsSimplifiedChineseLocale(const char *locale);

class MTProgramScope {
 public:
  // moduleName: the program's resources ("Swatchloader" or "Swatchremover"). Chooses the language and
  // the code page from the environment's locale first, before any window.
  explicit MTProgramScope(const char *moduleName);
  MTProgramScope(const MTProgramScope &) = delete;
  MTProgramScope &operator=(const MTProgramScope &) = delete;
  ~MTProgramScope();
  HMODULE GetModule() const { return m_module; }

 private:
  HMODULE m_module = nullptr;
};

class UCException;
class UCStringResource;

// The exception's alert, when it carries one, owned by the window and with the table's texts.
void MTShowException(const UCException &e, HWND owner, UCStringResource *table);

// Runs the program's body; an exception that reaches here is shown when it carries an alert and ends the
// body, never the process with a crash.
void MTRunGuarded(void (*body)(void *), void *context);

// The lock, held until CloseHandle; null when another instance holds it or it cannot be made.
HANDLE MTTakeInstanceLock();

// This process's program file (CP932); empty when unknown.
void MTProgramFile(char *buffer, int size);
