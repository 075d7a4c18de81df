// A Photoshop document into the page of a page view: its groups as folder layers, its visible pixel
// layers as raster layers converted to the depth chosen for each, its type layers also as hidden text
// layers, all one undo step; or every visible layer merged into one image placed like a picture.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/dialogs/psdoptionsdlg.h"
#include "app/fileio/psdfile.h"
#include "app/fileio/psdtextengine.h"
#include "app/history/doitem.h"
#include "app/history/doitemlayer.h"
#include "app/history/domanager.h"
#include "app/shell/baseapp.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "common/archive/ucarchivefile.h"
#include "common/base/ucalert.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/base/ucreadfailure.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/length/uclength.h"
#include "common/memory/ucimagebudget.h"
#include "common/path/ucfilepath.h"
#include "common/pref/ucregkey.h"
#include "common/thread/ucprogressbar.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrasterv3layer.h"
#include "core/text/qvtextlayer.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ulhooks.h"
#include "platform/ulw/ulmath.h"
#include "platform/win/windows.h"

namespace {

constexpr uint32_t kAlertUnsupported = 0x80800183u;
constexpr uint32_t kAlertCmykLayers = 0x80800185u;
constexpr int kUndoName = 5066;
constexpr int kBackgroundName = 11400;
constexpr int kProgressText = 11401;
constexpr uint32_t kFolderWord = 0x10001;
// White with zero alpha: once the alpha is masked off for an image without transparency, a clear
// pixel comes out white and not black.
constexpr uint32_t kClear = 0x00FFFFFFu;

using OwnedImage = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;

// Turns an abort into the cancel exception, which both import paths catch and report as 2.
void CheckAbortEx() {
  if (CPSDFile::Abort(true)) ucThrowError(UC_ERR_CANCEL);
}

// An image the memory cannot take is refused before it is made.
void CheckBudget(int64_t width, int64_t height, int bitCount) {
  if (!ucImageFitsBudget(width, height, bitCount)) ucThrowError(UC_ERR_SIZE_NOT_SUPPORTED);
}

// For the length of an import: Escape stops it (pressed now, or since the import began), and what waits
// to be painted, the progress bar among it, is painted now and then.
class ImportEscape {
 public:
  // The low bit of the key state flips with each press. Its value at the start is kept so that
  // Poll can notice a press that was already over when it asked.
  ImportEscape() : m_toggle(GetKeyState(VK_ESCAPE) & 1) {
    // The escape check is a plain function without an argument for its object, so the running
    // import is found through this static. Two of these objects must therefore not overlap.
    s_current = this;
    CPSDFile::SetEscapeCheck(&Poll);
  }
  ~ImportEscape() {
    CPSDFile::SetEscapeCheck(nullptr);
    s_current = nullptr;
    if (!m_pressed) return;
    // The key that stopped the import is spent: it must not go on to cancel what the page does next.
    MSG msg;
    // Looks before it removes: the loop ends at the first key message that is not Escape, and that
    // one stays in the queue.
    while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) && msg.wParam == VK_ESCAPE)
      PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE);
  }
  ImportEscape(const ImportEscape &) = delete;
  ImportEscape &operator=(const ImportEscape &) = delete;

 private:
  // Gives 1 from the moment Escape has been noticed until the import ends, because m_pressed is
  // never reset.
  static int Poll() {
    ImportEscape *self = s_current;
    if (!self) return 0;
    // Asking for the key takes in the window system's input, which costs: once in 20 ms is enough.
    const DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF6 to 5 it is 15
    // ms.
    if (now - self->m_asked < 20) return self->m_pressed ? 1 : 0;
    self->m_asked = now;
    const SHORT key = GetKeyState(VK_ESCAPE);
    // Either the key is down now, or its toggle bit differs from the start: pressed and released
    // between two polls.
    if ((key & 0x8000) || (key & 1) != self->m_toggle) self->m_pressed = true;
    if (now - self->m_painted >= 100) {
      self->m_painted = now;
      MSG msg;
      // The limit of 64 keeps a window that never validates its area, and so gets WM_PAINT again
      // and again, from holding up the import. The filter leaves mouse and keyboard input in the
      // queue.
      for (int n = 0; n < 64 && PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++n) DispatchMessageA(&msg);
      GdiFlush();
    }
    return self->m_pressed ? 1 : 0;
  }

  static inline ImportEscape *s_current = nullptr;
  const int m_toggle;
  bool m_pressed = false;
  DWORD m_painted = GetTickCount(), m_asked = 0;
};

// A view that edits a panel takes the file into it: the file's top-left goes to the top-left of the
// panel's frame area, in page offset units at the resolution; nothing for any other view.
UCPoint FrameOrigin(CPageView *view, const QVPageInfo &info, double resolution) {
  QVLayer *frame = view ? view->GetTargetLayer() : nullptr;
  if (!frame || frame->GetLayerType() != QVKIND_FRAME_FOLDER) return UCPoint(0, 0);
  const UCRect area = frame->GetFrameArea();
  const UCPointD corner = frame->LayerToPage(UCPointD(area.left, area.top));
  // The corner comes in at the page's base resolution. With a base of 600 and a wanted 1200, a
  // corner at 300 becomes 600. A base of zero or less makes the factor 1.
  const double base = info.GetBaseResolution() > 0 ? info.GetBaseResolution() : resolution;
  return UCPoint(int(corner.x * resolution / base), int(corner.y * resolution / base));
}

