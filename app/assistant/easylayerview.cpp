/*
 * Shows the layers of the active page that suit one mode as a scrolling list, where they can be
 * selected, hidden, renamed, reordered and given dropped materials. Refresh rebuilds m_list,
 * UpdateScrollBar fits the scroll position to it, RenderRows draws it into m_offscreen and
 * BlitRows copies that to the window, in this order. m_list runs from the bottom layer to the top
 * one, while rows are laid out from the top, so the last index is the first row. A mouse press,
 * drag and release share m_dragState, m_pressIndex and m_dropTarget, the last two being indices
 * into m_list.
 */
#include "app/assistant/easylayerview.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "app/commands/layerfunctions.h"
#include "app/controls/basecontrol.h"
#include "app/controls/resourceid.h"
#include "app/controls/shareduiresources.h"
#include "app/history/doitemlayer.h"
#include "app/history/domanager.h"
#include "app/materials/browseitem.h"
#include "app/materials/itemlink.h"
#include "app/materials/materialfolderinfo.h"
#include "app/palettes/layerview.h"
#include "app/palettes/palettelook.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/palettewindow.h"
#include "common/base/ucexception.h"
#include "common/window/ucgdi.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerscope.h"

namespace {

constexpr int kEventActiveDocumentChanged = 1, kEventPreferences = 2, kEventLayersChanged = 7;
constexpr int kEyeImage = 18, kMarkerImage = 32;
constexpr int kLayerDeleteCommand = 40502, kLayerSettingCommand = 40519;
constexpr int kEventMaterialUsed = 18, kEventLayerChosen = 22;
constexpr int kMaterialDrag = 1;
constexpr UINT kCropMarkName = 10081;
// A COLORREF is laid out as 0x00BBGGRR, so 0xFF in the lowest byte is red.
constexpr COLORREF kDropLine = 0x000000FF;

// A red band two pixels high from y down.
void dropLine(HDC dc, int left, int right, int y) { LayerListFill(dc, RECT{left, y, right, y + 2}, kDropLine); }

bool isFrameFolder(const QVLayer *l) { return l && l->GetLayerType() == QVKIND_FRAME_FOLDER; }

}  // namespace

// The view listens for events from construction to destruction, a longer span than the life of its
// window. That is why Update tests m_hWnd, and why the destructor must take the handler out again.
CEasyLayerView::CEasyLayerView() {
  GetPaletteMetrics();
  if (CBaseApp *app = GetApp()) app->AddEventHandler(this);
}

CEasyLayerView::~CEasyLayerView() {
  if (CBaseApp *app = GetApp()) app->RemoveEventHandler(this);
  m_list.SetSize(0);
  m_offscreen.Destroy();
}

void CEasyLayerViewObject::GetWndClassInfo(WNDCLASSEXA &wc) {
  // CS_DBLCLKS is needed for the window to get double-click messages at all, which rename and
  // settings depend on. The two redraw styles repaint the whole window when its size changes.
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.hInstance = ResolveModule();
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
}

// A null rect creates the child window at 0, 0 with no size, to be placed later.
int CEasyLayerView::CreateWindowHandle(HWND parent, const RECT *rect) {
  const bool given = rect != nullptr;
  return UCWWindowImplT<UCWindow>::Create(parent, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, nullptr,
                                          given ? rect->left : 0, given ? rect->top : 0,
                                          given ? rect->right - rect->left : 0, given ? rect->bottom - rect->top : 0);
}

void CEasyLayerView::ResetControls() {
  // The bar is made once and kept when the controls are reset again. Its height of 10 is a
  // placeholder, since UpdateScrollBar stretches it to the client height.
  if (!m_bar) m_bar = CreateScrollBar(RECT{0, 0, GetPaletteMetrics().barWidth, 10}, kScrollBarId, 1);
  CreateLayerRenameEdit(m_renameEdit, m_hWnd, kRenameId);
  CBaseWindow::ResetControls();
}

void CEasyLayerView::OnEvent(int type, intptr_t, void *) {
  if (type == kEventActiveDocumentChanged || type == kEventPreferences || type == kEventLayersChanged)
    Update(0, nullptr);
}

void CEasyLayerView::Update(int hint, void *param) {
  CBaseWindow::Update(hint, param);
  // The list comes first because the scroll range is computed from its row count. The bar comes
  // before the rows because showing or hiding it changes the width they are drawn in. Without a
  // window only the list is brought up to date.
  Refresh();
  if (!m_hWnd) return;
  UpdateScrollBar();
  RenderRows();
  BlitRows(nullptr, nullptr);
}

// ---- the list

QVLayer *CEasyLayerView::EditedFrame(QVLayer *target, QVLayer *current) {
  // The view's target layer wins over the frame that holds the current layer. A current layer that
  // is itself a frame folder gives null here, and Refresh handles that case on its own.
  if (target) return target;
  if (!current) return nullptr;
  if (QVLayer *holder = current->IsFrameChild()) return holder;
  return nullptr;
}

void CEasyLayerView::Refresh() {
  LayerPageContext c = ActiveLayerPage();
  if (!c) {
    // Without a page the list is emptied, so that no row goes on naming a layer of a page that is
    // gone.
    m_list.SetSize(0);
    return;
  }
  QVLayer *current = c.layers->GetCurrentLayer();
  QVLayer *frame = EditedFrame(c.view->GetTargetLayer(), current);
  if (!frame && isFrameFolder(current)) frame = current;
  BuildList(frame);
}

// Decides whether a layer gets a row in this mode, and sets skip to how many entries the caller
// should advance. It is 1 for a plain layer. For a frame folder in frame mode with 5 layers inside
// it becomes 6, so the walk passes over the contents.
bool CEasyLayerView::IsListedLayer(QVLayerArray &array, QVLayer *layer, int &skip) const {
  skip = 1;
  if (!layer) return false;
  const uint32_t kind = layer->GetLayerType();
  if (kind == QVKIND_TEXT && layer->GetLayerCategory() == 0x801) return false;
  if (kind == QVKIND_UNKNOWN) return false;
  // Common layers are settled before the switch, because its frame case admits frame folders alone
  // and would turn the crop-mark layer away.
  if (layer->IsCommonLayer()) return m_mode == kFrameMode && kind == QVKIND_TOMBOW;
  if (layer->IsRulerInLayer() || layer->IsSettingTemp()) return false;
  // Such a folder stands as a single row in drawing mode, and its contents are passed over. In the
  // modes after drawing neither the folder nor its contents are listed, which is why skip is set
  // before the mode is compared.
  if (QVFolderLayer::LayerTo3DLTLayer(layer) && m_mode >= kDrawingMode) {
    skip = 1 + array.GetLowerIndentLayer(layer, 0);
    return m_mode == kDrawingMode;
  }
  const bool sketch = kind == QVKIND_RASTER_V3 && layer->GetPrintability() == 2;
  switch (m_mode) {
    case kSketchMode: return sketch;
    case kFrameMode:
      if (kind != QVKIND_FRAME_FOLDER) return false;
      skip = 1 + array.GetLowerIndentLayer(layer, 0);
      return true;
    case kDrawingMode:
      if (kind == QVKIND_TONE || kind == QVKIND_TEXT || kind == QVKIND_TEXT_FRAME_V4) return false;
      if (layer->IsNormalFolderLayer() || layer->IsRulerFunction()) return false;
      // A gray sketch layer is a tone function too, and belongs to the sketch tab alone.
      return !sketch;
    case kToneMode: return layer->IsToneFunction() != 0;
    case kTextMode: return kind == QVKIND_TEXT || kind == QVKIND_TEXT_FRAME_V4;
    default: return false;
  }
}

