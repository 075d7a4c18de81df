// A file written beside its final place and renamed over it once whole, so that a failed write leaves
// the old file as it was.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "common/path/ucfilepath.h"

class CReplacingFile {
 public:
  // Raises when the temporary file cannot be made.
  explicit CReplacingFile(const UCFilePath &path);
  // Without Commit the temporary file goes and the old one stays.
  ~CReplacingFile();
  CReplacingFile(const CReplacingFile &) = delete;
  CReplacingFile &operator=(const CReplacingFile &) = delete;

  void Write(const void *data, size_t size);
  void Write(const std::string &text) { Write(text.data(), text.size()); }
  // Flushed, synced and renamed over the path; raises on failure.
  void Commit();

 private:
  [[noreturn]] void Fail(int err);

  std::string m_target;
  std::string m_temp;
  std::FILE *m_file = nullptr;
};
