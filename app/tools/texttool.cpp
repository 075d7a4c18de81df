/*
 * Turns mouse events into work on texts: grabbing and moving one, placing the caret, opening one
 * for editing, or creating a new one. A press decides the case and records it in the grabbed
 * layer, the handled flag and the pending click; drag and release act on that record. One hit test
 * serves press, double click, cursor and the end of editing, and changes the current layer only
 * when asked to. If the frame control declines a press, the tool moves the layer itself and enters
 * the finished move in the history as one item.
 */
#include "app/tools/texttool.h"

#include <cmath>
#include <memory>

#include "app/canvas/bitmapcontrol.h"
#include "app/canvas/textframecontrol.h"
#include "app/history/doitemmove.h"
#include "app/history/domanager.h"
#include "app/palettes/propertypalette.h"
#include "app/palettes/propertytextview.h"
#include "app/palettes/propertyview.h"
#include "app/shell/baseapp.h"
#include "app/tools/selecttool.h"
#include "app/tools/textsetting.h"
#include "app/tools/toolmanager.h"
#include "app/tools/toolvalues.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/palettewindow.h"
#include "common/pref/ucpreferencefile.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextlayer.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/winmsg.h"

namespace {

constexpr int kLayerSettingCommand = 40519;
constexpr int kMoveName = 6018;
constexpr int kCursorVertical = 1098, kCursorHorizontal = 1099, kCursorMove = 239;

// Without an application nothing counts as modal, so the answer is 0.
int busy() {
  CBaseApp *app = GetApp();
  return app && app->GetModalDepth() > 0;
}

bool altDown() { return ulGetKeyState(VK_MENU) != 0; }

CPropertyPalette *propertyPalette() {
  CBaseApp *app = GetApp();
  return app ? dynamic_cast<CPropertyPalette *>(app->FindPalette(PALETTE_PROPERTY)) : nullptr;
}

// The text the property palette edits now, if any.
CPropertyTextView *editingView() {
  CPropertyPalette *palette = propertyPalette();
  CPropertyTextView *view = palette ? palette->GetTextView() : nullptr;
  // Null covers a missing application, palette or text view as well as a view that is not editing,
  // so callers need to test just the pointer.
  return view && view->IsEditing() ? view : nullptr;
}

CTextFrameControl *frameControl(CPageView *view) {
  return view ? dynamic_cast<CTextFrameControl *>(view->GetControlLayer(PAGEVIEW_CONTROL_TEXT_FRAME)) : nullptr;
}

// Page-information texts show only with their view option.
bool shownByView(CPageView *view, uint32_t attribute) {
  switch (attribute) {
    case 0: return true;
    case 1: case 4: case 5: case 8: return view->IsShowStoryName() != 0;
    case 2: case 6: return view->IsShowNombre() != 0;
    case 3: case 7: return view->IsShowPageNumber() != 0;
    default: return true;
  }
}

// Scales by offset resolution over base resolution and cuts fractions toward zero: with 300 over
// 600, x = 5 gives 2. A base of 0 or less leaves the scale at 1.
UCPoint toOffsetUnits(QVPageDocument *page, const UCPoint &p) {
  const double base = page->GetBaseResolution();
  const double s = base > 0 ? page->GetOffsetResolution() / base : 1.0;
  return UCPoint(static_cast<int32_t>(p.x * s), static_cast<int32_t>(p.y * s));
}

}  // namespace

// ---- settings

CTextToolParam::CTextToolParam() : CToolParam(FindToolKindInfo(ToolFourCC("TEXT"))) {}

int CTextToolParam::GetPaneInfo(PANEINFO &info, int index) {
  // Cleared before the index is checked, so a refused index also leaves a blank record.
  info = PANEINFO{};
  if (index != 0) return 0;
  info.kind = ToolFourCC("TEXT");
  info.style = 3;
  return 1;
}

int CTextToolParam::CorrectWrongValue() { return CorrectBool(m_textFolder); }

void CTextToolParam::ReadValues(UCPreferenceFile &file) {
  // A failed read sets 0 instead of keeping the previous value.
  if (!file.GetPreferenceFile("TextFolder", m_textFolder)) m_textFolder = 0;
}

void CTextToolParam::WriteValues(UCPreferenceFile &file) { file.SetPreferenceFile("TextFolder", m_textFolder); }

// ---- the tool

CTextTool::CTextTool() : CTool(ToolFourCC("TEXT"), 6022) {}

// Frees a move that was begun but never saw its release.
CTextTool::~CTextTool() { delete m_move; }

void CTextTool::GetIconID(CResourceID &out) { out = CResourceID(20120, 1); }

int CTextTool::GetHintText(UCString &text) {
  AppendKeyHint1(text, 4, 6417);
  return 1;
}