// The record's channels that carry colour or transparency: its user mask does not count.
int PixelChannels(const CPSDFile::LAYERRECORD &r) {
  // The record stores at most kMaxChannels channels, so the loop stops there, and those beyond are
  // counted without a look at their id. Ids 0, 1, 2, -1 and -2, all stored, count as 4.
  const int kept = std::min<int>(r.channelCount, CPSDFile::kMaxChannels);
  int n = r.channelCount - kept;
  for (int i = 0; i < kept; ++i) n += r.channels[i].id != -2;
  return n;
}

// True for records that hold pixels of their own; the size checks and the merging pass over the
// others.
bool Plain(const CPSDFile::IMPORT_LAYERINFO &l) { return !l.adjustment && !l.groupEnd && !l.group; }

// Fills every pixel of the image with a colour of the program's 32-bit form.
void FillImage(UCVOffscreen *image, uint32_t colour) { image->RectFill(image->GetRect(), 0, colour); }

void ShowAlert(uint32_t id, CPageView *view) {
  UCAlert alert;
  alert.SetAlertID(id, 0);
  alert.doAlert(view ? static_cast<HWND>(*view) : nullptr);
}

}  // namespace

// A resolution that would make every pixel a yard wide (or a speck) reads as none.
double CPSDFile::FileResolution() const {
  // The file stores the resolution as 16.16 fixed point: 19660800 / 65536 is 300.
  return resolutionUnusable ? 72.0 : ucUsableResolution(horizontalResolution / 65536.0, 72.0);
}

double CPSDFile::FileVerticalResolution() const {
  return resolutionUnusable ? 72.0 : ucUsableResolution(verticalResolution / 65536.0, 72.0);
}

// Tries the file's resolution first and 72 second. The flag has to be set before each
// BuildImportList, which reads it through FileResolution. As the list is built anew each time,
// this must run before the person changes any choices in it.
void CPSDFile::SettleResolution() {
  const auto fits = [this] {
    for (size_t i = 0; i < importList.size(); ++i) {
      const IMPORT_LAYERINFO &l = importList[i];
      if (!l.visible || !Plain(l)) continue;
      int64_t w = 0, h = 0;
      WorkSize(int(i), w, h);
      try {
        const UCRect r = PixelLayerRect(int(i), w, h);
        if (!ucImageFitsBudget(r.Width(), r.Height(), l.bitCount)) return false;
      } catch (const UCException &) {
        // PixelLayerRect throws for a side no layer can have; here that just means "does not fit".
        return false;
      }
    }
    return true;
  };
  resolutionUnusable = 0;
  BuildImportList();
  if (fits()) return;
  resolutionUnusable = 1;
  BuildImportList();
  if (fits()) return;
  // Too large either way: the size check tells it at the file's own resolution.
  resolutionUnusable = 0;
  BuildImportList();
}

void CPSDFile::LoadSettings() {
  const UCFilePath *root = GetAppSettingsFolder();
  UCRegKey reg;
  if (!root || !reg.Open(*root, "Data\\ImportPSD", UCRegKey::kRead)) return;
  reg.GetValue(mergeSetting, "MergeLayer");
  // Kept apart from mergeSetting, which may change later, so that SaveSettings can write the old
  // choice back for a CMYK file.
  storedMerge = mergeSetting;
  reg.GetValue(whiteSetting, "WhiteTrans");
  reg.GetValue(shareSetting, "ParamShare");
}

void CPSDFile::SaveSettings() const {
  const UCFilePath *root = GetAppSettingsFolder();
  UCRegKey reg;
  if (!root || !reg.Open(*root, "Data\\ImportPSD", UCRegKey::kWrite)) return;
  // Merging is the only way a CMYK file comes in: chosen for one, it is no choice for the next file.
  const int32_t merge = colorMode == 4 ? storedMerge : mergeSetting;
  reg.SetValue(merge, "MergeLayer");
  reg.SetValue(whiteSetting, "WhiteTrans");
  reg.SetValue(shareSetting, "ParamShare");
  reg.Close();
}

// Makes one entry per record, in the same order, so that one index serves both layers and
// importList. The other methods rely on this.
void CPSDFile::BuildImportList() {
  importList.clear();
  const double resolution = m_page ? m_page->RevisionResolution(FileResolution()) : FileResolution();
  int depthCounter = 0;
  for (const LAYERRECORD &r : layers) {
    IMPORT_LAYERINFO l{};
    std::snprintf(l.name, sizeof l.name, "%s", r.name);
    std::snprintf(l.secondName, sizeof l.secondName, "%s", r.name);
    const bool folder = r.group != 0;
    l.layerKind = folder ? 267 : 269;
    l.kindWord = folder ? kFolderWord : QVKIND_RASTER_V3;
    l.resolution = resolution;
    const int channels = PixelChannels(r);
    // Starting depth by channels that carry pixels: three or more give 32 bits, one or two give 2,
    // none gives 8.
    l.bitCount = folder ? 2 : channels >= 3 ? 32 : channels >= 1 ? 2 : 8;
    l.visible = (r.flags & 2) ? 0 : 1;
    l.conversionThreshold = l.layerThreshold = 127;
    l.monoTraceType = 3;
    l.adjustment = r.adjustment;
    l.groupEnd = r.groupEnd;
    l.group = r.group;
    l.openGroup = r.openGroup;
    // The records run from the bottom up, so a group's end marker comes before its content and the
    // group itself after it. The marker takes the depth before raising it and the group lowers it
    // first: marker, layer, group get 0, 1, 0.
    if (r.groupEnd) {
      l.depth = depthCounter++;
    } else if (r.group) {
      l.depth = --depthCounter;
    } else {
      l.depth = depthCounter;
    }
    l.textIndex = r.textIndex;
    importList.push_back(l);
  }
}

