// Abort checks that long operations poll: the interface the host implements, and the library's own check.
#pragma once

#include "platform/ulw/ulwtypes.h"

class IUCAbort {
 public:
  virtual ~IUCAbort() = default;
  // Non-zero: the running operation must stop.
  virtual int IsAbort() = 0;
};

class UCAbort {
 public:
  // Takes every waiting message of one kind from the calling thread's queue and dispatches it.
  using DispatchProc = void (*)(UINT message);

  explicit UCAbort(int throwOnAbort = 1, int extended = 0);
  UCAbort(const UCAbort &) = default;
  UCAbort &operator=(const UCAbort &) = default;
  ~UCAbort() = default;

  // A callback answers 0 (go on), 1 (stop) or 2 (wait: repaint, then ask again).
  static void SetCallback(int (*callback)(void));
  // The window system installs its message dispatch here; until then waiting pumps nothing.
  static void SetDispatchProc(DispatchProc proc);

  // 1 when the operation must stop and nothing is thrown; throws the cancel error when the throw flag is set.
  int CheckAbort();

  static constexpr int kContinue = 0;
  static constexpr int kStop = 1;
  static constexpr int kWait = 2;
  static constexpr UINT kPaintMessage = 0x000F;
  static constexpr UINT kEraseBackgroundMessage = 0x0014;

 protected:
  int InternalAbort();

 private:
  int m_bThrow;
  int m_bExtended;
};
