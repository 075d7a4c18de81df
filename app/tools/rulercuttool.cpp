/*
 * Cuts frame rulers along a line dragged over the page. The press fixes the start, drags draw a
 * preview of the gutter, and the release wipes it and performs the cut as one undo item. Preview
 * and cut walk the same target layers and both ask FindCutRuler whether the line can be fitted to
 * one frame's edges, so they have to follow the same rules. The preview is XOR drawing: a line
 * vanishes only when it is drawn again with the same points, which is why the last end and the
 * shown flag are kept between events.
 */
#include "app/tools/rulercuttool.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/commands/rulercommands.h"
#include "app/history/doitem.h"
#include "app/history/doitemruler.h"
#include "app/history/domanager.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/toolranges.h"
#include "app/tools/toolvalues.h"
#include "app/view/pageview.h"
#include "app/windows/basewindow.h"
#include "app/windows/pagedochandler.h"
#include "common/geometry/ulgeometry.h"
#include "common/geometry/ulnumber.h"
#include "common/pref/ucpreferencefile.h"
#include "common/window/ucgdi.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvbitmapfolderlayer.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "platform/ulw/ulhooks.h"
#include "platform/ulw/ulmath.h"
#include "platform/win/winmsg.h"

namespace {

constexpr int kUndoName = 6021;
constexpr int kUpdateLayers = 0x10000, kUpdateBoth = 0x30000;
constexpr int kCutEvent = 7;

const TOOLVALUERANGES &ranges() { return GetToolValueRanges(); }

bool shiftDown() { return ulGetKeyState(VK_SHIFT) != 0; }

UCLength inMillimetres(const UCLength &l) { return UCLength(l.GetAs(2), 2, 600); }

// Goes through page coordinates, since the view only knows window and page, and the rulers only
// page and layer. layerToWindow takes the same two steps backwards.
UCPointD windowToLayer(CPageView *view, QVRulerFunction *rulers, const UCPointD &w) {
  UCPointD page;
  view->WindowToPagePointD(page, w.x, w.y);
  return rulers->PageToLayer(page);
}

UCPointD layerToWindow(CPageView *view, QVRulerFunction *rulers, const UCPointD &l) {
  const UCPointD page = rulers->LayerToPage(l);
  UCPointD w;
  view->PageToWindowPointD(w, page.x, page.y);
  return w;
}

// The length in window pixels of a length at the page's resolution.
int windowPixels(CPageView *view, const UCLength &l) {
  QVPageDocument *page = view->GetPageDocument();
  const double resolution = page ? page->GetBaseResolution() : 600;
  return view->PageToWindowLength(l.GetAsPixel(resolution));
}

// Below 10 window pixels the direction is too vague to fit the line to a frame. Such a line is not
// refused: ExecuteCut still tries it as drawn. Offsets of 6 and 8 give exactly 10 and pass.
bool longEnough(const UCPointD &a, const UCPointD &b) { return std::hypot(b.x - a.x, b.y - a.y) >= 10.0; }

}  // namespace

CRulerCutToolParam::CRulerCutToolParam() : CToolParam(FindToolKindInfo(ToolFourCC("RCUT"))) {
  ranges().cutIntervalHorz.GetPrefUnitLengthDef(m_cutIntervalHorz, 600);
  ranges().cutIntervalVert.GetPrefUnitLengthDef(m_cutIntervalVert, 600);
  ranges().cutLineWidth.GetPrefUnitLengthDef(m_cutLineWidth, 600);
}

int CRulerCutToolParam::GetPaneInfo(PANEINFO &info, int index) {
  info = PANEINFO{};
  if (index != 0) return 0;
  info.kind = ToolFourCC("RLCT");
  info.style = 3;
  return 1;
}

int CRulerCutToolParam::CorrectWrongValue() {
  // The results are joined with |= and not ||, so each field is corrected even when an earlier one
  // was already wrong.
  int n = ranges().cutIntervalHorz.CorrectWrongValue(m_cutIntervalHorz, 0);
  n |= ranges().cutIntervalVert.CorrectWrongValue(m_cutIntervalVert, 0);
  n |= ranges().cutLineWidth.CorrectWrongValue(m_cutLineWidth, 0);
  n |= CorrectBool(m_useLineWidth);
  n |= CorrectBool(m_angleLock);
  return n;
}

