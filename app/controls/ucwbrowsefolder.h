// Two small helpers of the window library: choosing a folder with the shell's folder dialog, and the
// manual-reset event through which the output dialogs and the export worker wait for one another.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/win/windows.h"

// 1: a folder was chosen and its path (under 260 bytes) is in path, which holds at least 260 bytes and
// the folder first selected; 2: cancelled, or a path that does not fit (with a beep, path unchanged);
// -1: no shell allocator. kinds, when given, are extensions without dot separated by ";": OK is then
// enabled only for folders that hold a file of one of them.
int ucwBrowseForFolder(HWND owner, char *path, int rootFolder, const char *title, int newDialogStyle,
                       const char *kinds);

// Signalled when made; any thread may set, reset, test or wait on it.
class UCEvent {
 public:
  UCEvent();
  ~UCEvent();
  UCEvent(const UCEvent &) = delete;
  UCEvent &operator=(const UCEvent &) = delete;

  // Waits without time limit until it is signalled.
  void Wait();
  void Reset();
  void Set();
  bool IsSignaled();

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_signalled = true;
};
