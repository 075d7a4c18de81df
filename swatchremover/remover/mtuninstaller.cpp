/*
 * Removes one installed pack. The record's list is narrowed to the items that the installer's copy
 * names too, these are deleted from last to first, and the record is dropped once no file of its
 * full list remains. Paths are compared as text after Normalised, and RemoveItem checks each one
 * again against the real file system just before deleting it. Progress and alerts go through
 * members that a dialog can override or own. An index refers to m_installInfo as last loaded, so
 * it must not be kept across Refresh.
 */
#include "swatchremover/remover/mtuninstaller.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <set>
#include <string>

#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "swatchloader/shared/mtarrays.h"
#include "swatchloader/shared/mtinstallcopy.h"
#include "swatchloader/shared/mtprivilege.h"
#include "swatchloader/shared/mtprogram.h"
#include "swatchloader/shared/mttexts.h"

namespace {

constexpr int kYes = 6;

std::string NativeOf(const UCFilePath &path) {
  char native[4 * MAX_PATH] = "";
  path.GetNativePath(native);
  return native;
}

// An absolute path without "." or ".." parts, doubled or trailing separators dropped; empty otherwise.
std::string Normalised(const std::string &path) {
  // "/a//b/" becomes "/a/b", while "/a/../b" and "a/b" give an empty string, which RemoveItem
  // takes as a refusal.
  if (path.empty() || path[0] != '/') return {};
  std::string out;
  for (size_t at = 1; at <= path.size();) {
    const size_t end = path.find('/', at);
    const std::string part = path.substr(at, (end == std::string::npos ? path.size() : end) - at);
    if (part == "." || part == "..") return {};
    if (!part.empty()) out += "/" + part;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  // "/" has no parts, so out stays empty here although the path is valid.
  return out.empty() ? "/" : out;
}

// Strictly inside: the folder itself does not count. The separator at the end of the prefix
// matters: for the folder "/packs" it keeps "/packs2/x" out.
bool Inside(const std::string &path, const std::string &folder) {
  const std::string prefix = folder == "/" ? "/" : folder + "/";
  return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

// Empty when the path cannot be resolved, for example because a part of it is missing.
std::string RealPath(const std::string &path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? resolved : std::string();
}

}  // namespace

MTUninstaller::MTUninstaller() {
  try {
    m_installInfo.Load();
  } catch (const UCException &) {
    // No record folder: nothing is installed.
  }
}

MTUninstaller::~MTUninstaller() = default;

void MTUninstaller::Refresh() {
  try {
    m_installInfo.Load();
  } catch (const UCException &) {
  }
}

void MTUninstaller::EnableCancel(int) {}
int MTUninstaller::IsCancelled() { return 0; }
void MTUninstaller::ShowProgress(int) {}
void MTUninstaller::SetProgressText(const char *) {}
void MTUninstaller::SetProgressItemText(const char *) {}
void MTUninstaller::StartProgress(int, int64_t) {}
void MTUninstaller::StepProgress(int, int64_t) {}

int MTUninstaller::ShowAlert(const char *text, unsigned alertId) {
  UCAlert alert;
  alert.SetAlertID(alertId, 1, text ? text : "");
  return alert.doAlert(m_alertOwner, &m_messages);
}

int MTUninstaller::RemoveItem(const UCFilePath &item, const UCFilePath &installFolder) {
  const std::string path = Normalised(NativeOf(item));
  const std::string folder = Normalised(NativeOf(installFolder));
  // The check on the text comes first and turns away relative paths, dot parts and the install
  // folder itself before the disk is touched.
  if (path.empty() || folder.empty() || !Inside(path, folder)) return 0;
  const size_t slash = path.rfind('/');
  const std::string parent = slash == 0 ? "/" : path.substr(0, slash), name = path.substr(slash + 1);
  // The parent is resolved, not the item: resolving an item that is a link would lead to its
  // target instead of the entry to be judged.
  const std::string realFolder = RealPath(folder);
  const std::string realParent = RealPath(parent);
  if (realFolder.empty() || realParent.empty() || (realParent != realFolder && !Inside(realParent, realFolder)))
    return 0;
  // The parent as opened must still be that folder: a link put in its place since is not followed.
  const int dir = open(realParent.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return 0;
  char opened[PATH_MAX];
  // O_NOFOLLOW covers the last part of the path alone. Asking the system which folder the
  // descriptor really holds also shows a link put in an earlier part. From here on the item is
  // reached through that descriptor, so a later change of the path has no effect.
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(dir)).c_str(), opened, sizeof opened - 1);
  int removed = 0;
  if (n > 0) {
    opened[n] = '\0';
    struct stat st;
    if (std::string(opened) == realParent && fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      // A link, socket or device is neither of the two kinds and stays.
      if (S_ISREG(st.st_mode))
        removed = unlinkat(dir, name.c_str(), 0) == 0;
      else if (S_ISDIR(st.st_mode))
        removed = unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0;  // only when empty
    }
  }
  close(dir);
  return removed;
}

int MTUninstaller::ReadRemovable(const INSTALLINFO &record, MTFilePathArray &items, int &byRoot) const {
  byRoot = 0;
  MTFilePathArray listed, made;
  m_installInfo.ReadFileList(record.installFolder, record.uniqueId.GetStr(), listed);
  if (!MTReadInstallCopy(record.installFolder, record.uniqueId.GetStr(), made, byRoot)) return 0;
  // Both lists are normalised so that differences in separators do not hide a match. Entries that
  // Normalised refuses all become the empty string and may match each other here; RemoveItem still
  // refuses them.
  std::set<std::string> named;
  for (int i = 0; i < made.GetSize(); ++i) named.insert(Normalised(NativeOf(*made.GetAt(i))));
  for (int i = 0; i < listed.GetSize(); ++i)
    if (named.count(Normalised(NativeOf(*listed.GetAt(i))))) items.Append(*listed.GetAt(i));
  return 1;
}

int MTUninstaller::NeedsRoot(int index) const {
  const INSTALLINFO *record = m_installInfo.GetAt(index);
  MTFilePathArray items;
  int byRoot = 0;
  if (!record || !ReadRemovable(*record, items, byRoot) || !byRoot) return 0;
  const std::string folder = Normalised(NativeOf(record->installFolder));
  // A folder that cannot be written, or whose path is refused, is reported as needing root
  // straight away.
  if (folder.empty() || access(folder.c_str(), W_OK) != 0) return 1;
  for (int i = 0; i < items.GetSize(); ++i) {
    const std::string item = Normalised(NativeOf(*items.GetAt(i)));
    const size_t slash = item.rfind('/');
    // Deleting an entry takes write access to its parent, not to the entry. A parent that no
    // longer exists has nothing left to delete and asks for no rights; errno is read only after
    // access has failed.
    if (slash != std::string::npos && slash > 0 && access(item.substr(0, slash).c_str(), W_OK) != 0 && errno != ENOENT)
      return 1;
  }
  return 0;
}

void MTUninstaller::Uninstall(int index) {
  const INSTALLINFO *record = m_installInfo.GetAt(index);
  if (!record) return;
  const UCString title = record->title;
  if (ShowAlert(title.GetStr(), MTALERT_UNINSTALL_CONFIRM) != kYes) return;
  bool whole = true;
  try {
    ShowProgress(1);
    EnableCancel(0);
    UCString phase;
    m_messages.LoadStringA(phase, MTTEXT_PHASE_UNINSTALLING);
    SetProgressText(phase);
    StartProgress(0, 0);
    const UCFilePath installFolder = record->installFolder;
    const UCString uniqueId = record->uniqueId;
    MTFilePathArray listed, items;
    // The full list is kept beside the removable items, because the record's fate depends on every
    // file it names, including those that may not be removed.
    m_installInfo.ReadFileList(installFolder, uniqueId.GetStr(), listed);
    int byRoot = 0;
    ReadRemovable(*record, items, byRoot);
    const int n = items.GetSize();
    StartProgress(n, n);
    // With folders listed before their contents, going backwards empties a folder before its own
    // turn: "Tone/Dots/dots.qtn", then "Tone/Dots", then "Tone".
    for (int i = n - 1; i >= 0; --i) {
      const UCFilePath &item = *items.GetAt(i);
      UCString shown;
      item.GetFullPath(shown);
      SetProgressItemText(shown);
      {
        // Root only for what root installed.
        std::optional<MTRootScope> root;
        // The scope closes before the progress is stepped, so root is held for the one deletion
        // and not while the window is drawn.
        if (byRoot) root.emplace();
        RemoveItem(item, installFolder);
      }
      StepProgress(n - i, n - i);
      // Keeps the progress drawn; an uninstallation cannot be cancelled.
      IsCancelled();
    }
    {
      std::optional<MTRootScope> root;
      if (byRoot) root.emplace();
      // The record goes only with the files it names: one kept stays removable later.
      for (int i = 0; i < listed.GetSize() && whole; ++i) {
        struct stat st;
        const std::string path = NativeOf(*listed.GetAt(i));
        // A folder that remains is accepted, since it may hold the user's files. A failed lstat
        // counts as gone for ENOENT and ENOTDIR; after another error, such as a denied search, the
        // file is taken to be there still.
        if (lstat(path.c_str(), &st) == 0 ? !S_ISDIR(st.st_mode) : errno != ENOENT && errno != ENOTDIR) whole = false;
      }
      if (whole) MTRemoveInstallCopy(installFolder, uniqueId.GetStr());
    }
    // Runs after the root scope has ended, unlike the removal of the installer's copy.
    if (whole) m_installInfo.Remove(index);
  } catch (const UCException &e) {
    MTShowException(e, m_alertOwner, &m_messages);
    ShowProgress(0);
    Refresh();
    return;
  }
  ShowProgress(0);
  if (whole)
    ShowAlert(nullptr, MTALERT_UNINSTALL_DONE);
  else
    ShowAlert(title.GetStr(), MTALERT_UNINSTALL_INCOMPLETE);
  Refresh();
}