void CRulerCutToolParam::ReadValues(UCPreferenceFile &file) {
  ReadLengthInRange(file, "CutIntervalHorz", m_cutIntervalHorz, ranges().cutIntervalHorz);
  ReadLengthInRange(file, "CutIntervalVert", m_cutIntervalVert, ranges().cutIntervalVert);
  ReadLengthInRange(file, "CutLineWidth", m_cutLineWidth, ranges().cutLineWidth);
  if (!file.GetPreferenceFile("CutUseLineWidth", m_useLineWidth)) m_useLineWidth = 0;
  if (!file.GetPreferenceFile("AngleLock", m_angleLock)) m_angleLock = 0;
  // The gutters and the frame line of the preferences always win over the stored ones.
  CBaseApp *app = GetApp();
  // Without an application or preferences the values read from the file stay in force.
  if (const CAppPreference *pref = app ? app->GetPreferences() : nullptr) {
    m_cutIntervalHorz = inMillimetres(pref->m_rulerHorzSetLength);
    m_cutIntervalVert = inMillimetres(pref->m_rulerVertSetLength);
    m_cutLineWidth = inMillimetres(pref->m_rulerFrameLineWidth);
  }
}

// The lengths are stored although ReadValues replaces them when there are preferences; they count
// only where there are none.
void CRulerCutToolParam::WriteValues(UCPreferenceFile &file) {
  WriteLength(file, "CutIntervalHorz", m_cutIntervalHorz);
  WriteLength(file, "CutIntervalVert", m_cutIntervalVert);
  WriteLength(file, "CutLineWidth", m_cutLineWidth);
  file.SetPreferenceFile("CutUseLineWidth", m_useLineWidth);
  file.SetPreferenceFile("AngleLock", m_angleLock);
}

CRulerCutTool::CRulerCutTool() : CTool(ToolFourCC("RCUT"), 6025) {}

void CRulerCutTool::GetIconID(CResourceID &out) { out = CResourceID(20108, 1); }
void CRulerCutTool::GetSubIconID(CResourceID &out) { out = CResourceID(1027, 1); }

int CRulerCutTool::GetHintText(UCString &text) {
  AppendKeyHint1(text, 1, 6024);
  AppendKeyHint3(text, 1 | 2, 6420);
  AppendKeyHint3(text, 1 | 4, 6427);
  AppendKeyHint2(text, 2, 6410);
  return 1;
}

// Null when no parameter block is set or it belongs to another tool, so callers check it.
CRulerCutToolParam *CRulerCutTool::Param() const { return dynamic_cast<CRulerCutToolParam *>(m_param); }

int CRulerCutTool::CountTargetLayers(QVPageDocument *page) {
  int n = 0;
  while (GetTargetLayer(page, n)) ++n;
  return n;
}

// Counts afresh from the first layer on each call, so n is a position among the targets and not a
// layer index. Null marks the end, which the loops over targets rely on.
QVLayer *CRulerCutTool::GetTargetLayer(QVPageDocument *page, int n) {
  QVLayerArray *layers = page ? page->GetLayerArray() : nullptr;
  if (!layers || n < 0) return nullptr;
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    if (l->IsEssentialVisibility() != 1 || l->IsEssentialLocked() != 0) continue;
    QVLayer *target = nullptr;
    if (l->IsFrameLineLayer()) {
      // A frame folder whose frame is invisible has no border to cut and is passed over.
      if (!(l->GetLayerType() == QVKIND_FRAME_FOLDER && l->IsInvisibleFrame() == 1)) target = l;
    } else if (l->IsBitmapFolderLayer() == 1) {
      // A bitmap folder stands for the frame line layer inside it; one without such a layer is not
      // counted.
      if (auto *folder = dynamic_cast<QVBitmapFolderLayer *>(l)) target = folder->GetFrameLineLayer(layers);
    }
    // n drops by one for each target passed: with n = 1 the first target lowers it to 0 and the
    // second is returned.
    if (target && n-- == 0) return target;
  }
  return nullptr;
}

int CRulerCutTool::CanStart(CPageView *view) {
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  if (!handler || handler->GetEditMode() == 1) return 0;
  return CountTargetLayers(view->GetPageDocument()) > 0;
}

// Gives -1 for a mostly vertical line, 1 for a mostly horizontal one and 0 for an exact diagonal
// or a single point. From (0,0) to (30,80) it gives -1.
int CRulerCutTool::CutDirection(const UCPoint &start, const UCPoint &end) {
  const int dx = std::abs(end.x - start.x), dy = std::abs(end.y - start.y);
  return dy > dx ? -1 : dy < dx ? 1 : 0;
}

