#include <cstdint>

#include "app/canvas/bitmapcontrol.h"
#include "app/canvas/pageresizecontrol.h"
#include "app/canvas/rulercontrol.h"
#include "app/canvas/rulermanipulator.h"
#include "app/canvas/textframecontrol.h"
#include "app/controls/resourceid.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "common/window/ucgdi.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"

namespace {

constexpr int kRulerBarDepth = 22;

// Stores the option and redraws with the code when it changed.
int SetOption(CPageView *view, int32_t &field, int on, int code) {
  if (field == on) return on;
  field = on;
  view->Update(code, nullptr);
  return on;
}

bool ShownAndFree(QVLayer *layer) { return layer->IsEssentialVisibility() && !layer->IsEssentialLocked(); }

}  // namespace

// ---- display options

int CPageView::SetShowStoryName(int on) { return SetOption(this, showStoryName, on, PAGEVIEW_UPDATE_ALL); }
int CPageView::SetShowPageNumber(int on) { return SetOption(this, showPageNumber, on, PAGEVIEW_UPDATE_ALL); }
int CPageView::SetShowNombre(int on) { return SetOption(this, showNombre, on, PAGEVIEW_UPDATE_ALL); }
int CPageView::SetShowFrameArea(int on) { return SetOption(this, showFrameArea, on, PAGEVIEW_OVERLAY); }
int CPageView::SetShowRulerLayers(int on) { return SetOption(this, rulerControlEnabled, on, PAGEVIEW_OVERLAY); }
int CPageView::SetShowTextArea(int on) { return SetOption(this, showTextArea, on, PAGEVIEW_OVERLAY); }
int CPageView::SetFrameLineOption(int on) { return SetOption(this, frameLineOption, on, PAGEVIEW_OVERLAY); }
int CPageView::SetFitOnResize(int on) { return SetOption(this, fitOnResize, on, PAGEVIEW_OVERLAY); }


// ---- option bits

void CPageView::SetViewFlag(unsigned bit, int on, int refresh) {
  const uint32_t mask = 1u << bit;
  if (mask == 4) {
    SetShowRulerManipulator(on, 1);
    return;
  }
  if (on) {
    // The masked test equals 1 only for bit 0: every other bit is set again and redrawn.
    if (TestViewFlags(mask) == static_cast<uint32_t>(on)) return;
    viewFlags |= mask;
  } else {
    if (!(viewFlags & mask)) return;
    viewFlags &= ~mask;
  }
  if (refresh == 1) Update(PAGEVIEW_OVERLAY, nullptr);
}

void CPageView::SetShowRulerControl(int on, int refresh) {
  if ((on != 0) == (TestFlag(6) != 0)) return;
  viewFlags = on ? viewFlags | 0x40u : viewFlags & ~0x40u;
  if (refresh == 1) Update(PAGEVIEW_OVERLAY, nullptr);
}

void CPageView::SetRulerControlEnabled(int on) {
  rulerControlEnabled = on;
  Update(PAGEVIEW_OVERLAY, nullptr);
}

void CPageView::SetShowSelectLauncher(int on, int refresh) {
  if ((on != 0) == (TestFlag(8) != 0)) return;
  viewFlags = on ? viewFlags | 0x100u : viewFlags & ~0x100u;
  if (refresh == 1) Update(PAGEVIEW_OVERLAY, nullptr);
}

