/*
 * Runs a filter plug-in on a page's raster layer and gives it function tables through which it can
 * query and render that layer and page. The outermost entry picks the current layer, the next one
 * wraps the run in an undo step, and RunFilterPlugIn builds the host record, shows the plug-in's
 * dialog and then runs the filter. During those calls the plug-in comes back through the tables
 * with untyped handles, which are cast to the page and layer objects inside the host record.
 * Positions are converted between three resolutions: the page's base, the layer's own and the one
 * in which offsets are stored.
 */
#include "app/fileio/filterplugin.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "app/history/doitem.h"
#include "app/history/doitembitmap.h"
#include "app/history/doitemsetting.h"
#include "app/history/domanager.h"
#include "app/view/pageview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucexception.h"
#include "common/dialog/ucwdialog.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/memory/uchandle.h"
#include "common/string/ucstring.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/plugins/qvlpimodule.h"

namespace {

// The undo step's name: the filter's name in the pattern.
constexpr int kUndoNameText = 5379;
constexpr int kUpdateFilter = 0x20000;

// Cuts towards zero, so 2.7 gives 2 and -2.7 gives -2. Positions left of or above the origin
// therefore move towards it, not away from it.
int32_t Trunc(double v) { return static_cast<int32_t>(std::trunc(v)); }

// The cast cannot check its argument: a handle must be a layer object that the host handed out,
// either the record's layer or the selection's mask.
CLayerForPlugIn *LayerOf(void *handle) { return static_cast<CLayerForPlugIn *>(handle); }
CPageForPlugIn *PageOf(void *handle) { return static_cast<CPageForPlugIn *>(handle); }

// The layer suite: each entry forwards to the object's own operation.
void LayerGetName(void *h, char *text, int32_t size) { LayerOf(h)->GetName(text, size); }
// Passes on the layer's transparency value as it is, without inverting it.
int32_t LayerGetOpacity(void *h) { return LayerOf(h)->GetTransparency(); }
int32_t LayerGetWidth(void *h) { return LayerOf(h)->GetWidth(); }
int32_t LayerGetHeight(void *h) { return LayerOf(h)->GetHeight(); }
void LayerGetOffset(void *h, POINT *out) {
  const UCPoint p = LayerOf(h)->GetOffset();
  if (out) *out = POINT{p.x, p.y};
}
double LayerGetResolution(void *h) { return LayerOf(h)->GetResolution(); }
void *LayerGetOffscreen(void *h) { return LayerOf(h)->GetImage(); }
// The new image belongs to the caller; null means that it could not be made.
void *LayerRender1(void *h, double resolution, const RECT *rect) { return LayerOf(h)->NewImage(resolution, rect); }
// This entry returns nothing, so RenderInto's answer ends here.
void LayerRender2(void *h, void *image, const RECT *rect) {
  LayerOf(h)->RenderInto(static_cast<QVOffscreenForPlugIn *>(image), rect);
}

// The page suite.
int32_t PageGetWidth(void *h) { return PageOf(h)->GetPageWidth(); }
int32_t PageGetHeight(void *h) { return PageOf(h)->GetPageHeight(); }
double PageGetResolution(void *h) { return PageOf(h)->GetBaseResolution(); }
// Needs both pointers, otherwise nothing is written. The result is complete before it is stored,
// so out and p may be the same point.
void PageToLayerPoint(void *h, POINT *out, const POINT *p, void *layer) {
  if (out && p) *out = PageOf(h)->PagePointToLayer(p->x, p->y, LayerOf(layer));
}
void PageToLayerRect(void *h, RECT *out, const RECT *r, void *layer) {
  if (out && r) *out = PageOf(h)->PageRectToLayer(*r, LayerOf(layer));
}
void LayerToPagePoint(void *h, POINT *out, const POINT *p, void *layer) {
  if (out && p) *out = PageOf(h)->LayerPointToPage(p->x, p->y, LayerOf(layer));
}
void LayerToPageRect(void *h, RECT *out, const RECT *r, void *layer) {
  if (out && r) *out = PageOf(h)->LayerRectToPage(*r, LayerOf(layer));
}
int32_t PageIsFrameCloseup(void *h) { return PageOf(h)->IsFrameEdit(); }
void PageGetFrameRect(void *h, RECT *out) {
  if (out) *out = PageOf(h)->GetWorkArea();
}
void *PageRender1(void *h, double resolution, const RECT *rect) { return PageOf(h)->NewPageImage(resolution, rect); }
void PageRender2(void *h, void *image, const RECT *rect) {
  PageOf(h)->RenderPageInto(static_cast<QVOffscreenForPlugIn *>(image), rect);
}
int32_t PageIsValidSelectArea(void *h) { return PageOf(h)->HasSelection(); }
int32_t PageGetSelectRect(void *h, RECT *out) { return PageOf(h)->GetSelectionBounds(out); }
// Returns the page object's own mask, not a new object, so the caller must not delete it, and a
// later call sets it again.
void *PageGetSelectArea(void *h) { return PageOf(h)->GetSelectionLayer(); }
int32_t PageIsRectangleSelectArea(void *h) { return PageOf(h)->IsSelectionRectangular(); }

// Lets the callers test one pointer for both cases, no view and a view without a document.
QVPageDocument *PageDocumentOf(CPageView *view) { return view ? view->GetDocument() : nullptr; }

// Closes on leaving a module that the run itself opened.
class ModuleScope {
 public:
  // Only remembers the module. Closing is armed by Opened, which is called after a successful
  // Open, so a module that was already open stays open for its other users.
  explicit ModuleScope(QVLPIModule *module) : m_module(module) {}
  ~ModuleScope() {
    if (m_opened) m_module->Close();
  }
  ModuleScope(const ModuleScope &) = delete;
  ModuleScope &operator=(const ModuleScope &) = delete;
  void Opened() { m_opened = 1; }

