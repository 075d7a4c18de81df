// The freedesktop trash of the user's data folder ($XDG_DATA_HOME/Trash).
#pragma once

#include <string>

// Moves the file or folder (a native path) into the trash with its .trashinfo record. false when the
// trash cannot take it (another file system, no trash folder can be made); nothing has changed then.
bool ucMoveToTrash(const std::string &nativePath);
// The trash folder the next move uses.
std::string ucTrashFolder();
