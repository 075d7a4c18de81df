/*
 * Shows one browse item in a pane, loading it on a worker thread and drawing it on the window's
 * thread. SetItem stops the worker, empties the pane and starts a load; the worker fills its
 * result slots and posts a message, on which TakeResult moves the result into the pane. A tone is
 * then rendered into an offscreen image at the current scale and pan, while a picture is kept as
 * loaded. RebuildBitmap composes either into a bitmap that OnPaint copies to the screen, so a
 * change shows only after render, rebuild and invalidate, in that order.
 */
#include "app/materials/materialimageview.h"

#include <iterator>

#include "app/controls/basecontrol.h"
#include "app/controls/controlnotifyfrom.h"
#include "app/controls/popupwindow.h"
#include "app/controls/shareduiresources.h"
#include "app/controls/sliderbutton.h"
#include "app/fileio/fpiimagereader.h"
#include "app/materials/browseitem.h"
#include "app/materials/materialfolderinfo.h"
#include "app/shell/baseapp.h"
#include "app/tools/brushrender.h"
#include "app/tools/qvfpimanager.h"
#include "app/windows/pagewindow.h"
#include "common/window/ucgdi.h"
#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/render/qvbitmap.h"
#include "core/tones/qvtone.h"
#include "core/tones/qvtonedraw.h"
#include "core/tones/qvtoneworkdata.h"
#include "platform/res/qvres.h"

namespace {

// Must stay ascending, since NextPresetScale takes the first match from either end. The outer
// values equal kMinScale and kMaxScale, so stepping cannot leave the range SetScale accepts.
constexpr double kPresets[] = {5.0, 6.3, 12.5, 25.0, 33.3, 50.0, 66.7, 100.0};
// Thumbnail size in pixels for material kinds not made at the pane's size; RebuildBitmap fits the
// result to the pane later.
constexpr int kLoosePreview = 640;
constexpr int kPreviewCursor = 136;
constexpr int kZoomInImage = 0, kZoomOutImage = 1;

struct Deleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using Image = std::unique_ptr<UCVOffscreen, Deleter>;

// Without an application the image pointer is null, and the button is still created.
BUTTONRESINFO SharedImage(int index) {
  BUTTONRESINFO d;
  d.flags = BBR_SHARED;
  CBaseApp *app = GetApp();
  CSharedUIResources *shared = app ? app->GetSharedUIResources() : nullptr;
  d.shared = shared ? shared->GetButtonImage(index) : nullptr;
  return d;
}

// Null when there is no plug-in manager, the path is empty or no module reads the file.
QVFPIModule *ReaderOf(const UCFilePath &path) {
  QVFPIManager *plugins = GetFilePlugIns();
  return plugins && !path.IsEmpty() ? plugins->GetFPIModule(path, QVFPI_TYPE_READ) : nullptr;
}

bool Previewed(CBrowseItem &item) { return item.IsTone() || item.IsMaterial() || item.IsPlugInImage(); }

}  // namespace

// ---- the worker

CImagePreviewThread::CImagePreviewThread() : m_item(std::make_unique<CBrowseItem>()) {}

// The thread works on this object's members, so it must have ended before they are destroyed.
CImagePreviewThread::~CImagePreviewThread() { Stop(); }

int CImagePreviewThread::Start(const CBrowseItem &item, HWND window, SIZE area) {
  // The old run has to be over before the item, window and stop counter it reads are overwritten.
  Stop();
  *m_item = item;
  m_window = window;
  m_area = area;
  m_stop.store(0);
  // Running from the request on, so that a stop or a check made before the thread is scheduled sees it.
  m_running.store(1);
  if (CreateThread()) return 1;
  m_running.store(0);
  return 0;
}

void CImagePreviewThread::Stop() {
  if (IsCreateThread()) {
    // Raising the counter only asks; Work sees it through the abort object and again at its end.
    // The wait below is what guarantees that the thread no longer touches the slots, so the
    // results can be dropped. A message already posted may still arrive, and TakeResult then finds
    // nothing.
    if (m_running.load()) m_stop.fetch_add(1);
    WaitForSignal();
    CloseThread();
  }
  DropResults();
}

