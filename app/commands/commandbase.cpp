/*
 * Supplies the defaults for a command without a dialog or data, and the helpers that derived
 * commands call while they run. A derived Execute asks TakesReplayedData whether it may go without
 * its dialog, and calls RecordStep once it has succeeded. Both act only through the table named in
 * the context, so a context without a table neither replays nor records.
 */
#include "app/commands/commandbase.h"

#include "app/commands/commanddata.h"
#include "app/commands/commandtable.h"
#include "app/commands/hiddenmenus.h"
#include "app/shell/appmenumap.h"
#include "app/shell/baseapp.h"
#include "app/windows/pagewindow.h"
#include "app/windows/palettewindow.h"

CCommandBase::CCommandBase(int32_t commandId) : id(commandId) {}

CCommandBase::~CCommandBase() = default;

UCString CCommandBase::GetName() {
  // Only a non-empty name counts as cached, so a name given through SetName wins over the menus.
  if (!name.IsEmpty()) return name;
  UCString text;
  {
    CAppMenuMap menu;
    if (menu.FindCommand(id) && menu.GetCommandPath(text, id, true, true)) name = text;
  }
  // Asked second, so a command found in both maps keeps its main menu path.
  if (text.IsEmpty()) {
    CDummyMenuMap hidden;
    if (hidden.GetCommandPath(text, id, false, true)) name = text;
  }
  return text;
}

void CCommandBase::SetName(const UCString &text) { name = text; }

int32_t CCommandBase::QueryFlag() { return 0; }

int32_t CCommandBase::HasDialog() { return 0; }

int32_t CCommandBase::CanSkipDialog() { return HasDialog(); }

int32_t CCommandBase::NeedsDialog(CCommandDataBase *) { return HasDialog(); }

int32_t CCommandBase::IsRecordable() { return 1; }

int32_t CCommandBase::GetState(const COMMAND_CONTEXT *) { return APPCMD_ENABLED; }

int32_t CCommandBase::GetDisabledText(const COMMAND_CONTEXT *, UCString &) { return 0; }

int32_t CCommandBase::Execute(const COMMAND_CONTEXT *) { return COMMAND_DONE; }

int32_t CCommandBase::EditData(CCommandDataBase *) { return 1; }

CCommandDataBase *CCommandBase::CreateData() { return nullptr; }

CCommandDataBase *CCommandBase::CloneData(const CCommandDataBase *) { return nullptr; }

void CCommandBase::CopyFrom(const CCommandBase &other) { id = other.id; }

int32_t CCommandBase::TakesReplayedData(const COMMAND_CONTEXT *context) const {
  if (!context || !context->table || !context->table->IsReplaying() || askInReplay != 0) return 0;
  return context->data && !context->data->IsEmpty() ? 1 : 0;
}

void CCommandBase::RecordStep(const COMMAND_CONTEXT *context, const CCommandDataBase *used) {
  if (!context || !context->table || !context->table->IsRecording()) return;
  CCommandDataBase *record = CreateData();
  // With used null the record goes out just as CreateData made it.
  if (record && used) record->CopyFrom(*used);
  context->table->RecordStep(id, record);
}

CPageWindow *AsStoryPageWindow(CDocWindow *window) {
  // The kind is tested before the cast, so a CPageWindow whose kind was changed is refused too.
  if (!window || window->GetKind() != DOC_KIND_PAGE) return nullptr;
  auto *page = dynamic_cast<CPageWindow *>(window);
  return page && page->GetStoryDocHandler() ? page : nullptr;
}

INT_PTR RunKeepingDocument(CDocWindow *keep, const std::function<INT_PTR()> &run) {
  CBaseApp *app = GetApp();
  MODALREQUEST request;
  request.flags = MODAL_HIDE_PALETTES | MODAL_DISABLE_DOCUMENTS | MODAL_SWITCH_TOOL;
  request.keepDocument = keep;
  request.keepPalette1 = app ? app->FindPalette(PALETTE_NAVIGATOR) : nullptr;
  // Without an app, run is still called, just with no modal mode around it.
  if (app) app->SetModalMode(1, &request);
  INT_PTR answer = IDCANCEL;
  try {
    answer = run();
  } catch (...) {
    // Ends the mode with the same request that began it, before the exception travels on.
    if (app) app->SetModalMode(0, &request);
    throw;
  }
  if (app) app->SetModalMode(0, &request);
  return answer;
}
