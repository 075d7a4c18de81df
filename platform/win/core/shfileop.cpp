/*
 * Copies a list of files and folders into one destination folder, which is created when needed,
 * and reports the outcome as a Windows error code. Sources are taken in order, each resolved to a
 * native path only when its turn comes. The first failure ends the run, and copies finished before
 * it stay in place.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ulw/ulfile.h"
#include "platform/ulw/ulwtypes.h"
#include "platform/win/winshell.h"

namespace fs = std::filesystem;

namespace {

// An empty string ends the block: "a\0b\0\0" gives two paths, and a null block gives none.
std::vector<std::string> listOf(LPCSTR block) {
  std::vector<std::string> out;
  for (const char *p = block; p && *p; p += std::strlen(p) + 1) out.push_back(p);
  return out;
}

// "name (2).ext", "name (3).ext", ... for a file; folders keep no extension apart.
fs::path freeName(const fs::path &folder, const fs::path &name, bool isFolder) {
  // Only the last extension is kept apart: "a.tar.gz" becomes "a.tar (2).gz", but a folder "v1.2"
  // becomes "v1.2 (2)".
  const std::string stem = isFolder ? name.string() : name.stem().string();
  const std::string ext = isFolder ? std::string() : name.extension().string();
  for (int n = 2;; ++n) {
    fs::path candidate = folder / (stem + " (" + std::to_string(n) + ")" + ext);
    std::error_code e;
    if (!fs::exists(fs::symlink_status(candidate, e))) return candidate;
  }
}

// Compares whole path components after resolving links, so "/a/bc" is not inside "/a/b"; a folder
// counts as inside itself.
bool inside(const fs::path &path, const fs::path &folder) {
  std::error_code e;
  const fs::path a = fs::weakly_canonical(path, e), b = fs::weakly_canonical(folder, e);
  auto [end, unused] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
  return end == b.end();
}

}  // namespace

int SHFileOperationA(SHFILEOPSTRUCTA *op) {
  if (!op) return ERROR_INVALID_PARAMETER;
  op->fAnyOperationsAborted = FALSE;
  if (op->wFunc != FO_COPY) return ERROR_NOT_SUPPORTED;
  const std::vector<std::string> from = listOf(op->pFrom), to = listOf(op->pTo);
  if (from.empty() || to.size() != 1) return ERROR_INVALID_PARAMETER;
  std::string folderNative;
  if (!ulPathToNative(to[0].c_str(), folderNative)) return ERROR_PATH_NOT_FOUND;
  const fs::path folder(folderNative);
  std::error_code e;
  fs::create_directories(folder, e);
  if (!fs::is_directory(folder, e)) return ERROR_PATH_NOT_FOUND;
  for (const std::string &source : from) {
    std::string native;
    if (!ulPathToNative(source.c_str(), native)) return ERROR_FILE_NOT_FOUND;
    const fs::path src(native);
    const fs::file_status status = fs::status(src, e);
    if (!fs::exists(status)) return ERROR_FILE_NOT_FOUND;
    const bool isFolder = fs::is_directory(status);
    // A folder copied into itself would never end.
    if (isFolder && inside(folder, src)) return ERROR_INVALID_PARAMETER;
    fs::path target = folder / src.filename();
    if (fs::exists(fs::symlink_status(target, e))) {
      if (op->fFlags & FOF_RENAMEONCOLLISION) {
        target = freeName(folder, src.filename(), isFolder);
      } else if (fs::equivalent(src, target, e)) {
        // Source and target are the same file, so the removal below would delete the source
        // itself.
        continue;
      } else {
        // The old target goes entirely, so a folder is replaced and not merged.
        fs::remove_all(target, e);
        if (e) return ERROR_ACCESS_DENIED;
      }
    }
    fs::copy(src, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, e);
    if (e) {
      std::error_code ignored;
      // Any earlier target was removed or avoided by a new name, so this clears only what the
      // failed copy made.
      fs::remove_all(target, ignored);
      op->fAnyOperationsAborted = TRUE;
      return ERROR_ACCESS_DENIED;
    }
  }
  return 0;
}