// The largest channel count of any layer, hidden ones included, less one where there is a user
// mask: five channels with a mask count as 4. It sets one working depth for the whole import.
int CPSDFile::GetMaxChannelCount() const {
  if (mergedOnly) return channelCount;
  int most = 0;
  for (const LAYERRECORD &r : layers) most = std::max(most, r.channelCount - (r.maskLength ? 1 : 0));
  return most;
}

// A bitmap file (mode 0) works at 1 bit. Two channels, or the single channel of a file without
// layers, work at 16; everything else at 32.
int CPSDFile::GetImageBitCount(int channels) const {
  if (colorMode == 0) return 1;
  if (channels == 2 || (channels == 1 && mergedOnly)) return 16;
  return 32;
}

// The document enlarged to hold the whole layer. With 1000 columns, a left of -50 and a right of
// 1100, the width is 1000 + 50 + 100 = 1150. The sums are made in 64 bits, because sides read from
// a file could overflow an int.
void CPSDFile::WorkSize(int index, int64_t &width, int64_t &height) const {
  const LAYERRECORD &r = layers[size_t(index)];
  width = int64_t(columns) + std::max<int64_t>(-int64_t(r.left), 0) + std::max<int64_t>(int64_t(r.right) - columns, 0);
  height = int64_t(rows) + std::max<int64_t>(-int64_t(r.top), 0) + std::max<int64_t>(int64_t(r.bottom) - rows, 0);
}

// The layer's area at its own resolution, joined with the page so that the page is covered. From
// 72 to 144, a width of 1000 becomes 2000 and a left of -50 becomes -100. The limit check is
// written as "not less than", which refuses a NaN as well.
UCRect CPSDFile::PixelLayerRect(int index, int64_t workWidth, int64_t workHeight) const {
  const IMPORT_LAYERINFO &l = importList[size_t(index)];
  const LAYERRECORD &rec = layers[size_t(index)];
  const QVPageInfo &info = *m_page->GetPageInfo();
  const double f = FileResolution();
  const double r = l.resolution > 0 ? l.resolution : m_page->RevisionResolution(f);
  const double w = double(workWidth) * r / f, h = double(workHeight) * r / f;
  const double lx = rec.left * r / f, ly = rec.top * r / f;
  // Sides no layer can have are refused here, before they wrap round.
  for (double v : {w, h, lx + w, ly + h, lx, ly})
    if (!(std::abs(v) < double(INT32_MAX / 2))) ucThrowError(UC_ERR_SIZE_NOT_SUPPORTED);
  const UCRect pageRect(0, 0, info.GetWidth().GetAsPixel(r), info.GetHeight().GetAsPixel(r));
  return pageRect | UCRect(int(lx), int(ly), int(lx) + int(w), int(ly) + int(h));
}

// Runs over all layers before the first one is made, so a file that is too large is refused while
// the page is still untouched. When merging, no layer images are made and just the working images
// are checked.
void CPSDFile::CheckImportSizes(int bitCount) const {
  for (size_t i = 0; i < importList.size(); ++i) {
    const IMPORT_LAYERINFO &l = importList[i];
    if (!l.visible || !Plain(l)) continue;
    int64_t w = 0, h = 0;
    WorkSize(int(i), w, h);
    CheckBudget(w, h, bitCount);
    if (!mergeSetting) {
      const UCRect r = PixelLayerRect(int(i), w, h);
      CheckBudget(r.Width(), r.Height(), l.bitCount);
    }
  }
}

// The caller owns the result and must free it with DeleteOffscreen. The layer's channels are read
// into this image, which has the size given by WorkSize.
UCVOffscreen *CPSDFile::NewWorkImage(int index, int bitCount, int fillWhite) const {
  const LAYERRECORD &r = layers[size_t(index)];
  int64_t width = 0, height = 0;
  WorkSize(index, width, height);
  CheckBudget(width, height, bitCount);
  OwnedImage image(UCVOffscreen::CreateOffscreen(bitCount), UCVOffscreen::DeleteOffscreen);
  if (!image) throw std::bad_alloc();
  image->Create(ucGetVirtualMemory(), int(width), int(height), FileResolution());
  if (colorMode != 0 && colorMode != 4) {
    image->SetClearColor(kClear);
    const int channels = PixelChannels(r);
    // One channel at 16 bits or three at 32 means that the layer has no transparency channel, so
    // its image starts as opaque white. With transparency it starts clear.
    const bool white = fillWhite && ((channels == 1 && bitCount == 16) || (channels == 3 && bitCount == 32));
    FillImage(image.get(), white ? 0xFFFFFFFFu : kClear);
  }
  return image.release();
}

// m_undo must exist already. The count tells the end of the import whether there is anything to
// undo or to put into the history.
void CPSDFile::AddUndo(QVLayer *layer) {
  CDoItem *item = CDoItemRestoreLayer::CreateAdded(m_handler, layer, nullptr);
  if (!item) throw std::bad_alloc();
  m_undo->AddChild(item);
  ++m_undoItems;
}

