/*
 * Runs the four setting pages of a tone: plain halftone, gradation, image and mosaic. Each page
 * copies the tone's values into its controls in UpdateControls and writes user edits straight back
 * into the same tone, calling Changed after most of them. While a page fills its controls it
 * raises the updating flag on the shared m_control, so that its own writes can be told from the
 * user's. DataToControls sets ranges and lists and has to come before values are shown. The image
 * page also imports pictures, turning other formats into a temporary JPEG first.
 */
#include "app/dialogs/tonechildctrls.h"

#include <algorithm>
#include <new>

#include "app/dialogs/fpidialog.h"
#include "app/fileio/fpiimagereader.h"
#include "app/fileio/psdfile.h"
#include "app/commands/layerrecords.h"
#include "app/dialogs/controlresize.h"
#include "app/dialogs/tonesettingctrl.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/tools/qvfpimanager.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/uccursor.h"
#include "common/window/ucgdi.h"
#include "core/documents/qvpageinfo.h"
#include "core/render/qvbitmap.h"
#include "core/render/qvimageconvert.h"
#include "core/tones/qvtone.h"
#include "core/tones/qvtonelayer.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulerror.h"

namespace {

// The string and data arrays run in parallel: entry i of one labels entry i of the other, and the
// length is passed to FillList by hand, so an added choice changes both arrays and the call.
// Pictures offer 4 where gradations offer 3.
constexpr int kGradShapeStrings[2] = {10151, 10152};
constexpr int kGradShapeData[2] = {1, 2};
constexpr int kGradRepeatStrings[3] = {10153, 10154, 10155};
constexpr int kGradRepeatData[3] = {1, 2, 3};
constexpr int kImageRepeatStrings[3] = {10153, 10154, 10157};
constexpr int kImageRepeatData[3] = {1, 2, 4};

HWND MainWindow() {
  CBaseApp *app = GetApp();
  return app ? app->GetMainWindow() : nullptr;
}

// Repeat modes a picture tiles by; anything else tiles plainly.
int32_t PictureRepeat(intptr_t data) { return data == 1 || data == 2 || data == 4 ? static_cast<int32_t>(data) : 1; }

// The 1-bit picture as 8 bits: set bits become opaque, the rest keeps what a new image holds.
UCVOffscreen *EightBitsOf(UCVOffscreen *one) {
  // The new image has the size and resolution of the old one and is returned to the caller, who
  // frees it with DeleteOffscreen. The source is left as it was.
  UCVOffscreen *eight = UCVOffscreen::CreateOffscreen(8);
  eight->Create(ucGetVirtualMemory(), one->GetWidth(), one->GetHeight(), one->GetResolution());
  // The locks are declared before the pins, so on leaving the pins are released first, while the
  // images are still locked.
  UCVOffscreenAutoLock readLock(one, 0), writeLock(eight, 1);
  UCVOffscreenBlockPins from(one), to(eight);
  const int w = one->GetWidth(), h = one->GetHeight(), size = UCVOffscreen::kBlockSize;
  for (int by = 0; by < h; by += size)
    for (int bx = 0; bx < w; bx += size) {
      // An address is good only to the end of its block, so each row is cut there and at the image
      // edge. If blocks were 256 wide, an image of 600 would give runs of 256, 256 and 88.
      const int bw = std::min(size, w - bx);
      for (int y = by; y < std::min(by + size, h); ++y) {
        const unsigned char *src = from.Address(bx, y);
        unsigned char *dst = to.Address(bx, y);
        // A row without an address on either side is skipped and keeps what the new image holds.
        if (!src || !dst) continue;
        // Pixels are packed with the leftmost in the highest bit: x = 10 is byte 1, shifted right
        // by 5.
        for (int x = 0; x < bw; ++x)
          if (((src[x >> 3] >> (7 - (x & 7))) & 1) != UCVOffscreen::cbNotTransmit1Bit)
            dst[x] = UCVOffscreen::cbNotTransmit8Bit;
      }
    }
  return eight;
}

// Inverts in place, so 0 becomes 255 and 200 becomes 55; a second call restores the picture. It
// treats one byte as one pixel, so the image has to be 8-bit. Rows without an address are skipped.
void Invert(UCVOffscreen *image) {
  UCVOffscreenAutoLock lock(image, 1);
  UCVOffscreenBlockPins pins(image);
  const int w = image->GetWidth(), h = image->GetHeight(), size = UCVOffscreen::kBlockSize;
  for (int by = 0; by < h; by += size)
    for (int bx = 0; bx < w; bx += size) {
      const int bw = std::min(size, w - bx);
      for (int y = by; y < std::min(by + size, h); ++y)
        if (unsigned char *row = pins.Address(bx, y))
          for (int x = 0; x < bw; ++x) row[x] = static_cast<unsigned char>(255 - row[x]);
    }
}

}  // namespace