// Walks the layers from the top down and inserts each accepted one at the front, which leaves the
// list bottom first: layers A, B, C from the top become C, B, A. The drawing and hit-test code
// relies on this order.
void CEasyLayerView::BuildList(QVLayer *frame) {
  m_list.SetSize(0);
  LayerPageContext c = ActiveLayerPage();
  if (!c) return;
  QVLayerArray &layers = *c.layers;
  int skip = 1;
  // A frame narrows the list to its own contents only from drawing mode on. Sketch and frame modes
  // list the page level even while a frame is being edited.
  if (isFrameFolder(frame) && m_mode >= kDrawingMode) {
    QVLayerPtrArray contents;
    layers.GetLowerIndentLayer(frame, 0, contents);
    // The step is read after the body has run, so it uses the skip that IsListedLayer has just
    // set. The lower bound of 1 keeps the loop moving whatever value comes back.
    for (int i = 0; i < contents.GetSize(); i += std::max(skip, 1))
      if (IsListedLayer(layers, contents[i], skip)) m_list.InsertAt(0, contents[i]);
    return;
  }
  for (int i = layers.GetCount() - 1; i >= 0; i -= std::max(skip, 1)) {
    QVLayer *layer = layers.GetLayer(i);
    if (layer->IsFrameChild()) {
      // Contents of a frame do not belong in the page-level list. The layer is passed over
      // together with whatever is nested in it.
      skip = 1 + layers.GetLowerIndentLayer(layer, 0);
      continue;
    }
    if (IsListedLayer(layers, layer, skip)) m_list.InsertAt(0, layer);
  }
}

// Compares addresses and reads nothing through the pointer. A result of -1 stands for both a null
// layer and one that is not listed, so callers use it as a membership test.
int CEasyLayerView::IndexOf(const QVLayer *layer) const {
  if (!layer) return -1;
  for (int i = 0; i < m_list.GetSize(); ++i)
    if (m_list[i] == layer) return i;
  return -1;
}

bool CEasyLayerView::IsCurrentLayerListed() const {
  LayerPageContext c = ActiveLayerPage();
  return c && IndexOf(c.layers->GetCurrentLayer()) >= 0;
}

bool CEasyLayerView::CanAddLayer() const {
  LayerPageContext c = ActiveLayerPage();
  return c && (m_mode == kSketchMode || m_mode == kDrawingMode || m_mode == kToneMode);
}

bool CEasyLayerView::CanDeleteLayer() const {
  if (!IsCurrentLayerListed()) return false;
  // Sketch and drawing modes keep a last listed layer, while tone and text lists may be emptied.
  // Frame mode falls to the default and offers no deletion.
  switch (m_mode) {
    case kSketchMode:
    case kDrawingMode: return m_list.GetSize() > 1;
    case kToneMode:
    case kTextMode: return true;
    default: return false;
  }
}

// Works out which moves to offer for the current layer: first from its row, then from the layers
// around it on the page or in its frame. No page, a crop-mark layer or an unlisted layer gives 0.
uint16_t CEasyLayerView::GetMoveFlags() const {
  LayerPageContext c = ActiveLayerPage();
  QVLayer *current = c ? c.layers->GetCurrentLayer() : nullptr;
  if (!current || current->GetLayerType() == QVKIND_TOMBOW) return 0;
  const int p = IndexOf(current);
  if (p < 0) return 0;
  const int n = m_list.GetSize();
  uint16_t flags = 0;
  // Index 0 is the bottom row, so a larger p has something below it. In a list of three, p = 0
  // allows only up and top from these two tests, and p = 1 allows all four moves.
  if (p > 0) flags |= kMoveDown | kMoveBottom;
  if (p < n - 1) flags |= kMoveTop | kMoveUp;
  QVLayerArray &layers = *c.layers;
  if (QVLayer *frame = current->IsFrameChild()) {
    QVLayerPtrArray contents;  // top first
    layers.GetLowerIndentLayer(frame, 0, contents);
    int at = -1;
    for (int i = 0; i < contents.GetSize(); ++i)
      if (contents[i] == current) at = i;
    // Inside a frame, unlisted neighbours count for the top and bottom moves too, though ruler
    // layers do not. The array is top first, so a smaller index than the layer's own means
    // something lies above it.
    for (int i = 0; i < contents.GetSize(); ++i) {
      if (i == at || contents[i]->IsRulerInLayer()) continue;
      flags |= i < at ? kMoveTop : kMoveBottom;
    }
    return flags;
  }
  const int index = layers.GetIndex(current);
  // On the page level a layer in the top row can still be sent to the top when a layer of another
  // kind lies above it. Ruler, common and frame layers do not count as something to pass.
  auto free = [&](QVLayer *l) { return !l->IsRulerInLayer() && !l->IsCommonLayer() && !l->IsFrameChild(); };
  for (int i = index + 1; i < layers.GetCount(); ++i)
    if (free(layers.GetLayer(i))) {
      flags |= kMoveTop;
      break;
    }
  for (int i = index - 1; i >= 0; --i)
    if (free(layers.GetLayer(i))) {
      flags |= kMoveBottom;
      break;
    }
  return flags;
}

// Leaves the current layer as the only selected one before the delete command goes out, so a
// selection made elsewhere is lost. A layer with no row in this list is not touched.
void CEasyLayerView::DeleteCurrentLayer() {
  LayerPageContext c = ActiveLayerPage();
  if (!c) return;
  QVLayer *current = c.layers->GetCurrentLayer();
  if (IndexOf(current) < 0) return;
  for (int i = 0; i < c.layers->GetCount(); ++i) {
    QVLayer *l = c.layers->GetLayer(i);
    l->Select(l == current ? 1 : 0);
  }
  if (CBaseApp *app = GetApp()) app->DispatchCommand(kLayerDeleteCommand);
}

