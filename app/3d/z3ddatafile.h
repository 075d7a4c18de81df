// 3D layout data files: a file holds one 3D data block as it stands. The factory files are written by
// the build below the factory 3D data folder.
#pragma once

#include "common/memory/uchandle.h"

class TZ3DScene;
class UCFilePath;

inline constexpr const char *k3DDataExtension = "z3d";

// 1 with the file's block in the handle; 0 when the file holds no 3D data (the handle is kept). A file
// that cannot be read, or whose block ends early, raises its error with an alert that names it.
int Read3DDataFile(const UCFilePath &path, UCHandle &handle);
// The scene with default settings; an earlier file of the name stays whole until the new one is.
void Write3DDataFile(const UCFilePath &path, TZ3DScene &scene);
void WriteFactory3DData(const UCFilePath &folder);