void CPSDFile::CreateFolderLayer(int index, int depth) {
  const IMPORT_LAYERINFO &l = importList[size_t(index)];
  std::unique_ptr<QVLayer> made(m_page->CreateNewLayer(0, 0, 2, m_page->GetPageInfo()->GetBaseResolution(), l.name,
                                                       kFolderWord, -1));
  if (!made) throw std::bad_alloc();
  if (!l.openGroup)
    if (auto *folder = dynamic_cast<QVFolderLayer *>(made.get())) folder->FolderClose(0);
  made->SetPaletteIndent(depth);
  // The smart pointer frees the layer if anything above throws; from here on the page has it.
  QVLayer *layer = made.release();
  m_page->InsertLayer(layer, -1, 1);
  AddUndo(layer);
}

void CPSDFile::SetLayerPixel(UCVOffscreen *target, int x, int y, int index, int a, int r, int g, int b) const {
  const IMPORT_LAYERINFO &l = importList[size_t(index)];
  target->MoveCursor(x, y);
  const int bits = target->GetBitCount();
  const uint32_t colour = uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(g) << 8 | uint32_t(r);
  if (bits == 32) {
    // With the white setting, pure white becomes clear, whatever its alpha was.
    target->Set32BitColor(whiteSetting && r == 255 && g == 255 && b == 255 ? kClear : colour);
    return;
  }
  if (bits == 8) {
    target->Set32BitColor(colour);
    return;
  }
  if (bits == 1 || bits == 2) {
    // 3 ink, 2 white, 0 transparent; one bit keeps ink only.
    int code = 0;
    // Dithers the alpha first and the darkness second. The weights 1, 4 and 2 add up to 7, so
    // black gives a darkness of 255 and white gives 0.
    if (l.monoTraceType == 101) {
      if (target->GetDitherValue255(a)) code = target->GetDitherValue255(255 - (r + 4 * g + 2 * b) / 7) ? 3 : 2;
    } else if (a >= l.conversionThreshold) {
      // The weights add up to 65536, so white gives 255. At threshold 127 a luminance up to 128 is
      // ink: pure red gives 76 and becomes ink.
      const int lum = (19595 * r + 38470 * g + 7471 * b) >> 16;
      code = lum <= 255 - l.conversionThreshold ? 3 : 2;
    }
    if (code == 2 && (whiteSetting || bits == 1)) code = 0;
    if (bits == 1) target->Set1BitColor(code == 3 ? 1 : 0);
    else target->Set2BitColor(static_cast<unsigned char>(code));
    return;
  }
  target->Set24BitColor(colour & 0x00FFFFFFu);
}