// Makes a layer current, opens the closed folders above it and, unless keepHidden is set, makes it
// visible. Views are redrawn here only when refresh is exactly 1.
void CEasyLayerView::SelectLayer(QVLayer *layer, int refresh, int keepHidden) {
  LayerPageContext c = ActiveLayerPage();
  if (!c || !layer) return;
  QVLayerArray &layers = *c.layers;
  QVLayer *old = layers.GetCurrentLayer();
  // A floating move is settled while the layer it started on is still current. If the document is
  // in an edit mode even after that, the current layer stays as it was.
  c.handler->CommitFloatMove(c.view);
  c.handler->FireChangedEvent();
  if (c.handler->GetEditMode() != 0) return;
  layers.SetCurrentLayer(layer, 0, 0);
  int full = 0;
  QVLayerPtrArray folders;
  layers.GetUpperIndentLayer(layer, folders);
  for (int i = 0; i < folders.GetSize(); ++i) {
    QVLayer *f = folders[i];
    if (!f->IsNormalFolderLayer() || f->IsOpen()) continue;
    f->OpenClose(0);
    // Opening a folder that uses a preview changes what the page shows, so the overlay update is
    // not enough and the whole view is redrawn.
    if (f->IsUsePreview()) full = 1;
  }
  layers.RefreshLowerStatus();
  if (!keepHidden && !layer->IsVisibility()) {
    layer->SetVisibility(1);
    if (layer->GetVisibleAtRead() == -1) layer->PushModify();
    if (c.view->IsRenderLayer(layer)) full = 1;
  }
  c.handler->BackupLayer(layer, 1);
  if (CSelectArea *area = c.handler->GetSelectArea()) area->SelectVectorStrokes();
  if (refresh == 1) {
    if (QVLayer::NeedRenderWithCurrentChange(old, layer) == 1) full = 1;
    c.handler->UpdateAllViews(0, full ? PAGEVIEW_UPDATE_ALL : PAGEVIEW_UPDATE_OVERLAY, nullptr);
  }
}

// Gives the tab a current layer it can show. False means that the current layer was already listed
// or that there was nothing to choose. True does not prove a change, since frame mode returns it
// in one case with the current layer left alone.
bool CEasyLayerView::SelectDefaultLayer(int refresh) {
  if (IsCurrentLayerListed()) return false;
  LayerPageContext c = ActiveLayerPage();
  QVLayer *current = c ? c.layers->GetCurrentLayer() : nullptr;
  if (m_mode == kFrameMode && current) {
    if (isFrameFolder(current) || current->GetLayerCategory() != 1) return true;
    // From a layer inside a frame the choice goes to that frame, and from elsewhere to the crop
    // marks. If neither is found, the top row is taken as in the other modes.
    QVLayer *to = current->IsFrameChild();
    if (!to) to = c.layers->GetTypeLayer(QVKIND_TOMBOW, 0);
    if (to) {
      SelectLayer(to, refresh, 1);
      return true;
    }
  }
  if (m_list.GetSize() == 0) return false;
  // The last index is the top row. Passing 1 for keepHidden leaves a hidden layer hidden, as the
  // user did not pick it.
  SelectLayer(m_list[m_list.GetSize() - 1], refresh, 1);
  return true;
}

// ---- geometry and scrolling

UCRect CEasyLayerView::GetListRect() const {
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  // The bar takes its width from the list only while it is visible, so row widths must be asked
  // for again after the bar is shown or hidden.
  if (m_bar && ::IsWindowVisible(m_bar)) client.right = std::max(client.left, client.right - GetPaletteMetrics().barWidth);
  return UCRect(client);
}

UCRect CEasyLayerView::GetRowRect(int index) const {
  const int n = m_list.GetSize();
  const UCRect list = GetListRect();
  // Turns the bottom-first index into a position from the top. With three rows and no scrolling,
  // index 2 starts at 0 and index 0 at twice kRowHeight. Scrolling down moves every row up by
  // m_scrollPos, so the results can be negative.
  return UCRect(0, (n - index - 1) * kRowHeight - m_scrollPos, list.Width(), (n - index) * kRowHeight - m_scrollPos);
}

int CEasyLayerView::HitTestRow(UCPoint pt) const {
  for (int i = m_list.GetSize() - 1; i >= 0; --i) {
    const UCRect r = GetRowRect(i);
    if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom) return i;
  }
  return -1;
}

void CEasyLayerView::UpdateScrollBar() {
  if (!m_hWnd) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int h = m_list.GetSize() * kRowHeight;
  const int listHeight = GetListRect().Height();
  // Pulls the position back when the list has become shorter or the window taller. With 200 pixels
  // of rows, a list height of 150 and a position of 80, 200 is less than 230, so the position
  // becomes 50.
  if (h < listHeight)
    m_scrollPos = 0;
  else if (h < listHeight + m_scrollPos)
    m_scrollPos = h - listHeight;
  if (!m_bar) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // The range ends at the full height of the rows, and ScrollTo takes nMax less nPage as its
  // furthest position, which is h - listHeight. The two calculations have to stay in step.
  info.nMax = h;
  info.nPage = static_cast<UINT>(std::max(listHeight, 0));
  info.nPos = m_scrollPos;
  ::SetScrollInfo(m_bar, SB_CTL, &info, TRUE);
  // The enabled state is more than looks: ScrollTo refuses to move while the bar is disabled, so a
  // list that fits its window cannot be scrolled by the wheel either.
  if (h > listHeight) {
    const int w = GetPaletteMetrics().barWidth;
    ::MoveWindow(m_bar, client.right - w, 0, w, client.bottom, TRUE);
    ::EnableWindow(m_bar, TRUE);
    ::ShowWindow(m_bar, SW_SHOW);
  } else {
    ::ShowWindow(m_bar, SW_HIDE);
    ::EnableWindow(m_bar, FALSE);
  }
}

// Moves the list to a position worked out from the flags, of which the first match in the chain
// counts. It returns true only if the position really changed, and draws only when kRedraw is
// given.
bool CEasyLayerView::ScrollTo(int value, int flags) {
  if (!m_bar || !::IsWindowEnabled(m_bar)) return false;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  ::GetScrollInfo(m_bar, SB_CTL, &info);
  const int max = info.nMax - static_cast<int>(info.nPage);
  int pos = m_scrollPos;
  // Row steps land on row boundaries. If a row were 20 high, position 50 would go up to 40 or down
  // to 60, while position 40 would go up to 20 or down to 60.
  if (flags & kRowUp) {
    const int over = pos % kRowHeight;
    pos -= over ? over : kRowHeight;
  } else if (flags & kRowDown) {
    pos = pos - pos % kRowHeight + kRowHeight;
  } else if (flags & kToStart) {
    pos = info.nMin;
  } else if (flags & kToEnd) {
    pos = max;
  } else if (flags & kScrollBy) {
    pos += value;
  } else {
    pos = value;
  }
  pos = std::min(std::max(pos, info.nMin), max);
  if (pos == m_scrollPos) return false;
  info.fMask = SIF_POS;
  info.nPos = pos;
  ::SetScrollInfo(m_bar, SB_CTL, &info, TRUE);
  m_scrollPos = pos;
  if (flags & kRedraw) {
    RenderRows();
    BlitRows(nullptr, nullptr);
  }
  return true;
}