CTextToolParam *CTextTool::Param() const { return dynamic_cast<CTextToolParam *>(m_param); }

int CTextTool::CanStart(CPageView *view) {
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  return handler && handler->GetEditMode() != 1;
}

// A text layer is hit by its text area, provided the view shows its kind. A balloon is hit by the
// area of its text or, failing that, by its own visible pixels.
int CTextTool::HitsText(CPageView *view, QVLayer *layer, const UCRect &rect) {
  if (layer->GetLayerType() == QVKIND_TEXT) {
    auto *text = dynamic_cast<QVTextLayer *>(layer);
    if (!text || !shownByView(view, text->GetTextAttribute())) return 0;
    return text->GetTextAreaForPage(0).IsIntersectRect(&rect) ? 1 : 0;
  }
  if (layer->IsBalloonLayer() != 1) return 0;
  if (auto *text = dynamic_cast<QVTextLayer *>(layer->GetTextLayer()))
    if (text->GetTextAreaForPage(0).IsIntersectRect(&rect)) return 1;
  // The first corner is repeated to close the outline. The corners are converted singly into the
  // layer's coordinates before the alpha search.
  const UCPoint corners[5] = {{rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom},
                              {rect.left, rect.bottom}, {rect.left, rect.top}};
  UCPoint polygon[5];
  for (int i = 0; i < 5; ++i) view->PageToLayerPoint(polygon[i], corners[i].x, corners[i].y, layer);
  const int alpha = layer->SearchAlpha(polygon, 5);
  // Integer division drops very faint spots: alpha 255 at 50 gives 127 and hits, while alpha 1 at
  // 50 gives 0 and misses.
  return alpha * layer->GetTransparency(1) / 100 != 0;
}

// Returns the text or balloon under a window point, or null. With select set it also makes the
// layer current, so calls that merely look, such as the one for the cursor, must pass 0.
QVLayer *CTextTool::FindTextLayer(CPageView *view, const UCPoint &window, int select) {
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  if (!page || !handler) return nullptr;
  UCPoint at;
  view->WindowToPagePoint(at, window.x, window.y);
  // A small box around the point gives some tolerance: the point 100, 50 becomes 99, 49 to 102,
  // 52.
  const UCRect rect(at.x - 1, at.y - 1, at.x + 2, at.y + 2);
  QVLayerArray *layers = page->GetLayerArray();
  QVLayerArray display(0);  // borrows the page's layers
  view->BuildDisplayLayerArray(display, *layers, 0);
  QVLayer *found = nullptr;
  // Runs from the end of the display list, so where layers overlap the later entry wins.
  for (int i = display.GetCount() - 1; i >= 0 && !found; --i) {
    QVLayer *l = display.GetLayer(i);
    if (!l->IsVisibility()) continue;
    // A text folder is not tested itself; its visible members stand in for it, the first hit among
    // them winning.
    if (l->GetLayerType() == QVKIND_TEXT_FOLDER) {
      QVLayerPtrArray members;
      layers->GetLowerIndentLayer(l, 0, members);
      for (int k = 0; k < members.GetSize() && !found; ++k)
        if (members[k]->IsVisibility() && HitsText(view, members[k], rect)) found = members[k];
      continue;
    }
    if (HitsText(view, l, rect)) found = l;
  }
  if (found && select) {
    // A floating move is committed before the current layer changes.
    handler->CommitFloatMove(view);
    handler->FireChangedEvent();
    layers->SetCurrentLayer(found, 0, 0);
    handler->BackupLayer(found, 1);
  }
  return found;
}

int CTextTool::EndEditingOutside(CPageView *view, const UCPoint &window) {
  CPropertyTextView *editing = editingView();
  if (!view || !editing || editing->GetPageView() != view) return 0;
  // A point over nothing gives null, which differs from the layer being edited and so ends the
  // editing.
  if (FindTextLayer(view, window, 0) == editing->GetWorkingLayer()) return 0;
  editing->EndEditing(1);
  return 1;
}