void CPageView::SetShowRulerManipulator(int on, int refresh) {
  if ((on != 0) == (IsShowRulerManipulator() != 0)) return;
  if (!on) {
    viewFlags &= ~0x4u;
  } else {
    if (auto *m = static_cast<CRulerManipulator *>(controlLayers[PAGEVIEW_CONTROL_RULER_MANIPULATOR])) {
      const double b = BaseResolution(), o = OffsetResolution();
      if (b > 0 && o > 0) {
        const UCPoint body = m->GetBody();
        UCPoint window;
        PageToWindowPoint(window, static_cast<int>(body.x * b / o), static_cast<int>(body.y * b / o));
        UCRect view;
        GetViewRect(view, 1);
        if (!view.PtInRect(window)) {
          // The centre of the rectangle's size, not moved by the ruler bars before it.
          UCPoint page;
          WindowToPagePoint(page, view.Width() / 2, view.Height() / 2);
          m->SetBody(UCPoint(static_cast<int>(page.x * o / b), static_cast<int>(page.y * o / b)));
        }
      }
      m->LayoutHandles(this);
    }
    viewFlags |= 0x4u;
  }
  if (refresh == 1) Update(PAGEVIEW_OVERLAY, nullptr);
}

UCPoint CPageView::GetArrowKeyMoveOffset(CPageView *view, int key, int shift, int control, int alt) {
  (void)alt;
  UCPoint step(0, 0);
  if (view && view->docHandler) view->docHandler->GetArrowKeyOffset(key, shift, control, &step);
  return step;
}

int CPageView::UpdateLayerControls(int refresh) {
  QVPageDocument *page = GetPageDocument();
  if (!page) return 0;
  ReleaseGoneControlLayers(0);
  QVLayerArray *layers = page->GetLayerArray();
  QVLayer *current = layers ? layers->GetCurrentLayer() : nullptr;

  auto *text = static_cast<CTextFrameControl *>(controlLayers[PAGEVIEW_CONTROL_TEXT_FRAME]);
  if (!text) return 1;
  const uint32_t kind = current ? current->GetLayerType() : 0;
  // While a text or balloon is edited the page shows a working balloon in its place, and the handles
  // work on that; nothing is recorded until the editing ends.
  QVLayer *preview = GetPreviewLayer();
  auto *working = preview && (kind == QVKIND_TEXT || kind == QVKIND_TEXT_FRAME_V4)
                      ? dynamic_cast<QVTextFrameV4Layer *>(preview) : nullptr;
  if (working) {
    if (text->GetBalloon() != working) {
      text->SetBalloon(working, this, 0);
      text->SetAutoFit(kind == QVKIND_TEXT ? 0 : working->GetAutoFit());
    }
    SetViewFlag(3, 1, refresh);
  } else if (kind == QVKIND_TEXT && ShownAndFree(current)) {
    text->SetBalloon(nullptr, this, 0);
    text->SetTextLayer(current, this, 1);
    SetViewFlag(3, 1, refresh);
  } else if (kind == QVKIND_TEXT_FRAME_V4 && ShownAndFree(current)) {
    text->SetBalloon(current, this, 1);
    auto *balloon = dynamic_cast<QVTextFrameV4Layer *>(current);
    text->SetAutoFit(balloon ? balloon->GetAutoFit() : 0);
    SetViewFlag(3, 1, refresh);
  } else {
    SetViewFlag(3, 0, refresh);
  }

  auto *resize = static_cast<CPageResizeControl *>(controlLayers[PAGEVIEW_CONTROL_PAGE_RESIZE]);
  if (!resize) return 1;
  QVLayer *bound = nullptr;
  if (current && (kind == QVKIND_FRAME_FOLDER || QVFolderLayer::LayerTo3DLTLayer(current))) {
    if (ShownAndFree(current)) bound = current;
  } else if (current && Target()) {
    bound = Target();
  }
  if (bound) {
    resize->SetTarget(page, bound);
    SetViewFlag(4, 1, refresh);
  } else {
    SetViewFlag(4, 0, refresh);
  }
  return 1;
}

void CPageView::NotifyRulerControls() {
  ReleaseGoneControlLayers(0);
  if (auto *rulers = static_cast<CRulerControlMng *>(controlLayers[PAGEVIEW_CONTROL_RULER_MANAGER]))
    rulers->Sync(this);
}

// ---- a control that holds the capture