// Line steps move by rows. Every other kind passes delta on as a distance from the present
// position, not as a position of its own.
void CEasyLayerView::OnScroll(int id, int delta, int kind) {
  if (id != kScrollBarId) return;
  if (kind == kScrollLineUp)
    ScrollTo(0, kRedraw | kRowUp);
  else if (kind == kScrollLineDown)
    ScrollTo(0, kRedraw | kRowDown);
  else
    ScrollTo(delta, kRedraw | kScrollBy);
}

int CEasyLayerView::OnMouseWheel(POINT, int notches, int, int, int, int) {
  if (notches == 0) return 1;
  // One message moves the list by one row, however many notches it reports; only the sign is used.
  ScrollTo(0, kRedraw | (notches < 0 ? kRowDown : kRowUp));
  return 1;
}

void CEasyLayerView::OnShowWindow(int show) {
  CBaseWindow::OnShowWindow(show);
  // A list shown again draws the rows it keeps, which may have changed while it was hidden.
  if (show) {
    UpdateScrollBar();
    RenderRows();
  }
}

void CEasyLayerView::OnSize(int width, int height) {
  CBaseWindow::OnSize(width, height);
  UpdateScrollBar();
  RenderRows();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// ---- drawing

bool CEasyLayerView::IsHighlightedRow(QVLayer *layer, QVLayer *frame, QVLayer *current) const {
  // Frame mode marks the frame being edited, or the crop-mark row when no frame is. With a frame
  // folder current and no frame passed in, nothing is marked.
  if (m_mode != kFrameMode) return false;
  if (frame) return layer == frame;
  return !isFrameFolder(current) && layer->GetLayerType() == QVKIND_TOMBOW;
}

// Draws the whole list into m_offscreen and leaves the window as it is. Callers follow it with
// BlitRows or an invalidation to make the result visible.
void CEasyLayerView::RenderRows() {
  const UCRect list = GetListRect();
  const int w = list.Width(), h = list.Height();
  if (w <= 0 || h <= 0) return;
  if (!PrepareControlImage(m_offscreen, RECT{0, 0, w, h})) return;
  UCAutoGDI gdi(this, m_offscreen);
  if (!gdi) return;
  HDC dc = *gdi;
  const RECT area{0, 0, w, h};
  LayerListFill(dc, area, GetSysColor(COLOR_3DFACE));
  LayerPageContext c = ActiveLayerPage();
  QVLayer *current = c ? c.layers->GetCurrentLayer() : nullptr;
  // With no page or no current layer the image keeps just its background, so rows of an earlier
  // page do not linger.
  if (!current) return;
  SetBkMode(dc, TRANSPARENT);
  const COLORREF selected = LayerListSelectedColor();
  QVLayer *frame = m_mode == kFrameMode ? EditedFrame(c.view->GetTargetLayer(), current) : nullptr;
  const int n = m_list.GetSize();
  // Counting down goes from the top row to the bottom one. Rows scrolled off above are passed
  // over, and the first row below the visible area ends the loop.
  for (int i = n - 1; i >= 0; --i) {
    const UCRect r = GetRowRect(i);
    if (r.bottom <= 0) continue;
    if (r.top >= h) break;
    DrawRow(dc, i, current, frame, selected);
  }
  if (n == 0 && m_mode != kFrameMode) {
    HGDIOBJ oldFont = SelectObject(dc, GetPaletteFont(1));
    SetTextColor(dc, 0);
    // From where a single row would be; a text wider than the list breaks between its words rather than
    // losing both its ends.
    int top = 4 - m_scrollPos;
    for (int k = 0; k < 2; ++k) {
      UCString text;
      // Each mode has two consecutive strings for an empty list. A mode value of 3 gives 4038 and
      // 4039.
      text.LoadStringA(static_cast<UINT>(4032 + 2 * m_mode + k));
      const UINT format = DT_WORDBREAK | DT_CENTER | DT_TOP | DT_NOPREFIX;
      RECT tr{0, top, w, top};
      DrawTextA(dc, text, text.GetLength(), &tr, format | DT_CALCRECT);
      const int height = tr.bottom - tr.top;
      // DT_CALCRECT may also change the width of the rectangle. It is rebuilt at full width, so
      // the text is centred in the list and not in its own measure.
      tr = RECT{0, top, w, top + height};
      DrawTextA(dc, text, text.GetLength(), &tr, format);
      top += height;
    }
    SelectObject(dc, oldFont);
  }
  // A target of -1 means below all rows, so the line goes under the bottom one. A target of 0 or
  // more is drawn by DrawRow, and -2 means that there is no target.
  if (m_dropTarget == -1 && n > 0) {
    const UCRect r = GetRowRect(0);
    dropLine(dc, r.left + 1, r.right - 2, r.bottom - 2);
  }
  RECT edge = area;
  DrawEdge(dc, &edge, BDR_SUNKENINNER, BF_TOP | BF_LEFT | BF_SOFT);
  DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_BOTTOM | BF_RIGHT | BF_SOFT);
  if (m_dropHighlight) {
    HBRUSH red = CreateSolidBrush(kDropLine);
    RECT outer{1, 1, w, h}, inner{2, 2, w - 1, h - 1};
    FrameRect(dc, &outer, red);
    FrameRect(dc, &inner, red);
    DeleteObject(red);
  }
}