 private:
  QVLPIModule *m_module;
  int m_opened = 0;
};

// The other windows are disabled while the plug-in's dialog is up, whatever the call does.
class ModalScope {
 public:
  ModalScope() { ucwModalDlgInitialize(nullptr, 0); }
  ~ModalScope() { ucwModalDlgDestroy(nullptr); }
  ModalScope(const ModalScope &) = delete;
  ModalScope &operator=(const ModalScope &) = delete;
};

// Turns a non-zero answer from the plug-in into an exception, so that RunFilterPlugIn handles
// failures of both calls and of opening in one place.
void Check(int32_t answer) {
  if (answer != 0) ucThrowError(answer);
}

}  // namespace

// ---- the layer object

CLayerForPlugIn::~CLayerForPlugIn() = default;

// The size counts the terminating zero. With size 8, "Background" arrives as "Backgro"; strncpy
// alone would leave it without an end, hence the explicit zero in the last place.
void CLayerForPlugIn::GetName(char *buffer, int32_t size) {
  if (!buffer || size <= 0) return;
  // The conditional makes a temporary string, which the const reference keeps alive until the
  // function returns.
  const UCString &name = m_layer ? m_layer->GetName() : UCString();
  std::strncpy(buffer, name.GetStr(), static_cast<size_t>(size));
  buffer[size - 1] = '\0';
}

int32_t CLayerForPlugIn::GetTransparency() { return m_layer ? m_layer->GetTransparency() : 0; }
int32_t CLayerForPlugIn::GetWidth() { return m_layer ? m_layer->GetWidth() : 0; }
int32_t CLayerForPlugIn::GetHeight() { return m_layer ? m_layer->GetHeight() : 0; }
UCPoint CLayerForPlugIn::GetOffset() { return m_layer ? m_layer->GetOffset() : UCPoint(); }
double CLayerForPlugIn::GetResolution() { return m_layer ? m_layer->GetResolution() : 0; }

// Divisor for the stored offsets in the page conversions. It is 0 without a layer, and the
// conversions then return their point unchanged.
double CLayerForPlugIn::GetOffsetResolution() {
  if (!m_layer) return 0;
  // The layer's own when set, else its document's.
  return m_layer->GetOffsetResolution() != 0 ? m_layer->GetOffsetResolution()
                                             : m_layer->GetDocumentOffsetResolution();
}