void CTextTool::OnLButtonDown(const TOOL_EVENT &e) {
  // The state of the last press is cleared first, because a press may end without its release
  // reaching this tool.
  m_grabbed = nullptr;
  m_handled = 0;
  m_clickPending = 0;
  m_pressPoint = e.page;
  if (altDown()) {
    // Alt makes a new text even over one that is there.
    if (busy()) m_handled = 1;
    // Armed even while busy; the release looks at the handled flag as well and then creates
    // nothing.
    m_clickPending = 1;
    m_pressPoint = e.page;
  } else {
    if (CPropertyTextView *editing = editingView()) {
      // A click in the edited text moves its caret; anywhere else it ends the editing.
      QVLayer *found = FindTextLayer(e.view, e.window, 0);
      QVTextLayer *text = editing->GetEditedTextLayer();
      if (found && found == editing->GetWorkingLayer() && text) {
        text->SetCaretIndex(e.page, ulGetKeyState(VK_SHIFT) != 0, 1, 0);
        editing->RedrawText();
        editing->RefreshWordAttributes();
      } else {
        editing->EndEditing(1);
      }
      // The code below still arms a click, so this flag is what keeps the release from creating a
      // text.
      m_handled = 1;
    } else {
      // This call selects even a locked layer. Such a layer is not grabbed, and the press goes on
      // as a possible click for a new text.
      QVLayer *found = FindTextLayer(e.view, e.window, 1);
      if (found && !found->IsEssentialLocked()) {
        m_grabbed = found;
        if (CPageDocHandler *handler = e.view->GetDocHandler()) handler->UpdateAllViews(0, PAGEVIEW_UPDATE_OVERLAY, nullptr, e.view);
        CTool::OnLButtonDown(e);
        CTextFrameControl *control = frameControl(e.view);
        // The frame control gets the first chance. If it is missing or declines, the tool starts
        // its own move, and a set m_move marks that mode for drag and release.
        if (!control || !control->OnPress(e.page, e.view)) BeginGrabMove(e);
        m_handled = 1;
        // A capture already held is given up before a new one is taken. The return then avoids a
        // second call of the base handler.
        if (e.view->IsCaptured(nullptr)) ReleaseCapture(e.view);
        e.view->SetCapture(nullptr);
        return;
      }
    }
    if (!busy()) {
      m_clickPending = 1;
      m_pressPoint = e.page;
    } else {
      m_handled = 1;
    }
  }
  CTool::OnLButtonDown(e);
}

void CTextTool::OnLButtonDrag(const TOOL_EVENT &e) {
  CTool::OnLButtonDrag(e);
  // Without a grabbed layer a drag has no effect beyond the base handler.
  if (!m_grabbed) return;
  if (m_move)
    GrabMove(e);
  else if (CTextFrameControl *control = frameControl(e.view))
    control->OnDrag(e.page, e.view);
}

void CTextTool::OnLButtonUp(const TOOL_EVENT &e) {
  if (m_grabbed) {
    m_clickPending = 0;
    ReleaseCapture(e.view);
    CTool::OnLButtonUp(e);
    if (m_move)
      EndGrabMove(e);
    else if (CTextFrameControl *control = frameControl(e.view))
      control->OnRelease(e.page, e.view);
    // The layer is remembered and the member cleared only now, because EndGrabMove still reads the
    // member.
    QVLayer *clicked = m_grabbed;
    m_grabbed = nullptr;
    // A click that moved nothing on a balloon goes into its text, so that what is typed next is its words.
    if (clicked->IsBalloonLayer() == 1 && WithinClick(e) && !busy() && !editingView()) {
      OpenForEditing(e.view, clicked);
      if (CTextFrameControl *control = frameControl(e.view)) control->NoteOpenedByClick();
    }
    return;
  }
  // Something modal may have opened between press and release, so this is asked again.
  if (busy()) m_handled = 1;
  if (!m_handled && m_clickPending && e.view && WithinClick(e)) CreateTextAt(e);
  m_clickPending = 0;
  CTool::OnLButtonUp(e);
}

// The reach is 10 divided by the view scale, so it stays the same on screen: 5 page units at scale
// 2, 20 at scale 0.5. Without a usable scale it is 10. The two axes are tested separately, which
// makes the area a square.
int CTextTool::WithinClick(const TOOL_EVENT &e) const {
  const double scale = e.view ? e.view->GetScale() : 0;
  const double reach = scale > 0 ? 10.0 / scale : 10.0;
  return std::abs(e.page.x - m_pressPoint.x) <= reach && std::abs(e.page.y - m_pressPoint.y) <= reach;
}

void CTextTool::CreateTextAt(const TOOL_EVENT &e) {
  CPageDocHandler *handler = e.view->GetDocHandler();
  QVPageDocument *page = e.view->GetPageDocument();
  if (!handler || !page) return;
  // The position is worked out anew from the window point.
  UCPoint at;
  e.view->WindowToPagePoint(at, e.window.x, e.window.y);
  handler->CommitFloatMove(e.view);
  handler->FireChangedEvent();
  if (m_manager) m_manager->ClearTemporaryState();
  // A target layer set in the view takes precedence; otherwise the view chooses one for the point.
  QVLayer *target = e.view->IsTargetLayer() ? e.view->GetTargetLayer() : e.view->GetLayerForNewObject(at);
  CTextToolParam *param = Param();
  handler->CreateText(e.view, target, toOffsetUnits(page, at), param ? param->m_textFolder : 0);
}

// ---- moving a grabbed text while the frame control leaves it to the tool

