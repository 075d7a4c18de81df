/*
 * Picks layers by clicking or dragging a band on the page. The mouse handlers track the band and
 * turn it into a closed polygon of five window points, which PickLayers tests against the layers.
 * A first pass looks at layers of the current layer's category, and if it hits nothing a second
 * pass looks at the panels of frame folders. Hits may also go into a list held by the page
 * document; the arrow keys step through that list, and Escape, Return or leaving the tool empties
 * it. Because the list lives in the page and holds plain layer pointers, it is pruned before the
 * arrow keys use it.
 */
#include "app/tools/selectlayertool.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/pref/ucpreferencefile.h"
#include "common/window/uccursor.h"
#include "common/window/ucgdi.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulhooks.h"

namespace {

constexpr int kOpenFrameCommand = 40509;
// Factor from folder pixels to panel outline units: pixel 10 is searched as 160.
constexpr int kRulerUnit = 16;

CPageDocHandler *handlerOf(CPageView *view) { return view ? view->GetDocHandler() : nullptr; }
// Null when the view, its handler or the page is missing. A page that is not null thus proves that
// handlerOf gives a handler for the same view, which several callers rely on.
QVPageDocument *pageOf(CPageView *view) {
  CPageDocHandler *h = handlerOf(view);
  return h ? h->GetPageDocument() : nullptr;
}

bool isFrameFolder(const QVLayer *l) { return l && l->GetLayerType() == QVKIND_FRAME_FOLDER; }

// Whether the layer lies inside the folder (or is it).
bool inside(QVLayerArray *layers, QVLayer *layer, QVLayer *folder) {
  // Climbs one folder level at a time and ends at null above the outermost one.
  for (QVLayer *up = layer; up; up = layers->GetUpperIndentLayer(up))
    if (up == folder) return true;
  return false;
}

// Picked layers that have left the page since (deleted, merged, undone away, perhaps freed already) leave
// the list; they are only compared with the page's own layers, never touched.
void dropGoneLayers(QVPageDocument *page) {
  const QVLayerArray *layers = page->GetLayerArray();
  // The survivors are collected first, because clearing the list would destroy what the loop
  // reads.
  std::vector<QVLayer *> kept;
  for (int i = 0; i < page->GetSLToolSelectCount(); ++i)
    if (QVLayer *l = page->GetSLToolSelectLayer(i); layers->IsContainLayer(l)) kept.push_back(l);
  if (static_cast<int>(kept.size()) == page->GetSLToolSelectCount()) return;
  page->ClearSLToolSelect();
  for (QVLayer *l : kept) page->AddSLToolSelect(l);
}

// Makes one pass over the layers from the highest index down and returns 1 if something was hit.
// The polygon needs five window points, the last equal to the first, with points 0 and 2 at
// opposite corners.
int runPick(CPageView *view, const UCPoint *polygon, int extend, int firstOnly, int frameMode, int record,
            int skipLocked) {
  CPageDocHandler *h = handlerOf(view);
  QVPageDocument *page = pageOf(view);
  if (!page) return 0;
  QVLayerArray *layers = page->GetLayerArray();
  QVLayer *current = layers->GetCurrentLayer();
  // The search stays within the category of the current layer. Without a current layer, for the
  // three categories named below and in frame mode, it uses category 1.
  uint32_t category = current ? current->GetLayerCategory() : 1;
  if (category == 0x400 || category == 0x801 || category == 0x2000001 || frameMode) category = 1;

  page->ClearSLToolSelect();
  // When extending, the list is refilled with the layers already selected, so that it holds old
  // and new picks together.
  if (extend && record)
    for (int i = layers->GetCount() - 1; i >= 0; --i) {
      QVLayer *l = layers->GetLayer(i);
      if (l->IsVisibility() && l->GetLayerCategory() == category && l->IsSelected() == 1 &&
          !(skipLocked && l->IsLocked() == 1))
        page->AddSLToolSelect(l);
    }

  UCPoint pagePolygon[5];
  for (int k = 0; k < 5; ++k) view->WindowToPagePoint(pagePolygon[k], polygon[k].x, polygon[k].y);
  // Midpoint of the diagonal: corners (10, 20) and (50, 80) give (30, 50). It decides below
  // whether a layer inside a frame can be hit.
  const UCPoint centre((pagePolygon[0].x + pagePolygon[2].x) / 2, (pagePolygon[0].y + pagePolygon[2].y) / 2);
  QVLayer *ownFrame = view->GetTargetLayer();
  int picked = 0;
  for (int i = layers->GetCount() - 1; i >= 0; --i) {
    QVLayer *l = layers->GetLayer(i);
    if (!l->IsVisibility() || l->GetLayerCategory() != category) continue;
    if (skipLocked && l->IsLocked() == 1) continue;
    // When the view has a target layer, layers outside it are left out.
    if (ownFrame && !inside(layers, l, ownFrame)) continue;
    if (frameMode) {
      if (!isFrameFolder(l)) continue;
    } else if (QVLayer *frame = l->IsFrameChild(); frame && !isFrameFolder(l)) {
      // A layer in a frame counts only if the polygon's centre lies in the frame's area, so its
      // pixels beyond the frame are not picked by pointing there.
      const UCRect area = frame->LayerToPage(frame->GetFrameArea());
      if (!area.PtInRect(centre)) continue;
    }
    // Converted anew for each layer, since page points have to be turned into that layer's own
    // coordinates.
    UCPoint local[5];
    for (int k = 0; k < 5; ++k) {
      local[k] = l->PageToLayer(pagePolygon[k]);
      // Panels keep their outlines in sixteenths of the folder's pixels.
      if (frameMode) local[k] = UCPoint(local[k].x * kRulerUnit, local[k].y * kRulerUnit);
    }
    // The cast relies on the check above, which in frame mode skips layers that are not frame
    // folders.
    const int hit = frameMode ? static_cast<QVFrameFolderLayer *>(l)->SearchPixelForFrame(local, 5)
                              : l->SearchPixel(local, 5);
    if (!hit) continue;
    // Extending adds to the selection and leaves the current layer alone. Otherwise the first hit
    // becomes the current layer and later hits are selected beside it.
    if (extend) {
      if (l->IsSelected() != 1) l->Select(1);
    } else if (!picked) {
      layers->SetCurrentLayer(l, 0, 0);
      if (h) h->BackupLayer(l, 1);
    } else {
      l->Select(1);
    }
    if (record) {
      // The test avoids double entries, since an extended pick may hit a layer that the refill
      // above already listed.
      if (!page->IsSLToolSelectLayer(l)) page->AddSLToolSelect(l);
      // Opens the closed ordinary folders above the hit at every level, so that the layer is not
      // left inside a closed one.
      for (QVLayer *up = layers->GetUpperIndentLayer(l); up; up = layers->GetUpperIndentLayer(up))
        if (up->IsNormalFolderLayer() == 1 && !up->IsOpen()) up->OpenClose(0);
    }
    picked = 1;
    // A click stops at the first hit, which is the one with the highest index.
    if (firstOnly) break;
  }
  return picked;
}

}  // namespace