void CEasyLayerView::DrawRow(HDC dc, int index, QVLayer *current, QVLayer *frame, COLORREF selected) {
  QVLayer *layer = m_list[index];
  const UCRect row = GetRowRect(index);
  const RECT r{row.left + 1, row.top + 1, row.right - 2, row.bottom};
  const bool highlighted = IsHighlightedRow(layer, frame, current);
  // The stripes follow the index, which counts from the bottom, so a layer added on top does not
  // swap the colours of the rows beneath it.
  COLORREF back = index % 2 ? RGB(255, 255, 255) : RGB(0xF0, 0xF0, 0xF0);
  if (layer == current)
    back = selected;
  else if (highlighted)
    back = LayerListLighter(selected, 30);
  LayerListFill(dc, r, back);
  const int eye = HasEyeColumn();
  if (eye && layer->IsVisibility())
    LayerListDrawBitmap(dc, RECT{r.left + 4, r.top, r.left + 4 + LayerListBitmapSize(kEyeImage).cx, r.bottom}, kEyeImage);
  UCGdi gdi;
  // The device context belongs to RenderRows. The wrapper borrows it for the icon call and lets go
  // of it before leaving scope.
  gdi.Attach(dc);
  const int iconLeft = r.left + 4 + eye, iconTop = r.top + (r.bottom - r.top - kIconSide) / 2;
  if (CSharedUIResources *s = GetPaletteSharedResources())
    s->DrawLayerIcon(m_hWnd, &gdi, RECT{iconLeft, iconTop, iconLeft + kIconSide, iconTop + kIconSide}, layer, back);
  gdi.Detach();
  UCString name = layer->GetName();
  if (layer->GetLayerType() == QVKIND_TOMBOW) name.LoadStringA(kCropMarkName);
  RECT nr{r.left + eye + kNameGap, row.top, r.right, row.bottom};
  if (highlighted) {
    const int mw = LayerListBitmapSize(kMarkerImage).cx;
    nr.right = r.right - (mw + 4);
    LayerListDrawBitmap(dc, RECT{r.right - mw - 4, r.top, r.right - 4, r.bottom}, kMarkerImage);
  }
  HGDIOBJ oldFont = SelectObject(dc, GetPaletteFont(layer == current ? 1 : 0));
  SetTextColor(dc, 0);
  DrawTextA(dc, name, name.GetLength(), &nr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(dc, oldFont);
  const COLORREF grid = GetSysColor(COLOR_3DDKSHADOW);
  // Each row draws its own bottom line, which also serves as the top line of the row below. Only
  // the top row needs one of its own.
  if (index == m_list.GetSize() - 1) LayerListLine(dc, r.left, r.top, r.right, r.top, grid);
  LayerListLine(dc, r.left, r.top, r.left, r.bottom, grid);
  LayerListLine(dc, r.right - 1, r.top, r.right - 1, r.bottom, grid);
  LayerListLine(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, grid);
  // The line sits on the upper edge of the target row because a dropped layer is inserted just
  // above its target.
  if (index == m_dropTarget) dropLine(dc, r.left, r.right, r.top);
}

void CEasyLayerView::BlitRows(HDC dc, const RECT *rect) {
  if (!m_hWnd || !m_offscreen.IsValid()) return;
  CBaseWindow::BlitImage(dc, static_cast<HBITMAP>(m_offscreen), GetListRect(), rect);
}

void CEasyLayerView::OnPaint() {
  RECT damaged{};
  // The damaged area has to be read before the base class paints, because painting validates the
  // window and empties it.
  const BOOL any = ::GetUpdateRect(m_hWnd, &damaged, FALSE);
  CBaseWindow::OnPaint();
  if (any) BlitRows(nullptr, &damaged);
}

// The offscreen image covers the list with its own background, so erasing first would only add
// flicker.
int CEasyLayerView::OnEraseBkgnd(HDC) { return 0; }

// ---- the pointer

namespace {

HCURSOR dragCursor() {
  static HCURSOR cursor = LoadCursorA(CResourceID(129, 1).GetModuleHandle(), MAKEINTRESOURCEA(129));
  return cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW);
}

void arrowCursor() { ::SetCursor(LoadCursorA(nullptr, IDC_ARROW)); }

bool inEyeColumn(const UCRect &row, int x) { return row.left < x && x < row.left + CEasyLayerView::kEyeWidth; }

// The frame folder a layer belongs to: itself when it is one.
QVLayer *frameOf(QVLayer *l) { return !l ? nullptr : isFrameFolder(l) ? l : l->IsFrameChild(); }

}  // namespace

int CEasyLayerView::OnLButtonDown(POINT pt, int doubleClick) {
  if (CBaseWindow::OnLButtonDown(pt, doubleClick)) return 1;
  ::SetFocus(m_hWnd);
  CBaseApp *app = GetApp();
  LayerPageContext c = ActiveLayerPage();
  if ((app && app->GetModalDepth() > 0) || !c) return 1;
  const int row = HitTestRow(UCPoint(pt.x, pt.y));
  if (row < 0) return 1;
  if (doubleClick) {
    DoubleClickRow(row, pt);
    return 1;
  }
  // This test comes after the double-click branch, so an edit mode blocks selecting and dragging
  // but not a double click.
  if (c.handler->GetEditMode() != 0) return 1;
  PressRow(row, pt);
  return 1;
}

void CEasyLayerView::DoubleClickRow(int row, POINT pt) {
  LayerPageContext c = ActiveLayerPage();
  QVLayer *layer = m_list[row];
  const int left = GetRowRect(row).left + HasEyeColumn();
  // The columns are measured after the eye column. Without one, x = 30 starts a rename, x = 10
  // opens the settings and x = 2 does nothing. Frame folders and crop marks have no settings to
  // open from here.
  if (pt.x > left + 23) {
    BeginRename(c.handler, row);
  } else if (pt.x >= left + 4) {
    const uint32_t kind = layer->GetLayerType();
    if (kind == QVKIND_FRAME_FOLDER || kind == QVKIND_TOMBOW) return;
    OpenLayerSettings();
  }
}

// Makes the pressed layer current where the mode calls for it, then records the press and captures
// the mouse. OnMouseMove turns the press into a drag, and OnLButtonUp ends it.
void CEasyLayerView::PressRow(int row, POINT pt) {
  LayerPageContext c = ActiveLayerPage();
  QVLayer *layer = m_list[row];
  QVLayer *old = c.layers->GetCurrentLayer();
  if (layer != old) {
    if (m_mode == kFrameMode) {
      QVLayer *oldFrame = old ? old->IsFrameChild() : nullptr;
      if (isFrameFolder(layer) && oldFrame != layer) {
        // The panel makes the frame's layer current and rebuilds its lists.
        if (CBaseApp *app = GetApp()) app->FireEvent(kEventLayerChosen, reinterpret_cast<intptr_t>(layer), layer, nullptr);
        // The current layer is read again because handlers of the event may have changed it. The
        // view is centred on the frame only if the change led to a different frame, and it keeps
        // its scale.
        QVLayer *now = c.layers->GetCurrentLayer();
        QVLayer *frame = frameOf(now);
        const bool otherFrame = now && now->IsFrameChild() && now->IsFrameChild() != oldFrame;
        if (frame && (otherFrame || (isFrameFolder(now) && now != old))) {
          UCRect page, window;
          c.view->LayerToPageRect(page, frame->GetFrameArea(), frame);
          c.view->PageToWindowRect(window, page);
          const POINT centre{(window.left + window.right) / 2, (window.top + window.bottom) / 2};
          c.view->SetScaleAt(c.view->GetScale(), &centre, 1);
        }
      } else if (layer->GetLayerType() == QVKIND_TOMBOW && oldFrame) {
        if (CBaseApp *app = GetApp()) app->FireEvent(kEventLayerChosen, reinterpret_cast<intptr_t>(layer), layer, nullptr);
      } else {
        SelectLayer(layer, 1, 0);
      }
    } else if (!inEyeColumn(GetRowRect(row), pt.x)) {
      // A press in the eye column skips this, so that showing or hiding a layer does not make it
      // current.
      SelectLayer(layer, 1, 0);
    }
  }
  // Making a layer current may have rebuilt the list.
  row = IndexOf(layer);
  if (row < 0) return;
  m_pressIndex = row;
  m_pressPoint = UCPoint(pt.x, pt.y);
  m_dragState = kPressed;
  m_pressRow = GetRowRect(row);
  m_outline.SetRectEmpty();
  ::SetCapture(m_hWnd);
}