// Takes and returns window points, which change only when a ruler index is returned. -2 means the
// line already crosses a closed ruler at least twice and needs no fitting; -1 means nothing could
// be fitted.
int CRulerCutTool::FindCutRuler(CPageView *view, QVLayer *layer, UCPointD &start, UCPointD &end) {
  auto *rulers = dynamic_cast<QVRulerFunction *>(layer);
  if (!view || !rulers) return -1;
  const UCPointD a = windowToLayer(view, rulers, start), b = windowToLayer(view, rulers, end);
  const int count = rulers->GetRulerCount();
  double cross[2];
  // All rulers are checked for a full crossing before any fitting, so a line cutting right through
  // one frame is not shortened to fit another that comes earlier.
  for (int r = 0; r < count; ++r) {
    QVRulerObject *o = rulers->GetRulerObject(r);
    if (!o->IsClosed()) continue;
    const int n = o->GetVertexCount();
    int hits = 0;
    for (int i = 0; i < n; ++i) {
      // The modulo joins the last vertex to the first, so the closing edge is tested too.
      const UCPointD &p = *o->GetPointDirect(i), &q = *o->GetPointDirect((i + 1) % n);
      hits += ulCrossLinePoint(a.x, a.y, b.x, b.y, p.x, p.y, q.x, q.y, cross) ? 1 : 0;
    }
    if (hits >= 2) return -2;
  }
  for (int r = 0; r < count; ++r) {
    QVRulerObject *o = rulers->GetRulerObject(r);
    if (!o->IsClosed()) continue;
    const int n = o->GetVertexCount();
    int direct = 0, forward = 0, backward = 0;
    UCPointD d, f, bk;
    for (int i = 0; i < n; ++i) {
      const UCPointD &p = *o->GetPointDirect(i), &q = *o->GetPointDirect((i + 1) % n);
      if (ulCrossLinePoint(a.x, a.y, b.x, b.y, p.x, p.y, q.x, q.y, cross)) {
        ++direct;
        d = UCPointD(cross[0], cross[1]);
      } else if (ulCrossLinePoint2(a.x, a.y, b.x, b.y, p.x, p.y, q.x, q.y, cross)) {
        const UCPointD m(cross[0], cross[1]);
        // The crossing lies ahead when it is on the same side of the start as the end point, on
        // both axes. Differences are cut to whole units, so a drift below one unit counts as
        // level: from (0,0) towards (100,0), a crossing at (150,0.3) is ahead and one at (-20,0)
        // is behind.
        const bool ahead = ulSgn(static_cast<int>(m.x - a.x)) == ulSgn(static_cast<int>(b.x - a.x)) &&
                           ulSgn(static_cast<int>(m.y - a.y)) == ulSgn(static_cast<int>(b.y - a.y));
        if (ahead) {
          f = m;
          forward = 1;
        } else {
          bk = m;
          backward = 1;
        }
      }
    }
    // Two edges are needed to cut a frame across, so with fewer the next ruler is tried.
    if (direct + forward + backward <= 1) continue;
    UCPointD s, e;
    // Both ends lie inside the frame, so the line is stretched both ways.
    if (backward && forward && direct == 0) {
      s = bk;
      e = f;
    } else if (backward && direct == 1 && !forward) {
      s = bk;
      e = d;
    } else if (forward && direct == 1 && !backward) {
      s = d;
      e = f;
    } else {
      // Any other mix is ambiguous and gives up on the whole layer; later rulers are not tried.
      return -1;
    }
    start = layerToWindow(view, rulers, s);
    end = layerToWindow(view, rulers, e);
    return r;
  }
  return -1;
}

UCPoint CRulerCutTool::StepEnd(const UCPoint &end) const {
  const CRulerCutToolParam *p = Param();
  if (!shiftDown() && !(p && p->m_angleLock)) return end;
  const tagPOINT t = ulStepLineCalc(m_press.window.x, m_press.window.y, end.x, end.y);
  return UCPoint(t.x, t.y);
}

void CRulerCutTool::OnLButtonDown(const TOOL_EVENT &e) {
  m_press = e;
  m_lineShown = 0;
  m_lastEnd = UCPoint(0, 0);
  m_lastSeen = e.window;
  if (e.view) {
    // A capture left over from an earlier drag is let go before the new one is taken.
    if (e.view->IsCaptured(nullptr)) ReleaseCapture(e.view);
    e.view->SetCapture(nullptr);
  }
  CTool::OnLButtonDown(e);
}

void CRulerCutTool::OnLButtonDrag(const TOOL_EVENT &e) {
  if (e.view && m_pressed && !(e.window == m_lastSeen)) {
    // Keeps the raw pointer position, not the stepped one, so only real movement causes a redraw.
    m_lastSeen = e.window;
    DrawRubberBand(e.view, StepEnd(e.window), 0);
  }
  CTool::OnLButtonDrag(e);
}

