#include "swatchloader/shared/mtprivilege.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// In a child, as pkexec leaves a program: root, with the invoking user's id in PKEXEC_UID.
int InChildUnderPkexec(const char *uid, int (*body)()) {
  const pid_t child = fork();
  if (child == 0) {
    setenv("PKEXEC_UID", uid, 1);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Privilege, UnderPkexecTheUserRunsAndRootIsTakenOnlyForFileChanges) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, as pkexec gives it";
  const passwd *nobody = getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no user nobody";
  static uid_t s_uid;
  static std::string s_home;
  s_uid = nobody->pw_uid;
  s_home = nobody->pw_dir ? nobody->pw_dir : "";
  // Each step answers its own code, so a failure names itself.
  const int code = InChildUnderPkexec(std::to_string(s_uid).c_str(), [] {
    if (!MTTakeInvokingUser()) return 10;
    if (getuid() != s_uid || geteuid() != s_uid || !MTHasRootInReserve()) return 11;
    if (s_home != std::getenv("HOME")) return 12;
    {
      MTRootScope root;
      if (geteuid() != 0) return 13;
      {
        MTUserScope user;
        if (geteuid() != s_uid) return 14;
      }
      if (geteuid() != 0) return 15;
    }
    if (geteuid() != s_uid) return 16;
    if (MTTakeInvokingUser()) return 17;  // once only
    return 0;
  });
  EXPECT_EQ(code, 0);
  const struct {
    const char *uid;
  } refused[] = {{""}, {"0"}, {"12x"}, {"-1"}, {"4294967295999"}};
  for (const auto &r : refused)
    EXPECT_EQ(InChildUnderPkexec(r.uid, [] { return MTTakeInvokingUser() == 0 && geteuid() == 0 ? 0 : 1; }), 0)
        << "PKEXEC_UID=" << r.uid;
}

}  // namespace