// Copies one working image into its layer in one of three ways: pixel by pixel at equal size,
// nearest neighbour when both sides grow, and averaging in every other case.
void CPSDFile::CopyToLayer(UCVOffscreen *source, QVLayer *layer, int index) {
  UCVOffscreen *target = layer->GetOffscreenImage();
  if (!target) return;
  source->Optimize();
  UCVOffscreenAutoLock in(source, 0), out(target, 1);
  const double f = FileResolution(), to = layer->GetResolution();
  const int sw = source->GetWidth(), sh = source->GetHeight();
  // The size goes through a physical length: 600 pixels at 300 per inch are 2 inches, so about
  // 1200 pixels at 600.
  const int tw = UCLength(sw / f, 3).GetAsPixel(to), th = UCLength(sh / f, 3).GetAsPixel(to);
  if (tw < 1 || th < 1) return;
  // Target pixels past the layer image are never written: the walks stop at its edges.
  const int rows = std::min(th, target->GetHeight()), cols = std::min(tw, target->GetWidth());
  const int cw = target->GetWidth(), ch = target->GetHeight();
  auto put = [&](int x, int y, uint32_t v) {
    if (x < cw && y < ch) SetLayerPixel(target, x, y, index, int(v >> 24), int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
  };
  UCString caption;
  caption.LoadStringA(kProgressText);
  UCProgressBar bar;
  UCTArray<tagRECT> blocks;
  source->GetBlockArea(source->GetRect(), blocks, 1);
  // One side growing while the other stays or shrinks also counts as reducing. The averaging loop
  // can do that, because it takes at least one source pixel for each target pixel.
  const bool reduce = !(tw == sw && th == sh) && !(tw > sw && th > sh);
  bar.Create(reduce ? rows : blocks.GetSize(), caption.GetStr());
  if (!reduce) {
    for (int i = 0; i < blocks.GetSize(); ++i) {
      bar.Step();
      if (Abort(false)) ucThrowError(UC_ERR_CANCEL);
      const UCRect b(blocks[i]);
      // Blocks without pixels are passed over, so the layer keeps what it held there.
      if (b.IsRectEmpty() || !source->GetBlockExist(b.left, b.top)) continue;
      if (tw == sw && th == sh) {
        for (int y = b.top; y < b.bottom; ++y)
          for (int x = b.left; x < b.right; ++x) {
            source->MoveCursor(x, y);
            put(x, y, source->Get32BitColor());
          }
        continue;
      }
      // Nearest neighbour: the target pixels whose source lies in this block.
      const int x0 = ulMulDiv(b.left, tw, sw), y0 = ulMulDiv(b.top, th, sh);
      // The bound reaches one further, so that rounding leaves no gap between blocks; the tests
      // inside drop what belongs to the next block. Going from 100 to 200 wide, a block from 0 to
      // 64 is walked to x = 128, which maps back to 64 and is skipped.
      const int x1 = std::min(cols, ulMulDiv(b.right, tw, sw) + 1), y1 = std::min(rows, ulMulDiv(b.bottom, th, sh) + 1);
      for (int y = y0; y < y1; ++y) {
        const int syy = ulMulDiv(y, sh, th);
        if (syy < b.top || syy >= b.bottom) continue;
        for (int x = x0; x < x1; ++x) {
          const int sxx = ulMulDiv(x, sw, tw);
          if (sxx < b.left || sxx >= b.right) continue;
          source->MoveCursor(sxx, syy);
          put(x, y, source->Get32BitColor());
        }
      }
    }
    return;
  }
  for (int y = 0; y < rows; ++y) {
    bar.Step();
    if (Abort(false)) ucThrowError(UC_ERR_CANCEL);
    // From 1000 rows to 500, target row 10 averages source rows 20 and 21. The max keeps at least
    // one row when the target is the taller one.
    const int sy0 = ulMulDiv(y, sh, th), sy1 = std::max(sy0 + 1, ulMulDiv(y + 1, sh, th));
    for (int x = 0; x < cols; ++x) {
      const int sx0 = ulMulDiv(x, sw, tw), sx1 = std::max(sx0 + 1, ulMulDiv(x + 1, sw, tw));
      uint64_t sum[4] = {0, 0, 0, 0};
      int count = 0;
      for (int sy = sy0; sy < std::min(sy1, sh); ++sy)
        for (int sx = sx0; sx < std::min(sx1, sw); ++sx) {
          source->MoveCursor(sx, sy);
          const uint32_t v = source->Get32BitColor();
          // The four bytes, alpha among them, are averaged separately and rounded down: 255 and 0
          // give 127.
          for (int k = 0; k < 4; ++k) sum[k] += (v >> (8 * k)) & 0xFF;
          ++count;
        }
      // No source pixel in reach: the target stays as it is, and the division by zero below is
      // avoided.
      if (!count) continue;
      uint32_t v = 0;
      for (int k = 0; k < 4; ++k) v |= uint32_t(sum[k] / uint64_t(count)) << (8 * k);
      put(x, y, v);
    }
  }
}

// Makes the layer, copies the pixels in, inserts it and records it for undo. A type layer gets its
// text layer last, as an undo item of its own.
void CPSDFile::CreatePixelLayer(UCVOffscreen *image, int index, int depth) {
  const IMPORT_LAYERINFO &l = importList[size_t(index)];
  const LAYERRECORD &rec = layers[size_t(index)];
  const QVPageInfo &info = *m_page->GetPageInfo();
  const double f = FileResolution(), p = info.GetOffsetResolution();
  const double r = l.resolution > 0 ? l.resolution : m_page->RevisionResolution(f);
  UCPoint offset(int(rec.left * p / f), int(rec.top * p / f));
  const UCRect size = PixelLayerRect(index, image->GetWidth(), image->GetHeight());
  CheckBudget(size.Width(), size.Height(), l.bitCount);
  // The layer covers the page from its corner, so only a start outside the page moves it. At 300
  // per inch and 1200 offset units, a left of -50 gives -200, while a left of 40 gives 160 and is
  // cut to 0.
  offset.x = std::min(offset.x, 0);
  offset.y = std::min(offset.y, 0);
  const uint32_t word = l.layerKind == 269 ? QVKIND_RASTER_V3 : QVKIND_TEMPLATE;
  const int variant = word == QVKIND_RASTER_V3 ? (l.categoryOption == 1 ? 2 : 1) : -1;
  std::unique_ptr<QVLayer> made(m_page->CreateNewLayer(size.Width(), size.Height(), l.bitCount, r, l.name, word, variant));
  if (!made) throw std::bad_alloc();
  if (l.layerKind != 1283) made->SetPaletteIndent(depth);
  if (l.layerKind == 269)
    if (auto *raster = dynamic_cast<QVRasterV3Layer *>(made.get())) raster->SetMonoTraceType(l.monoTraceType, l.layerThreshold);
  made->OffsetOffset(offset);
  CopyToLayer(image, made.get(), index);
  // Into the panel the view edits, moved once its pixels are in: a raster layer moved inward grows to
  // keep the page covered, which would leave pixels copied afterwards out of place.
  if (const UCPoint frame = FrameOrigin(m_view, info, p); frame.x || frame.y) made->OffsetOffset(frame);
  made->RefreshExtentBlock();
  QVLayer *layer = made.release();
  m_page->InsertLayer(layer, -1, 1);
  AddUndo(layer);
  if (l.textIndex != -1)
    if (QVLayer *text = CreateTextLayer(layer, index)) AddUndo(text);
}

// Returns null, with nothing left on the page, when the index is out of range, no layer can be
// added or the text does not convert. The caller records just a layer it got back.
QVLayer *CPSDFile::CreateTextLayer(QVLayer *raster, int index) {
  const int t = importList[size_t(index)].textIndex;
  if (t < 0 || t >= int(texts.size()) || !m_handler->CanAddLayers(1, 1)) return nullptr;
  std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(QVKIND_TEXT, 0, m_page, 0));
  auto *text = dynamic_cast<QVTextLayer *>(made.get());
  if (!text) return nullptr;
  text->Create(m_page->GetPageInfo()->GetBaseResolution(), nullptr);
  const int at = m_view ? m_view->GetNewLayerIndex(text, 0, nullptr) : m_page->GetLayerCount();
  m_page->InsertLayer(text, at, 0);
  // The page has the layer now, so the failures below remove it through DeleteLayer and not
  // through the smart pointer.
  made.release();
  text->SetNewLayer(1);
  text->SetName(raster->GetName().GetStr());
  bool converted = false;
  try {
    converted = texts[size_t(t)]->ToText(FileResolution(), text->GetTextRef());
  } catch (...) {
    m_page->DeleteLayer(text, 1);
    throw;
  }
  if (!converted) {
    m_page->DeleteLayer(text, 1);
    return nullptr;
  }
  // Hidden, because the raster layer already shows the same text.
  text->SetVisibility(0);
  text->SetRefreshBitmap(1);
  text->SetRefreshControl(1);
  text->SetNewLayer(0);
  text->SetInsertTextFolder(0);
  text->RefreshTextBitmap();
  const LAYERRECORD &rec = layers[size_t(index)];
  const double p = m_page->GetPageInfo()->GetOffsetResolution();
  const POINT margin = text->GetTopLeftMergin();
  // Brings the margin from the text layer's resolution to page offset units: at 600 against 1200
  // the scale is 2, and a margin of 30 counts as 60.
  const double scale = text->GetResolution() > 0 ? p / text->GetResolution() : 1.0;
  // With its raster layer, into the panel the view edits.
  const UCPoint frame = FrameOrigin(m_view, *m_page->GetPageInfo(), p);
  const UCPoint want(int(p * rec.left / FileResolution()) - int(margin.x * scale) + frame.x,
                     int(p * rec.top / FileVerticalResolution()) - int(margin.y * scale) + frame.y);
  const UCPoint now = text->GetRealOffset();
  // OffsetOffset moves by a distance, so the present offset is taken off the wanted one.
  text->OffsetOffset(UCPoint(want.x - now.x, want.y - now.y));
  return text;
}

