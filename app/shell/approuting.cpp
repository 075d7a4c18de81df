// Command routing and the application's events.
#include "app/commands/commandtable.h"
#include "app/controls/ucwedit.h"
#include "app/history/domanager.h"
#include "app/shell/appcolorset.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/qvdigimanager.h"
#include "app/shell/toolmanager.h"
#include "app/view/pageeditview.h"
#include "app/view/transform.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "core/documents/qvmain.h"

namespace {

// The edit commands a focused text edit takes, and what it is sent for each.
struct EditCommand {
  int id;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};
constexpr EditCommand kEditCommands[] = {
    {40100, WM_UNDO, 0, 0},       {40102, WM_CUT, 0, 0},        {40103, WM_COPY, 0, 0},
    {40104, WM_PASTE, 0, 0},      {40106, WM_CLEAR, 0, 0},      {40400, EM_SETSEL, 0, -1},
    {40401, EM_SETSEL, 0, 0},
};

const EditCommand *editCommand(int id) {
  for (const EditCommand &c : kEditCommands)
    if (c.id == id) return &c;
  return nullptr;
}

// A text edited on the page takes the edit commands as a field does, and redo besides: the page under it
// is not touched while the edit is open.
constexpr EditCommand kInlineRedo{40101, EM_REDO, 0, 0};

// The edit that takes an edit command: the focused field, else the text edited on the page; none.
HWND editTarget(HWND focused, int id, const EditCommand *&command) {
  command = editCommand(id);
  if (focused) return command ? focused : nullptr;
  HWND inlineText = CPageEditView::GetInlineTextWindow();
  if (!inlineText || !IsWindow(inlineText)) return nullptr;
  if (!command && id == kInlineRedo.id) command = &kInlineRedo;
  return command ? inlineText : nullptr;
}

// The commands that still run in modal mode: view rotation, zoom and display, and window zoom.
bool runsInModalMode(int id) {
  return (id >= 40300 && id <= 40307) || id == 40339 || id == 40340 || (id >= 40802 && id <= 40806);
}

template <class T>
void addOnce(UCTArray<T *, 0> &list, T *entry) {
  if (!entry) return;
  for (int i = 0; i < list.GetSize(); ++i)
    if (list[i] == entry) return;
  list.Add(entry);
}

template <class T>
int removeFirst(UCTArray<T *, 0> &list, T *entry) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (list[i] == entry) {
      list.RemoveAt(i);
      return i;
    }
  return -1;
}

}  // namespace

void CBaseApp::AddCommandHandler(CAppCommand *handler) { addOnce(commandHandlers, handler); }

void CBaseApp::RemoveCommandHandler(CAppCommand *handler) { removeFirst(commandHandlers, handler); }

void CBaseApp::AddEventHandler(CEventHandler *handler) { addOnce(eventHandlers, handler); }

void CBaseApp::RemoveEventHandler(CEventHandler *handler) {
  const int at = removeFirst(eventHandlers, handler);
  // Walks in progress keep their place: the entries after the removed one moved down by one.
  if (at >= 0)
    for (int32_t &place : m_eventWalks)
      if (at <= place) --place;
}

int CBaseApp::QueryCommandState(int commandId) {
  const EditCommand *edit = nullptr;
  if (editTarget(focusedEdit, commandId, edit))
    return !focusedEdit || focusedEditEnabled == 1 ? APPCMD_ENABLED : APPCMD_DISABLED;
  // Quit ends a mode the palettes hold on its way; any other mode holds the program.
  const bool quitEndsMode = commandId == 40080 && ModalModeYieldsToQuit();
  if (modalDepth > 0 && !quitEndsMode && !(commandTable && commandTable->IsBusy())) {
    if (commandId == 40100 || commandId == 40101) {
      // Only an active transform's own history counts.
      auto *page = dynamic_cast<CPageWindow *>(FindDocWindow(0));
      CPageDocHandler *handler = page && page->GetKind() == DOC_KIND_PAGE && page->IsPageViewShown()
                                     ? page->GetPageDocHandler()
                                     : nullptr;
      const CTransform *transform = handler ? handler->GetTransform() : nullptr;
      return transform && transform->CanStep(commandId == 40100) ? APPCMD_ENABLED : APPCMD_DISABLED;
    }
    if (!runsInModalMode(commandId)) return APPCMD_DISABLED;
  }
  for (int i = 0; i < commandHandlers.GetSize(); ++i) {
    const int state = commandHandlers[i]->GetCommandState(commandId);
    if (state != APPCMD_DISABLED) return state;
  }
  return APPCMD_DISABLED;
}

