/*
 * Turns a rectangle dragged on the page into a frame folder layer, and opens an existing frame
 * folder on a double click or Enter. A press starts the shape in m_op and captures the view; drag
 * and release do their work only while that capture holds. The release clips the rectangle to the
 * page, builds the folder with its inner raster layer from the tool's settings, inserts both and
 * records them as one undo group. Opening works on the current layer, so a double click on another
 * folder makes that one current first.
 */
#include "app/tools/frametool.h"

#include <algorithm>

#include "app/history/doitem.h"
#include "app/history/doitemlayer.h"
#include "app/shell/baseapp.h"
#include "app/tools/navigatorredraw.h"
#include "app/tools/shapeop.h"
#include "app/tools/viewtools.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "common/pref/ucpreferencefile.h"
#include "common/window/uccursor.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerproperty.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/winuser.h"

namespace {

constexpr int kFrameOpenCommand = 40509;
constexpr int kFramePreset = 273;

int KeyDown(int key) { return ulGetKeyState(key) ? 1 : 0; }

CPageDocHandler *HandlerOf(CPageView *view) { return view ? view->GetDocHandler() : nullptr; }

// A null view or one without a handler counts as editing, so callers that test this first may use
// the view afterwards.
int Editing(CPageView *view) {
  CPageDocHandler *h = HandlerOf(view);
  return !h || h->GetEditMode() != 0;
}

UCRect Intersect(const UCRect &a, const UCRect &b) {
  UCRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
  // Rectangles that do not meet give an empty result, never a negative size: a left of 20 and a
  // right of 10 become 20 and 20.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// A usable frame folder whose frame area holds the page point.
int HoldsPoint(QVLayer *l, const UCPoint &page) {
  if (!l || l->GetLayerType() != QVKIND_FRAME_FOLDER) return 0;
  const UCRect area = l->GetFrameArea();
  if (area.IsRectEmpty()) return 0;
  // The frame area is kept in layer coordinates, so the page point is converted before the test.
  // The right and bottom edges are outside.
  const UCPoint p = l->PageToLayer(page);
  return p.x >= area.left && p.x < area.right && p.y >= area.top && p.y < area.bottom;
}

}  // namespace

// ---- settings

CFrameToolParam::CFrameToolParam() : CToolParam(FindToolKindInfo(ToolFourCC("FRAM"))) {}

int CFrameToolParam::GetPaneInfo(PANEINFO &info, int index) {
  if (index != 0) return 0;
  info.kind = ToolFourCC("FRAM");
  info.style = 3;
  info.title[0] = 0;
  return 1;
}

// Returns 1 when a value had to be changed. A flag other than 0 or 1 becomes 1, while the numbers
// move to the nearest limit: a bit count of 1 becomes 2, a resolution of 2000 becomes 1200.
int CFrameToolParam::CorrectWrongValue() {
  int changed = 0;
  if (m_nonOptimize != 0 && m_nonOptimize != 1) {
    m_nonOptimize = 1;
    changed = 1;
  }
  const int32_t bits = std::clamp<int32_t>(m_bitCount, 2, 32);
  const double resolution = std::clamp(m_resolution, 150.0, 1200.0);
  changed |= bits != m_bitCount || resolution != m_resolution;
  m_bitCount = bits;
  m_resolution = resolution;
  return changed;
}

// A missing key gets its default here, but a stored value out of range is taken as it is; limiting
// it is left to CorrectWrongValue.
void CFrameToolParam::ReadValues(UCPreferenceFile &file) {
  if (!file.GetPreferenceFile("FrameNonOptimize", m_nonOptimize)) m_nonOptimize = 1;
  if (!file.GetPreferenceFile("FrameBitCount", m_bitCount)) m_bitCount = 2;
  if (!file.GetPreferenceFile("FrameResolution", m_resolution)) m_resolution = 600.0;
}

void CFrameToolParam::WriteValues(UCPreferenceFile &file) {
  file.SetPreferenceFile("FrameNonOptimize", m_nonOptimize);
  file.SetPreferenceFile("FrameBitCount", m_bitCount);
  file.SetPreferenceFile("FrameResolution", m_resolution);
}

// ---- the tool

CFrameTool::CFrameTool() : CTool(*FindToolKindInfo(ToolFourCC("FRAM"))) {}

CFrameTool::~CFrameTool() = default;

void CFrameTool::Initialize() {
  m_op = std::make_unique<CShapeFaceOp>();
  m_op->windowAligned = 0;
}

void CFrameTool::Terminate() { m_op.reset(); }

int CFrameTool::CanStart(CPageView *view) { return !Editing(view) && !view->IsTargetLayer(); }

void CFrameTool::SetCursor(CPageView *, int, int, UCCursor &cursor) { SetToolResourceCursor(cursor, 1110); }

// The page in pixels at its base resolution. The empty rectangle returned without a page or on a
// target layer leaves CreateFrame nothing to clip to.
UCRect CFrameTool::GetPageRect(CPageView *view) {
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  if (!page || view->IsTargetLayer()) return UCRect(0, 0, 0, 0);
  const QVPageInfo *info = page->GetPageInfo();
  const double r = info->GetBaseResolution();
  return UCRect(0, 0, info->GetWidth().GetAsPixel(r), info->GetHeight().GetAsPixel(r));
}

// Shift holds the sides at 1:1 and skips the snapping. It is read at each call, so pressing or
// releasing it in mid-drag takes effect at the next event.
UCPoint CFrameTool::EndPoint(const TOOL_EVENT &e) {
  UCPoint p = e.page;
  if (KeyDown(VK_SHIFT))
    m_op->ConstrainRatio(p, e.view, e.page, 1, 1);
  else
    m_op->SnapPoint(p);
  return p;
}

void CFrameTool::OnLButtonDown(const TOOL_EVENT &e) {
  if (!m_op) Initialize();
  if (!e.view || Editing(e.view)) return;
  m_op->Reset();
  UCPoint p = e.page;
  m_op->Begin(e.view, p, 1, nullptr, 0, 0);
  // Read once at the press, unlike Shift, so Ctrl has no effect here later in the drag.
  m_op->fromCentre = KeyDown(VK_CONTROL);
  e.view->SetCapture(nullptr);
  CTool::OnLButtonDown(e);
}

void CFrameTool::OnLButtonDrag(const TOOL_EVENT &e) {
  CTool::OnLButtonDrag(e);
  if (!e.view || !m_op || !e.view->IsCaptured(nullptr)) return;
  UCPoint moved;
  // After a scroll the old band no longer fits the view, so it is taken down before the new one is
  // drawn.
  if (AutoScroll(moved, e.view, nullptr)) m_op->DrawRubberBand(e.view, 0, 0, 1);
  const UCPoint p = EndPoint(e);
  UCPoint w;
  e.view->PageToWindowPoint(w, p.x, p.y);
  m_op->DrawRubberBand(e.view, w.x, w.y, 0);
  UCPoint start;
  // Asked for again at each drag, because scrolling moves the start point within the window.
  m_op->GetStartInWindow(start, e.view);
  UpdateNavigatorInfo(&start, &w);
}

void CFrameTool::OnLButtonUp(const TOOL_EVENT &e) {
  CTool::OnLButtonUp(e);
  if (!e.view || !m_op || !e.view->IsCaptured(nullptr)) return;
  UCPoint p = EndPoint(e);
  m_op->SetEndPoint(p, e.view);
  m_op->DrawRubberBand(e.view, 0, 0, 1);
  e.view->ReleaseCapture();
  // Tested after the band is gone and the capture released, so a mere click ends the gesture
  // properly and just makes no frame.
  if (!m_op->IsBigEnough(e.view, 3)) return;
  UCRect r;
  m_op->GetShapeRect(r);
  CreateFrame(e.view, r);
}

QVLayer *CFrameTool::CreateFrame(CPageView *view, const UCRect &rect) {
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  CPageDocHandler *handler = HandlerOf(view);
  if (!page || !handler) return nullptr;
  const UCRect clipped = Intersect(rect, GetPageRect(view));
  const double base = page->GetBaseResolution();
  const int least = UCLength(10, 2, base).GetAsPixel(base);
  // Measured after clipping, so a large drag that lies mostly off the page makes nothing.
  if (clipped.Width() < least || clipped.Height() < least) return nullptr;

  const auto *param = dynamic_cast<const CFrameToolParam *>(m_param);
  const CFrameToolParam defaults;
  // Missing settings, or settings of another type, fall back to the defaults.
  if (!param) param = &defaults;
  _LAYER_PROP preset;
  if (const QVMain *main = QVMain::GetMain()) main->GetLayerProperty(preset, kFramePreset);
  UCString name = preset.name;
  view->GetUniqueLayerName(name);
  QVLayer *made = page->CreateNewLayer(0, 0, param->m_bitCount, page->RevisionResolution(param->m_resolution), name,
                                       QVKIND_FRAME_FOLDER, 0);
  auto *folder = dynamic_cast<QVFrameFolderLayer *>(made);
  if (!folder) {
    // Also reached when no layer was made; deleting null does nothing.
    delete made;
    return nullptr;
  }
  QVLayerPtrArray list;
  // The folder must stay at index 0: the loops below treat the entries from 1 on as the layers
  // inside it.
  list.Add(folder);
  try {
    folder->AddFramePanel(clipped.left, clipped.top, clipped.right, clipped.bottom, base);
    folder->RefreshRulerImage();
    folder->SetFrameArea(folder->PageToLayer(clipped));
    folder->SetBROptimize(!param->m_nonOptimize);
    folder->CreateLowerRaster(list, QVKIND_RULER);
  } catch (...) {
    // Nothing is in the page yet, so the layers in the list are still this method's to delete.
    for (int i = 0; i < list.GetSize(); ++i) delete list[i];
    throw;
  }
  const int indent = folder->GetPaletteIndent();
  const int index = view->GetNewLayerIndex(folder, 0, nullptr);
  // Moves the inner layers by as much as the folder's indent changed since it was read above: if
  // the folder went from 0 to 1, an inner layer at 1 goes to 2.
  for (int i = 1; i < list.GetSize(); ++i)
    list[i]->SetPaletteIndent(list[i]->GetPaletteIndent() + folder->GetPaletteIndent() - indent);
  page->InsertLayer(list, index, 1);
  // The folder, not the raster layer made inside it, is the new current layer.
  page->SetCurrentLayer(folder);
  handler->BackupLayer(folder, 1);
  auto *group = new CDoItemMulti(handler);
  try {
    group->SetNameById(5250);
    CDoItemRestoreLayer::RecordAddedLayers(handler, list, group, 1);
  } catch (...) {
    delete group;
    // The layers are in the page by now, so they are removed through it. Going backwards takes the
    // inner ones out before the folder.
    for (int i = list.GetSize() - 1; i >= 0; --i) page->DeleteLayer(list[i], 1);
    handler->UpdateAllViews(0, 0x30000, nullptr, view);
    throw;
  }
  handler->UpdateAllViews(0, 0x30000, nullptr, view);
  return folder;
}

void CFrameTool::OpenFrame(CPageView *view, QVLayer *folder) {
  CPageDocHandler *handler = HandlerOf(view);
  if (!handler) return;
  // A result of 1 or more means a window was activated and the work is done. The command below is
  // not told which folder is meant, so callers make it the current layer first.
  if (handler->ActivateWindowOfFrameFolder(folder, 1) >= 1) return;
  if (CBaseApp *app = GetApp()) app->DoCommand(kFrameOpenCommand);
}

void CFrameTool::OnDoubleClick(const TOOL_EVENT &e) {
  QVPageDocument *page = e.view ? e.view->GetPageDocument() : nullptr;
  if (!page || e.view->IsTargetLayer()) return;
  QVLayerArray *layers = page->GetLayerArray();
  QVLayer *current = page->GetCurrentLayer();
  // The current folder wins over others that hold the point, and its visibility and lock are not
  // tested.
  if (HoldsPoint(current, e.page)) return OpenFrame(e.view, current);
  // Goes from the last index to the first and takes the first visible, unlocked folder that holds
  // the point.
  for (int i = layers->GetCount() - 1; i >= 0; --i) {
    QVLayer *l = layers->GetLayer(i);
    if (!HoldsPoint(l, e.page) || !l->IsEssentialVisibility() || l->IsEssentialLocked()) continue;
    layers->SetCurrentLayer(l, 0, 0);
    layers->RefreshLowerStatus();
    if (CPageDocHandler *h = HandlerOf(e.view)) h->BackupLayer(l, 1);
    OpenFrame(e.view, l);
    return;
  }
}

void CFrameTool::OnKeyDown(const TOOL_EVENT &e) {
  CTool::OnKeyDown(e);
  // Enter ignores the pointer position and goes by the current layer alone.
  if (e.key != VK_RETURN || !e.view || e.view->IsTargetLayer()) return;
  QVPageDocument *page = e.view->GetPageDocument();
  QVLayer *current = page ? page->GetCurrentLayer() : nullptr;
  if (current && current->GetLayerType() == QVKIND_FRAME_FOLDER)
    if (CBaseApp *app = GetApp()) app->DoCommand(kFrameOpenCommand);
}