void CImagePreviewThread::DropResults() {
  delete m_tone;
  m_tone = nullptr;
  UCVOffscreen::DeleteOffscreen(m_picture);
  m_picture = nullptr;
}

// Ownership passes to the caller. The slot is cleared so that a later DropResults does not delete
// the tone a second time.
QVTone *CImagePreviewThread::TakeTone() {
  QVTone *tone = m_tone;
  m_tone = nullptr;
  return tone;
}

UCVOffscreen *CImagePreviewThread::TakePicture() {
  UCVOffscreen *picture = m_picture;
  m_picture = nullptr;
  return picture;
}

int CImagePreviewThread::RunThread(void *) {
  const bool done = Work();
  // Told only once it has finished with the result slots, which the pane then reads.
  m_running.store(0);
  if (done) ::PostMessageA(m_window, MATERIALPREVIEW_MESSAGE, 0, 0);
  return 0;
}

// Results are built in local owners and reach the slots only at the very end, so an abort, a
// failure or an exception leaves both slots null and frees whatever was half made.
bool CImagePreviewThread::Work() {
  ICFPIAbort abort(&m_stop);
  std::unique_ptr<QVTone> tone;
  Image picture;
  try {
    CBrowseItem &item = *m_item;
    if (item.IsMaterial()) {
      MATERIALFOLDERINFO *material = item.GetMaterialInfo();
      if (material && material->descriptorPath.IsExistence()) {
        if (material->materialKind == MATERIAL_KIND_IMAGE) {
          picture.reset(material->ReadImage(&abort, nullptr));
        } else if (IsFixedPreviewKind(material->materialKind)) {
          // Fixed kinds are made at the picture size the pane had when the load began.
          picture.reset(material->MakeThumbnail(m_area.cx, m_area.cy, 0, &abort, nullptr));
        } else {
          picture.reset(material->MakeThumbnail(kLoosePreview, kLoosePreview, 0, &abort, nullptr));
        }
      }
    } else if (item.IsTone()) {
      if (QVTone *source = item.GetTone()) {
        // The image data is read into a copy, which can be handed to the pane and outlive the
        // item.
        tone = std::make_unique<QVTone>(*source);
        UCFilePath file;
        // Only a failed read of an existing file discards the tone; one without a file on disk is
        // still shown from its settings.
        if (tone->GetDocumentFilePath(file) && file.IsExistence() && !tone->ReadImageInfo(0, &abort)) tone.reset();
      }
    } else if (item.IsPlugInImage()) {
      const UCFilePath &path = item.GetPath();
      if (QVFPIModule *module = path.IsExistence() ? ReaderOf(path) : nullptr)
        picture.reset(CFPIImageReader(module).Read(path, MATERIAL_DEFAULT_RESOLUTION, &abort));
    }
  } catch (...) {
    // Nothing may escape the thread function, so any exception simply counts as no result.
    tone.reset();
    picture.reset();
  }
  // The counter is read once more because a load may finish just as a stop is asked for; its
  // result is then dropped here and no message is posted.
  if (m_stop.load() != 0 || (!tone && !picture)) return false;
  m_tone = tone.release();
  m_picture = picture.release();
  return true;
}

// ---- the pane

CMaterialImageView::CMaterialImageView() : m_work(std::make_unique<QVToneWorkData>()), m_item(std::make_unique<CBrowseItem>()) {
  m_lock.Initialize();
}

CMaterialImageView::~CMaterialImageView() {
  // The worker goes first, and the lock last, because ClearShown still enters it.
  m_worker.Stop();
  ClearShown();
  UCVOffscreen::DeleteOffscreen(m_toneImage);
  m_bitmap.Destroy();
  m_lock.Delete();
}

int CMaterialImageView::CreateWindowHandle(HWND parent, const RECT *rect) {
  const RECT r = rect ? *rect : RECT{0, 0, 200, 200};
  return UCWWindowImplT<UCWindow>::Create(parent, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, nullptr, r.left,
                                          r.top, r.right - r.left, r.bottom - r.top);
}

