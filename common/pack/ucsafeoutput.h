// A file written under a temporary name beside its target and renamed over the target only when it is
// complete, so that a failed write never destroys or half-replaces the old file.
#pragma once

#include "common/path/ucfilepath.h"

class UCSafeOutput {
 public:
  // Makes the empty temporary file; raises when none can be made.
  UCSafeOutput(const UCFilePath &target, const char *prefix);
  UCSafeOutput(const UCSafeOutput &) = delete;
  UCSafeOutput &operator=(const UCSafeOutput &) = delete;
  // Removes the temporary file unless it was committed.
  ~UCSafeOutput();

  const UCFilePath &GetTempPath() const { return m_Temp; }
  // Flushes the finished temporary file and renames it over the target in one step.
  void Commit();

 private:
  UCFilePath m_Target;
  UCFilePath m_Temp;
  bool m_committed = false;
};
