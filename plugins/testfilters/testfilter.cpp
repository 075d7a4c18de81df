// A filter plug-in for the host's tests, built once per variant: its information, whether it keeps
// settings (four bytes, serialised as a count and the bytes), whether it hands over an icon, and which
// selector fails. It reaches the host through the filter kit, as plug-ins do.
#include <cstdint>
#include <cstring>

#include "core/plugins/qvfpfilterrecord.h"

#ifdef QV_TEST_FILTER_KIT
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "core/plugins/qvfpcloud.h"
#include "plugins/testfilters/previewpane.h"
#include "core/plugins/qvfpkazeline.h"
#include "core/plugins/qvfptransform.h"
#endif

#ifndef QV_TEST_FILTER_FAIL
// EntryPoint compares the selector with this before it looks at anything else.
#define QV_TEST_FILTER_FAIL -1
#endif

namespace {

constexpr unsigned char kDefaults[4] = {1, 2, 3, 4};

// The size check keeps SetPlugInInfomationVer1 from being reached with a structure smaller than
// the one this was built with. The icon stays null in a build without one.
int32_t Info(_FILTERRECORD *r) {
  if (!r->info || r->info->size < sizeof(_FILTERPLUGININFO)) return QVLPI_RESULT_FAILED;
  HBITMAP icon = nullptr;
#ifdef QV_TEST_FILTER_ICON
  // One bit a pixel: a row of 16 takes 2 bytes, so 16 rows take 32.
  static const unsigned char bits[2 * 16] = {};
  icon = CreateBitmap(16, 16, 1, 1, bits);
#endif
  QVFPFilterRecord::GetFilterRecord()->SetPlugInInfomationVer1(QV_TEST_FILTER_ID, QV_TEST_FILTER_FLAGS, icon,
                                                               QV_TEST_FILTER_CATEGORY, QV_TEST_FILTER_NAME);
  return 0;
}

// Fills the settings handle with kDefaults. A failed allocation leaves as a QVFPError, which
// EntryPoint turns into the result; Serialize returns 8 itself for the same case.
int32_t Defaults(_FILTERRECORD *) {
  QVFPHandle settings;
  if (!settings.IsAttach()) return QVLPI_RESULT_FAILED;
  if (!settings.Alloc(sizeof kDefaults)) QVFPError::Throw(8);
  std::memcpy(settings.Lock(), kDefaults, sizeof kDefaults);
  settings.Unlock();
  return 0;
}

// Both directions go through here and must agree on the layout: a count, then that many bytes. The
// default settings are stored as the count 4 followed by 1, 2, 3, 4.
int32_t Serialize(_FILTERRECORD *r) {
  QVArchiveCallbacks &ar = *r->archiveSuite;
  QVHandleCallbacks &h = *r->handle;
  void *a = r->archive, *p = r->settingParam;
  if (!a || !p) return QVLPI_RESULT_FAILED;
  if (ar.IsSaving(a)) {
    // A handle that is not valid is saved as a count of 0, which loading answers by freeing the
    // handle.
    const uint32_t n = h.IsValid(p) ? h.GetSize(p) : 0;
    ar.WriteULong(a, n);
    if (n) ar.Write(a, h.Lock(p), n);
    if (n) h.Unlock(p);
    return 0;
  }
  uint32_t n = 0;
  ar.ReadULong(a, &n);
  // The count comes from the file, so it is held against what the section still has before memory
  // is asked for: a count of 1000 with 4 bytes left ends here, the settings untouched.
  if (n > ar.GetRemainingSectionSize(a)) {
    r->errorInfo->SetErrorMessage("The filter's settings are damaged.", 0);
    return QVLPI_RESULT_FAILED;
  }
  if (n == 0) {
    h.Free(p);
    return 0;
  }
  if (!h.Alloc(p, n)) return 8;
  ar.Read(a, h.Lock(p), n);
  h.Unlock(p);
  return 0;
}

#ifdef QV_TEST_FILTER_KIT
// Parameter files in the host's settings folder, one set per filter; a write goes to a new file that
// then takes the old one's place.
class FileProcess : public QVFPFilterProcess {
 public:
  FileProcess() : QVFPFilterProcess("Kit ", QV_TEST_FILTER_NAME, QV_TEST_FILTER_ID, 1) {
    char folder[1024] = "";
    QVFPFilterRecord::GetFilterRecord()->GetPrefFolderPath(folder);
    // With the folder "/prefs" and the id 7 the prefix is "/prefs/kit7-", and Path("a") gives
    // "/prefs/kit7-a". The id keeps the filters' files apart in the shared folder.
    m_prefix = std::string(folder) + "/kit" + std::to_string(QV_TEST_FILTER_ID) + "-";
  }
  // A file counts as existing when it opens for reading.
  int IsExistParamFile(const char *name) override {
    FILE *f = std::fopen(Path(name).c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
  }
  void DeleteParamFile(const char *name) override { std::remove(Path(name).c_str()); }
  // The old file stays as it was until the new one is complete: a failed open, write or close
  // leaves it in place, and the partial new file is removed.
  void WriteParamFile(const QVFPParam &block, const char *name) override {
    const std::string path = Path(name), fresh = path + ".new";
    FILE *f = std::fopen(fresh.c_str(), "wb");
    if (!f) return;
    // An empty block has no data to hand over.
    const size_t size = size_t(block.GetSize());
    const bool whole = size == 0 || std::fwrite(block.GetData(), 1, size, f) == size;
    // fclose comes first in the test so that it runs even after a short write. It also flushes the
    // buffered bytes, so a full disk may show only here.
    if (std::fclose(f) == 0 && whole)
      std::rename(fresh.c_str(), path.c_str());
    else
      std::remove(fresh.c_str());
  }
  // Returns 0 and leaves the block alone when the file does not open, 1 once the block holds the
  // file's bytes.
  int ReadParamFile(QVFPParam &block, const char *name) override {
    FILE *f = std::fopen(Path(name).c_str(), "rb");
    if (!f) return 0;
    std::string bytes;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
    block.SetBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    return 1;
  }
  void ReadParamResource(QVFPParam &, const char *) override {}

 private:
  std::string Path(const char *name) const { return m_prefix + name; }
  std::string m_prefix;
};

// Streaks through the wind mapping, centred on the page's top left.
class WindFiltering : public QVFPMappingFiltering {
 public:
  WindFiltering() : QVFPMappingFiltering(75) {
    m_wind.SetFilterImageInfo(GetImageInfo());
    // Values shifted by 16 carry the whole number above 16 fraction bits: 30 << 16 is 1966080. The
    // seed is a plain integer.
    m_wind.SetDirection(30 << 16);
    m_wind.SetRandomSeed(5);
    m_wind.SetLength(3 << 16);
    m_wind.SetLengthDisorder(40 << 16);
    m_wind.SetSpace(1 << 16);
    m_wind.SetSpaceDisorder(50 << 16);
  }
  void DoFilterNoMask(QVFPBlockImage &d) override { Run(d, nullptr); }
  void DoFilterHaveMask(QVFPBlockImage &d, QVFPBlockImage &m) override { Run(d, &m); }