// Points the member image at the layer's current pixels on each call. The result is never null,
// but without a layer it holds no image; it belongs to this object.
QVOffscreenForPlugIn *CLayerForPlugIn::GetImage() {
  m_image.Attach(m_layer ? m_layer->GetOffscreenImage() : nullptr);
  return &m_image;
}

// Draws the layer into the target, with rect given in page pixels at the base resolution. Returns
// 0 when image, layer or page is missing or rendering fails, and 1 when drawn or when nothing
// falls inside the image.
int32_t CLayerForPlugIn::RenderInto(QVOffscreenForPlugIn *target, const RECT *rect) {
  UCVOffscreen *image = target ? target->GetImage() : nullptr;
  QVPageDocument *page = PageDocumentOf(m_view);
  if (!image || !m_layer || !page) return 0;
  const QVPageInfo &info = *page->GetPageInfo();
  const double base = info.GetBaseResolution(), res = image->GetResolution();
  // Offsets are stored in their own resolution; where the page sets none, the base resolution
  // stands in for it.
  const double offset = info.GetOffsetResolution() > 0 ? info.GetOffsetResolution() : base;
  UCRect area;
  UCPoint origin;
  if (rect) {
    // The rect's size and position go separate ways: the size becomes an area at the image's top
    // left corner, the position becomes the render origin. With base 600, an image at 150 and
    // offsets at 300, a rect from 400 to 1200 gives an area 200 wide and an origin of 200.
    area = UCRect(0, 0, Trunc((rect->right - rect->left) * res / base), Trunc((rect->bottom - rect->top) * res / base));
    origin = UCPoint(Trunc(rect->left * offset / base), Trunc(rect->top * offset / base));
  } else {
    area = UCRect(0, 0, Trunc(info.GetWidthAsPixel() * res / base), Trunc(info.GetHeightAsPixel() * res / base));
  }
  // Keeps the render inside the image when the scaled area is larger. An empty area counts as
  // success and leaves the image as it was.
  area &= image->GetRect();
  if (area.IsRectEmpty()) return 1;
  // Remembered because colourising is switched off for this render only; both ways out below put
  // it back.
  const int colourised = m_layer->IsColorize();
  m_layer->Colorize(0);
  try {
    // Lives inside the try, so the image is unlocked before the colourising state is restored, on
    // success and on error.
    UCVOffscreenAutoLock lock(image, 1);
    _RENDERLAYERINFO render;
    render.targetRect = area;
    render.origin = origin;
    m_layer->Render(image, m_view, render);
  } catch (...) {
    // A render error ends here as 0 and does not unwind through the plug-in that made the call.
    m_layer->Colorize(colourised);
    return 0;
  }
  m_layer->Colorize(colourised);
  return 1;
}

// Makes a 32-bit image owned by the caller, or returns null for a missing layer, a resolution of 0
// or less, or a failed render. Without a rect the size comes from the layer: 400 pixels at 200,
// asked for at 100, give 200.
QVOffscreenForPlugIn *CLayerForPlugIn::NewImage(double resolution, const RECT *rect) {
  if (!m_layer || resolution <= 0 || m_layer->GetResolution() <= 0) return nullptr;
  const double w = rect ? rect->right - rect->left : m_layer->GetWidth();
  const double h = rect ? rect->bottom - rect->top : m_layer->GetHeight();
  auto image = std::make_unique<QVOffscreenForPlugIn>();
  try {
    const double scale = resolution / m_layer->GetResolution();
    if (!image->Create(Trunc(w * scale), Trunc(h * scale), 32, resolution)) return nullptr;
    // Set before Clear, which fills with it, so that places the layer does not cover have a
    // defined colour.
    image->GetImage()->SetClearColor(static_cast<uint32_t>(0x00FFFFFF));
    image->Clear();
    // The unique pointer still owns the image here and frees it on this return; ownership passes
    // on only at the release below.
    if (!RenderInto(image.get(), rect)) return nullptr;
  } catch (...) {
    return nullptr;
  }
  return image.release();
}

// ---- the page object