// ---- plain halftone: density

void CWToneLineCtrl::AttachControls() { AttachControl(kDensity, m_density); }

int CWToneLineCtrl::DataToControls() {
  m_density.InitInt(m_hWnd, kDensitySlider, 100, 0, 30, 0, VALUE_UNIT_PERCENT);
  m_density.SetSliderPageStep(5);
  return 1;
}

void CWToneLineCtrl::UpdateControls() {
  if (!Tone() || !m_hWnd) return;
  // The former value is put back rather than 0, so a caller that was already updating stays in
  // that state after this returns.
  const int updating = Updating();
  m_control->SetUpdating(1);
  m_density.SetInt(Tone()->GetDensity());
  m_control->SetUpdating(updating);
}

void CWToneLineCtrl::UpdateEnable() { m_density.Enable(!ReadOnly()); }

// The number itself is dropped, since OnEditChanged has already stored it; only whether the field
// holds a usable value counts.
int CWToneLineCtrl::Validate(HWND) {
  int i = 0;
  return m_density.GetInt(i, 1);
}

// Text that does not read as a number in range leaves the tone at its last good density. The
// comparison keeps Changed from firing when the text changes but the value does not, as from 30 to
// 030.
void CWToneLineCtrl::OnEditChanged(int id) {
  int i = 0;
  if (id == kDensity && m_density.GetInt(i, 0) && i != Tone()->GetDensity()) {
    Tone()->SetDensity(i);
    Changed();
  }
}

// ---- gradation: shape, repeat and curve

void CWToneGradCtrl::AttachControls() {
  AttachControl(kFlatness, m_flatness);
  AttachControl(kRepeatSize, m_repeatSize);
}

int CWToneGradCtrl::DataToControls() {
  FillList(kShape, kGradShapeStrings, kGradShapeData, 2);
  FillList(kRepeat, kGradRepeatStrings, kGradRepeatData, 3);
  m_flatness.InitDoubleRange(m_hWnd, kFlatnessSlider, DoubleRange(1000.0, 0.1, 100.0), 0, VALUE_UNIT_PERCENT, "%.1f", 1);
  m_flatness.SetSliderPageStep(500);
  m_repeatSize.InitDoubleRange(m_hWnd, kRepeatSizeSlider, DoubleRange(50.0, 0.1, 5.0), 0, VALUE_UNIT_NONE, "%.2f", 2);
  m_repeatSize.SetUnitText("cm");
  m_repeatSize.SetSliderPageStep(100);
  m_repeatSize.SetSliderLineStep(10);
  // The graph takes the first id from 1000 up that no control of this child uses.
  m_graphId = 1000;
  while (::GetDlgItem(m_hWnd, m_graphId)) ++m_graphId;
  // The placeholder in the template only marks where the graph goes. Its rectangle is taken and it
  // is hidden, so that it does not show behind the graph.
  HWND place = FindDlgItem(kGraphPlace);
  const RECT spot = ucwChildRect(m_hWnd, place);
  if (place) ::ShowWindow(place, SW_HIDE);
  // If the graph cannot be made the page still works, because the other methods test GetGraph for
  // null before using it.
  if (m_graph.Create(m_hWnd, m_graphId, spot)) {
    CCurveGraphCtrl *graph = m_graph.GetGraph();
    graph->m_xMin = graph->m_yMin = 0;
    graph->m_xMax = graph->m_yMax = 255;
    // The same limit sizes the point arrays in UpdateControls and OnCommand, so the graph must not
    // hold more points than they do.
    graph->m_maxPoints = kMaxPoints;
    ::ShowWindow(m_graph, SW_SHOW);
  }
  return 1;
}