// ---- the parameter block

CSelectLayerToolParam::CSelectLayerToolParam() : CToolParam(FindToolKindInfo(ToolFourCC("SLLY"))) {}

void CSelectLayerToolParam::GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) {
  panes.SetSize(0);
  PANEVIEWSTATE s;
  s.kind = ToolFourCC("SELL");
  panes.Add(s);
}

// The structure is zeroed even for an index that has no pane, so the caller never reads leftovers.
int CSelectLayerToolParam::GetPaneInfo(PANEINFO &info, int index) {
  std::memset(&info, 0, sizeof info);
  if (index != 0) return 0;
  info.kind = ToolFourCC("SELL");
  info.style = 3;
  return 1;
}

// A value other than 0 or 1 becomes 1, the same value a missing key gets: 5 turns into 1. The
// result tells whether something was changed.
int CSelectLayerToolParam::CorrectWrongValue() {
  int n = 0;
  for (int32_t *v : {&selectShow, &rightClickPopup})
    if (*v != 0 && *v != 1) {
      *v = 1;
      n = 1;
    }
  return n;
}

void CSelectLayerToolParam::ReadValues(UCPreferenceFile &file) {
  try {
    if (!file.GetPreferenceFile("SelectLayerSelectShow", selectShow)) selectShow = 1;
    if (!file.GetPreferenceFile("SelectLayerRightclickPopup", rightClickPopup)) rightClickPopup = 1;
  } catch (...) {
  }
  // Runs after an exception too, so that both fields end up as 0 or 1 however far the reading
  // came.
  CorrectWrongValue();
}

