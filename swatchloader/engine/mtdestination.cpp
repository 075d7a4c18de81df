/*
 * Maps a source item to its place below a destination root, visits a folder's entries and undoes
 * what a run has written. The caller keeps one MTDestination per item in the order of writing, and
 * the flags in it decide what the two clean-up functions may delete. Entries marked neither
 * created nor temporary are left alone, so a folder the user had before stays.
 */
#include "swatchloader/engine/mtdestination.h"

#include "common/base/ucexception.h"
#include "common/file/ucfindfile.h"
#include "swatchloader/engine/mtinstaller.h"

UCFilePath MTChild(const UCFilePath &folder, const char *name) {
  UCFilePath p(folder);
  p += name;
  return p;
}

MTDestination::MTDestination(const UCFilePath &item, const UCFilePath &sourceFolder, const UCFilePath &root) {
  UCString relative;
  UCFilePath::MakeRelativePath(relative, sourceFolder, item);
  if (relative.IsEmpty())
    path = root;
  else
    path.RemakePath(relative, root);
}

int MTDestination::EnterFolder() {
  if (path.IsExistence() && !path.IsFolder()) return 0;
  if (!path.IsExistence()) {
    path.CreateFolder();
    created = 1;
  }
  return 1;
}

void MTTakeBack(const std::vector<MTDestination> &made, MTInstaller &engine) {
  // Contents are entered after their folder, so going backwards empties a folder before its own
  // turn.
  for (size_t i = made.size(); i-- > 0;) {
    const MTDestination &d = made[i];
    if (d.created && d.path.IsExistence() && (!d.path.IsFolder() || d.path.IsFolderEmpty())) d.path.Delete();
    engine.IsCancelled();
  }
}

void MTDropTemporaries(const std::vector<MTDestination> &made) {
  for (const MTDestination &d : made) {
    try {
      if (d.temporary && d.path.IsExistence() && !d.path.IsFolder()) d.path.Delete();
    } catch (const UCException &) {
      // One that cannot go does not keep the others.
    }
  }
}

int MTWalkFolder(MTInstaller &engine, const UCFilePath &folder, const std::function<int(const UCFilePath &, int)> &visit) {
  try {
    UCFindFile find;
    if (!find.First(folder)) return 1;
    do {
      if (find.IsParentFolder()) continue;
      if (engine.IsCancelled()) return 0;
      const UCFilePath entry = find.GetFilePath();
      if (MTIsLink(entry)) continue;
      if (!visit(entry, find.IsFolder())) return 0;
    } while (find.Next());
    return 1;
  } catch (const UCException &) {
    // An exception out of visit lands here too and ends the walk like a refusal.
    return 0;
  }
}