// A client 172 high leaves a picture area of 150 above the 22-pixel strip. A client no higher than
// the strip gives height 0, which the drawing methods take as nothing to do.
RECT CMaterialImageView::GetPictureRect() const {
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  client.bottom = client.bottom > kStripHeight ? client.bottom - kStripHeight : 0;
  return client;
}

void CMaterialImageView::ResetControls() {
  DeleteAllControls();
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // The buttons are 20 high in a strip of 22, so they start 2 pixels below the picture area.
  // OnSize repeats these offsets and must be changed along with them.
  const int top = client.bottom - 20;
  AddBitmapButton(kLarger, 2, top, 20, 20, 4101, SharedImage(kZoomInImage), 0);
  AddBitmapButton(kSmaller, 22, top, 20, 20, 4102, SharedImage(kZoomOutImage), 0);
  CSliderButton *slider = AddSliderButton(kScaleSlider, 90, top, 20, 20, 4103);
  // The edit field is a child window rather than one of the controls deleted above, so it is
  // created once and kept through later resets.
  if (!m_edit.IsValid()) {
    m_edit.Create(m_hWnd, 44, top, 44, 18, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, kScaleEdit);
    // A child window draws in the screen's bold system face unless it is given the palettes' own.
    ::SendMessageA(HWND(m_edit), WM_SETFONT, reinterpret_cast<WPARAM>(GetSharedUIFont(0)), 0);
    m_edit.SetNumberRange(1.0, kMaxScale, kMinScale, kDefaultScale, 1, "%.1f");
    m_edit.SetUnitText("%");
  }
  if (slider && slider->GetSlider()) {
    // The slider counts in tenths of a percent: its range is 50 to 1000, and a scale of 25 %
    // stands at 250. OnControlNotify converts with the same factor.
    slider->GetSlider()->SetRange(static_cast<int>(kMaxScale * 10), static_cast<int>(kMinScale * 10),
                                  static_cast<int>(m_scale * 10));
    slider->GetSlider()->m_pageStep = 100;
    slider->GetSlider()->LinkEdit(&m_edit, 1);
  }
  m_edit.SetDouble(m_scale, "%.1f");
  // Scaling applies to tones only; a fitted picture leaves these controls disabled.
  EnableScaleControls(m_tone != nullptr);
  const RECT area = GetPictureRect();
  UCVOffscreen::DeleteOffscreen(m_toneImage);
  m_toneImage = UCVOffscreen::CreateOffscreen(24);
  if (m_toneImage && area.right > 0 && area.bottom > 0)
    m_toneImage->Create(ucGetVirtualMemory(), area.right, area.bottom, MATERIAL_DEFAULT_RESOLUTION);
  RebuildBitmap();
  CBaseWindow::ResetControls();
}

void CMaterialImageView::EnableScaleControls(int enable) {
  for (int id : {kLarger, kSmaller, kScaleSlider}) EnableControl(id, enable, 1);
  if (m_edit.IsValid()) ::EnableWindow(m_edit, enable ? TRUE : FALSE);
}

void CMaterialImageView::ClearShown() {
  // The lock covers replacing the shown objects, as RebuildBitmap holds it while drawing from
  // them.
  UCCriticalSectionAutoLeave hold(&m_lock);
  delete m_tone;
  m_tone = nullptr;
  UCVOffscreen::DeleteOffscreen(m_picture);
  m_picture = nullptr;
}

