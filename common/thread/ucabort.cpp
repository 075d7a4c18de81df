/*
 * Polls whether a long operation must stop, asking the host's callback if one is set and the
 * platform's abort hooks otherwise. While the answer is wait, CheckAbort dispatches paint and
 * erase messages and asks again.
 */
#include "common/thread/ucabort.h"

#include "common/base/ucexception.h"
#include "platform/ulw/ulhooks.h"

namespace {

// Process-wide, set by the host before any worker runs.
struct AbortHooks {
  int (*callback)(void) = nullptr;
  UCAbort::DispatchProc dispatch = nullptr;
};

AbortHooks &Hooks() {
  static AbortHooks hooks;
  return hooks;
}

}  // namespace

UCAbort::UCAbort(int throwOnAbort, int extended) : m_bThrow(throwOnAbort), m_bExtended(extended) {}

void UCAbort::SetCallback(int (*callback)(void)) { Hooks().callback = callback; }

void UCAbort::SetDispatchProc(DispatchProc proc) { Hooks().dispatch = proc; }

// Platform answers become stop or continue, so only a callback can ask to wait.
int UCAbort::InternalAbort() {
  if (Hooks().callback) return Hooks().callback();
  int answer = m_bExtended ? ulAbortEx() : ulAbort();
  return answer ? kStop : kContinue;
}

int UCAbort::CheckAbort() {
  int answer = InternalAbort();
  while (answer == kWait) {
    // Only repainting: input stays queued for after the operation.
    if (DispatchProc dispatch = Hooks().dispatch) {
      dispatch(kPaintMessage);
      dispatch(kEraseBackgroundMessage);
    }
    answer = InternalAbort();
  }
  // Any other value, such as 3, counts as continue.
  if (answer != kStop) return 0;
  if (m_bThrow) ucThrowError(UC_ERR_CANCEL, UC_ALERT_SYSTEM_ERROR, "", "", "", "", "");
  return 1;
}