int32_t CPageForPlugIn::GetPageWidth() {
  QVPageDocument *page = PageDocumentOf(m_view);
  return page ? page->GetPageInfo()->GetWidthAsPixel() : 0;
}

int32_t CPageForPlugIn::GetPageHeight() {
  QVPageDocument *page = PageDocumentOf(m_view);
  return page ? page->GetPageInfo()->GetHeightAsPixel() : 0;
}

double CPageForPlugIn::GetBaseResolution() {
  QVPageDocument *page = PageDocumentOf(m_view);
  return page ? page->GetPageInfo()->GetBaseResolution() : 0;
}

// Scales the page point and the layer's offset to the layer's resolution and subtracts. With base
// 600, layer 300, offsets at 600 and an offset of 100, page x 500 becomes 250 - 50 = 200.
POINT CPageForPlugIn::PagePointToLayer(int32_t x, int32_t y, CLayerForPlugIn *layer) {
  const double B = GetBaseResolution(), L = layer ? layer->GetResolution() : 0;
  const double O = layer ? layer->GetOffsetResolution() : 0;
  // Also covers a null layer, whose resolution counts as 0, before the offset is read and before
  // any division.
  if (B <= 0 || L <= 0 || O <= 0) return POINT{x, y};
  const UCPoint o = layer->GetOffset();
  return POINT{Trunc(x * L / B - o.x * L / O), Trunc(y * L / B - o.y * L / O)};
}

// The way back adds the offset in page pixels: with the same numbers, layer x 200 becomes 400 +
// 100 = 500. Cutting makes the round trip inexact, as page x 501 also becomes 200 and returns as
// 500.
POINT CPageForPlugIn::LayerPointToPage(int32_t x, int32_t y, CLayerForPlugIn *layer) {
  const double B = GetBaseResolution(), L = layer ? layer->GetResolution() : 0;
  const double O = layer ? layer->GetOffsetResolution() : 0;
  if (B <= 0 || L <= 0 || O <= 0) return POINT{x, y};
  const UCPoint o = layer->GetOffset();
  // Point and offset are cut separately, as in GetWorkArea: two parts of 1.5 give 2, not 3.
  // Cutting the sum instead would shift results by a pixel against the frame rectangle.
  return POINT{Trunc(x * B / L) + Trunc(o.x * B / O), Trunc(y * B / L) + Trunc(o.y * B / O)};
}

// Converts the two corners independently, so the width can depend on the position. At half scale
// without an offset, 0 to 3 becomes 0 to 1, while 1 to 4 becomes 0 to 2.
RECT CPageForPlugIn::PageRectToLayer(const RECT &r, CLayerForPlugIn *layer) {
  const POINT a = PagePointToLayer(r.left, r.top, layer), b = PagePointToLayer(r.right, r.bottom, layer);
  return RECT{a.x, a.y, b.x, b.y};
}

RECT CPageForPlugIn::LayerRectToPage(const RECT &r, CLayerForPlugIn *layer) {
  const POINT a = LayerPointToPage(r.left, r.top, layer), b = LayerPointToPage(r.right, r.bottom, layer);
  return RECT{a.x, a.y, b.x, b.y};
}

int32_t CPageForPlugIn::IsFrameEdit() {
  QVLayer *target = m_view ? m_view->GetTargetLayer() : nullptr;
  return target && dynamic_cast<QVBitmapLayer *>(target) ? 1 : 0;
}

// Gives the frame's area in page pixels while a bitmap layer is the view's target, and the whole
// page otherwise. With base 600, a frame at 300, offsets at 600, a left edge of 10 and an offset
// of 50, the result's left is 20 + 50 = 70.
RECT CPageForPlugIn::GetWorkArea() {
  const RECT page{0, 0, GetPageWidth(), GetPageHeight()};
  // IsFrameEdit comes first because it also proves that the view is there before it is used.
  auto *folder = IsFrameEdit() ? dynamic_cast<QVBitmapLayer *>(m_view->GetTargetLayer()) : nullptr;
  QVPageDocument *doc = PageDocumentOf(m_view);
  if (!folder || !doc || folder->GetResolution() <= 0) return page;
  const double B = GetBaseResolution(), R = folder->GetResolution();
  const double O = doc->GetPageInfo()->GetOffsetResolution() > 0 ? doc->GetPageInfo()->GetOffsetResolution() : B;
  const UCRect a = folder->GetFrameArea();
  const UCPoint o = folder->GetOffset();
  const int32_t dx = Trunc(o.x * B / O), dy = Trunc(o.y * B / O);
  return RECT{Trunc(a.left * B / R) + dx, Trunc(a.top * B / R) + dy, Trunc(a.right * B / R) + dx,
              Trunc(a.bottom * B / R) + dy};
}