int CBaseApp::DispatchCommand(int commandId) {
  const EditCommand *c = nullptr;
  if (HWND edit = editTarget(focusedEdit, commandId, c)) {
    SendMessageA(edit, c->msg, c->wParam, c->lParam);
    return 1;
  }
  if (!(QueryCommandState(commandId) & 1)) return 0;
  for (int i = 0; i < commandHandlers.GetSize(); ++i) {
    CAppCommand *handler = commandHandlers[i];
    if ((handler->GetCommandState(commandId) & 1) && handler->DoCommand(commandId)) return 1;
  }
  return 0;
}

void CBaseApp::FireEvent(int type, intptr_t value, void *pointer, CEventHandler *sender) {
  if (eventsSuppressed) return;
  // Handlers may come and go during the walk; the index follows removals so that nobody is skipped,
  // and handlers added meanwhile are reached at the end.
  const size_t depth = m_eventWalks.size();
  m_eventWalks.push_back(0);
  struct Leave {
    std::vector<int32_t> &walks;
    ~Leave() { walks.pop_back(); }
  } leave{m_eventWalks};
  for (; m_eventWalks[depth] < eventHandlers.GetSize(); ++m_eventWalks[depth]) {
    CEventHandler *handler = eventHandlers[m_eventWalks[depth]];
    if (handler != sender) handler->OnEvent(type, value, pointer);
    if (eventsSuppressed) break;
  }
}

int CBaseApp::GetTableCommandState(int commandId, intptr_t &value) {
  if (!commandTable) return APPCMD_NOTHANDLED;
  const COMMAND_CONTEXT context{commandTable, nullptr, FindDocWindow(0), GetActivePageWindow()};
  // The table answers 1 when it has the command, with the command's state in value.
  const int found = commandTable->GetState(context, commandId, value);
  return found == APPCMD_NOTHANDLED ? APPCMD_NOTHANDLED : static_cast<int>(value);
}

int CBaseApp::GetCommandDisabledText(int commandId, UCString &text) {
  if (!commandTable) return 0;
  const COMMAND_CONTEXT context{commandTable, nullptr, FindDocWindow(0), GetActivePageWindow()};
  return commandTable->GetDisabledText(context, commandId, text);
}

int CBaseApp::ExecuteTableCommand(int commandId, intptr_t value) {
  if (!commandTable) return APPCMD_NOTHANDLED;
  const COMMAND_CONTEXT context{commandTable, reinterpret_cast<CCommandDataBase *>(value), FindDocWindow(0),
                                GetActivePageWindow()};
  return commandTable->Execute(context, commandId);
}

void CBaseApp::OnEvent(int type, intptr_t, void *) {
  if (type == 4 && tablet && tablet->IsOpen())
    if (CTool *tool = toolManager ? toolManager->GetCurrentTool() : nullptr) tablet->DigitizingMode(tool->WantsAllPackets());
  const bool layerOrTool = type == 1 || type == 4 || type == 5 || type == 7;
  CPageWindow *active = layerOrTool || type == 12 ? GetActivePageWindow() : nullptr;
  if (active) {
    CPageDocHandler *handler = active->GetPageDocHandler();
    if (CDoManager *history = handler ? handler->GetDoManager() : nullptr) history->FlushDelayed();
  }
  if (layerOrTool && colorSlots) colorSlots->UpdateForCurrentLayer();
  if (type == 1 || type == 7)
    if (CPageEditView *view = active ? active->GetPageView() : nullptr) view->UpdateToolState(nullptr);
  if (type == 2 && preferences) {
    if (QVMain *core = QVMain::GetMain()) preferences->PushToCore(*core);
    UCWEdit::SetInputMethodControl(preferences->m_otherIMEEditControll);
  }
  // Type 18, an item used, changes nothing in the colour slots.
}