// Lays one working image over the merged one with its top-left at x, y; what falls outside is cut
// off. The merging calls it from the first layer to the last, so later layers cover earlier ones.
void CPSDFile::CompositeLayer(UCVOffscreen *merged, int x, int y, UCVOffscreen *image) const {
  UCVOffscreenAutoLock in(image, 0);
  const int bits = merged->GetBitCount();
  for (int sy = 0; sy < image->GetHeight(); ++sy) {
    if (Abort(false)) ucThrowError(UC_ERR_CANCEL);
    const int ty = y + sy;
    if (ty < 0 || ty >= merged->GetHeight()) continue;
    for (int sx = 0; sx < image->GetWidth(); ++sx) {
      const int tx = x + sx;
      if (tx < 0 || tx >= merged->GetWidth()) continue;
      image->MoveCursor(sx, sy);
      uint32_t s = image->Get32BitColor();
      merged->MoveCursor(tx, ty);
      if (bits == 32) {
        const uint32_t a = s >> 24;
        if (a == 0) continue;
        if (a == 255) {
          merged->Set32BitColor(s);
          continue;
        }
        const uint32_t d = merged->Get32BitColor();
        // Over an opaque pixel the alpha stays full: with a = 128 it is (128 * 255 + 255 * 127) /
        // 255 = 255.
        uint32_t v = (a * 255 + (d >> 24) * (255 - a)) / 255 << 24;
        for (int k = 0; k < 3; ++k)
          v |= ((((s >> (8 * k)) & 0xFF) * a + ((d >> (8 * k)) & 0xFF) * (255 - a)) / 255) << (8 * k);
        merged->Set32BitColor(v);
      } else {
        if ((s >> 24) == 0) s = kClear;
        // With the white setting, a clear pixel leaves what lies below; without it, the pixel is
        // written as white.
        if (whiteSetting && s == kClear) continue;
        merged->Set24BitColor(s & 0x00FFFFFFu);
      }
    }
  }
}