int CMaterialImageView::SetItem(CBrowseItem *item) {
  // The worker is stopped before the pane is cleared, so no result of the former item can turn up
  // afterwards. Pan and drawing work data start anew for each item, while the scale carries over.
  StopPreview();
  ClearShown();
  m_work = std::make_unique<QVToneWorkData>();
  m_pan = UCPoint(0, 0);
  if (m_hWnd) {
    EnableScaleControls(0);
    RebuildBitmap();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  if (!item || !Previewed(*item)) return 0;
  *m_item = *item;
  // A hidden pane only remembers the item and still returns 1; a later StartPreview loads it.
  if (m_hWnd && ::IsWindowVisible(m_hWnd)) StartPreview();
  return 1;
}

int CMaterialImageView::StartPreview() {
  StopPreview();
  // The item may have vanished from disk since it was chosen; the pane then stays empty.
  if (!m_item->Exists()) return 0;
  const RECT area = GetPictureRect();
  return m_worker.Start(*m_item, m_hWnd, SIZE{area.right, area.bottom});
}

void CMaterialImageView::StopPreview() { m_worker.Stop(); }

// Comparisons are strict, so a scale that is itself a preset moves on to its neighbour. From 30,
// up gives 33.3 and down gives 25; from 100, up finds nothing and returns 100.
double CMaterialImageView::NextPresetScale(double scale, int up) {
  if (up) {
    for (double p : kPresets)
      if (p > scale) return p;
  } else {
    for (int i = static_cast<int>(std::size(kPresets)) - 1; i >= 0; --i)
      if (kPresets[i] < scale) return kPresets[i];
  }
  return scale;
}

void CMaterialImageView::SetScale(double percent) {
  if (percent < kMinScale || percent > kMaxScale) return;
  // Kept even when no tone is shown, so that the next tone appears at this scale.
  m_scale = percent;
  if (m_tone && m_hWnd) {
    RenderTone();
    RebuildBitmap();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  if (m_edit.IsValid()) m_edit.SetDouble(m_scale, "%.1f");
}

void CMaterialImageView::TakeResult() {
  // A message of a request replaced meanwhile: the worker's own message follows its run.
  if (m_worker.IsRunning() || !m_worker.HasResult()) return;
  {
    UCCriticalSectionAutoLeave hold(&m_lock);
    delete m_tone;
    UCVOffscreen::DeleteOffscreen(m_picture);
    // At most one of the two is non-null, since Work makes either a tone or a picture. The pane
    // owns them from here on.
    m_tone = m_worker.TakeTone();
    m_picture = m_worker.TakePicture();
  }
  if (m_tone) {
    // Rendering comes before RebuildBitmap, which copies the finished tone image and does not draw
    // the tone itself.
    RenderTone();
    EnableScaleControls(1);
  }
  RebuildBitmap();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CMaterialImageView::RenderTone() {
  const RECT area = GetPictureRect();
  if (!m_tone || area.right <= 0 || area.bottom <= 0) return;
  double resolution = MATERIAL_DEFAULT_RESOLUTION;
  // The active page's resolution is used where there is one, so the dots are sized as they would
  // be on that page.
  if (CPageWindow *window = GetActivePageWindow())
    if (QVPageDocument *page = window->GetPageDocument()) resolution = page->GetBaseResolution();
  // The image is reused while size and resolution stay the same, as during a drag, and made again
  // when either changes.
  if (!m_toneImage || m_toneImage->GetWidth() != area.right || m_toneImage->GetHeight() != area.bottom ||
      m_toneImage->GetResolution() != resolution) {
    UCVOffscreen::DeleteOffscreen(m_toneImage);
    m_toneImage = UCVOffscreen::CreateOffscreen(24);
    if (!m_toneImage) return;
    m_toneImage->Create(ucGetVirtualMemory(), area.right, area.bottom, resolution);
  }
  const UCRect all(0, 0, area.right, area.bottom);
  m_toneImage->RectFill(all, 0, UCVOffscreen::ccrWhite24Bit);
  // White dots are shown on black, black dots on white.
  if ((m_tone->GetSpotColor() & 0xFFFFFF) == 0xFFFFFF) m_toneImage->RectFill(all, 0, 0);
  QVTone::_DRAWPARAM param{};
  param.target = m_toneImage;
  param.blockRect = tagRECT{0, 0, area.right, area.bottom};
  // The pan offset, in pixels, shifts the origin of the dot pattern; the image itself stays in
  // place.
  param.toneOrigin = tagPOINTD{double(m_pan.x), double(m_pan.y)};
  param.zoom = m_scale;
  param.resolution = resolution;
  param.opacity = 256;
  param.renderMode = 1;
  param.lineRevision = m_tone->IsLineRevision();
  param.lineRevisionDpi = m_tone->GetLineRevisionDpi();
  // The same work data is passed for every draw of an item, and SetItem replaces it so that
  // nothing carries over to the next.
  QVToneDraw().Draw(&param, m_tone, m_work.get(), 0, 0);
}

void CMaterialImageView::RebuildBitmap() {
  const RECT area = GetPictureRect();
  if (!m_hWnd || area.right <= 0 || area.bottom <= 0) return;
  // Created again only when the picture area has changed size; otherwise the old bitmap is painted
  // over.
  if (!m_bitmap.IsValid() || m_bitmap.GetWidth() != area.right || m_bitmap.GetHeight() != area.bottom)
    m_bitmap.Create(m_hWnd, area.right, area.bottom, 32, 1);
  UCGdi *gdi = m_bitmap.GetGDI(m_hWnd);
  if (!gdi) return;
  gdi->RectFill(area, ::GetSysColor(COLOR_BTNFACE));
  {
    // Held for the whole drawing, so that the tone or picture cannot be deleted halfway through.
    UCCriticalSectionAutoLeave hold(&m_lock);
    if (m_tone && m_toneImage) {
      QVBitmap::DrawOffscreenToGDI(gdi, 0, 0, m_toneImage->GetWidth(), m_toneImage->GetHeight(), m_toneImage, 0, 0,
                                   m_toneImage->GetWidth(), m_toneImage->GetHeight(), 0);
    } else if (m_picture) {
      UCRect fit;
      fit.CalcDestRect(tagRECT{0, 0, m_picture->GetWidth(), m_picture->GetHeight()}, area);
      QVBitmap::DrawOffscreenToGDI(gdi, fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top, m_picture, 0, 0,
                                   m_picture->GetWidth(), m_picture->GetHeight(), 1);
    }
  }
  // The edge is drawn last, over the outermost pixels of the picture.
  RECT frame = area;
  ::DrawEdge(*gdi, &frame, BDR_SUNKENOUTER, BF_RECT | BF_SOFT);
  m_bitmap.ReleaseGDI(gdi);
}

void CMaterialImageView::Update(int hint, void *param) {
  CBaseWindow::Update(hint, param);
  RebuildBitmap();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CMaterialImageView::OnPaint() {
  RECT damaged{};
  // Read before the base class paints, because finishing a paint validates the window and empties
  // the update rectangle.
  const BOOL any = ::GetUpdateRect(m_hWnd, &damaged, FALSE);
  CBaseWindow::OnPaint();
  if (!any || !m_bitmap.IsValid()) return;
  const RECT area = GetPictureRect();
  RECT part;
  if (!::IntersectRect(&part, &area, &damaged)) return;
  // A window DC is not clipped to the damaged region, which is why only the intersection computed
  // above is copied.
  HDC dc = ::GetDC(m_hWnd);
  HDC from = ::CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(from, static_cast<HBITMAP>(m_bitmap));
  ::BitBlt(dc, part.left, part.top, part.right - part.left, part.bottom - part.top, from, part.left, part.top, SRCCOPY);
  ::SelectObject(from, old);
  ::DeleteDC(from);
  ::ReleaseDC(m_hWnd, dc);
}

// Only the control strip is filled. OnPaint covers the picture area from the bitmap, and erasing
// it first would make it flicker; returning 1 tells Windows that the background is done.
int CMaterialImageView::OnEraseBkgnd(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  RECT strip = client;
  strip.top = GetPictureRect().bottom;
  HBRUSH face = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
  ::FillRect(dc, &strip, face);
  ::DeleteObject(face);
  return 1;
}

void CMaterialImageView::OnSize(int width, int height) {
  CBaseWindow::OnSize(width, height);
  const int top = height - 20;
  MoveControl(kLarger, 2, top, 0);
  MoveControl(kSmaller, 22, top, 0);
  MoveControl(kScaleSlider, 90, top, 0);
  if (m_edit.IsValid()) ::MoveWindow(m_edit, 44, top, 44, 18, TRUE);
  // A tone has to be rendered for the new size, whereas a picture is only fitted again by
  // RebuildBitmap.
  if (m_tone) RenderTone();
  RebuildBitmap();
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

int CMaterialImageView::OnLButtonDown(POINT pt, int doubleClick) {
  const RECT area = GetPictureRect();
  if (!m_tone || !::PtInRect(&area, pt)) return CBaseWindow::OnLButtonDown(pt, doubleClick);
  // GetAsyncKeyState reports physical buttons, so with swapped buttons the logical left one is the
  // physical right one.
  const int button = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  POINT start{}, last{};
  ::GetCursorPos(&start);
  last = start;
  const UCPoint from = m_pan;
  // The drag is followed by polling until the button is released. Posted messages wait meanwhile,
  // so each step paints at once through UpdateWindow.
  while (::GetAsyncKeyState(button) & 0x8000) {
    POINT now{};
    ::GetCursorPos(&now);
    if (now.x != last.x || now.y != last.y) {
      last = now;
      // Measured from the press and not added up step by step, so no movement is lost: a press at
      // (60, 60) and a cursor at (67, 57) shift the starting pan by (7, -3).
      m_pan = UCPoint(from.x + (now.x - start.x), from.y + (now.y - start.y));
      RenderTone();
      RebuildBitmap();
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      ::UpdateWindow(m_hWnd);
    }
    ::Sleep(1);
  }
  return 1;
}

void CMaterialImageView::OnMouseMove(POINT pt) {
  CBaseWindow::OnMouseMove(pt);
  const RECT area = GetPictureRect();
  HCURSOR cursor = nullptr;
  // The preview cursor appears only where a drag would pan, that is over a shown tone.
  if (m_tone && ::PtInRect(&area, pt)) cursor = ::LoadCursorA(qvResGetModule(), MAKEINTRESOURCEA(kPreviewCursor));
  ::SetCursor(cursor ? cursor : ::LoadCursorA(nullptr, IDC_ARROW));
}

void CMaterialImageView::OnDestroy() {
  // Stopped while the window still exists, so the worker cannot post to a destroyed handle.
  m_worker.Stop();
  CBaseWindow::OnDestroy();
}

int CMaterialImageView::OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) {
  if (!control) return 0;
  const int id = control->GetID();
  if (!sent && code == 0 && (id == kLarger || id == kSmaller)) {
    SetScale(NextPresetScale(m_scale, id == kLarger));
    return 1;
  }
  if (id != kScaleSlider || !record) return CBaseWindow::OnControlNotify(control, sent, code, record);
  auto *slider = static_cast<CPopupSlider *>(static_cast<CONTROLNOTIFYFROM *>(record)->from);
  if (!slider) return 1;
  // On opening, the slider is set to the current scale; the added half rounds instead of
  // truncating, so 33.3 becomes 333. A change comes back divided by 10.
  if (code == POPUPNOTIFY_OPENING) slider->SetPos(static_cast<int>(m_scale * 10 + 0.5), 1);
  else if (code == POPUPNOTIFY_CHANGED) SetScale(slider->GetPos() / 10.0);
  return 1;
}

int CMaterialImageView::DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  if (msg == MATERIALPREVIEW_MESSAGE) {
    TakeResult();
    result = 0;
    return 1;
  }
  if (msg == WM_COMMAND && LOWORD(wParam) == kScaleEdit && HIWORD(wParam) == EN_CHANGE) {
    result = 0;
    // The field also reports text the program writes into it, so a change counts only while the
    // field has the focus. A half-typed value such as "3" is below the minimum and SetScale
    // ignores it.
    if (m_tone && ::GetFocus() == static_cast<HWND>(m_edit)) {
      double value = 0;
      if (m_edit.GetDouble(value, 0)) SetScale(value);
    }
    return 1;
  }
  return CBaseWindow::DefProc(msg, wParam, lParam, result);
}