void CWToneGradCtrl::UpdateControls() {
  QVTone *tone = Tone();
  if (!tone || !m_hWnd) return;
  const int updating = Updating();
  m_control->SetUpdating(1);
  SelectData(kShape, tone->GetGradationType());
  SelectData(kRepeat, tone->GetRepeatType());
  m_flatness.SetDouble(tone->GetCircleFlatness(), "%.1f");
  m_repeatSize.SetDouble(tone->GetRepeatSize(), "%.2f");
  if (CCurveGraphCtrl *graph = m_graph.GetGraph()) {
    POINT points[kMaxPoints];
    // Points beyond kMaxPoints are not shown, which keeps the copy inside the array.
    const int n = std::min<int>(tone->GetCtrlPointCount(), kMaxPoints);
    // The graph's vertical axis runs opposite to the stored one. A stored y of 200 is shown as 55,
    // and OnCommand turns 55 back into 200, so both places have to keep the same flip.
    for (int i = 0; i < n; ++i) points[i] = POINT{tone->GetCtrlPointPtr()[i].x, 255 - tone->GetCtrlPointPtr()[i].y};
    graph->SetPoints(points, n);
    m_graph.UpdateGraph();
  }
  m_control->SetUpdating(updating);
  // Comes after the shape is selected, because UpdateEnable reads the shape from the list and not
  // from the tone.
  UpdateEnable();
}

void CWToneGradCtrl::UpdateEnable() {
  const int on = !ReadOnly();
  EnableItem(kShape, on);
  EnableItem(kRepeat, on);
  m_repeatSize.Enable(on);
  if (CCurveGraphCtrl *graph = m_graph.GetGraph()) graph->SetEnabled(on);
  if (static_cast<HWND>(m_graph)) ::EnableWindow(m_graph, on ? TRUE : FALSE);
  // Flatness can be edited only with the second shape (data 2) selected.
  m_flatness.Enable(on && SelectedData(kShape) == 2);
}

int CWToneGradCtrl::Validate(HWND) {
  double d = 0;
  // Checking stops at the first bad field, so the repeat size is not looked at while the flatness
  // is wrong.
  return m_flatness.GetDouble(d, 1) && m_repeatSize.GetDouble(d, 1) ? 1 : 0;
}

// Rewrites the size alone, so text being typed in the flatness field is not disturbed.
void CWToneGradCtrl::RefreshSizeField() {
  if (!Tone() || !m_hWnd) return;
  const int updating = Updating();
  m_control->SetUpdating(1);
  m_repeatSize.SetDouble(Tone()->GetRepeatSize(), "%.2f");
  m_control->SetUpdating(updating);
}

// Maps a slider to the edit field it drives; 0 means the slider is not one of this page's.
int CWToneGradCtrl::EditOfSlider(int slider) const {
  return slider == kFlatnessSlider ? kFlatness : slider == kRepeatSizeSlider ? kRepeatSize : 0;
}

void CWToneGradCtrl::OnEditChanged(int id) {
  QVTone *tone = Tone();
  double d = 0;
  if (id == kFlatness && m_flatness.GetDouble(d, 0) && d != tone->GetCircleFlatness()) {
    tone->SetCircleFlatness(d);
    Changed();
  } else if (id == kRepeatSize && m_repeatSize.GetDouble(d, 0) && d != tone->GetRepeatSize()) {
    tone->SetRepeatSize(d);
    Changed();
  }
}

void CWToneGradCtrl::OnCommand(int id, int code) {
  QVTone *tone = Tone();
  if (code == CBN_SELCHANGE && (id == kShape || id == kRepeat)) {
    const intptr_t data = SelectedData(id);
    // A negative value means no entry is selected, and the tone is left as it is.
    if (data < 0) return;
    if (id == kShape) tone->SetGradationType(static_cast<int32_t>(data));
    else tone->SetRepeatType(static_cast<int32_t>(data));
    // The new shape may have switched the flatness field on or off.
    UpdateEnable();
    Changed();
  } else if (id == m_graphId && code == 2) {
    POINT points[kMaxPoints];
    // The graph is the source here: the tone's whole curve is replaced by the points it now holds,
    // not just the one that moved.
    const int n = m_graph.GetGraph() ? m_graph.GetGraph()->GetPoints(points, kMaxPoints) : 0;
    tagPOINT stored[kMaxPoints];
    for (int i = 0; i < n; ++i) stored[i] = tagPOINT{points[i].x, 255 - points[i].y};
    tone->SetCtrlPoint(stored, n);
    Changed();
  }
}

// ---- image tone: picture, scale and adjustments

void CWToneImageCtrl::AttachControls() {
  AttachControl(kScale, m_scale);
  AttachControl(kBrightness, m_brightness);
  AttachControl(kContrast, m_contrast);
  AttachControl(kLoad, m_load);
}