// Reads the layer twice by relabelling the channels in its record, and then joins black to the
// colour. The record is put back after each pass, also when the reading throws, so later readers
// find the real ids and mask.
void CPSDFile::ReadCmykLayer(UCArchive &archive, int index, UCVOffscreen *image) {
  LAYERRECORD &record = layers[size_t(index)];
  const LAYERRECORD kept = record;
  const int n = std::min<int>(record.channelCount, kMaxChannels);
  // Four inks and transparency do not fit one pixel: black is read by itself in a second pass. A
  // channel marked as mask, with the mask's area emptied, is read past.
  auto pass = [&](auto relabel, UCVOffscreen *into) {
    record.maskLeft = record.maskTop = record.maskRight = record.maskBottom = 0;
    for (int c = 0; c < n; ++c) record.channels[c].id = relabel(kept.channels[c].id);
    try {
      ReadLayerChannels(archive, index, into);
    } catch (...) {
      record = kept;
      throw;
    }
    record = kept;
  };
  pass([](int16_t id) { return id == 3 || id == -2 ? int16_t(-2) : id; }, image);
  OwnedImage black(NewWorkImage(index, 32, 0), UCVOffscreen::DeleteOffscreen);
  {
    UCVOffscreenAutoLock write(black.get(), 1);
    // Black poses as channel 0 and so lands in the low byte, where the loop below picks it up;
    // every other channel is read past.
    pass([](int16_t id) { return id == 3 ? int16_t(0) : int16_t(-2); }, black.get());
  }
  bool transparency = false;
  for (int c = 0; c < n; ++c) transparency |= kept.channels[c].id == -1;
  // Without a transparency channel the layer's own rectangle is opaque, the rest of the document clear.
  const int dx = std::max(-kept.left, 0), dy = std::max(-kept.top, 0);
  const UCRect own(kept.left + dx, kept.top + dy, kept.right + dx, kept.bottom + dy);
  // Each stored value is the complement of its ink: the colour is what cyan, magenta and yellow leave
  // of the light that black leaves.
  UCVOffscreenAutoLock read(black.get(), 0);
  for (int y = 0; y < image->GetHeight(); ++y) {
    if (Abort(false)) ucThrowError(UC_ERR_CANCEL);
    for (int x = 0; x < image->GetWidth(); ++x) {
      image->MoveCursor(x, y);
      black->MoveCursor(x, y);
      const uint32_t v = image->Get32BitColor(), k = black->Get32BitColor() & 0xFF;
      uint32_t out = transparency ? v & 0xFF000000u : own.PtInRect(UCPoint(x, y)) ? 0xFF000000u : 0;
      // A stored 128 under a stored black of 128 gives 128 * 128 / 255 = 64.
      for (int shift = 0; shift < 24; shift += 8) out |= (((v >> shift) & 0xFF) * k / 255) << shift;
      image->Set32BitColor(out);
    }
  }
}

// Returns 1 when the image was handed over, 2 when cancelled and 3 when it could not be placed.
// The page is not touched before the last call, so a cancel has nothing to take back.
int32_t CPSDFile::ImportMerged(UCArchive &archive, const UCFilePath &path, int bitCount) {
  if (!m_handler || !m_handler->CanAddLayers(1, 1)) return 3;
  UCWaitCursor wait;
  UCRect all(0, 0, columns, rows);
  for (size_t i = 0; i < layers.size(); ++i)
    if (importList[i].visible) all |= UCRect(layers[i].left, layers[i].top, layers[i].right, layers[i].bottom);
  CheckBudget(all.Width(), all.Height(), bitCount == 16 ? 32 : bitCount);
  OwnedImage merged(UCVOffscreen::CreateOffscreen(bitCount == 16 ? 32 : bitCount), UCVOffscreen::DeleteOffscreen);
  if (!merged) throw std::bad_alloc();
  merged->Create(ucGetVirtualMemory(), all.Width(), all.Height(), FileResolution());
  merged->SetClearColor(kClear);
  try {
    UCVOffscreenAutoLock lock(merged.get(), 1);
    for (size_t i = 0; i < layers.size(); ++i) {
      const IMPORT_LAYERINFO &l = importList[i];
      if (!l.visible || !Plain(l)) continue;
      OwnedImage work(NewWorkImage(int(i), bitCount, 1), UCVOffscreen::DeleteOffscreen);
      {
        // The write lock ends with its block, before CompositeLayer locks the same image for
        // reading.
        UCVOffscreenAutoLock write(work.get(), 1);
        if (colorMode == 4 && bitCount == 32 && !mergedOnly)
          ReadCmykLayer(archive, int(i), work.get());
        else
          ReadLayerChannels(archive, int(i), work.get());
        CheckAbortEx();
      }
      // Finds where the working image starts in the merged one. With all.left at -50, a layer at
      // -20 goes to 30, and one at 100, whose image starts at the document's edge, goes to 50.
      CompositeLayer(merged.get(), std::abs(all.left - std::min(layers[i].left, 0)),
                     std::abs(all.top - std::min(layers[i].top, 0)), work.get());
    }
  } catch (const UCException &e) {
    if (e.GetErrorCode() == int(UC_ERR_CANCEL)) return 2;
    throw;
  }
  UCString name, extension;
  path.GetNameAndExtension(name, extension);
  return m_handler->ImportImage(m_view, 3, merged.release(), name, nullptr) ? 1 : 3;
}

