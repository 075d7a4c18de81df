/*
 * Turns a menu command id into an operation on the manager's current variant and tells the
 * application what changed. GetToolVariantCommandState decides whether a command may run;
 * DoToolVariantCommand obeys it and passes the current variant to RunToolVariantCommand, which
 * calls the operation and fires the event. Export and import run their own dialogs and show
 * failures from the last system error, so that error is cleared before each attempt. Nothing is
 * remembered here between commands: the current variant is looked up in the manager each time.
 */
#include "app/tools/toolvariantcommands.h"

#include <cstring>
#include <new>

#include "app/controls/ucwbrowsefolder.h"
#include "app/controls/ucwfiledialog.h"
#include "app/shell/appcommand.h"
#include "app/shell/baseapp.h"
#include "app/tools/tool.h"
#include "app/tools/toolmanager.h"
#include "app/tools/toolpack.h"
#include "app/tools/toolparam.h"
#include "app/tools/toolvariantops.h"
#include "common/base/ucexception.h"
#include "platform/ulw/ulerror.h"
#include "platform/win/winshell.h"

namespace {

constexpr UINT kPackFilter = 1017;
constexpr UINT kExportTitle = 15524;
constexpr UINT kImportTitle = 15525;
constexpr int kWriteFault = 29;

HWND owner() {
  CBaseApp *app = GetApp();
  return app ? app->GetMainWindow() : nullptr;
}

std::string text(UINT id) {
  UCString loaded;
  loaded.LoadStringA(id);
  return static_cast<const char *>(loaded);
}

// The pack dialogs: the pack filter and a title of their own.
class CToolPackFileDialog : public UCWFileDialog {
 public:
  // ofn.lpstrTitle is a bare pointer, so the title has to live in m_title, which lasts as long as
  // the dialog; a temporary string would be gone before DoModal reads it.
  CToolPackFileDialog(int open, DWORD flags, const char *initialPath, UINT titleId) : m_title(text(titleId)) {
    Init(open, text(kPackFilter).c_str(), flags, initialPath, 1, owner());
    ofn.lpstrTitle = m_title.c_str();
  }

 private:
  std::string m_title;
};

void showError(int code) {
  UCException(code, UC_ALERT_SYSTEM_ERROR).doAlert(owner());
}

// A failure that threw nothing: the system's error when it left one, else a write fault.
void showLastError() {
  const DWORD last = ulGetLastError();
  showError(last ? static_cast<int>(last) : kWriteFault);
}

CToolParam *currentVariant(CToolManager &tools) {
  CTool *tool = tools.GetCurrentTool();
  return tool ? tools.GetCurrentParam(tool->GetKindId()) : nullptr;
}

void fire(int event, CToolParam *param) {
  if (CBaseApp *app = GetApp()) app->FireEvent(event, 0, param, nullptr);
}

int exportOne(CToolManager &tools) {
  CToolParam *param = currentVariant(tools);
  if (!param) return 0;
  UCFilePath start;
  start.SetDefaultPath();
  // With a single name there is nothing to collide with, so the suggestion is the cleaned name
  // without a number, or "Variant" when nothing of it is left.
  start.CatSubPath((MakeExportFileNames({param->m_name})[0] + ".tos").c_str());
  CToolPackFileDialog dialog(0, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, static_cast<const char *>(start), kExportTitle);
  if (dialog.DoModal() != 1) return 0;
  UCFilePath path;
  dialog.GetFilePath(path, 0);
  // Cleared so that showLastError cannot report an error left by the dialog or earlier work; if it
  // is still 0 after a failed write, kWriteFault is shown.
  ulSetLastError(0);
  if (!WriteToolPack(param, path)) {
    showLastError();
    return 0;
  }
  return 1;
}

int exportAll(CToolManager &tools) {
  CTool *tool = tools.GetCurrentTool();
  if (!tool || !tools.FindToolParamGroup(tool->GetKindId())) return 0;
  UCFilePath start;
  start.SetDefaultPath();
  char folder[MAX_PATH] = "";
  // The folder goes in as the starting point and comes back as the choice. The copy stops one byte
  // short of the zeroed buffer, so the text stays terminated even when the path is too long.
  std::strncpy(folder, static_cast<const char *>(start), sizeof folder - 1);
  if (ucwBrowseForFolder(owner(), folder, CSIDL_DESKTOP, text(kExportTitle).c_str(), 1, nullptr) != 1) return 0;
  ulSetLastError(0);
  if (!ExportVariantsToFolder(tools, tool->GetKindId(), UCFilePath(folder))) {
    showLastError();
    return 0;
  }
  return 1;
}

}  // namespace