int CWToneImageCtrl::DataToControls() {
  m_load.LoadIcon(20006, 0, qvResGetModule());
  m_scale.InitDoubleRange(m_hWnd, kScaleSlider, DoubleRange(2000.0, 10.0, 100.0), 0, VALUE_UNIT_PERCENT, "%.1f", 1);
  m_scale.SetSliderPageStep(100);
  m_brightness.InitInt(m_hWnd, kBrightnessSlider, 100, -100, 0, 0, VALUE_UNIT_NONE);
  m_brightness.SetSliderPageStep(20);
  m_contrast.InitInt(m_hWnd, kContrastSlider, 100, -100, 0, 0, VALUE_UNIT_NONE);
  m_contrast.SetSliderPageStep(20);
  FillList(kRepeat, kImageRepeatStrings, kImageRepeatData, 3);
  return 1;
}

void CWToneImageCtrl::UpdateControls() {
  QVTone *tone = Tone();
  if (!tone || !m_hWnd) return;
  const int updating = Updating();
  m_control->SetUpdating(1);
  // The scale in percent is what the tone keeps as its image resolution; 100 is a value in the
  // middle of the allowed 10 to 2000.
  m_scale.SetDouble(tone->GetImageResolution(), "%.1f");
  m_brightness.SetInt(tone->GetImageBrightness());
  m_contrast.SetInt(tone->GetImageContrast());
  SelectData(kRepeat, tone->GetRepeatType());
  ::CheckDlgButton(m_hWnd, kImageFlag, tone->GetImageToneOptimize() == 1 ? BST_CHECKED : BST_UNCHECKED);
  ::InvalidateRect(FindDlgItem(kThumbnail), nullptr, FALSE);
  m_control->SetUpdating(updating);
  UpdateEnable();
}

void CWToneImageCtrl::UpdateEnable() {
  // Scale, brightness, contrast and the check box need a picture to act on. Loading does not,
  // since it is how a tone without a picture gets one.
  const int usable = Tone() && Tone()->IsValidJPEG();
  const int on = !ReadOnly() && usable;
  EnableItem(kLoad, !ReadOnly());
  m_scale.Enable(on);
  m_brightness.Enable(on);
  m_contrast.Enable(on);
  EnableItem(kImageFlag, on);
  EnableItem(kRepeat, 1);
}

int CWToneImageCtrl::Validate(HWND) {
  double d = 0;
  int i = 0;
  if (!m_scale.GetDouble(d, 1) || !m_brightness.GetInt(i, 1) || !m_contrast.GetInt(i, 1)) return 0;
  // Good numbers are not enough: an image tone without a valid picture is refused with an alert.
  // The fields are checked first, so one problem is reported at a time.
  if (!Tone()->IsValidJPEG()) {
    UCAlert alert;
    alert.SetAlertID(TONE_ALERT_NO_PICTURE, 0);
    alert.doAlert(MainWindow());
    return 0;
  }
  return 1;
}

void CWToneImageCtrl::RefreshSizeField() {
  if (!Tone() || !m_hWnd) return;
  const int updating = Updating();
  m_control->SetUpdating(1);
  m_scale.SetDouble(Tone()->GetImageResolution(), "%.1f");
  m_control->SetUpdating(updating);
}

int CWToneImageCtrl::EditOfSlider(int slider) const {
  return slider == kScaleSlider        ? kScale
         : slider == kBrightnessSlider ? kBrightness
         : slider == kContrastSlider   ? kContrast
                                       : 0;
}

void CWToneImageCtrl::OnEditChanged(int id) {
  QVTone *tone = Tone();
  double d = 0;
  int i = 0;
  if (id == kScale && m_scale.GetDouble(d, 0) && d != tone->GetImageResolution()) {
    // The scale goes through SetScaleAnchored, while brightness and contrast are set on the tone
    // directly.
    SetScaleAnchored(d, 0);
    Changed();
  } else if (id == kBrightness && m_brightness.GetInt(i, 0) && i != tone->GetImageBrightness()) {
    tone->SetImageBrightness(i);
    Changed();
  } else if (id == kContrast && m_contrast.GetInt(i, 0) && i != tone->GetImageContrast()) {
    tone->SetImageContrast(i);
    Changed();
  }
}

