#include "common/pack/ucsafeoutput.h"

#include "common/base/ucexception.h"
#include "common/fileop/ucfileop.h"
#include "platform/ulw/ulerror.h"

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
  UCFileOperation::ReplaceFile(m_Target, m_Temp);
  m_committed = true;
}