 private:
  // Shared by the masked and the unmasked call; a null mask means none. Pre runs before the
  // block's first Do.
  void Run(QVFPBlockImage &d, QVFPBlockImage *m) {
    m_wind.Pre();
    // Do changes x and y in place, and its answer is passed on as true or false.
    MapBlock(d, m, [this](int32_t &x, int32_t &y) { return m_wind.Do(x, y) != 0; });
  }
  QVFPKazeLine m_wind;
};

// A disc filling the filter rectangle, drawn over-sampled and pasted as coverage (dots below 8 bits).
class FigureFiltering : public QVFPFiltering {
 public:
  FigureFiltering() : QVFPFiltering(75) {
    m_sampling.SetSamplingImageRes(GetImageInfo().resolution);
    SetForeColor(QVFP_COLOR_BLACK);
  }
  void DoFilterNoMask(QVFPBlockImage &d) override { Run(d, nullptr); }
  void DoFilterHaveMask(QVFPBlockImage &d, QVFPBlockImage &m) override { Run(d, &m); }

 private:
  // Draws one block's part of the disc: samples of 0 or 1 at the over-sampled size, reduced to
  // coverage, then pasted through a colour table.
  void Run(QVFPBlockImage &d, QVFPBlockImage *m) {
    const RECT &r = d.GetFilterRect();
    const SFilterImageInfo &info = GetImageInfo();
    RECT samples{};
    QVFPRasterImage &image = m_sampling.SamplingImage(samples, r);
    const int32_t f = m_sampling.GetSamplingRate();
    // Centre and radius come from the whole image, not the block, so that the blocks' parts join
    // into one disc. For an image from 0,0 to 100,60 at a rate of 4 the centre is 200,120 and the
    // radius 120.
    const double cx = (info.left + info.right) * 0.5 * f, cy = (info.top + info.bottom) * 0.5 * f;
    const double radius = std::min(info.right - info.left, info.bottom - info.top) * 0.5 * f;
    for (int32_t y = samples.top; y < samples.bottom; ++y) {
      unsigned char *row = image.GetLine(y - samples.top);
      for (int32_t x = samples.left; x < samples.right; ++x) {
        // Measured from the middle of the sample, hence the half.
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        row[x - samples.left] = dx * dx + dy * dy < radius * radius;
      }
    }
    // The coverage image is kept from block to block and sized only when it is too small for this
    // one.
    if (m_coverage.GetWidth() < r.right - r.left || m_coverage.GetHeight() < r.bottom - r.top)
      m_coverage.SetSize(256, 256, 8);
    const int halftone = info.bitCount < 8;
    m_sampling.GetImage(m_coverage, r, halftone);
    // The table's source depth must match what GetImage produced: 1 bit for dots, 8 for coverage.
    const unsigned char *table = m_table.GetColorTable(halftone ? 1 : 8, info.bitCount, GetForeColor(), GetBackColor());
    QVFPPasteBlock(d, m, m_coverage, table, info.bitCount, IsLayerClear());
  }
  QVFPOverSampling m_sampling;
  QVFPRasterImage m_coverage;
  QVFPBitColorTable m_table;
};

// The kind is fixed when the plug-in is built. Run and Dialog both call this, so the preview shows
// the same filter as the run.
std::unique_ptr<QVFPFiltering> MakeFiltering() {
  switch (QV_TEST_FILTER_KIT) {
    case 1: return std::make_unique<QVFPCloudFiltering>(7);
    case 2: return std::make_unique<QVFPSimpleWaveFiltering>();
    case 3: return std::make_unique<QVFPSpiralFiltering>();
    case 4: return std::make_unique<QVFPZigzagFiltering>();
    case 5: return std::make_unique<QVFPWaveformFiltering>();
    case 6: return std::make_unique<QVFPPolarCdFiltering>();
    case 7: return std::make_unique<WindFiltering>();
    default: return std::make_unique<FigureFiltering>();
  }
}

#ifdef QV_TEST_FILTER_DIALOG
// The plug-in's own window: the preview pane of the layer as the filtering leaves it, OK and Cancel.
class DialogWindow {
 public:
  // The client area is 10 * 2 + 240 = 260 wide and 10 + 180 + 44 = 234 high. The buttons start at
  // 10 + 180 + 12 = 202 and end at 226, which leaves 8 below them.
  static constexpr int kPaneLeft = 10, kPaneTop = 10, kPaneWidth = 240, kPaneHeight = 180;