// Returns the index of the row the dragged layer would land above, or -2 for no move. Dragging up
// lands above the row under the pointer and dragging down lands below it. With row 2 pressed,
// hovering over 3 gives 3, over 1 gives 0, and over 0 gives -1, the very bottom.
int CEasyLayerView::DragTargetAt(UCPoint pt) const {
  const int row = HitTestRow(pt);
  if (row < 0 || row == m_pressIndex) return -2;
  return row > m_pressIndex ? row : row - 1;
}

void CEasyLayerView::OnMouseMove(POINT pt) {
  CBaseWindow::OnMouseMove(pt);
  // A press whose capture another window took (a dialog, say) ends with nothing moved.
  if (m_dragState != kIdle && ::GetCapture() != m_hWnd) {
    DrawOutline(nullptr);
    m_dragState = kIdle;
    m_pressIndex = -1;
    if (m_dropTarget != -2) {
      m_dropTarget = -2;
      RenderRows();
      BlitRows(nullptr, nullptr);
    }
  }
  if (m_dragState == kPressed) {
    arrowCursor();
    const UCRect near(m_pressPoint.x - kDragDistance, m_pressPoint.y - kDragDistance, m_pressPoint.x + kDragDistance,
                      m_pressPoint.y + kDragDistance);
    // Small movements within kDragDistance still count as a click, so a slightly shaky press on
    // the eye does not start a drag.
    if (near.PtInRect(UCPoint(pt.x, pt.y))) return;
    m_dragState = kDragging;
  }
  if (m_dragState != kDragging) {
    arrowCursor();
    return;
  }
  ::SetCursor(dragCursor());
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (::PtInRect(&client, pt)) {
    const int target = DragTargetAt(UCPoint(pt.x, pt.y));
    if (target != m_dropTarget) {
      m_dropTarget = target;
      RenderRows();
      BlitRows(nullptr, nullptr);
      // The fresh image has just painted over the outline. Forgetting it here keeps DrawOutline
      // from inverting a rectangle that is no longer on the screen.
      m_outline.SetRectEmpty();
    }
    DrawOutline(&pt);
    return;
  }
  DrawOutline(nullptr);
  AutoScroll();
}

// Scrolls while the pointer rests outside the window, staying in the loop until it moves or the
// button is released. The step grows with distance: 20 pixels above the top gives -5 each round,
// and 3 pixels gives 0, which waits without scrolling.
void CEasyLayerView::AutoScroll() {
  POINT at{};
  ::GetCursorPos(&at);
  ::ScreenToClient(m_hWnd, &at);
  for (;;) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    int step = 0;
    if (at.y < client.top)
      step = (at.y - client.top) / 4;
    else if (at.y >= client.bottom)
      step = (at.y - client.bottom) / 4;
    else
      return;
    if (step != 0 && ScrollTo(step, kRedraw | kScrollBy)) {
      if (m_dropTarget != -2) {
        // The rows have moved under a pointer that is on none of them, so the old target no longer
        // holds.
        m_dropTarget = -2;
        RenderRows();
        BlitRows(nullptr, nullptr);
      }
    }
    // A short wait keeps the speed the distance's, not the machine's.
    ::Sleep(15);
    POINT now{};
    ::GetCursorPos(&now);
    ::ScreenToClient(m_hWnd, &now);
    if (!IsPrimaryButtonDown() || now.x != at.x || now.y != at.y) return;
  }
}

void CEasyLayerView::DrawOutline(const POINT *pt) {
  if (!m_hWnd) return;
  HDC dc = ::GetDC(m_hWnd);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
  // With this mode, drawing the same rectangle a second time restores the pixels under it.
  // m_outline therefore has to match what is on the screen: the old one is drawn again to erase
  // it, and a null pt stops there.
  const int oldRop = ::SetROP2(dc, R2_NOTXORPEN);
  HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  if (!m_outline.IsRectEmpty()) ::Rectangle(dc, m_outline.left, m_outline.top, m_outline.right, m_outline.bottom);
  m_outline.SetRectEmpty();
  if (pt) {
    m_outline = m_pressRow;
    // The outline follows the pointer vertically only and keeps the offset at which the row was
    // grabbed.
    m_outline.OffsetRect(0, pt->y - m_pressPoint.y);
    ::Rectangle(dc, m_outline.left, m_outline.top, m_outline.right, m_outline.bottom);
  }
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::SetROP2(dc, oldRop);
  ::ReleaseDC(m_hWnd, dc);
}

int CEasyLayerView::OnLButtonUp(POINT pt) {
  if (CBaseWindow::OnLButtonUp(pt)) return 1;
  if (::GetCapture() != m_hWnd) return 1;
  // The outline goes first, while the pixels beneath it are still those it was drawn over.
  DrawOutline(nullptr);
  if (m_dragState == kDragging && m_dropTarget != -2) {
    LayerPageContext c = ActiveLayerPage();
    QVLayer *pressed = m_pressIndex >= 0 && m_pressIndex < m_list.GetSize() ? m_list[m_pressIndex] : nullptr;
    QVLayer *target = m_dropTarget >= 0 && m_dropTarget < m_list.GetSize() ? m_list[m_dropTarget] : nullptr;
    // A list older than the page names nothing to move.
    if (c && pressed && IsLayerOfPage(c.page, pressed) && (!target || IsLayerOfPage(c.page, target))) {
      QVLayerPtrArray block;
      c.layers->GetLowerIndentLayer(pressed, 1, block);
      // A target with code 0 puts the block directly above that layer. Without a target, which is
      // what a drop value of -1 leads to, the block goes to the bottom.
      MoveLayers(block, target, target ? 0 : kMoveBottom);
    }
    m_dropTarget = -2;
    RenderRows();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  } else if (m_dragState == kPressed) {
    ReleaseClick(pt);
  }
  m_dragState = kIdle;
  m_pressIndex = -1;
  m_dropTarget = -2;
  ::ReleaseCapture();
  return 1;
}

