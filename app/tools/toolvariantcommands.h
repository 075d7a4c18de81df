// The variant menu of the tool option palette: its commands over the current tool's current variant, and
// the export and import of tool packs through the file dialogs and the folder chooser.
#pragma once

class CToolManager;
class CToolParam;

enum : int {
  TOOLOPTION_VARIANT_NEW = 41503,
  TOOLOPTION_VARIANT_CHANGE = 41504,
  TOOLOPTION_VARIANT_DELETE = 41505,
  TOOLOPTION_VARIANT_REGIST = 41506,
  TOOLOPTION_VARIANT_RESET = 41507,
  TOOLOPTION_VARIANT_EXPORT = 41510,
  TOOLOPTION_VARIANT_IMPORT = 41511,
  TOOLOPTION_VARIANT_EXPORT_ALL = 41512,
};

// Application events the menu raises: a variant was added (pointer: the block), and the tool's current
// block changed (pointer: that block).
inline constexpr int TOOL_EVENT_VARIANT_ADDED = 23;
inline constexpr int TOOL_EVENT_PARAM_CHANGED = 5;

// all 0: the current variant into a file chosen in the save dialog; 1: every variant of the current tool
// into a chosen folder. 1 when written; 0 when cancelled or failed (the failure shown).
int ExportVariants(CToolManager &tools, int all);
// The packs chosen in the open dialog, imported in order with one answer to the pattern question; a
// tool without room ends the import. Returns 0.
int ImportVariantPacks(CToolManager &tools);

// APPCMD_NOTHANDLED for commands of no variant menu.
int GetToolVariantCommandState(CToolManager *tools, int commandId);
// Non-zero when the command was one of the menu's and ran.
int DoToolVariantCommand(CToolManager *tools, int commandId);
// The command on the given variant (the manager and the variant not null), without the menu state's
// check; 0 for a command of no variant menu.
int RunToolVariantCommand(CToolManager *tools, CToolParam *variant, int commandId);
