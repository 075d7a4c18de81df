// What an installation or an import writes, item by item, so that a failed run can take it back.
#pragma once

#include <functional>
#include <vector>

#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

class MTInstaller;

UCFilePath MTChild(const UCFilePath &folder, const char *name);

struct MTDestination {
  UCFilePath path;
  int created = 0;
  int temporary = 0;
  UCString finalName;  // the name a temporary takes once the whole run has succeeded

  // The item's place below root, as it lies below its source folder (the folder itself: root).
  MTDestination(const UCFilePath &item, const UCFilePath &sourceFolder, const UCFilePath &root);
  // The folder made when missing; 0 when a file has its name.
  int EnterFolder();
};

// Visits the folder's entries (no "." or "..", no link: a link back up the tree would be followed without
// end, and one to a file would copy what lies outside the pack) with visit(entry, isFolder), stopping with 0 when the engine is cancelled, visit
// answers 0 or the folder cannot be read to its end.
int MTWalkFolder(MTInstaller &engine, const UCFilePath &folder, const std::function<int(const UCFilePath &, int)> &visit);

// Removes, last first, what the run made (folders only when empty), keeping the window alive between.
void MTTakeBack(const std::vector<MTDestination> &made, MTInstaller &engine);

// Removes the numbered copies that never took their final names: no record names them.
void MTDropTemporaries(const std::vector<MTDestination> &made);
