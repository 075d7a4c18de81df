#include "swatchloader/shared/mtprivilege.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

uid_t g_user = 0;
gid_t g_group = 0;
bool g_reserve = false;

// The effective ids only; the saved ones stay root.
bool BecomeRoot() { return seteuid(0) == 0 && setegid(0) == 0; }
bool BecomeUser() { return setegid(g_group) == 0 && seteuid(g_user) == 0; }

}  // namespace

int MTTakeInvokingUser() {
  const char *text = std::getenv("PKEXEC_UID");
  if (g_reserve || geteuid() != 0 || !text || !*text) return 0;
  char *end = nullptr;
  errno = 0;
  const unsigned long uid = std::strtoul(text, &end, 10);
  if (errno || *end || uid == 0) return 0;
  const passwd *user = getpwuid(static_cast<uid_t>(uid));
  if (!user) return 0;
  if (initgroups(user->pw_name, user->pw_gid) != 0) return 0;
  if (setresgid(user->pw_gid, user->pw_gid, 0) != 0 || setresuid(user->pw_uid, user->pw_uid, 0) != 0) {
    // Half changed ids are no state to go on in.
    std::_Exit(1);
  }
  // The person's own folders hold the records and settings, as when started without elevation.
  if (user->pw_dir && *user->pw_dir) setenv("HOME", user->pw_dir, 1);
  g_user = user->pw_uid;
  g_group = user->pw_gid;
  g_reserve = true;
  return 1;
}

int MTHasRootInReserve() { return g_reserve ? 1 : 0; }

MTRootScope::MTRootScope() {
  if (g_reserve && geteuid() != 0) m_raised = BecomeRoot() ? 1 : 0;
}

MTRootScope::~MTRootScope() {
  if (m_raised && !BecomeUser()) std::_Exit(1);
}

MTUserScope::MTUserScope() {
  if (g_reserve && geteuid() == 0) m_lowered = BecomeUser() ? 1 : 0;
}

MTUserScope::~MTUserScope() {
  if (m_lowered && !BecomeRoot()) std::_Exit(1);
}