// Returns 1 when done, 2 when cancelled and 3 when nothing was imported. The file is read and
// closed first, then the options are asked for and the sizes checked, and only then is it opened
// again for the pixels.
int32_t CPSDFile::ImportPsdFile(CPageView *view, const UCFilePath &path) {
  m_view = view;
  m_handler = view ? view->GetDocHandler() : nullptr;
  m_page = m_handler ? m_handler->GetPageDocument() : nullptr;
  if (!m_page || path.IsExistence() != 1) return 3;
  auto open = [&](UCArchiveFile &archive) {
    archive.FileOpen(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
  };
  try {
    UCArchiveFile archive(UCARCHIVE_LOAD | UCARCHIVE_BIGENDIAN, 512000);
    open(archive);
    ReadHeader(archive);
    // Bitmap, grey, RGB and CMYK files are taken, but not with 16 or 32 bits per channel.
    if ((colorMode != 0 && colorMode != 1 && colorMode != 3 && colorMode != 4) || depth == 16 || depth == 32) {
      archive.FileClose();
      ShowAlert(kAlertUnsupported, view);
      return 3;
    }
    ReadLayerInfo(archive);
    CheckChannelData(archive);
    archive.FileClose();
  } catch (UCException &e) {
    // A file that cannot be read is told, by its name, before anything is asked.
    UCString name;
    path.GetFileName(name);
    ucReadFailureAlert(e, name.GetStr()).doAlert(view ? static_cast<HWND>(*view) : nullptr, e.GetStringResource());
    return 3;
  }
  mergedOnly = 0;
  UCString background;
  background.LoadStringA(kBackgroundName);
  if (layers.empty()) {
    // A file without layers gets one record that spans the document, so the code below needs no
    // separate path. Its text index must be -1, as the zero from the clearing would point at a
    // text.
    LAYERRECORD merged;
    std::memset(&merged, 0, sizeof merged);
    merged.bottom = rows;
    merged.right = columns;
    merged.channelCount = channelCount;
    merged.textIndex = -1;
    std::snprintf(merged.name, sizeof merged.name, "%s", background.GetStr());
    layers.push_back(merged);
    layerCount = 1;
    mergedOnly = 1;
  } else if (!layers[0].name[0]) {
    std::snprintf(layers[0].name, sizeof layers[0].name, "%s", background.GetStr());
  }
  SettleResolution();
  {
    const QVPageInfo &info = *m_page->GetPageInfo();
    CWImportPSDDlg options(view, this, path, info.GetWidth(), info.GetHeight(), 32, info.GetBaseResolution());
    if (options.DoModal(static_cast<HWND>(*view)) != IDOK) return 2;
  }
  // The layers of a CMYK file are not read one by one: the person is told, and that merging reads it.
  if (colorMode == 4 && !mergeSetting && !mergedOnly) {
    ShowAlert(kAlertCmykLayers, view);
    return 3;
  }

  const int bitCount = GetImageBitCount(GetMaxChannelCount());
  try {
    // Checked after the dialog, because the result depends on the merge choice and on each layer's
    // settings.
    CheckImportSizes(bitCount);
  } catch (UCException &e) {
    e.doAlert(view ? static_cast<HWND>(*view) : nullptr);
    return 3;
  }
  UCArchiveFile archive(UCARCHIVE_LOAD | UCARCHIVE_BIGENDIAN, 512000);
  open(archive);
  ImportEscape escape;
  if (mergeSetting) return ImportMerged(archive, path, bitCount);

  UCWaitCursor wait;
  // A group's end marker goes with its group: the nearest group above it at the same depth.
  for (size_t i = 0; i < importList.size(); ++i) {
    if (!importList[i].groupEnd) continue;
    for (size_t k = i + 1; k < importList.size(); ++k)
      if (importList[k].group && importList[k].depth == importList[i].depth) {
        // Needed to keep the depth balanced below: a hidden group never lowers the counter, so its
        // marker must not raise it.
        importList[i].visible = importList[k].visible;
        break;
      }
  }
  int count = 0;
  for (const IMPORT_LAYERINFO &l : importList) count += l.visible && !l.adjustment && !l.groupEnd;
  if (!count || !m_handler->CanAddLayers(count, 1)) return 3;
  delete m_undo;
  m_undo = new CDoItemMulti(m_handler);
  m_undo->SetNameById(kUndoName);
  m_undoItems = 0;
  QVLayer *const current = m_page->GetCurrentLayer();
  // A cancelled import takes back what it made: the page is as it was.
  auto takeBack = [&] {
    UNDO_REPORT report{};
    report.view = m_view;
    if (m_undoItems) m_undo->Undo(report);
    delete m_undo;
    m_undo = nullptr;
    m_page->SetCurrentLayer(current);
    m_handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  };
  // After a failure other than a cancel this runs too: the layers made so far stay and can be
  // undone in one step.
  auto record = [&] {
    if (QVLayer *current = m_page->GetCurrentLayer()) m_handler->BackupLayer(current, 1);
    m_handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
    if (m_undoItems) {
      // The history takes over the undo step; without a history it is deleted here.
      if (CDoManager *history = m_handler->GetDoManager()) history->AddItem(m_undo);
      else delete m_undo;
      m_page->PushModify();
    } else {
      delete m_undo;
    }
    m_undo = nullptr;
  };
  try {
    int depthCounter = 0;
    for (size_t i = 0; i < importList.size(); ++i) {
      const IMPORT_LAYERINFO &l = importList[i];
      if (!l.visible || l.adjustment) continue;
      if (l.groupEnd) {
        // Counts just like BuildImportList, so the layers after the marker are indented until the
        // group itself lowers the counter again.
        ++depthCounter;
        continue;
      }
      if (l.group) {
        CreateFolderLayer(int(i), --depthCounter);
        continue;
      }
      OwnedImage work(NewWorkImage(int(i), bitCount, 1), UCVOffscreen::DeleteOffscreen);
      {
        // The lock must end before CreatePixelLayer, which locks the same image for reading.
        UCVOffscreenAutoLock write(work.get(), 1);
        ReadLayerChannels(archive, int(i), work.get());
        CheckAbortEx();
      }
      // CMYK layers are not read as colour here.
      if (colorMode != 4) CreatePixelLayer(work.get(), int(i), depthCounter);
    }
  } catch (const UCException &e) {
    if (e.GetErrorCode() == int(UC_ERR_CANCEL)) {
      takeBack();
      return 2;
    }
    record();
    throw;
  } catch (...) {
    record();
    throw;
  }
  record();
  return 1;
}