void CEasyLayerView::ReleaseClick(POINT pt) {
  if (m_mode == kFrameMode || m_pressIndex < 0 || m_pressIndex >= m_list.GetSize()) return;
  const UCRect row = GetRowRect(m_pressIndex);
  // Both the press and the release must fall in the eye column, so sliding off it cancels the
  // change. Only x is compared.
  if (!inEyeColumn(row, m_pressPoint.x) || !inEyeColumn(row, pt.x)) return;
  LayerPageContext c = ActiveLayerPage();
  QVLayer *layer = m_list[m_pressIndex];
  if (!c || !IsLayerOfPage(c.page, layer)) return;
  QVLayerPtrArray folders;
  c.layers->GetUpperIndentLayer(layer, folders);
  for (int i = 0; i < folders.GetSize(); ++i)
    if (folders[i]->IsNormalFolderLayer() && !folders[i]->IsOpen()) folders[i]->OpenClose(0);
  layer->SetVisibility(!layer->IsVisibility());
  c.layers->RefreshLowerStatus();
  c.handler->UpdateAllViews(PAGEUPDATE_NOT_PROPERTY, PAGEVIEW_UPDATE_ALL, nullptr);
}

int CEasyLayerView::OpenLayerSettings() {
  CBaseApp *app = GetApp();
  return app ? app->ExecuteTableCommand(kLayerSettingCommand, 0) : 0;
}

// ---- renaming

void CEasyLayerView::BeginRename(CPageDocHandler *handler, int row) {
  // Crop marks are refused as well, because DrawRow shows a resource string for them and not the
  // layer's own name.
  if (row < 0 || row >= m_list.GetSize() || !handler || !m_renameEdit.IsValid()) return;
  QVLayer *layer = m_list[row];
  if (layer->GetLayerType() == QVKIND_TOMBOW) return;
  const UCRect r = GetRowRect(row);
  const RECT line{r.left + kNameGap + HasEyeColumn(), r.top, r.right - 4, r.bottom};
  // The layer and its document are remembered together, as the text is committed later and the
  // active page may have changed by then.
  m_renameLayer.Keep(layer);
  m_renameHandler = handler;
  ShowLayerRenameEdit(m_renameEdit, m_hWnd, line, layer->GetName());
}

void CEasyLayerView::CommitRename(const char *text) {
  CPageDocHandler *handler = m_renameHandler;
  const CKeptLayer kept = m_renameLayer;
  // Both members are cleared before any work is done, so a second call made during the rename
  // finds nothing left to commit.
  m_renameHandler = nullptr;
  m_renameLayer.Clear();
  if (!handler || !kept.Peek()) return;
  // Only that very layer, still on the page it was renamed in.
  LayerPageContext c = ActiveLayerPage();
  QVLayer *layer = c.handler == handler ? kept.Get(c.page) : nullptr;
  if (!layer) return;
  if (RenameLayerWithUndo(handler, layer, UCString(text ? text : "")) && (!GetApp() || !GetApp()->FindPalette(PALETTE_LAYER)))
    Update(0, nullptr);
}

int CEasyLayerView::DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  if (msg == WM_COMMAND && LOWORD(wParam) == kRenameId && HIWORD(wParam) == EN_KILLFOCUS && m_renameEdit.IsValid()) {
    ::ShowWindow(m_renameEdit, SW_HIDE);
    // Losing the focus ends the edit in either case, but the text is used only if the edit reports
    // a commit. Otherwise the remembered layer is just dropped.
    if (m_renameLayer.Peek() && m_renameEdit.IsCommit()) {
      UCString text;
      m_renameEdit.GetText(text);
      CommitRename(text);
    }
    m_renameLayer.Clear();
    m_renameHandler = nullptr;
  }
  return CBaseWindow::DefProc(msg, wParam, lParam, result);
}

// ---- moving layers