// Exceptions end here: each is shown to the user and becomes the same 0 as a cancelled dialog, so
// a caller cannot tell the two apart.
int ExportVariants(CToolManager &tools, int all) {
  try {
    return all ? exportAll(tools) : exportOne(tools);
  } catch (UCException &e) {
    e.doAlert(owner());
  } catch (std::bad_alloc &) {
    showError(8);
  }
  return 0;
}

int ImportVariantPacks(CToolManager &tools) {
  UCFilePath start;
  start.SetDefaultPath();
  CToolPackFileDialog dialog(1, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, static_cast<const char *>(start),
                             kImportTitle);
  if (dialog.DoModal() != 1) return 0;
  int answer = 0;
  for (int i = 0; i < dialog.GetPathCount(); ++i) {
    UCFilePath path;
    dialog.GetFilePath(path, i);
    ulSetLastError(0);
    // A missing file stops the import only when the check left a system error to show; otherwise
    // the path still goes on to ImportVariantPack.
    if (!path.IsExistence()) {
      if (const DWORD last = ulGetLastError()) {
        showError(static_cast<int>(last));
        break;
      }
    }
    // The same answer variable is passed for each pack, which carries the user's reply from one
    // file to the next. A result of 2 ends the loop, and packs already imported stay.
    if (ImportVariantPack(path, &answer, &tools) == 2) break;
  }
  return 0;
}

int GetToolVariantCommandState(CToolManager *tools, int commandId) {
  switch (commandId) {
    case TOOLOPTION_VARIANT_NEW:
    case TOOLOPTION_VARIANT_CHANGE:
    case TOOLOPTION_VARIANT_DELETE:
    case TOOLOPTION_VARIANT_REGIST:
    case TOOLOPTION_VARIANT_RESET:
    case TOOLOPTION_VARIANT_EXPORT:
    case TOOLOPTION_VARIANT_EXPORT_ALL:
      // These commands work on a block, so they need a current variant, while import below needs
      // only the manager.
      return tools && currentVariant(*tools) ? APPCMD_ENABLED : APPCMD_DISABLED;
    case TOOLOPTION_VARIANT_IMPORT:
      return tools ? APPCMD_ENABLED : APPCMD_DISABLED;
    default:
      return APPCMD_NOTHANDLED;
  }
}

int DoToolVariantCommand(CToolManager *tools, int commandId) {
  // This test also guards the dereference below, since a null manager is never reported as
  // enabled. For import the variant passed on may be null; that case does not use it.
  if (GetToolVariantCommandState(tools, commandId) != APPCMD_ENABLED) return 0;
  return RunToolVariantCommand(tools, currentVariant(*tools), commandId);
}

// The result says that the id was recognised, not that the operation succeeded: a cancelled dialog
// still gives 1.
int RunToolVariantCommand(CToolManager *tools, CToolParam *param, int commandId) {
  switch (commandId) {
    case TOOLOPTION_VARIANT_NEW: {
      UCFilePath folder;
      param->GetPresetFolder(folder);
      if (CToolParam *made = NewVariant(*tools, param, folder)) {
        tools->SelectToolParam(made);
        fire(TOOL_EVENT_VARIANT_ADDED, made);
      }
      return 1;
    }
    case TOOLOPTION_VARIANT_CHANGE:
      if (ChangeVariant(*tools, param)) fire(TOOL_EVENT_PARAM_CHANGED, currentVariant(*tools));
      return 1;
    case TOOLOPTION_VARIANT_DELETE:
      // The variant is looked up again for the event because param is no longer the tool's block
      // once the deletion has succeeded.
      if (DeleteVariant(*tools, param)) fire(TOOL_EVENT_PARAM_CHANGED, currentVariant(*tools));
      return 1;
    case TOOLOPTION_VARIANT_REGIST:
      RegisterVariantInitial(param);
      return 1;
    case TOOLOPTION_VARIANT_RESET:
      if (ResetVariant(*tools, param)) fire(TOOL_EVENT_PARAM_CHANGED, currentVariant(*tools));
      return 1;
    case TOOLOPTION_VARIANT_EXPORT:
      ExportVariants(*tools, 0);
      return 1;
    case TOOLOPTION_VARIANT_EXPORT_ALL:
      ExportVariants(*tools, 1);
      return 1;
    case TOOLOPTION_VARIANT_IMPORT:
      ImportVariantPacks(*tools);
      return 1;
    default:
      return 0;
  }
}
