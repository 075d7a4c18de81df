// An instance started through pkexec runs as the person who started it, and as root only while it
// changes files in the folders it installs into or removes from. Elsewhere these do nothing.
#pragma once

// Under pkexec (root, PKEXEC_UID given): takes that user's ids, root kept in reserve. 1 when it did.
int MTTakeInvokingUser();
// Whether the instance holds root in reserve.
int MTHasRootInReserve();

class MTRootScope {
 public:
  MTRootScope();
  ~MTRootScope();
  MTRootScope(const MTRootScope &) = delete;
  MTRootScope &operator=(const MTRootScope &) = delete;

 private:
  int m_raised = 0;
};

// Back to the user's own rights inside a root scope, for what the person chooses.
class MTUserScope {
 public:
  MTUserScope();
  ~MTUserScope();
  MTUserScope(const MTUserScope &) = delete;
  MTUserScope &operator=(const MTUserScope &) = delete;

 private:
  int m_lowered = 0;
};