int CPageView::OnCapturedControlMove(const UCPoint &pt) {
  if (capturedControl < 0 || busy) return 0;
  ReleaseGoneControlLayers(1);
  CBitmapControl *c = controlLayers[capturedControl];
  const UCPoint page = ControlPoint(pt);
  if (!c || c->OnDrag(page, this) != 1) return 0;
  CResourceID id;
  c->OnHover(page, 1, &id, this);
  // The id names its module: the resource library's cursors are not the program's.
  if (m_hWnd && id.IsValid()) {
    CCursor cursor(m_hWnd);
    if (cursor.Load(id)) cursor.SetCursor(nullptr);
  }
  return 1;
}

int CPageView::OnCapturedControlRelease(const UCPoint &pt) {
  if (capturedControl < 0) return 0;
  ReleaseGoneControlLayers(1);
  CBitmapControl *c = controlLayers[capturedControl];
  const int answer = c && !busy ? c->OnRelease(ControlPoint(pt), this) : 0;
  capturedControl = -1;
  return answer;
}

// ---- XOR feedback

void CPageView::BeginXorDraw(UCGdi *gdi) {
  UCRect view;
  GetViewRect(view, 1);
  HRGN clip = CreateRectRgn(view.left, view.top, view.right, view.bottom);
  xorRegions.Add(clip);
  gdi->PushRgn(clip);
  // The library's xor mix, so that drawing a band twice gives the pixels back.
  gdi->PushROP(6);
}

void CPageView::EndXorDraw(UCGdi *gdi) {
  gdi->PopROP();
  gdi->PopRgn();
  const int n = xorRegions.GetSize();
  if (n == 0) return;
  DeleteObject(xorRegions[n - 1]);
  xorRegions.RemoveAt(n - 1);
}

// ---- ruler bars and window messages

int CPageView::IsInRulerBar(int x, int y, int vertical) {
  if (!showRuler) return 0;
  UCRect view;
  GetViewRect(view, 1);
  UCRect band = view;
  if (vertical == 1)
    band.left -= kRulerBarDepth;
  else
    band.top -= kRulerBarDepth;
  const UCPoint p(x, y);
  return band.PtInRect(p) && !view.PtInRect(p);
}

int CPageView::OnLButtonDown(POINT pt, int doubleClick) {
  // A click on the page gives it the keys, also in a document window that was active already: the
  // arrow keys then move what the click took.
  if (m_hWnd && ::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
  if (showRuler && (IsInRulerBar(pt.x, pt.y, 1) || IsInRulerBar(pt.x, pt.y, 0))) {
    OnRulerBarPress(pt);
    return 1;
  }
  return CBaseWindow::OnLButtonDown(pt, doubleClick);
}

void CPageView::OnDestroy() {
  ::KillTimer(m_hWnd, 16000);
  ::KillTimer(m_hWnd, 16001);
  CBaseWindow::OnDestroy();
}

int CPageView::DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  if (msg == WM_MOUSEACTIVATE) {
    // The document window is activated first, so that its activation does not take the focus back.
    result = ::DefWindowProcA(m_hWnd, msg, wParam, lParam);
    ::SetFocus(m_hWnd);
    return 1;
  }
  if (msg == WM_TIMER) {
    OnTimer(static_cast<int>(wParam));
    result = 0;
    return 1;
  }
  return CBaseWindow::DefProc(msg, wParam, lParam, result);
}

int CPageView::OnEraseBkgnd(HDC dc) {
  UCGdi gdi(dc);
  gdi.LockPort();
  UCRect client;
  GetClientRect(client);
  // Ordinary views paint every pixel themselves; only a change of size is worth noting.
  if (isNavigator || client.Width() != eraseRect.Width() || client.Height() != eraseRect.Height()) {
    if (isNavigator) gdi.RectFill(client, 0xC8C8C8);
    eraseRect = client;
  }
  gdi.UnlockPort();
  gdi.Detach();
  return 1;
}