void CTextTool::BeginGrabMove(const TOOL_EVENT &e) {
  // An item left over from a press without a release is freed before the new one takes its place.
  delete m_move;
  m_move = new CDoItemMoveLayer(e.view->GetDocHandler(), m_grabbed);
  m_move->Begin(m_grabbed);
  m_moveStart = e.page;
  m_moved = UCPoint(0, 0);
}

void CTextTool::GrabMove(const TOOL_EVENT &e) {
  QVPageDocument *page = e.view->GetPageDocument();
  if (!page) return;
  // The whole way from the start is converted and the part already done subtracted, so rounding
  // losses do not add up. At a scale of 0.5, three drags of one unit give totals 0, 1, 1 and steps
  // 0, 1, 0; converting single units would never move the layer.
  const UCPoint total = toOffsetUnits(page, e.page - m_moveStart);
  const UCPoint step = total - m_moved;
  if (step.x == 0 && step.y == 0) return;
  m_grabbed->OffsetOffset(step);
  m_moved = total;
  if (CPageDocHandler *handler = e.view->GetDocHandler()) handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr, e.view);
}

void CTextTool::EndGrabMove(const TOOL_EVENT &e) {
  // The local pointer takes over the item and the member is cleared at once, so the early returns
  // below free it and no later drag can use it.
  std::unique_ptr<CDoItemMoveLayer> item(m_move);
  m_move = nullptr;
  CPageDocHandler *handler = e.view->GetDocHandler();
  if (!handler || (m_moved.x == 0 && m_moved.y == 0)) return;
  // The layer has already been moved during the drag; the item is given the total distance.
  item->AddMove(m_moved);
  if (item->End(m_grabbed) != 1) return;
  item->SetNameById(kMoveName);
  // Ownership passes to the do manager here, so the item must not be freed locally any more.
  handler->GetDoManager()->AddItem(item.release());
  handler->BackupLayer(m_grabbed, 1);
  handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr, e.view);
}

void CTextTool::OnDoubleClick(const TOOL_EVENT &e) {
  // Also ends here when the first click has already opened a balloon's text for editing.
  if (editingView() || busy() || !e.view) return;
  QVLayer *found = FindTextLayer(e.view, e.window, 1);
  if (!found || found->IsEssentialLocked()) return;
  OpenForEditing(e.view, found);
}

void CTextTool::OpenForEditing(CPageView *view, QVLayer *found) {
  const uint32_t kind = found->GetLayerType();
  if (kind == QVKIND_TEXT_FRAME_V4 || kind == QVKIND_TEXT) {
    QVLayerArray *layers = view->GetPageDocument()->GetLayerArray();
    QVLayerPtrArray folders;
    // Closed folders above the text are opened, and the views are refreshed only if one really was
    // closed.
    layers->GetUpperIndentLayer(found, folders);
    int opened = 0;
    for (int i = 0; i < folders.GetSize(); ++i) {
      if (folders[i]->IsOpen()) continue;
      folders[i]->OpenClose(0);
      opened = 1;
    }
    if (opened)
      if (CPageDocHandler *handler = view->GetDocHandler()) handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr, view);
  }
  CPropertyPalette *palette = propertyPalette();
  // The request is made before the command and the change of view, so it is already standing when
  // they run.
  if (CPropertyTextView *texts = palette ? palette->GetTextView() : nullptr) texts->RequestEditing();
  if (CBaseApp *app = GetApp()) app->DispatchCommand(kLayerSettingCommand);
  // Switching is needed only when another view is showing. If the text view is already there, no
  // switch would occur, so it is updated directly.
  if (palette && palette->GetCurrentViewKind() != PROPERTY_TEXT) palette->SelectViewByKind(PROPERTY_TEXT);
  else if (CPropertyTextView *texts = palette ? palette->GetTextView() : nullptr) texts->Update();
}

void CTextTool::SetCursor(CPageView *view, int x, int y, UCCursor &cursor) {
  // A kind of 0 means not yet determined. The settings store is read just in that case, and later
  // cursor changes reuse the 1 or 2 found.
  if (m_cursorKind == 0) m_cursorKind = CTextSettingInfo::IsVerticalStyle() ? 2 : 1;
  const int textCursor = m_cursorKind == 2 ? kCursorVertical : kCursorHorizontal;
  int id = textCursor;
  if (m_grabbed) {
    id = kCursorMove;
  } else if (view && !editingView()) {
    if (QVLayer *found = FindTextLayer(view, UCPoint(x, y), 0)) {
      // Over a locked text the cursor stays as it was.
      if (found->IsEssentialLocked()) return;
      // With Alt down a press would create a new text here instead of grabbing this one, so the
      // text cursor is kept.
      id = altDown() ? textCursor : kCursorMove;
    }
  }
  LoadToolCursor(cursor, id);
}
