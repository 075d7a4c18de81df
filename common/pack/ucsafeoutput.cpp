#include "common/pack/ucsafeoutput.h"

#include <sys/stat.h>

#include <string>

#include "common/base/ucexception.h"
#include "common/fileop/ucfileop.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"

UCSafeOutput::UCSafeOutput(const UCFilePath &target, const char *prefix) : m_Target(target), m_Temp(target) {
  ulSetLastError(0);
  if (!m_Temp.MakeTempPath(prefix, 1)) {
    const DWORD error = ulGetLastError();
    ucThrowError(static_cast<int>(error ? error : static_cast<DWORD>(ERROR_INVALID_NAME)));
  }
}

UCSafeOutput::~UCSafeOutput() {
  if (!m_committed) UCFileOperation::Delete(m_Temp, 0);
}

void UCSafeOutput::Commit() {
  // The new file keeps the permissions of the one it replaces.
  std::string target, temp;
  struct stat st;
  if (ulPathToNative(m_Target, target) && ulPathToNative(m_Temp, temp) && stat(target.c_str(), &st) == 0 &&
      S_ISREG(st.st_mode))
    chmod(temp.c_str(), st.st_mode & 07777);
  UCFileOperation::ReplaceFile(m_Target, m_Temp);
  m_committed = true;
}