void CRulerCutTool::OnLButtonUp(const TOOL_EVENT &e) {
  // The capture tells whether the drag is still this tool's. If it was lost on the way, the
  // release cuts nothing.
  if (e.view && e.view->IsCaptured(nullptr)) {
    ReleaseCapture(e.view);
    if (m_pressed) {
      // The preview goes first because the cut repaints the views, and XOR over changed pixels
      // would not restore them. When erasing, the point passed is ignored in favour of m_lastEnd.
      DrawRubberBand(e.view, e.window, 1);
      ExecuteCut(e);
    }
  }
  CTool::OnLButtonUp(e);
}

void CRulerCutTool::DrawRubberBand(CPageView *view, const UCPoint &point, int erase) {
  // Without a window nothing is drawn, but the state moves on as if it had been.
  if (!view || !static_cast<HWND>(*view)) {
    m_lineShown = erase ? 0 : 1;
    m_lastEnd = erase ? UCPoint(0, 0) : point;
    return;
  }
  UCGdi *gdi = view->GetGDI();
  if (!gdi) return;
  gdi->LockPort();
  view->BeginXorDraw(gdi);
  // Cancels the old line. DrawCutLine works out the fit anew each time, so this holds only while
  // settings, zoom and rulers stay as they were when it was drawn.
  if (m_lineShown) DrawCutLine(view, *gdi, m_press.window, m_lastEnd);
  if (erase) {
    m_lastEnd = UCPoint(0, 0);
    m_lineShown = 0;
  } else {
    DrawCutLine(view, *gdi, m_press.window, point);
    m_lastEnd = point;
    m_lineShown = 1;
  }
  view->EndXorDraw(gdi);
  gdi->UnlockPort();
  view->ReleaseGDI(gdi);
}

void CRulerCutTool::DrawCutLine(CPageView *view, UCGdi &gdi, const UCPoint &start, const UCPoint &end) {
  const CRulerCutToolParam *p = Param();
  if (!p) return;
  const double dx = end.x - start.x, dy = end.y - start.y, angle = std::atan2(dy, dx);
  // A mostly horizontal line parts upper from lower frames and so takes the vertical gutter. The
  // 1% margin settles near diagonals: 100 across by 99 down is vertical, 100 by 100 horizontal.
  const UCLength &gap = std::abs(dy) * 1.01 < std::abs(dx) ? p->m_cutIntervalVert : p->m_cutIntervalHorz;
  const int gapPx = windowPixels(view, gap);
  const int width = std::max(2, windowPixels(view, p->m_cutLineWidth));
  UCPointD s(start.x, start.y), t(end.x, end.y);
  if (longEnough(s, t)) {
    QVPageDocument *page = view->GetPageDocument();
    for (int n = 0; QVLayer *layer = GetTargetLayer(page, n); ++n) {
      UCPointD a(start.x, start.y), b(end.x, end.y);
      const int r = FindCutRuler(view, layer, a, b);
      if (r >= 0) {
        // There is no break here, so the last layer that fits decides the line, as in ExecuteCut.
        s = UCPointD(ulDouble2Int(a.x), ulDouble2Int(a.y));
        t = UCPointD(ulDouble2Int(b.x), ulDouble2Int(b.y));
      } else if (r == -2) {
        s = UCPointD(start.x, start.y);
        t = UCPointD(end.x, end.y);
        break;
      }
    }
  }
  // Half the gutter at right angles to the line. With a gap of 20, a line to the right gets the
  // offset (0,10) and a line straight down (-10,0).
  const int ox = static_cast<int>(-gapPx * std::sin(angle) / 2), oy = static_cast<int>(gapPx * std::cos(angle) / 2);
  const int sx = static_cast<int>(s.x), sy = static_cast<int>(s.y), tx = static_cast<int>(t.x),
            ty = static_cast<int>(t.y);
  gdi.DrawLine(sx + ox, sy + oy, tx + ox, ty + oy, width, 0);
  // When the pen is as wide as the gutter or wider, one line is enough; two would overlap and
  // cancel each other under XOR.
  if (width < gapPx) gdi.DrawLine(sx - ox, sy - oy, tx - ox, ty - oy, width, 0);
}

