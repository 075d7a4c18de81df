// The installer's own copy of each install record, kept in a folder inside the install folder and written
// with the rights the installation had. The record in the person's data folder says what is installed;
// only this copy, which no one could have made who may not change the install folder, says what the
// uninstaller may remove there, and whether root wrote it.
#pragma once

#include "common/path/ucfilepath.h"
#include "swatchloader/shared/mtarrays.h"

struct MATERIALINFO;

// The copies' folder inside the install folder.
inline constexpr const char *MTINSTALLCOPY_FOLDER = ".InstallInfo";

// Writes the copy of the pack's record with the current rights (the record's own format), then drops the
// pack's older copies there. Raises when it cannot be written; an older copy then stays.
void MTWriteInstallCopy(const MATERIALINFO &pack, const char *application, const UCFilePath &installFolder,
                        const MTFilePathArray &items);
// The items the pack's copy names; 0 when there is none to believe: the copy and its folder must be
// reached without a link and be changeable by no one but the install folder's owner or root. byRoot: root
// owns both.
int MTReadInstallCopy(const UCFilePath &installFolder, const char *uniqueId, MTFilePathArray &items, int &byRoot);
// Drops the pack's copies, and their folder once it is empty.
void MTRemoveInstallCopy(const UCFilePath &installFolder, const char *uniqueId);
