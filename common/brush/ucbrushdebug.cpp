/*
 * Keeps the output procedure in one function-local atomic, built on first use, so replacing it and
 * reporting from different threads do not race.
 */
#include "common/brush/ucbrushdebug.h"

#include <atomic>
#include <cstdio>

namespace {

void WriteToStandardError(const char *text) { std::fputs(text, stderr); }

std::atomic<UCBrushDebugProc> &DebugProc() {
  static std::atomic<UCBrushDebugProc> proc{&WriteToStandardError};
  return proc;
}

}  // namespace

void ucSetBrushDebugProc(UCBrushDebugProc proc) { DebugProc().store(proc ? proc : &WriteToStandardError); }

void ucBrushDebugOutput(const char *text) { DebugProc().load()(text); }