void CEasyLayerView::MoveCurrentLayer(int code) {
  LayerPageContext c = ActiveLayerPage();
  QVLayer *current = c ? c.layers->GetCurrentLayer() : nullptr;
  if (IndexOf(current) < 0) return;
  QVLayerPtrArray block;
  c.layers->GetLowerIndentLayer(current, 1, block);
  MoveLayers(block, nullptr, code);
  // MoveLayers rebuilds the list but does not draw it, so both of its callers render and
  // invalidate afterwards.
  RenderRows();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Moves a layer and its contents, given top first in block, and records the move as one undo step.
// A target with code 0 means directly above it; otherwise code chooses the place. The block is
// taken out, a target is worked out, and the block is put in again with its indents adjusted.
void CEasyLayerView::MoveLayers(QVLayerPtrArray &block, QVLayer *target, int code) {
  LayerPageContext c = ActiveLayerPage();
  if (!c || block.GetSize() == 0) return;
  QVLayerArray &layers = *c.layers;
  auto item = std::make_unique<CDoItemLayerOrder>(c.handler);
  try {
    item->CaptureBefore(&layers);
  } catch (...) {
    return;
  }
  QVLayer *first = block[0];
  QVLayer *frame = first->IsFrameChild();
  // Where each block layer stood, to put it back should the move fail half-way.
  std::vector<std::pair<int, int>> was;
  int lowest = 256;
  // Indents become relative to the shallowest layer of the block, and the target's indent is added
  // on insertion. A block at 2, 3, 3 becomes 0, 1, 1, and beside a target at 1 it ends as 1, 2, 2.
  for (int i = 0; i < block.GetSize(); ++i) lowest = std::min(lowest, block[i]->GetPaletteIndent());
  for (int i = 0; i < block.GetSize(); ++i) {
    was.emplace_back(layers.GetIndex(block[i]), block[i]->GetPaletteIndent());
    block[i]->SetPaletteIndent(block[i]->GetPaletteIndent() - lowest);
  }
  {
    QVCallbackLocker lock(&layers);
    try {
      const int listed = IndexOf(first);
      // The block leaves the array before a position is looked up, so the indices below are those
      // of the array without it.
      for (int i = 0; i < block.GetSize(); ++i) layers.SimpleDelete(block[i], 0);
      if (code == kMoveUp) {
        // One step means one row of this list, not one layer of the page, so unlisted layers in
        // between are passed as well. With no row above, the move becomes a move to the top.
        target = listed >= 0 && listed + 1 < m_list.GetSize() ? m_list[listed + 1] : nullptr;
        if (!target) code = kMoveTop;
      } else if (code == kMoveDown) {
        target = listed > 0 ? m_list[listed - 1] : nullptr;
        if (!target) code = kMoveBottom;
      } else if (frame && (code == kMoveTop || code == kMoveBottom)) {
        // A block in a frame stays in it while the frame holds anything else.
        QVLayerPtrArray rest;  // top first
        layers.GetLowerIndentLayer(frame, 0, rest);
        if (rest.GetSize() > 0 && code == kMoveTop) {
          target = rest[0];
          code = kMoveUp;
        } else if (rest.GetSize() > 0) {
          // The last entry may lie inside a nested folder. The search therefore goes up from the
          // bottom to the lowest direct child of the frame, whose indent is one more than the
          // frame's.
          for (int i = rest.GetSize() - 1; i >= 0 && !target; --i)
            if (rest[i]->GetPaletteIndent() == frame->GetPaletteIndent() + 1) target = rest[i];
          if (target) code = kMoveDown;
        }
      }
      if (target) {
        for (int i = 0; i < block.GetSize(); ++i)
          block[i]->SetPaletteIndent(block[i]->GetPaletteIndent() + target->GetPaletteIndent());
        // A higher index lies higher on the page, so index + 1 is directly above the target. To go
        // below, the block must also clear the target's contents: a target at 7 with contents at 6
        // and 5 gives position 5.
        int position = layers.GetIndex(target) + 1;
        if (code == kMoveDown) {
          QVLayerPtrArray below;
          layers.GetLowerIndentLayer(target, 1, below);
          position = layers.GetIndex(below[below.GetSize() - 1]);
        }
        // All layers go in at the same position, and each pushes the earlier ones up. Inserting at
        // 8 leaves block[0] on top and the last layer of the block at 8.
        for (int i = 0; i < block.GetSize(); ++i) layers.Insert(block[i], position, 1);
      } else if (code == kMoveTop) {
        // The position that Insert returns is used for the rest of the block, so its layers stay
        // together below the first.
        int position = layers.Insert(block[0], layers.GetCount(), 1);
        for (int i = 1; i < block.GetSize(); ++i) position = layers.Insert(block[i], position, 1);
      } else {
        for (int i = 0; i < block.GetSize(); ++i) layers.Insert(block[i], 0, 1);
      }
    } catch (...) {
      for (int i = 0; i < block.GetSize(); ++i) {
        // Indents are restored for the whole block, but only layers missing from the array are
        // inserted again, at an index capped to the present count. Returning here destroys the
        // undo item, so no step is recorded.
        block[i]->SetPaletteIndent(was[static_cast<size_t>(i)].second);
        if (layers.GetIndex(block[i]) < 0)
          layers.SimpleInsert(block[i], std::min(was[static_cast<size_t>(i)].first, layers.GetCount()));
      }
      layers.RefreshLowerStatus();
      return;
    }
    layers.SetCurrentLayer(first, 0, 0);
    layers.RefreshLowerStatus();
  }
  c.page->PushModify();
  try {
    item->SetNameById(5261);
    item->CaptureAfter(&layers);
    layers.RefreshLowerStatus();
    if (QVLayer *edited = c.view->GetTargetLayer()) item->SetFolderId(edited->GetLayerID());
    // The manager takes over the item, hence the release.
    c.handler->GetDoManager()->AddItem(item.release());
    c.handler->BackupLayer(layers.GetCurrentLayer(), 1);
    c.handler->UpdateAllViews(PAGEUPDATE_NOT_PROPERTY, PAGEVIEW_UPDATE_ALL, nullptr);
  } catch (...) {
    // The layers have already moved when recording the step fails. The move stands, and the views
    // are still updated to show it.
    c.handler->BackupLayer(layers.GetCurrentLayer(), 1);
    c.handler->UpdateAllViews(PAGEUPDATE_NOT_NAVIGATOR, PAGEVIEW_UPDATE_ALL, nullptr);
  }
  Refresh();
}

// ---- material drops

CBrowseItem *CEasyLayerView::DraggedItem(int kind, void *data, void *source) {
  if (kind != kMaterialDrag) return nullptr;
  // A material view hands its dragged item (read within its list only) as the data; other senders of
  // the kind hand the item itself.
  return static_cast<CBrowseItem *>(data ? data : source);
}

bool CEasyLayerView::AcceptsItem(CBrowseItem *item) const {
  if (!item || !ActiveLayerPage()) return false;
  if (m_mode == kToneMode) return item->IsTone() != 0;
  // Apart from tones in tone mode, only text mode takes drops, and only layer materials whose
  // recorded kind is one of the three listed. Sketch, frame and drawing modes refuse everything.
  if (m_mode != kTextMode || !item->IsMaterial()) return false;
  const MATERIALFOLDERINFO *info = item->GetMaterialInfo();
  if (!info || (info->materialKind != MATERIAL_KIND_LAYER && info->materialKind != MATERIAL_KIND_LAYER_SET)) return false;
  return info->layerKind == QVKIND_TEXT || info->layerKind == 0x4001 || info->layerKind == QVKIND_TEXT_FRAME_V4;
}

void CEasyLayerView::SetDropHighlightShown(int on) {
  // The drag reports its position again and again, so an unchanged state returns before the costly
  // redraw.
  if (m_dropHighlight == on) return;
  m_dropHighlight = on;
  RenderRows();
  BlitRows(nullptr, nullptr);
}

int CEasyLayerView::DragOver(int kind, int phase, UCPoint, void *data, void *source) {
  if (kind != kMaterialDrag) return 0;
  if (phase == kEnter || phase == kOver) {
    const bool accepted = AcceptsItem(DraggedItem(kind, data, source));
    ::SetCursor(accepted ? dragCursor() : LoadCursorA(nullptr, IDC_NO));
    if (accepted) SetDropHighlightShown(1);
  } else {
    arrowCursor();
    SetDropHighlightShown(0);
  }
  // A material drag is reported as handled even when the item is refused; the refusal shows in the
  // cursor alone.
  return 1;
}

int CEasyLayerView::Drop(int kind, UCPoint, void *data, void *source) {
  if (kind != kMaterialDrag) return 0;
  arrowCursor();
  CBrowseItem *item = DraggedItem(kind, data, source);
  LayerPageContext c = ActiveLayerPage();
  // The item is tested again at the drop. This also guarantees the material info that the text
  // branch uses without a check of its own.
  if (c && AcceptsItem(item)) {
    QVLayer *target = c.view->GetTargetLayer();
    int used = 0, history = ITEMLINK_TONE_RECORD;
    if (m_mode == kToneMode) {
      used = AddToneLayerFromMaterial(c.view, target, item) != nullptr;
    } else {
      used = item->GetMaterialInfo()->PasteToPage(c.view, target, 0, UCPoint());
      history = ITEMLINK_MATERIAL_RECORD;
    }
    if (used) {
      try {
        CItemLink link(history, 1);
        link.Append(item, 0);
        link.Save();
      } catch (UCException &) {
        // A history that cannot be written never undoes the drop.
      }
      if (CBaseApp *app = GetApp())
        app->FireEvent(kEventMaterialUsed, 0, item, nullptr);
    }
  }
  // The highlight is removed on this shared path, whether the item was used, refused or could not
  // be placed.
  SetDropHighlightShown(0);
  return 1;
}