  DialogWindow(QVFPFiltering &filtering, HWND owner) {
    static const bool registered = [] {
      WNDCLASSA frame{};
      frame.lpfnWndProc = FrameProc;
      frame.lpszClassName = "QvKitDialog";
      return RegisterClassA(&frame) != 0;
    }();
    (void)registered;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    RECT outer{0, 0, kPaneLeft * 2 + kPaneWidth, kPaneTop + kPaneHeight + 44};
    // Grows the client rectangle by caption and border; left and top may turn negative, so the
    // window's size is taken as differences.
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    m_frame = CreateWindowExA(0, "QvKitDialog", "Kit " QV_TEST_FILTER_NAME, style, 120, 100, outer.right - outer.left,
                              outer.bottom - outer.top, owner, nullptr, nullptr, nullptr);
    SetWindowLongPtrA(m_frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_pane = std::make_unique<QvPreviewPane>(filtering, m_frame, WS_CHILD | WS_VISIBLE, kPaneLeft, kPaneTop, kPaneWidth,
                                             kPaneHeight);
    const int row = kPaneTop + kPaneHeight + 12;
    // For a child window the menu argument is its id, which comes back in the low word of
    // WM_COMMAND for FrameProc to read.
    CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 40, row, 80, 24, m_frame,
                    reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
    CreateWindowExA(0, "BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 140, row, 80, 24, m_frame,
                    reinterpret_cast<HMENU>(IDCANCEL), nullptr, nullptr);
    // A quarter of the page's size: the layer as the page view shows it at that zoom.
    m_pane->SetScale(25);
    m_pane->ShowPreview();
  }
  ~DialogWindow() {
    // The pane goes first: destroying the frame destroys its child windows too, and the pane would
    // then destroy a handle already gone.
    m_pane.reset();
    if (m_frame) DestroyWindow(m_frame);
  }
  DialogWindow(const DialogWindow &) = delete;
  DialogWindow &operator=(const DialogWindow &) = delete;

  // 1 for OK, 2 for Cancel or a closed window.
  int32_t Run() {
    // A window that could not be made counts as Cancel.
    if (!m_frame || !m_pane->hwnd) return 2;
    ShowWindow(m_frame, SW_SHOW);
    MSG msg;
    // DispatchMessageA leads to FrameProc, which sets m_answer and so ends the loop.
    while (!m_answer) {
      // No window is named, so messages for the pane and the buttons are fetched as well as the
      // frame's.
      const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
      if (got <= 0) {
        // The program is quitting: it gets its quit message back.
        if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
        return 2;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    return m_answer;
  }

 private:
  static LRESULT FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto *self = reinterpret_cast<DialogWindow *>(GetWindowLongPtrA(h, GWLP_USERDATA));
    if (self && m == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
      self->m_answer = LOWORD(w) == IDOK ? 1 : 2;
      return 0;
    }
    // Kept from the default procedure, which would destroy the window here; the destructor does
    // that.
    if (self && m == WM_CLOSE) {
      self->m_answer = 2;
      return 0;
    }
    return DefWindowProcA(h, m, w, l);
  }

  HWND m_frame = nullptr;
  std::unique_ptr<QvPreviewPane> m_pane;
  // 0 while the window waits for an answer.
  int32_t m_answer = 0;
};
#endif

// FixFiltering follows only a filtering that succeeded. The process is declared first, so it
// outlives the filtering.
int32_t Run(_FILTERRECORD *) {
  FileProcess process;
  std::unique_ptr<QVFPFiltering> filtering = MakeFiltering();
  if (!filtering->Filtering()) return QVLPI_RESULT_FAILED;
  filtering->FixFiltering();
  return 0;
}
#endif

// The dialog's answer: 1 for OK. With a window, the layer shows filtered in the preview while the window
// is open and is put back when it closes; the run filters it again.
int32_t Dialog([[maybe_unused]] QVFPFilterRecord &current) {
#ifdef QV_TEST_FILTER_DIALOG
  FileProcess process;
  std::unique_ptr<QVFPFiltering> filtering = MakeFiltering();
  // A filtering that does not complete answers like Cancel, and no window opens.
  if (!filtering->Filtering()) return 2;
  // Declared last and so destroyed first: the pane holds on to the filtering and must go before
  // it.
  DialogWindow window(*filtering, current.GetOwnerWindow());
  return window.Run();
#else
  return 1;
#endif
}

}  // namespace

// C linkage and default visibility keep the name plain and exported, so it can be looked up in the
// library.
extern "C" __attribute__((visibility("default"))) int32_t EntryPoint(int32_t selector, _FILTERRECORD *record) {
  // Tested before the null check below, so the record is checked here on its own.
  if (selector == QV_TEST_FILTER_FAIL) {
    if (record && record->errorInfo) record->errorInfo->SetErrorMessage("The test filter refuses.", 1);
    return QVLPI_RESULT_FAILED;
  }
  if (!record) return QVLPI_RESULT_FAILED;
  // The kit's errors end here: nothing but a result goes back to the host.
  try {
    // Lives for this one call. Info and FileProcess reach the record through the static
    // GetFilterRecord while it exists.
    QVFPFilterRecord current(record);
    switch (selector) {
      case QVLPI_INFO:
        return Info(record);
      case QVLPI_INIT_SETTING_PARAM:
        return Defaults(record);
      case QVLPI_SERIALIZE:
        return Serialize(record);
      case QVLPI_DIALOG:
        // The answer travels in the record; the selector itself succeeds even when the user
        // cancels.
        current.SetDialogResult(Dialog(current));
        return 0;
#ifdef QV_TEST_FILTER_KIT
      case QVLPI_RUN:
        return Run(record);
#endif
      // Selectors not handled here succeed without doing anything, as does a run in a build
      // without the kit.
      default:
        return 0;
    }
  } catch (const QVFPError &e) {
    return static_cast<int32_t>(e.GetErrorCode());
  }
}