void CPageForPlugIn::RenderPageInto(QVOffscreenForPlugIn *target, const RECT *rect) {
  QVPageDocument *page = PageDocumentOf(m_view);
  UCVOffscreen *image = target ? target->GetImage() : nullptr;
  if (!page || !image) return;
  QVLayerArray shown(0);  // borrows the page's layers
  // The view chooses which layers are shown, so the plug-in's picture follows the view and not
  // simply the document's full list.
  m_view->BuildDisplayLayerArray(shown, *page->GetLayerArray(), 0);
  const UCRect area = rect ? UCRect(rect->left, rect->top, rect->right, rect->bottom) : UCRect();
  // A null area stands for no restriction; an empty rectangle is not passed in its place.
  page->RenderPreview(image, &shown, rect ? &area : nullptr, 0);
}

QVOffscreenForPlugIn *CPageForPlugIn::NewPageImage(double resolution, const RECT *rect) {
  QVPageDocument *page = PageDocumentOf(m_view);
  if (!page) return nullptr;
  QVLayerArray shown(0);
  m_view->BuildDisplayLayerArray(shown, *page->GetLayerArray(), 0);
  const UCRect area = rect ? UCRect(rect->left, rect->top, rect->right, rect->bottom) : UCRect();
  UCVOffscreen *image = page->RenderPreview(resolution, &shown, rect ? &area : nullptr, 0);
  if (!image) return nullptr;
  auto *object = new QVOffscreenForPlugIn;
  // Taken as the object's own: it goes with the object.
  object->Attach(nullptr);
  // Gives the object an image of the same size, depth and resolution, so that the copy below fits
  // it.
  object->Create(image->GetWidth(), image->GetHeight(), image->GetBitCount(), image->GetResolution());
  if (object->GetImage()) object->GetImage()->CopyAll(image);
  // The preview was made for this call and is deleted only after its pixels were copied.
  UCVOffscreen::DeleteOffscreen(image);
  return object;
}

int32_t CPageForPlugIn::HasSelection() { return m_view && m_view->HasSelection() ? 1 : 0; }

// Clears the rectangle when there is no selection, so the caller never reads old values. A null
// out is allowed when only the answer matters.
int32_t CPageForPlugIn::GetSelectionBounds(RECT *out) {
  CPageDocHandler *handler = m_view ? m_view->GetDocHandler() : nullptr;
  CSelectArea *area = handler ? handler->GetSelectArea() : nullptr;
  UCRect bounds;
  const int has = area && area->GetRect(bounds, 0);
  if (out) *out = has ? RECT{bounds.left, bounds.top, bounds.right, bounds.bottom} : RECT{0, 0, 0, 0};
  return has ? 1 : 0;
}

// The mask object is returned even without a selection; it then has no layer and reports a width
// and height of 0.
CLayerForPlugIn *CPageForPlugIn::GetSelectionLayer() {
  CPageDocHandler *handler = m_view ? m_view->GetDocHandler() : nullptr;
  CSelectArea *area = handler ? handler->GetSelectArea() : nullptr;
  m_mask.SetLayer(area ? area->GetLayer(0) : nullptr, m_view);
  return &m_mask;
}

int32_t CPageForPlugIn::IsSelectionRectangular() {
  CPageDocHandler *handler = m_view ? m_view->GetDocHandler() : nullptr;
  CSelectArea *area = handler ? handler->GetSelectArea() : nullptr;
  return area ? area->CheckRectangular() : 0;
}