void CWToneImageCtrl::OnCommand(int id, int code) {
  QVTone *tone = Tone();
  if (id == kRepeat && code == CBN_SELCHANGE) {
    // PictureRepeat turns an empty selection, or a value pictures do not offer such as 3, into 1.
    tone->SetRepeatType(PictureRepeat(SelectedData(kRepeat)));
    UpdateEnable();
    Changed();
  } else if (id == kImageFlag && code == BN_CLICKED) {
    tone->SetImageToneOptimize(::IsDlgButtonChecked(m_hWnd, kImageFlag) == BST_CHECKED ? 1 : 0);
    // This flag is announced with a message of its own in place of Changed.
    m_control->Post(TONESETTING_IMAGE_FLAG);
  } else if (id == kLoad && code == BN_CLICKED) {
    CWFPIDialog dialog(1, MainWindow(), 600);
    if (dialog.DoModal() != 1) return;
    UCFilePath path;
    dialog.GetFilePath(path, 0);
    LoadPicture(path);
  }
}

// Returns 1 when the tone has taken the picture and 0 on failure, after an alert where the error
// is known. A JPEG, judged by its extension, goes to the tone as it is; other files are read
// through a plug-in and written as a temporary JPEG, which is used instead.
int CWToneImageCtrl::LoadPicture(const UCFilePath &path) {
  QVTone *tone = Tone();
  if (!tone) return 0;
  UCWaitCursor wait;
  // Cleared first so that the last catch can tell an error raised during this load from an older
  // one; if it is still 0 there, no alert appears.
  ulSetLastError(0);
  UCFilePath temporary;
  int made = 0;
  int done = 0;
  try {
    UCFilePath source = path;
    if (!path.IsExtensionFile("jpg") && !path.IsExtensionFile("jpe") && !path.IsExtensionFile("jpeg")) {
      QVFPIManager *plugins = GetFilePlugIns();
      QVFPIModule *module = plugins ? plugins->GetFPIModule(path, QVFPI_TYPE_READ) : nullptr;
      if (!module) ucThrowError(UC_ERR_FILE_FORMAT);
      const CUserEnvironment *environment = GetApp() ? GetApp()->GetUserEnvironment() : nullptr;
      // A folder set on the page wins over the user's temporary folder; with neither, the load
      // fails before anything is written.
      const UCFilePath *folder = m_temporaryFolder ? m_temporaryFolder : environment ? &environment->GetTempFolder() : nullptr;
      if (!folder) ucThrowError(UC_ERR_FILE_FORMAT);
      temporary.GetSequencialFilePath(*folder, 2, "jpg", "qst");
      // Set before the file is written, so a JPEG left half done by a failure is removed as well.
      made = 1;
      READFILE_INFO request;
      request.path = path;
      QVToneLayer *layer = m_control->GetLayer();
      const QVPageInfo *info = layer ? layer->GetPageInfo() : nullptr;
      // The page's base resolution is used when the layer has a page; otherwise 600.
      request.resolution = info ? info->GetBaseResolution() : 600;
      UCVOffscreen *image = CFPIImageReader(module).Read(request);
      if (!image) ucThrowError(UC_ERR_FILE_FORMAT);
      if (image->GetBitCount() == 1) {
        UCVOffscreen *eight = nullptr;
        // The image is a plain pointer with no owner object, so the failure paths here and around
        // the JPEG writing free it before passing the exception on.
        try {
          eight = EightBitsOf(image);
        } catch (...) {
          UCVOffscreen::DeleteOffscreen(image);
          throw;
        }
        UCVOffscreen::DeleteOffscreen(image);
        image = eight;
      } else if (image->GetBitCount() == 8) {
        Invert(image);
      }
      try {
        qvOffscreenToJPEG(temporary, 0, image, 100);
      } catch (...) {
        UCVOffscreen::DeleteOffscreen(image);
        throw;
      }
      UCVOffscreen::DeleteOffscreen(image);
      source = temporary;
    }
    // The temporary file is deleted further down, so the tone must have read what it needs by the
    // time this call returns.
    tone->SetJPEGFilePath(source);
    UCString name, extension;
    // Taken from the path the user chose and not from source, so the tone remembers the picture's
    // own name and not that of the temporary file.
    path.GetNameAndExtension(name, extension);
    tone->SetOriginaiImageName(name);
    done = 1;
  } catch (UCException &e) {
    e.doAlert(MainWindow());
  } catch (std::bad_alloc &) {
    UCException(8, UC_ALERT_SYSTEM_ERROR).doAlert(MainWindow());
  } catch (...) {
    if (const DWORD last = ulGetLastError()) UCException(static_cast<int>(last), UC_ALERT_SYSTEM_ERROR).doAlert(MainWindow());
  }
  // Reached after success and after a handled failure alike, so the temporary file goes in both
  // cases.
  if (made && temporary.IsExistence()) temporary.Delete();
  if (!done) return 0;
  // A tone that had no picture before can now have its scale and adjustments edited.
  UpdateEnable();
  Changed();
  ::InvalidateRect(FindDlgItem(kThumbnail), nullptr, FALSE);
  return 1;
}

