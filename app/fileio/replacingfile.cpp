/*
 * Writes into a temporary file and renames it over the target in Commit; m_file and m_temp show
 * what is still to be closed or removed.
 */
#include "app/fileio/replacingfile.h"

#include <unistd.h>

#include <cerrno>

#include "common/base/ucexception.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"

namespace {
constexpr int kWriteFault = 29;
}

// The paths are kept in their native form, which the C library's calls take.
CReplacingFile::CReplacingFile(const UCFilePath &path) {
  UCFilePath temp(path);
  if (!temp.MakeTempPath("qvt", 1) || !ulPathToNative(path, m_target) || !ulPathToNative(temp, m_temp)) {
    m_temp.clear();
    ucThrowError(kWriteFault);
  }
  m_file = std::fopen(m_temp.c_str(), "wb");
  if (!m_file) Fail(errno);
}

CReplacingFile::~CReplacingFile() {
  if (m_file) std::fclose(m_file);
  if (!m_temp.empty()) std::remove(m_temp.c_str());
}

// Cleans up itself, since a throw from the constructor skips the destructor. An error without a
// code is raised as kWriteFault.
void CReplacingFile::Fail(int err) {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
  std::remove(m_temp.c_str());
  m_temp.clear();
  const int code = err ? static_cast<int>(ulErrnoToError(err)) : kWriteFault;
  ucThrowError(code ? code : kWriteFault);
}

void CReplacingFile::Write(const void *data, size_t size) {
  if (size && std::fwrite(data, 1, size, m_file) != size) Fail(errno);
}

void CReplacingFile::Commit() {
  if (std::fflush(m_file) != 0 || fsync(fileno(m_file)) != 0) Fail(errno);
  std::FILE *f = m_file;
  // Cleared before the close, so that Fail does not close the same stream again.
  m_file = nullptr;
  if (std::fclose(f) != 0) Fail(errno);
  if (std::rename(m_temp.c_str(), m_target.c_str()) != 0) Fail(errno);
  // Nothing temporary remains, so the destructor has nothing to remove.
  m_temp.clear();
}
