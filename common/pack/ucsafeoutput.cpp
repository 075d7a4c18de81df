/*
 * Carries the target path into native form for the replacement file, and that file's own path back
 * again for the writer, raising if either conversion fails, so the bytes can be written before
 * Commit.
 */
#include "common/pack/ucsafeoutput.h"

#include <string>

#include "common/base/ucexception.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"

namespace {

std::string NativeOf(const UCFilePath &path) {
  std::string native;
  if (!ulPathToNative(path, native)) {
    const DWORD error = ulGetLastError();
    ucThrowError(static_cast<int>(error ? error : static_cast<DWORD>(ERROR_INVALID_NAME)));
  }
  return native;
}

UCFilePath PathOf(const std::string &native) {
  std::string path;
  if (!ulPathFromNative(native.c_str(), path)) {
    const DWORD error = ulGetLastError();
    ucThrowError(static_cast<int>(error ? error : static_cast<DWORD>(ERROR_INVALID_NAME)));
  }
  return UCFilePath(path.c_str());
}

}  // namespace

// m_File must stay declared before m_Temp, because members are initialised in declaration order.
UCSafeOutput::UCSafeOutput(const UCFilePath &target, const char *)
    : m_Target(target), m_File(NativeOf(target)), m_Temp(PathOf(m_File.GetPath())) {}

void UCSafeOutput::Commit() { m_File.Commit(1); }
