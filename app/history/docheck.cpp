/*
 * Reports a failed check on stderr, then aborts or throws a UCException, depending on a
 * process-wide flag that starts as refusing in NDEBUG builds and as aborting in others.
 */
#include "app/history/docheck.h"

#include <cstdio>
#include <cstdlib>

#include "common/base/ucexception.h"

namespace {
#ifdef NDEBUG
bool g_refuse = true;
#else
bool g_refuse = false;
#endif
bool g_forced = false;
}  // namespace

bool DoCheckRefuses() { return g_refuse; }
void DoCheckSetRefusing(bool refuse) { g_refuse = refuse; }
bool DoCheckForcedToFail() { return g_forced; }
void DoCheckForceFailure(bool fail) { g_forced = fail; }

void DoCheckFailed(const char *condition, const char *file, int line, const char *function) {
  std::fprintf(stderr, "%s:%d: %s: consistency check '%s' failed%s\n", file, line, function, condition,
               g_refuse ? "; the operation is refused" : "");
  std::fflush(stderr);
  // abort() unwinds nothing, so callers get to clean up only on the throwing path.
  if (!g_refuse) std::abort();
  throw UCException(file, line, DO_CHECK_FAILED, DO_ALERT_INTERNAL_FAULT);
}