// ---- the record and the run

void InitFilterRecord(FILTERPLUGIN_HOSTRECORD &host) {
  // Entries are matched by position, so their order must be that of the table's fields; the first
  // field carries the table's own size.
  host.layerSuite = QVLayerCallbacks{sizeof(QVLayerCallbacks), LayerGetName,   LayerGetOpacity,
                                     LayerGetWidth,            LayerGetHeight, LayerGetOffset,
                                     LayerGetResolution,       LayerGetOffscreen, LayerRender1,
                                     LayerRender2};
  host.pageSuite = QVPageCallbacks{sizeof(QVPageCallbacks), PageGetWidth,      PageGetHeight,
                                   PageGetResolution,       PageToLayerPoint,  PageToLayerRect,
                                   LayerToPagePoint,        LayerToPageRect,   PageIsFrameCloseup,
                                   PageGetFrameRect,        PageRender1,       PageRender2,
                                   PageIsValidSelectArea,   PageGetSelectRect, PageGetSelectArea,
                                   PageIsRectangleSelectArea};
  // Page and layer start out empty, and RunFilterPlugIn sets them only for a view or layer that it
  // was given.
  host.page.SetView(nullptr);
  host.layer.SetLayer(nullptr, nullptr);
  _FILTERRECORD *record = host.core.GetRecord();
  record->pageSuite = &host.pageSuite;
  record->layerSuite = &host.layerSuite;
}

// Returns done, cancelled or failed; errors with codes other than the plug-in's own results go on
// to the caller as exceptions. The layer's stored settings are set only after the run call has
// succeeded.
int32_t RunFilterPlugIn(QVLPIModule *module, CPageView *view, QVBitmapLayer *layer) {
  if (!module) return FILTERRUN_FAILED;
  auto host = std::make_unique<FILTERPLUGIN_HOSTRECORD>();
  InitFilterRecord(*host);
  _FILTERRECORD *record = host->core.GetRecord();
  int32_t result = FILTERRUN_FAILED;
  if (view) {
    host->page.SetView(view);
    record->page = &host->page;
  }
  if (layer) {
    host->layer.SetLayer(layer, view);
    record->layer = &host->layer;
  }
  // A layer that does not carry the module yet starts from the module's defaults.
  const bool carried = layer && layer->GetLPIModule() == module;
  // Declared outside the try because the core receives its address: it has to live through the
  // dialog and the run, and is then given to the layer.
  UCHandle settings;
  if (module->IsUseSettingParam() && layer) {
    if (carried) settings = layer->GetLPISettingParam();
    else module->CopySettingParam(settings);
    host->core.SetSettingParam(&settings);
  }
  // Stands outside the try, so a module opened here is still open while the catch block shows its
  // error.
  ModuleScope scope(module);
  try {
    if (!module->IsOpen()) {
      if (!module->Open()) ucThrowError(QVLPI_RESULT_FAILED);
      scope.Opened();
    }
    {
      // Ends with this block, so the other windows are enabled again before the filter itself
      // starts.
      ModalScope modal;
      Check(module->CallPlugIn(QVLPI_DIALOG, record));
    }
    // Any dialog result other than 1 is a cancel without an error: the filter is not run and the
    // layer and views are left alone.
    if (host->core.GetDlgResult() == 1) {
      {
        UCWaitCursor wait;
        Check(module->CallPlugIn(QVLPI_RUN, record));
      }
      if (layer) {
        // A layer that already carries the module just takes the new settings. Otherwise the
        // module is attached, with settings if there are any, unless it is of the kind that is not
        // attached.
        if (carried) layer->SetLPISettingParam(settings);
        else if (!module->IsNoAttachLayer() && settings.IsValid()) layer->SetLPIFilter(module, settings);
        else if (!module->IsNoAttachLayer()) layer->SetLPIFilter(module);
        if (QVPageDocument *page = PageDocumentOf(view)) page->PushModify();
      }
      if (CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr)
        handler->UpdateAllViews(0, kUpdateFilter, nullptr);
      result = FILTERRUN_DONE;
    } else {
      result = FILTERRUN_CANCELLED;
    }
  } catch (const UCException &e) {
    // Cancelled, failed and 0 are the outcomes handled here. Code 0 counts as failed but shows no
    // message, and for the others one is shown only if the plug-in reported an error.
    const int32_t code = e.GetErrorCode();
    if (code != QVLPI_RESULT_CANCELLED && code != QVLPI_RESULT_FAILED && code != 0) throw;
    QVErrorInfoCallbacks *error = host->core.GetErrorInfo();
    if (code != 0 && error && error->IsError()) error->ShowError(nullptr);
    result = code == QVLPI_RESULT_CANCELLED ? FILTERRUN_CANCELLED : FILTERRUN_FAILED;
  }
  return result;
}

