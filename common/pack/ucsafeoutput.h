// A file written beside its target and put in the target's place only when it is complete, so that a
// failed write or a crash never destroys or half-replaces the old file, and leaves nothing behind that
// outlives the next save of the same file (see UCReplacementFile).
#pragma once

#include "common/fileop/ucfileop.h"
#include "common/path/ucfilepath.h"

class UCSafeOutput {
 public:
  // Makes the empty new file; raises when none can be made. The prefix names the kind of save for the
  // callers' sake; the new file's name derives from the target's.
  UCSafeOutput(const UCFilePath &target, const char *prefix);
  UCSafeOutput(const UCSafeOutput &) = delete;
  UCSafeOutput &operator=(const UCSafeOutput &) = delete;

  // Where the writer opens the new file (by name; it may have no name of its own yet).
  const UCFilePath &GetTempPath() const { return m_Temp; }
  // Flushes the finished file and renames it over the target in one step, keeping the target's
  // permissions. Without a commit the new file is dropped.
  void Commit();

 private:
  UCFilePath m_Target;
  UCReplacementFile m_File;
  UCFilePath m_Temp;
};
