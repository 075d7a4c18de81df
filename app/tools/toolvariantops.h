// The variant menu's operations that need no variant dialog: delete, register the initial settings,
// reset to them, and the export of all variants of a tool into one folder.
#pragma once

#include <string>
#include <vector>

#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

class CToolManager;
class CToolParam;
class UCBitmap;
struct HWND__;

// 1 when the variant went (asked first); 0 when refused, failed or the tool's last one.
int DeleteVariant(CToolManager &tools, CToolParam *param);
// 1 when the current settings were stored as the initial copy (asked first).
int RegisterVariantInitial(CToolParam *param);
// 1 when the variant was put back to its initial copy, or, without one, that copy was made on request.
int ResetVariant(CToolManager &tools, CToolParam *&param);

// The application's event that the tool option views refresh, and the change kind of a brush style.
inline constexpr int TOOL_EVENT_OPTION_VIEWS = 6;
inline constexpr int TOOL_CHANGE_BRUSH_STYLE = 14;

// A new variant of the tool from the current block's settings and the variant dialog's name, colour,
// picture (and brush style); the current block keeps its own values. Null when cancelled, the name is
// taken, the tool has no room or writing failed. The caller makes it current.
CToolParam *NewVariant(CToolManager &tools, CToolParam *variant, const UCFilePath &presetFolder);
// The variant dialog over an existing variant: name (unless another variant has it), icon colour, a new
// icon picture or none. 1 when the dialog ended with OK.
int ChangeVariant(CToolManager &tools, CToolParam *param);
// The picture fitted within 128 by 128 and written as JPEG to the variant's icon file; 1 when written, 0
// when there is nothing to write; errors of the picture or of the writing are raised.
int WriteVariantIcon(CToolParam *param, const UCFilePath &picture);

// The names made usable as file names and told apart by " 1", " 2", ... where they meet.
std::vector<std::string> MakeExportFileNames(const std::vector<UCString> &names);
// Writes every variant of the tool into the folder (made when missing) as name.tos, then tells that all
// went; 0 at the first pack that failed, without that alert.
int ExportVariantsToFolder(CToolManager &tools, uint32_t toolId, const UCFilePath &folder);

// The variant dialog's icon: a 24-bit section of width by height (0 or less: 48) filled from the 24- or
// 32-bit picture, each pixel the nearest one of the picture. 0 without a usable picture (the caller then
// draws the tool's icon).
int CreateIconDIB(UCBitmap &bitmap, HWND__ *window, UCBitmap *image, int width, int height);