void CSelectLayerToolParam::WriteValues(UCPreferenceFile &file) {
  try {
    file.SetPreferenceFile("SelectLayerSelectShow", selectShow);
    file.SetPreferenceFile("SelectLayerRightclickPopup", rightClickPopup);
  } catch (...) {
  }
}

// ---- the tool

CSelectLayerTool::CSelectLayerTool() : CTool(ToolFourCC("SLLY"), 6031) {}

// The views are updated here after a hit. A caller that asks for frame mode itself gets one pass
// and no update.
int CSelectLayerTool::PickLayers(CPageView *view, const UCPoint *polygon, int extend, int firstOnly, int frameMode,
                                 int record, int skipLocked) {
  if (!view || !polygon) return 0;
  CPageDocHandler *h = handlerOf(view);
  if (runPick(view, polygon, extend, firstOnly, frameMode, record, skipLocked)) {
    if (!frameMode && h) h->UpdateAllViews(242, PAGEVIEW_UPDATE_ALL, nullptr);
    return 1;
  }
  if (frameMode) return 0;
  // The fallback to panels passes 0 for skipLocked, so locked frame folders take part in it.
  const int framed = runPick(view, polygon, extend, firstOnly, 1, record, 0);
  if (framed && h) h->UpdateAllViews(242, PAGEVIEW_UPDATE_ALL, nullptr);
  return framed;
}

int CSelectLayerTool::GetHintText(UCString &text) {
  AppendKeyHint1(text, 4, 6018);
  AppendKeyHint3(text, 2, 6418);
  return 1;
}

int CSelectLayerTool::CanStart(CPageView *view) {
  QVPageDocument *page = pageOf(view);
  // The handler can be used without a check because a page was found through it.
  return page && page->GetCurrentLayer() && handlerOf(view)->GetEditMode() != 1;
}

void CSelectLayerTool::OnDoubleClick(const TOOL_EVENT &e) {
  QVPageDocument *page = pageOf(e.view);
  QVLayer *current = page ? page->GetCurrentLayer() : nullptr;
  if (!isFrameFolder(current)) return;
  // The frame folder's own window is tried first; the open command runs when that gives 0.
  if (handlerOf(e.view)->ActivateWindowOfFrameFolder(current, 1)) return;
  if (CBaseApp *app = GetApp()) app->DoCommand(kOpenFrameCommand);
}

void CSelectLayerTool::OnLButtonDown(const TOOL_EVENT &e) {
  // The band starts with both ends at the press, so a drag event at the same point draws nothing.
  m_pressPoint = m_bandEnd = e.window;
  m_bandShown = 0;
  if (e.view) e.view->SetCapture(nullptr);
  CTool::OnLButtonDown(e);
}

// Inverts the outline, so drawing it a second time at the same place removes it. Callers must
// therefore pair their calls with the same end point.
void CSelectLayerTool::DrawBand(CPageView *view, const UCPoint &to) {
  if (!view || !static_cast<HWND>(*view)) return;
  UCGdi *gdi = view->GetGDI();
  if (!gdi) return;
  gdi->LockPort();
  view->BeginXorDraw(gdi);
  // Sorting the corners lets the band be dragged in any direction: from (50, 80) to (10, 20) it
  // still runs from 10 to 50 and from 20 to 80.
  gdi->InvertFrameRect(std::min(m_pressPoint.x, to.x), std::min(m_pressPoint.y, to.y), std::max(m_pressPoint.x, to.x),
                       std::max(m_pressPoint.y, to.y), 1);
  view->EndXorDraw(gdi);
  gdi->UnlockPort();
  view->ReleaseGDI(gdi);
}

void CSelectLayerTool::OnLButtonDrag(const TOOL_EVENT &e) {
  if (e.window != m_bandEnd) {
    // The old outline is erased at the position where it was drawn, before m_bandEnd moves on.
    if (m_bandShown) DrawBand(e.view, m_bandEnd);
    DrawBand(e.view, e.window);
    m_bandShown = 1;
    m_bandEnd = e.window;
  }
  CTool::OnLButtonDrag(e);
}

