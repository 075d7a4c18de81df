// The page handler's free transform: starting it on the page's target layers, ending it, and waiting for
// its end from code that placed something through it.
#include <memory>

#include "app/dialogs/transformproperty.h"
#include "app/filters/filterdlgdata.h"
#include "app/palettes/propertypalette.h"
#include "app/palettes/propertyselectviews.h"
#include "app/shell/baseapp.h"
#include "app/view/filtersmartdraw.h"
#include "app/view/pageeditview.h"
#include "app/view/pageview.h"
#include "app/view/pageviewrefresh.h"
#include "app/view/readimageinfo.h"
#include "app/view/selectarea.h"
#include "app/view/transform.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "platform/win/winuser.h"

namespace {

constexpr unsigned kAlertNoTarget = 0x808001acu;

// Every page view of the handler's page; the given view too when no window holds it yet.
template <class Do>
void ForEachView(CPageDocHandler *handler, CPageView *given, Do act) {
  bool seen = false;
  for (CPageWindow *w = GetActivePageWindow(); w; w = GetNextPageWindow(w)) {
    if (w->GetPageDocHandler() != handler || !w->GetPageView()) continue;
    CPageView *v = w->GetPageView();
    seen = seen || v == given;
    act(v);
  }
  if (given && !seen) act(given);
}

CPropertyPalette *PropertyPaletteOf() {
  CBaseApp *app = GetApp();
  return app ? dynamic_cast<CPropertyPalette *>(app->FindPalette(PALETTE_PROPERTY)) : nullptr;
}

void NoTarget(CPageView *view) {
  UCAlert alert;
  alert.SetAlertID(kAlertNoTarget, 0);
  alert.doAlert(view && view->IsCreated() ? static_cast<HWND>(*view) : nullptr);
}

// Mask `from` of the selection copied whole into mask `to`, its bounds recomputed.
void CopyMask(CSelectArea *selection, CTransform &t, int from, int to) {
  QVLayer *a = selection->GetLayer(from), *b = selection->GetLayer(to);
  if (!a || !b || !a->GetOffscreenImage() || !b->GetOffscreenImage()) return;
  t.RestoreLayerFromCopy(a, b, 0);
  selection->UpdateBounds(nullptr, to);
}

void ClearMask(CSelectArea *selection, int index) {
  QVLayer *mask = selection->GetLayer(index);
  if (mask && mask->GetOffscreenImage()) mask->GetOffscreenImage()->DestroyAllBlock();
  selection->SetRect(UCRect(0, 0, 0, 0), index);
}

}  // namespace

void CPageDocHandler::SetReadImageInfo(CReadImageInfo *info) {
  if (info == m_readImageInfo) return;
  delete m_readImageInfo;
  m_readImageInfo = info;
  if (info) info->handler = this;
}

int CPageDocHandler::StartTransform(CPageView *view, int mode, int perspective, int redraw, int noUI,
                                    const UCPoint * /*point*/, int recordUndo, const int *antiAlias,
                                    const int *keepInPlace) {
  if (m_transform) return 1;
  QVLayerArray *layers = m_document ? m_document->GetLayerArray() : nullptr;
  QVLayerPtrArray targets;
  if (layers) layers->GetTransformTargetLayer(targets, 0);
  if (!targets.GetSize()) {
    NoTarget(view);
    return 0;
  }
  std::unique_ptr<CTransform> t(new CTransform(view));
  CSelectArea *selection = GetSelectArea();
  if (selection && selection->GetState() != 0) {
    selection->MatchSecondMask();
    CopyMask(selection, *t, 0, 1);
  }
  t->SetMode(mode);
  t->SetPerspectiveMode(perspective);
  const CPropertyTransformData settings;
  t->SetAntiAlias(antiAlias ? *antiAlias : settings.AntiAlias);
  t->SetKeepInPlace(keepInPlace ? *keepInPlace : settings.NotDeleteOrg, 0);
  try {
    if (!t->Begin(targets, recordUndo, 0, noUI)) {
      NoTarget(view);
      return 0;
    }
  } catch (const UCException &) {
    return 0;
  }
  m_transform = t.release();
  ForEachView(this, view, [](CPageView *v) {
    v->SetHideSelectArea(1);
    v->SetSelectionMaskValid(0);
  });
  // The frame and its handles are drawn with the view's overlay: without this they would wait for the
  // first step of the transform.
  if (redraw && view) {
    CPageViewRefresh batch(view);
    batch.Begin();
    batch.AddRect(m_transform->GetBeginRect());
    batch.redrawOverlay = 1;
    batch.Flush();
  }
  // The property palette shows the transform's values while it runs.
  // The property palette offers the transform's values on a tab of its own; the keys stay with the
  // page, where Enter and Escape end the transform.
  if (!noUI)
    if (CPropertyPalette *palette = PropertyPaletteOf()) palette->Update(0, nullptr);
  return 1;
}

void CPageDocHandler::EndTransform(int apply, int quiet) {
  CTransform *t = m_transform;
  if (!t) return;
  CSelectArea *selection = GetSelectArea();
  if (t->GetFilter()) {
    if (apply) SaveDistortionDither(t->GetFilter()->ditherSwitch);
    t->EndFilter(apply, quiet);
  } else {
    if (apply && !m_readImageInfo) {
      t->RenderFinalLayers();
      if (selection && selection->GetState() != 0) CopyMask(selection, *t, 1, 0);
    }
    t->End(apply, quiet);
  }
  if (selection) ClearMask(selection, 1);
  m_transform = nullptr;
  CPropertyPalette *palette = PropertyPaletteOf();
  const int shown = palette && palette->GetTransformView() && palette->GetTransformView()->TransformEnded(t);
  CPageView *view = t->GetView();
  delete t;
  // Ended from the page: the palette leaves the transform's values.
  if (shown) palette->Update(0, nullptr);
  ForEachView(this, view, [](CPageView *v) {
    v->SetHideSelectArea(0);
    v->SetSelectionMaskValid(0);
  });
  if (m_document && m_document->GetCurrentLayer())
    m_document->GetLayerArray()->SetCurrentLayer(m_document->GetCurrentLayer(), 0, 0);
}

int CPageDocHandler::WaitTransform() {
  MSG msg;
  while (m_transform) {
    if (!GetMessageA(&msg, nullptr, 0, 0)) {
      // The quit goes on to the loop that waits for it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return 0;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 1;
}
