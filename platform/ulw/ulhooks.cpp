/*
 * Sends key and abort queries through atomic procedure pointers. They start at the defaults and
 * the setters swap null for a default, so they never hold null and are called without a test.
 */
#include "platform/ulw/ulhooks.h"

#include <atomic>

namespace {
int KeyUp(int) { return 0; }
int NoAbort() { return 0; }

std::atomic<ULKEYSTATEPROC> g_keyState{KeyUp};
std::atomic<ULABORTPROC> g_abort{NoAbort};
std::atomic<ULABORTPROC> g_abortEx{NoAbort};
}  // namespace

// Any non-zero answer of the procedure becomes 1.
int ulGetKeyState(int virtualKey) { return g_keyState.load()(virtualKey) ? 1 : 0; }

int ulAbort() { return g_abort.load()(); }

int ulAbortEx() { return g_abortEx.load()(); }

void ulSetKeyStateProc(ULKEYSTATEPROC proc) { g_keyState.store(proc ? proc : KeyUp); }

void ulSetAbortProcs(ULABORTPROC abort, ULABORTPROC abortEx) {
  g_abort.store(abort ? abort : NoAbort);
  g_abortEx.store(abortEx ? abortEx : NoAbort);
}
