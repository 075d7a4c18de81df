// The freedesktop trash: the user's own, or the one at the top of another mount.
#pragma once

#include <string>

#include "platform/ulw/ulwtypes.h"

// Moves the file or folder (a native path) into the trash: 0, or the trash's error when it cannot take the
// item, which then stays where it was.
DWORD ucMoveToTrash(const std::string &nativePath);