int CWToneImageCtrl::OnDrawItem(const DRAWITEMSTRUCT &item) {
  // Returning 0 tells the caller that the item was not drawn here.
  if (item.CtlID != kThumbnail) return 0;
  UCVOffscreen *thumbnail = Tone() && Tone()->IsValidJPEG() ? Tone()->GetJPEGThumbnail() : nullptr;
  // Painted into a memory bitmap and copied at the end, so the thumbnail does not flicker. The
  // whole thumbnail is drawn to the size of the box, and without a picture the box gets the button
  // face colour.
  UCPaintItemBuffered(item, [&](HDC memory, const RECT &box) {
    if (thumbnail) {
      UCGdi gdi(memory);
      QVBitmap::DrawOffscreenToGDI(&gdi, 0, 0, box.right, box.bottom, thumbnail, 0, 0, thumbnail->GetWidth(),
                                   thumbnail->GetHeight(), 0);
    } else {
      ::FillRect(memory, &box, ::GetSysColorBrush(COLOR_BTNFACE));
    }
    // Drawn last, so the frame lies over the edge of the picture.
    UCDrawSunkenFrame(memory, box, false);
  });
  return 1;
}

// ---- mosaic tone: adjustments

void CWToneMosaicCtrl::AttachControls() {
  AttachControl(kBrightness, m_brightness);
  AttachControl(kContrast, m_contrast);
}

int CWToneMosaicCtrl::DataToControls() {
  m_brightness.InitInt(m_hWnd, kBrightnessSlider, 100, -100, 0, 0, VALUE_UNIT_NONE);
  m_brightness.SetSliderPageStep(20);
  m_contrast.InitInt(m_hWnd, kContrastSlider, 100, -100, 0, 0, VALUE_UNIT_NONE);
  m_contrast.SetSliderPageStep(20);
  return 1;
}

// The flat box stands for the density: 0 is checked and anything else is clear. The enabled state
// is not refreshed here, as it depends on the read-only state and not on the values shown.
void CWToneMosaicCtrl::UpdateControls() {
  QVTone *tone = Tone();
  if (!tone || !m_hWnd) return;
  const int updating = Updating();
  m_control->SetUpdating(1);
  ::CheckDlgButton(m_hWnd, kFlat, tone->GetDensity() == 0 ? BST_CHECKED : BST_UNCHECKED);
  m_brightness.SetInt(tone->GetImageBrightness());
  m_contrast.SetInt(tone->GetImageContrast());
  m_control->SetUpdating(updating);
}

void CWToneMosaicCtrl::UpdateEnable() {
  const int on = !ReadOnly();
  m_brightness.Enable(on);
  m_contrast.Enable(on);
  EnableItem(kFlat, on);
}

int CWToneMosaicCtrl::Validate(HWND) {
  int i = 0;
  return m_brightness.GetInt(i, 1) && m_contrast.GetInt(i, 1) ? 1 : 0;
}

int CWToneMosaicCtrl::EditOfSlider(int slider) const {
  return slider == kBrightnessSlider ? kBrightness : slider == kContrastSlider ? kContrast : 0;
}

void CWToneMosaicCtrl::OnEditChanged(int id) {
  QVTone *tone = Tone();
  int i = 0;
  if (id == kBrightness && m_brightness.GetInt(i, 0) && i != tone->GetImageBrightness()) {
    tone->SetImageBrightness(i);
    Changed();
  } else if (id == kContrast && m_contrast.GetInt(i, 0) && i != tone->GetImageContrast()) {
    tone->SetImageContrast(i);
    Changed();
  }
}

void CWToneMosaicCtrl::OnCommand(int id, int code) {
  if (id == kFlat && code == BN_CLICKED) {
    // Only 0 or 1 is stored. A density of 30 shows as a clear box and stays 30 until the box is
    // clicked; checking and clearing it then leaves 1.
    Tone()->SetDensity(::IsDlgButtonChecked(m_hWnd, kFlat) == BST_CHECKED ? 0 : 1);
    Changed();
  }
}