void CSelectLayerTool::OnLButtonUp(const TOOL_EVENT &e) {
  ReleaseCapture(e.view);
  // Erased at the last drawn end and not at the release point, which may differ; inverting there
  // would leave the old outline standing.
  if (m_bandShown) DrawBand(e.view, m_bandEnd);
  m_bandShown = 0;
  const UCPoint p = m_pressPoint, r = e.window;
  UCPoint polygon[5];
  int firstOnly = 1;
  // A click has no area, so it becomes a square reaching one pixel each way: (100, 50) gives 99 to
  // 101 by 49 to 51. A release even one pixel away counts as a band and picks every layer it hits.
  if (r == p) {
    polygon[0] = UCPoint(p.x - 1, p.y - 1);
    polygon[1] = UCPoint(p.x - 1, p.y + 1);
    polygon[2] = UCPoint(p.x + 1, p.y + 1);
    polygon[3] = UCPoint(p.x + 1, p.y - 1);
  } else {
    polygon[0] = p;
    polygon[1] = UCPoint(r.x, p.y);
    polygon[2] = r;
    polygon[3] = UCPoint(p.x, r.y);
    firstOnly = 0;
  }
  polygon[4] = polygon[0];
  auto *param = dynamic_cast<CSelectLayerToolParam *>(m_param);
  if (e.view) {
    UCWaitCursor wait;
    // Without a parameter block of this tool the picks are recorded, as with the default setting.
    const int record = param ? param->selectShow : 1;
    if (!PickLayers(e.view, polygon, ulGetKeyState(VK_SHIFT) != 0, firstOnly, 0, record, 0))
      if (CPageDocHandler *h = handlerOf(e.view)) h->UpdateAllViews(254, PAGEVIEW_UPDATE_ALL, nullptr);
  }
  CTool::OnLButtonUp(e);
}

void CSelectLayerTool::OnKeyUp(const TOOL_EVENT &e) {
  QVPageDocument *page = pageOf(e.view);
  CPageDocHandler *h = handlerOf(e.view);
  if (page && h) {
    // Must come before the counts and pointers below are used, since a listed layer may be gone
    // from the page.
    if (e.key == VK_DOWN || e.key == VK_UP) dropGoneLayers(page);
    if ((e.key == VK_ESCAPE || e.key == VK_RETURN) && page->GetSLToolSelectCount() > 0) {
      page->ClearSLToolSelect();
      h->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
    } else if ((e.key == VK_DOWN || e.key == VK_UP) && page->GetSLToolSelectCount() > 1) {
      QVLayerArray *layers = page->GetLayerArray();
      const int n = page->GetSLToolSelectCount();
      // Stays 0 when the current layer is not in the list, so Down then goes to entry 1 and Up to
      // the last one.
      int at = 0;
      for (int i = 0; i < n; ++i)
        if (page->GetSLToolSelectLayer(i) == layers->GetCurrentLayer()) at = i;
      // Wraps at both ends. With three entries, Down from 2 gives 3 % 3 = 0 and Up from 0 gives 2
      // % 3 = 2; adding n - 1 avoids a negative remainder.
      const int next = e.key == VK_DOWN ? (at + 1) % n : (at + n - 1) % n;
      QVLayer *l = page->GetSLToolSelectLayer(next);
      if (next != at && l) {
        layers->SetCurrentLayer(l, 0, 0);
        // The listed layers are selected again after the current layer changes, so stepping moves
        // through the group without breaking it up.
        for (int i = 0; i < n; ++i)
          if (QVLayer *listed = page->GetSLToolSelectLayer(i)) listed->Select(1);
        h->BackupLayer(l, 1);
        h->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
      }
    }
  }
  CTool::OnKeyUp(e);
}

// Empties the list of the page in the active window and redraws it; without such a window the base
// class alone acts.
int CSelectLayerTool::Deactivate() {
  CPageWindow *window = GetActivePageWindow();
  CPageView *view = window ? window->GetPageView() : nullptr;
  QVPageDocument *page = pageOf(view);
  if (page && page->GetSLToolSelectCount() > 0) {
    page->ClearSLToolSelect();
    handlerOf(view)->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  }
  return CTool::Deactivate();
}

void CSelectLayerTool::SetCursor(CPageView *view, int x, int y, UCCursor &cursor) {
  // Shift shows a different cursor, matching the extended pick that OnLButtonUp makes with the key
  // held. If loading fails, the base class sets the cursor.
  cursor.LoadCursorA(qvResGetModuleHandle("qvwRes"), ulGetKeyState(VK_SHIFT) ? 1107 : 1097);
  if (cursor.IsValid())
    cursor.SetCursor(nullptr);
  else
    CTool::SetCursor(view, x, y, cursor);
}
