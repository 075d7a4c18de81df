// The folder a person named for a file that is not there yet: asked whether to make it, and made on Yes.
#pragma once

#include "common/path/ucfilepath.h"
#include "platform/win/windows.h"

// 1 when the folder is there, already or made now; 0 when the person said No or it could not be made,
// which is told with the folder's name.
int AskToMakeFolder(HWND owner, const UCFilePath &folder);
