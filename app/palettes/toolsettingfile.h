// Tool setting files: named arrangements of tool palette items in files "*.tps" of the user data folder
// "CustomData", read into and written from a tool view's item list.
#pragma once

#include <cstdint>

#include "app/palettes/toolitem.h"
#include "common/memory/uctarray.h"
#include "common/path/ucfilepath.h"

class CToolManager;

inline constexpr uint32_t TOOLSETTING_VERSION = 0x00010004u;
inline constexpr uint32_t TOOLSETTING_ALERT_UNREADABLE = 0x82800180u;
inline constexpr uint32_t TOOLSETTING_ALERT_NO_TOOL = 0x84800181u;
inline constexpr uint32_t TOOLSETTING_ALERT_NO_COMMAND = 0x84800182u;
inline constexpr uint32_t TOOLSETTING_ALERT_BAD_COMMAND = 0x848001F4u;

// 1 when the file now holds the record's name and the non-fixed items; 0 leaves any old file as it was
// (an empty path, a read-only file, or a failed write).
int WriteToolSettingFile(const UCFilePath &path, const ToolSettingFileInfo &record,
                         const UCTArray<CToolItem *> &items);
// Appends the file's items; 1 after a complete read. A failed read shows its alert and takes back only
// the items it appended. Records of missing tools and refused commands are dropped with an alert, and the
// file is written again without them (as is a file of an older version).
int ReadToolSettingFile(const UCFilePath &path, ToolSettingFileInfo &record, UCTArray<CToolItem *> &items,
                        CToolManager *tools);
// Every "tps" file below the folder (sub-folders where they are met, linked folders not followed); a
// file whose header cannot be read is listed with the name read so far.
int ScanToolSettingFiles(const UCFilePath &folder, UCTArray<ToolSettingFileInfo *> &list);
// The same over the user data folder "CustomData", made when missing.
int ListToolSettingFiles(UCTArray<ToolSettingFileInfo *> &list);
int MakeNewToolSettingPath(UCFilePath &out);

// Makes the n-th write of an item record (counting from 0) fail as a full disk would; -1 ends it.
void SetToolSettingWriteFaultForTests(int record);