void CRulerCutTool::ExecuteCut(const TOOL_EVENT &e) {
  CPageView *view = e.view;
  CRulerCutToolParam *p = Param();
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  if (!p || !handler || !page || CountTargetLayers(page) == 0) return;
  const UCPoint end = StepEnd(e.window);
  const UCPointD start(m_press.window.x, m_press.window.y), finish(end.x, end.y);
  // With a chosen layer only that one is cut, along the fitted line. While it is null, the line as
  // drawn is tried on every target.
  QVLayer *chosen = nullptr;
  if (longEnough(start, finish)) {
    for (int n = 0; QVLayer *layer = GetTargetLayer(page, n); ++n) {
      UCPointD a = start, b = finish;
      const int r = FindCutRuler(view, layer, a, b);
      if (r >= 0) {
        chosen = layer;
      } else if (r == -2) {
        chosen = nullptr;
        break;
      }
    }
  }
  auto group = std::make_unique<CDoItemMulti>(handler);
  group->SetNameById(kUndoName);
  for (int n = 0; QVLayer *layer = GetTargetLayer(page, n); ++n) {
    if (chosen && layer != chosen) continue;
    auto *rulers = dynamic_cast<QVRulerFunction *>(layer);
    if (!rulers) continue;
    UCPointD a = start, b = finish;
    // The fit is computed again because the search above kept only the layer, not the moved
    // points.
    const int r = layer == chosen ? FindCutRuler(view, layer, a, b) : -1;
    // Created before the cut so that it can hold the rulers as they were; SaveAfter adds the new
    // state once the cut has succeeded.
    auto record = std::make_unique<CDoItemRuler>(handler, layer);
    const int inFolder = layer->GetLayerType() != QVKIND_FRAME_FOLDER ? 1 : 0;
    int alert = 0, done = 0;
    UCTArray<UCPointD> line;
    UCPointD la = windowToLayer(view, rulers, a), lb = windowToLayer(view, rulers, b);
    if (r < 0) {
      line.Add(la);
      line.Add(lb);
      done = rulers->CutRuler(line, p->m_cutIntervalHorz, p->m_cutIntervalVert, p->m_useLineWidth, p->m_cutLineWidth,
                              inFolder, &alert, -1);
      if (done == 0) {
        // A line stopping short of a frame's edges still cuts it when lengthened by a gap.
        const double angle = std::atan2(lb.y - la.y, lb.x - la.x);
        const double resolution = layer->GetResolution();
        // Lengthens by the larger gutter at each end: with 30, a line from (100,50) to (400,50)
        // becomes (70,50) to (430,50).
        const double grow = std::max(p->m_cutIntervalHorz.GetAsPixelD(resolution),
                                     p->m_cutIntervalVert.GetAsPixelD(resolution));
        line.SetSize(0);
        line.Add(UCPointD(la.x - grow * std::cos(angle), la.y - grow * std::sin(angle)));
        line.Add(UCPointD(lb.x + grow * std::cos(angle), lb.y + grow * std::sin(angle)));
        done = rulers->CutRuler(line, p->m_cutIntervalHorz, p->m_cutIntervalVert, p->m_useLineWidth,
                                p->m_cutLineWidth, inFolder, &alert, -1);
      }
    } else {
      // The fitted ends lie right on the frame's edges, so the line is extended by its own length
      // both ways to cross them clearly: (100,50) to (300,50) becomes (-100,50) to (500,50).
      // Passing r names the ruler that was fitted.
      line.Add(UCPointD(2 * la.x - lb.x, 2 * la.y - lb.y));
      line.Add(UCPointD(2 * lb.x - la.x, 2 * lb.y - la.y));
      done = rulers->CutRuler(line, p->m_cutIntervalHorz, p->m_cutIntervalVert, p->m_useLineWidth, p->m_cutLineWidth,
                              inFolder, &alert, r);
    }
    // Any other result drops the record, so only layers that were really cut enter the undo group.
    if (done != 1) continue;
    record->SaveAfter();
    group->AddChild(record.release());
    if (layer->GetLayerType() == QVKIND_FRAME_FOLDER) {
      const UCPoint wa(static_cast<int>(a.x), static_cast<int>(a.y)), wb(static_cast<int>(b.x), static_cast<int>(b.y));
      // Works into the same group, so that splitting the folder is undone together with the cut.
      SeparateFrameFolder(handler, page, layer, group.get(), CutDirection(wa, wb));
    }
    layer->PushModify();
  }
  // Nothing was cut, so the group is freed here and history gets no empty step.
  if (group->GetChildCount() == 0) {
    handler->UpdateAllViews(0xFE, kUpdateLayers, nullptr);
    return;
  }
  handler->GetDoManager()->AddItem(group.release());
  ToolBroadcast(kCutEvent, 0, nullptr);
  handler->UpdateAllViews(0, kUpdateBoth, nullptr);
}