// Collects the undo children before the run, while the layer still has its old filter and
// settings, and the pixels after it. Only a finished run reaches the undo list.
int32_t RunFilterPlugInWithUndo(QVLPIModule *module, CPageView *view, QVBitmapLayer *layer) {
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  auto group = std::make_unique<CDoItemMulti>(handler);
  UCWaitCursor wait;
  if (module && !module->IsNoAttachLayer() && layer) {
    // Attaching the module takes the layer's page filter away; the step gives it back.
    if (layer->GetFilter() && layer->GetLPIModule() != module) group->AddChild(new CDoItemLayerFilter(handler, layer));
    // Added before the run, which may replace the layer's module or settings.
    group->AddChild(new CDoItemFilterPlugIn(handler, layer));
  }
  // The step's before pixels come from the handler's backup, which may hold another layer or none.
  if (handler && layer && handler->GetLayerBackup()->GetLayer() != layer) handler->BackupLayer(layer, 1);
  const int32_t result = RunFilterPlugIn(module, view, layer);
  // Drops the group with its children, so a cancelled or failed run leaves no undo step. A null
  // module also ends here, which is why it can be used freely below.
  if (result != FILTERRUN_DONE) return result;
  // Covers the whole layer, since a filter may change pixels anywhere in it.
  if (layer) CDoItemBitmapLayer::RecordInto(group.get(), layer, UCRect(0, 0, layer->GetWidth(), layer->GetHeight()));
  UCString pattern;
  pattern.LoadStringA(kUndoNameText);
  const UCString &name = module->GetFilterName();
  std::string text = pattern.GetStr();
  // Replaces the first placeholder as plain text, so percent signs in a filter's name stay as they
  // are. A pattern "Use %s" with the name "Blur" gives "Use Blur"; one without a placeholder is
  // used unchanged.
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name.GetStr());
  group->SetName(text.c_str());
  CDoManager *manager = handler ? handler->GetDoManager() : nullptr;
  // Without a manager the group is freed, and the run still counts as done.
  if (!manager) return result;
  manager->AddItem(group.release());
  return result;
}

namespace {

// Finds the one layer a filter may work on: the page's current layer, if it can be drawn on and is
// of the raster kind. The kind is tested besides the cast, so bitmap layers of other kinds are
// refused.
QVBitmapLayer *DrawableRaster(CPageView *view) {
  QVPageDocument *page = PageDocumentOf(view);
  QVLayerArray *layers = page ? page->GetLayerArray() : nullptr;
  QVLayer *layer = layers ? layers->GetCurrentLayer() : nullptr;
  if (!layer || !layer->CanDrawing() || layer->GetLayerType() != QVKIND_RASTER_V3) return nullptr;
  return dynamic_cast<QVBitmapLayer *>(layer);
}

}  // namespace

// Uses the same test as the run below, so the two agree as long as the current layer stays the
// same.
int CanRunFilterPlugIn(CPageView *view) { return DrawableRaster(view) ? 1 : 0; }

// Looks the layer up again instead of relying on an earlier check, and fails before any dialog is
// shown if there is none.
int32_t RunFilterPlugInOnCurrentLayer(QVLPIModule *module, CPageView *view) {
  QVBitmapLayer *layer = DrawableRaster(view);
  if (!module || !layer) return FILTERRUN_FAILED;
  return RunFilterPlugInWithUndo(module, view, layer);
}
