// Printing on the print worker's thread: each page (or spread) renders once per pass at the print
// resolution, is cut into sheet images and every sheet goes onto its own printer page once per copy.
#include <algorithm>
#include <memory>
#include <vector>

#include "app/fileio/exportprogress.h"
#include "app/fileio/fileexportrender.h"
#include "app/fileio/fileexportrender_p.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/view/pageview.h"
#include "app/windows/storydochandler.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvstorydocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "platform/ulw/ulerror.h"

namespace {

using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;
// Serves as a mask too, in expressions such as x & (kBlock - 1), so it has to stay a power of two.
constexpr int kBlock = UCVOffscreen::kBlockSize;
// Codes of the texts the progress dialog shows.
constexpr int kRenderMessage = 2, kCopyMessage = 4, kPrintMessage = 5;

// The zero defaults stand when there is no application object or no preferences.
struct Prefs {
  int sleep = 0, lowMemory = 0, lowMemory2 = 0, copiesByDriver = 0;
};

// Each printing method takes its own snapshot, and PrintPage takes a new one for every page.
Prefs ReadPrefs() {
  Prefs p;
  CBaseApp *app = GetApp();
  if (CAppPreference *pref = app ? app->GetPreferences() : nullptr) {
    p.sleep = pref->m_printSleep;
    p.lowMemory = pref->m_printLowMemory;
    p.lowMemory2 = pref->m_printLowMemory2;
    p.copiesByDriver = pref->m_printCopiesByDriver;
  }
  return p;
}

void SleepSeconds(int seconds) {
  if (seconds > 0) Sleep(static_cast<DWORD>(seconds) * 1000);
}

// The depth of the sheets, not of the rendered page. Only 24, 8 and 1 come out, the depths that
// SheetRow, WhiteRow and MakeDib handle, so a new depth here needs a branch in all three.
int SheetBits(const QVPrintSettings &s, const Prefs &p) {
  if (s.m_details.m_colorMode == 2) return 24;
  if (s.m_details.m_colorMode == 1) return p.lowMemory2 == 1 ? 8 : 24;
  return p.lowMemory2 == 1 ? 1 : 8;
}

// How often the sheet loops send one sheet. It is 1 when the preference leaves copies to the
// driver or the job has a device mode; otherwise a count of 0 or below still prints once.
int Copies(const QVPRINTJOB &job, const Prefs &p) {
  return p.copiesByDriver == 1 || job.hasDeviceMode ? 1 : std::max(1, job.copies);
}

// A result of 0 or less from the device is the job's failure.
void Checked(int result) {
  if (result > 0) return;
  // Read at once, before another call can replace the thread's error code. If the system left
  // none, 29 is thrown instead.
  const DWORD code = GetLastError();
  ucThrowError(code ? static_cast<int>(code) : 29);
}

// The image is owned before Create runs, so an exception there still frees it. The casts pick the
// two SetClearColor overloads, and both are set to white before Create because the depth varies
// from call to call.
Image NewImage(int bits, int width, int height, double resolution) {
  Image image(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
  if (!image) ucThrowError(8);
  image->SetClearColor(static_cast<uint32_t>(0x00FFFFFF));
  image->SetClearColor(static_cast<unsigned char>(255));
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  return image;
}

// Owns the raw pointers in its array and deletes whatever each slot holds at the end, so code that
// replaces a sheet must delete the old one and store the new one in the same slot.
struct Sheets {
  UCTArray<UCVOffscreen *> images;
  ~Sheets() {
    for (int i = 0; i < images.GetSize(); ++i) UCVOffscreen::DeleteOffscreen(images[i]);
  }
};

// The lightness of a page pixel; false where the pixel is not drawn.
inline int Lightness(const unsigned char *s, int bits, int x) {
  switch (bits) {
    // The weights add up to 7, so the result stays within 0 to 255. With only s[1] at 255 it is
    // 1020 / 7 = 145, which passes the cutoff of 128 that SheetRow uses for 1-bit sheets.
    case 32: return (s[2] + 4 * s[1] + 2 * s[0]) / 7;
    case 16: return s[1];
    // Four pixels share a byte. Here s must point at the start of the block's row and x must be
    // the true page column, since x picks both byte and shift. A set low bit is black, a clear one
    // white.
    default: return ((s[(x & (kBlock - 1)) >> 2] >> UCVOffscreen::cb2BitShift[x & 3]) & 1) ? 0 : 255;
  }
}

// One row piece of the page (from sx) into a sheet row (from dx), count pixels.
void SheetRow(const unsigned char *s, int sx, int pageBits, unsigned char *d, int dx, int sheetBits, int count) {
  // Comes to 4 or 2 bytes for 32- and 16-bit pages and to 0 for 2-bit pages, which are addressed
  // by column instead.
  const int step = pageBits / 8;
  for (int i = 0; i < count; ++i) {
    const int x = sx + i;
    // At 2 bits s already points at the byte holding sx, while Lightness counts from the start of
    // the block's row, so the pointer steps back. For sx 13 columns into a block it goes back 3
    // bytes, and x = 13 then reads p[3], the byte s pointed at.
    const unsigned char *p = pageBits == 2 ? s - ((sx & (kBlock - 1)) >> 2) : s + i * step;
    if (sheetBits == 24) {
      if (pageBits == 32) {
        d[3 * i] = p[0];
        d[3 * i + 1] = p[1];
        d[3 * i + 2] = p[2];
      } else {
        d[3 * i] = d[3 * i + 1] = d[3 * i + 2] = static_cast<unsigned char>(Lightness(p, pageBits, x));
      }
    } else if (sheetBits == 8) {
      d[i] = static_cast<unsigned char>(Lightness(p, pageBits, x));
    } else {
      const int bx = dx + i;
      // d points at the byte holding dx, so the index is relative to that byte. With dx = 10 and i
      // = 7, bx is 17: byte 2 - 1 = 1, and the mask is 0x80 >> 1 = 0x40.
      unsigned char &byte = d[((bx & (kBlock - 1)) >> 3) - ((dx & (kBlock - 1)) >> 3)];
      const unsigned char bit = static_cast<unsigned char>(0x80 >> (bx & 7));
      // Sets or clears just this pixel's bit, so neighbours in the same byte that belong to
      // another piece survive. Lightness 128 and up becomes white.
      byte = static_cast<unsigned char>(Lightness(p, pageBits, x) >= 128 ? byte | bit : byte & ~bit);
    }
  }
}

void WhiteRow(unsigned char *d, int dx, int sheetBits, int count) {
  if (sheetBits == 24 || sheetBits == 8) {
    std::fill(d, d + count * (sheetBits / 8), static_cast<unsigned char>(255));
    return;
  }
  // At 1 bit a piece can start or end inside a byte, so bits are set one at a time rather than by
  // filling bytes, which would whiten neighbouring pixels.
  for (int i = 0; i < count; ++i) {
    const int bx = dx + i;
    d[((bx & (kBlock - 1)) >> 3) - ((dx & (kBlock - 1)) >> 3)] |= static_cast<unsigned char>(0x80 >> (bx & 7));
  }
}

// The colour table must directly follow the header, because the whole struct is cast to BITMAPINFO
// for StretchDIBits. It has room for the 256 entries of the 8-bit case.
struct DibInfo {
  BITMAPINFOHEADER header{};
  RGBQUAD colours[256]{};
};

DibInfo MakeDib(const QVPrintSettings &settings, int width, int height, int bits) {
  DibInfo dib;
  dib.header.biSize = sizeof dib.header;
  dib.header.biWidth = width;
  // A negative height makes the bitmap top-down, matching the order in which the image's rows are
  // stored and copied.
  dib.header.biHeight = -height;
  dib.header.biPlanes = 1;
  dib.header.biBitCount = static_cast<WORD>(bits);
  dib.header.biCompression = BI_RGB;
  if (bits == 8) {
    for (int i = 0; i < 256; ++i) {
      // Colour mode 1 gets a plain grey ramp. In the other modes the table itself does the
      // thresholding: 127 prints black and 128 white, the same cutoff SheetRow applies to 1-bit
      // sheets.
      const BYTE v = settings.m_details.m_colorMode == 1 ? static_cast<BYTE>(i) : i < 128 ? 0 : 255;
      dib.colours[i] = RGBQUAD{v, v, v, 0};
    }
    dib.header.biClrUsed = 256;
  } else if (bits == 1) {
    // Entry 0 stays black from the zero initialisation, so a set bit is white, as SheetRow and
    // WhiteRow write it.
    dib.colours[1] = RGBQUAD{255, 255, 255, 0};
    dib.header.biClrUsed = 2;
  }
  return dib;
}

}  // namespace

// Sends one finished sheet to the device, either block by block when lowMemory is 1, or gathered
// into one bitmap and sent in a single call. The caller must already have started the printer page
// and ends it afterwards.
void CFileExportRender::DrawImageToPrinter(HDC dc, const QVPrintSettings &settings, UCVOffscreen *image, int width,
                                           int height, int bits, int lowMemory, IConvertProgress *progress) {
  UCVOffscreenAutoLock lock(image, 0);
  if (lowMemory == 1) {
    // Straight from the image's blocks: their rows are whole 32-bit words at every depth.
    const DibInfo dib = MakeDib(settings, kBlock, kBlock, bits);
    for (int y = 0; y < height; y += kBlock) {
      // One step for each row of blocks, while the other path steps once per block. PrintPage
      // counts its steps by the same rule, so the two must change together.
      qvExportStep(progress);
      for (int x = 0; x < width; x += kBlock) {
        if (!image->GetBlockExist(x, y)) continue;
        // GetCurrentBlock takes no position, so the cursor has to be moved to the block first.
        image->MoveCursor(x, y);
        UCRect block;
        unsigned char *base = nullptr;
        if (!image->GetCurrentBlock(block, base) || !base) continue;
        // Blocks at the right and bottom edges are cut to the sheet. The header still describes a
        // full block, which keeps the row length right while fewer pixels are drawn.
        const int w = std::min(kBlock, width - x), h = std::min(kBlock, height - y);
        StretchDIBits(dc, x, y, w, h, 0, 0, w, h, base, reinterpret_cast<const BITMAPINFO *>(&dib), DIB_RGB_COLORS,
                      SRCCOPY);
      }
    }
    return;
  }
  // Bitmap rows are padded to whole 32-bit words: a width of 1001 at 24 bits needs 3003 bytes and
  // gets 3004.
  const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  // Filling with 255 means white at 24, 8 and 1 bit alike, so blocks that do not exist and are
  // skipped below come out as blank paper.
  std::vector<unsigned char> pixels(stride * static_cast<size_t>(height), 255);
  for (int y = 0; y < height; y += kBlock)
    for (int x = 0; x < width; x += kBlock) {
      qvExportStep(progress);
      if (!image->GetBlockExist(x, y)) continue;
      const int w = std::min(kBlock, width - x), h = std::min(kBlock, height - y);
      for (int row = y; row < y + h; ++row) {
        int n = 0;
        const unsigned char *s = image->GetSpan(x, row, n);
        if (!s) continue;
        // x is a multiple of the block size, so the start falls on a whole byte even at 1 bit. The
        // length is rounded up to take in a last, partly used byte.
        const size_t at = static_cast<size_t>(x) * bits / 8, bytes = (static_cast<size_t>(w) * bits + 7) / 8;
        std::copy(s, s + bytes, pixels.data() + static_cast<size_t>(row) * stride + at);
      }
    }
  const DibInfo dib = MakeDib(settings, width, height, bits);
  StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, pixels.data(), reinterpret_cast<const BITMAPINFO *>(&dib),
                DIB_RGB_COLORS, SRCCOPY);
}

// Copies a page rectangle onto the sheet without scaling, one page block at a time, converting the
// depth on the way. Only the current page block is locked, whereas the sheet stays locked
// throughout.
void CFileExportRender::CopyRectToSheet(UCVOffscreen *page, UCVOffscreen *sheet, int destroy, int sx, int sy,
                                        int width, int height, int dx, int dy, IConvertProgress *progress) {
  UCTArray<tagRECT> blocks;
  const int count = page->GetBlockArea(UCRect(sx, sy, sx + width, sy + height), blocks, 1);
  UCVOffscreenAutoLock sheetLock(sheet, 1);
  if (progress) {
    progress->ReportMessage(kCopyMessage);
    progress->BeginSteps(count);
  }
  // Adding ox and oy turns page coordinates into sheet coordinates, and subtracting them goes
  // back. With sx = 300 and dx = 50, ox is -250, so page column 320 lands on sheet column 70.
  const int ox = dx - sx, oy = dy - sy, pageBits = page->GetBitCount(), sheetBits = sheet->GetBitCount();
  for (int i = 0; i < count; ++i) {
    qvExportStep(progress);
    const UCRect block(blocks[i]);
    UCRect target(block.left + ox, block.top + oy, block.right + ox, block.bottom + oy);
    // What falls outside the sheet is dropped. If nothing is left the copy loops do not run, but
    // the page block is still destroyed when asked for.
    target &= sheet->GetRect();
    const bool drawn = page->GetBlockExist(block.left, block.top) != 0;
    {
      UCVOffscreenAutoLock pageLock(page, block.left, block.top, 0);
      for (int y = target.top; y < target.bottom; ++y)
        for (int x = target.left; x < target.right;) {
          int n = 0, m = 0;
          unsigned char *d = sheet->GetSpan(x, y, n);
          n = std::min(n, target.right - x);
          // Without this exit a span of no pixels would leave x where it is and the loop would
          // never end.
          if (n <= 0) break;
          const unsigned char *s = drawn ? page->GetSpan(x - ox, y - oy, m) : nullptr;
          if (d && s)
            SheetRow(s, x - ox, pageBits, d, x, sheetBits, std::min(n, m));
          else if (d)
            WhiteRow(d, x, sheetBits, n);
          x += n;
        }
    }
    // Comes after the page lock's scope has closed. Giving back each block once it is copied keeps
    // the page and the sheet from both being held in full.
    if (destroy) page->DestroyBlock(block.left, block.top);
  }
}

void CFileExportRender::CopyCallerRect(UCVOffscreen *page, UCVOffscreen *sheet, int destroy,
                                       const _PRINT_CALLERRECT &r, IConvertProgress *progress) {
  // Both halves can draw on the same page blocks, so blocks may be destroyed only during the last
  // copy: the left one when no right one follows, otherwise the right one.
  const auto copy = [&](const RECT &source, const RECT &destination, int last) {
    CopyRectToSheet(page, sheet, destroy && last, source.left, source.top, source.right - source.left,
                    source.bottom - source.top, destination.left, destination.top, progress);
  };
  if (r.leftValid) copy(r.leftSource, r.leftDestination, !r.rightValid);
  if (r.rightValid) copy(r.rightSource, r.rightDestination, 1);
}

// Renders the page once into a temporary image and copies its parts onto sheets the caller has
// already created. Sheet i receives rectangle record i, so the two arrays must be in the same
// order.
int CFileExportRender::RenderPrintSheets(_PRINT_RENDERINFO &request) {
  if (!ucGetVirtualMemory()) ucThrowError(ulGetLastError() ? static_cast<int>(ulGetLastError()) : 8);
  // Releases the output images on every way out, exceptions included. Being declared before the
  // marks, the layer array and the page image, it is destroyed after them.
  struct Release {
    CFileExportRender *self;
    ~Release() { self->ReleaseOutputImages(); }
  } release{this};
  const QVPrintSettings &s = *request.settings;
  const QVOutputDetails &d = s.m_details;
  IConvertProgress *progress = request.progress;
  CStoryMarks marks;  // outlives the array that draws its layers
  QVLayerArray array(0);
  request.page->CreateRenderArray(array, *request.layerArray, request.baseLayer, 0, 1, 1, 1, 1, 0);
  // A panel printed alone still prints on its story's page: the story's marks come along.
  marks.AddTo(array, *request.page, m_story ? m_story->GetStoryDocument() : nullptr);
  // Follows the adding of the marks, so it works on the complete set of layers.
  QVPageDocument::CreatePrintArray(array);

  // The page's own depth follows the colour mode alone and can differ from the sheet's; SheetRow
  // converts between them.
  const int bits = d.m_colorMode == 2 ? 32 : d.m_colorMode == 1 ? 16 : 2;
  Image page(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
  if (!page) ucThrowError(8);
  // A 2-bit page is white when its bits are clear, as Lightness reads it, while the deeper pages
  // need the white colour value.
  const uint32_t clear = bits == 2 ? 0 : 0x00FFFFFF;
  page->SetClearColor(clear);
  page->Create(ucGetVirtualMemory(), request.pageWidth, request.pageHeight, request.resolution);
  {
    UCVOffscreenAutoLock lock(page.get(), 1);
    // Every layer is prepared before the first block is rendered, since each block draws from the
    // whole array.
    for (int i = array.GetCount() - 1; i >= 0; --i) {
      qvExportStep(progress);
      qvPrepareOutputImage(array.GetLayer(i), page.get(), d, request.side, 1, d.m_area == 0 || d.m_area == 1,
                           d.m_area == 0);
    }
    // The union of all source rectangles limits rendering to the blocks that some sheet will show.
    // If it is empty the method ends early and the sheets keep their white.
    UCRect wanted;
    for (int i = 0; i < request.callerRects.GetSize(); ++i) {
      const _PRINT_CALLERRECT &r = request.callerRects[i];
      if (r.leftValid) wanted |= UCRect(r.leftSource);
      if (r.rightValid) wanted |= UCRect(r.rightSource);
    }
    UCTArray<tagRECT> blocks;
    const int count = wanted.IsRectEmpty() ? 0 : page->GetBlockArea(wanted, blocks, 0);
    if (count == 0) return 0;
    if (progress) {
      progress->ReportMessage(kRenderMessage);
      progress->BeginSteps(count);
    }
    for (int i = 0; i < count; ++i) {
      qvExportStep(progress);
      const UCRect block(blocks[i]);
      page->RectFill(block, 1, clear);
      qvExportRenderBlock(page.get(), array, block, QVRENDER_OUTPUT | QVRENDER_PRINT);
    }
  }
  page->Optimize();
  const int sheets = request.sheets->GetSize();
  // Page blocks may be destroyed while copying only if there is a single sheet; with several, a
  // later sheet may still need the same part of the page.
  for (int i = 0; i < sheets && i < request.callerRects.GetSize(); ++i)
    CopyCallerRect(page.get(), (*request.sheets)[i], sheets == 1, request.callerRects[i], progress);
  return 0;
}

// Prints the document in m_page, which the caller must have set. Returns 0 when no printer page
// information is available and 1 when all passes are printed; a failing StartPage or EndPage
// leaves through Checked.
int CFileExportRender::PrintPage(QVPrintSettings &ps, const QVPRINTJOB &job, int leftFirst,
                                 IConvertProgress *progress) {
  const Prefs prefs = ReadPrefs();
  const QVPageInfo &info = *m_page->GetPageInfo();
  const double base = info.GetBaseResolution();
  int W = 0, H = 0, pw = 0, ph = 0, rotated = 0;
  double r = base;
  if (!GetPrinterPageInfo(ps, job.dc, W, H, pw, ph, r, rotated)) return 0;
  const int pageWidth = info.GetWidth().GetAsPixel(r), pageHeight = info.GetHeight().GetAsPixel(r);
  // Zoom is a percentage of the base resolution: a base of 600 printed at 300 gives 50.
  const double zoom = r * 100 / base;
  // Output page 2 means both sides, each printed in its own pass, except at output size 4, where
  // one pass handles them.
  const int passes = ps.m_outputPage == 2 && ps.m_outputSize != 4 ? 2 : 1;
  const int bits = SheetBits(ps, prefs), copies = Copies(job, prefs);
  for (int pass = 0; pass < passes; ++pass) {
    // A single pass takes the side from the settings. Two passes run 0 then 1 when the left page
    // comes first, otherwise 1 then 0.
    const int side = passes == 1 ? static_cast<int>(ps.m_outputPage) : leftFirst ? pass : 1 - pass;
    // Lives inside the pass, so one pass's sheets are freed before the next pass creates its own.
    Sheets sheets;
    _PRINT_RENDERINFO request;
    request.settings = &ps;
    request.sheets = &sheets.images;
    request.resolution = r;
    request.layerArray = m_page->GetLayerArray();
    // The view's target layer applies only when the view shows this very document; for other pages
    // there is no base layer.
    request.baseLayer = m_view && m_view->GetDocument() == m_page ? m_view->GetTargetLayer() : nullptr;
    request.page = m_page;
    request.progress = progress;
    request.side = side;
    request.rotated = rotated;
    request.sheetWidth = W;
    request.sheetHeight = H;
    request.pageWidth = pageWidth;
    request.pageHeight = pageHeight;
    CalcCallerRects(ps, side, W, H, zoom, request);
    // One sheet per record: a split page takes as many as cover it.
    const int count = request.callerRects.GetSize();
    // Ownership passes from the smart pointer to the Sheets array, which deletes the image at the
    // end of the pass.
    for (int i = 0; i < count; ++i) sheets.images.Add(NewImage(bits, W, H, r).release());
    if (RenderPrintSheets(request) == 1) return 0;
    if (progress) {
      progress->ReportMessage(kPrintMessage);
      int steps = 0;
      for (int i = 0; i < count; ++i)
        steps += prefs.lowMemory == 1 ? (H + kBlock - 1) / kBlock
                                      : ((W + kBlock - 1) / kBlock) * ((H + kBlock - 1) / kBlock);
      progress->BeginSteps(steps * copies);
    }
    for (int i = 0; i < count; ++i) {
      UCVOffscreen *sheet = sheets.images[i];
      if (rotated) {
        // Turning creates a second image. If it fails, the old sheet is still in its slot and is
        // freed by Sheets; if it succeeds, the old one is deleted and its slot is overwritten
        // straight away.
        UCVOffscreen *turned = sheet->CreateAndRotate90();
        if (!turned) ucThrowError(8);
        UCVOffscreen::DeleteOffscreen(sheet);
        sheets.images[i] = sheet = turned;
      }
      // All copies of one sheet are sent before the next sheet, from the same image. Size is read
      // from the sheet, since turning exchanges width and height.
      for (int c = 0; c < copies; ++c) {
        Checked(StartPage(job.dc));
        DrawImageToPrinter(job.dc, ps, sheet, sheet->GetWidth(), sheet->GetHeight(), bits, prefs.lowMemory, progress);
        Checked(EndPage(job.dc));
      }
    }
    if (pass + 1 < passes) SleepSeconds(prefs.sleep);
  }
  return 1;
}

// Prints a range of pages in order, choosing side, spread and placement for each before handing it
// to PrintPage. A page without a document is counted as done and skipped, whereas a 0 from
// PrintPage ends the run.
int CFileExportRender::PrintPages(const QVPRINTJOB &job, int first, int last, const QVPrintSettings &settings,
                                  IConvertProgress *progress) {
  const Prefs prefs = ReadPrefs();
  QVStoryDocument *story = m_story ? m_story->GetStoryDocument() : nullptr;
  const int leftFirst = !story || story->GetPageEnding() == 0;
  int result = 1;
  for (int p = first; p <= last; ++p) {
    int opened = 0;
    QVPageDocument *document = PageFor(p, opened);
    // Only a document that PageFor opened is owned here, and it is deleted when this round of the
    // loop ends; one that was already open is left alone.
    std::unique_ptr<QVPageDocument> own(opened ? document : nullptr);
    if (!document) {
      if (progress) progress->PageDone();
      continue;
    }
    QVPageDocument *const given = m_page;
    m_page = document;
    // A fresh copy for each page, so that changes made for one page do not carry over to the next.
    QVPrintSettings pc = settings;
    int pages = 1;
    if (document->GetPageInfo()->GetPageCount() == 1) {
      pc.m_outputPage = 0;
      pc.m_spread = 0;
    } else if (story) {
      // When one spread file covers two pages of the range, both print now and count as two. At p
      // = 4 the loop prints 4 and 5, then goes on with 6.
      if (settings.m_spread == 1 && IsSameSpreadFile(document, p, last, story)) {
        pc.m_outputPage = 2;
        pages = 2;
      } else {
        pc.m_outputPage = static_cast<uint32_t>(story->GetBookLayout(p, 1));
      }
    }
    const bool placed = settings.GetLeftData(0).enable || settings.GetRightData(0).enable;
    // An opened document gets a newly calculated layout even if the settings hold a placement. The
    // rotation is changed first because the layout is calculated on pc.
    if (opened) {
      if (pc.m_rotate == 1 || pc.m_separate == 1) pc.m_rotate = 2;
      CalcPrintLayout(document, pc, settings);
    } else if (!placed) {
      CalcPrintLayout(document, pc, settings);
    } else {
      // The person's placement, made to fit the page's sides, stays with the page.
      QVPrintSettings adjusted = settings;
      AdjustPlacements(adjusted, *document->GetPageInfo());
      document->SetPrintSettings(adjusted);
      // Only the placement slots are copied, so the output page and spread chosen above for this
      // page stay in pc.
      for (int i = 0; i < QVPRINT_PLACEMENTS; ++i) {
        pc.GetLeftData(i) = adjusted.GetLeftData(i);
        pc.GetRightData(i) = adjusted.GetRightData(i);
      }
    }
    result = PrintPage(pc, job, leftFirst, progress);
    if (!result) return 0;
    if (progress)
      for (int i = 0; i < pages; ++i) progress->PageDone();
    p += pages - 1;
    m_page = given;
    if (p < last) SleepSeconds(prefs.sleep);
  }
  return result;
}

// Afterwards a single page has its placement on the left only, and a spread with one side placed
// has both. A spread with both sides or neither is left unchanged.
void AdjustPlacements(QVPrintSettings &settings, const QVPageInfo &page) {
  const bool left = settings.GetLeftData(0).enable != 0, right = settings.GetRightData(0).enable != 0;
  if (page.GetPageCount() == 1) {
    // A single page prints from the left slots only.
    if (right && !left) settings.CopyRightToLeftData(&page);
    // Must follow the copy above, which reads the right slots. If both sides were placed, the left
    // one is kept and the right one dropped.
    if (right) settings.ClearRightData();
  } else if (left != right) {
    if (left)
      settings.CopyLeftToRightData(&page);
    else
      settings.CopyRightToLeftData(&page);
  }
}

// With neither story nor view there is just the one document, which counts as page 1; other
// numbers give null. When opened comes back nonzero, the caller has to delete the document.
QVPageDocument *CFileExportRender::PageFor(int page, int &opened) {
  opened = 0;
  if (!m_story && !m_view) return page == 1 ? m_page : nullptr;
  return GetOutputPageDocument(m_story, m_view, page, 0, opened);
}

// Sends a finished sheet of PrintMultiPages once per copy. The sheet remains the caller's, and
// only the turned image made here is freed here.
void CFileExportRender::PrintSheetImage(const QVPRINTJOB &job, const QVPrintSettings &settings, UCVOffscreen *sheet,
                                        int rotated) {
  const Prefs prefs = ReadPrefs();
  Image turned(nullptr, UCVOffscreen::DeleteOffscreen);
  if (rotated) {
    turned.reset(sheet->CreateAndRotate90());
    // A sheet that cannot be turned is not printed.
    if (!turned) return;
    sheet = turned.get();
  }
  for (int c = 0, copies = Copies(job, prefs); c < copies; ++c) {
    Checked(StartPage(job.dc));
    DrawImageToPrinter(job.dc, settings, sheet, sheet->GetWidth(), sheet->GetHeight(), sheet->GetBitCount(),
                       prefs.lowMemory, nullptr);
    Checked(EndPage(job.dc));
  }
}

// Places several pages on one shared sheet, which lives across rounds of the loop until the page
// that completes it has been placed. Sizes 2 and 4 put two pages side by side, and size 5 adds a
// second row below.
int CFileExportRender::PrintMultiPages(const QVPRINTJOB &job, const QVPrintSettings &settings,
                                       IConvertProgress *progress) {
  const uint32_t size = settings.m_outputSize;
  if (size != 2 && size != 4 && size != 5) return 0;
  const Prefs prefs = ReadPrefs();
  const int bits = SheetBits(settings, prefs);
  QVStoryDocument *story = m_story ? m_story->GetStoryDocument() : nullptr;
  const int ending = story ? story->GetPageEnding() : 0;
  QVPageDocument *const given = m_page;
  Image sheet(nullptr, UCVOffscreen::DeleteOffscreen);
  int upper = 1, paperW = settings.m_paperWidth, paperH = settings.m_paperHeight, rotated = 0, first = 1;
  for (int p = job.fromPage; p <= job.toPage; ++p) {
    int opened = 0;
    QVPageDocument *document = PageFor(p, opened);
    std::unique_ptr<QVPageDocument> own(opened ? document : nullptr);
    const int layout = story ? story->GetBookLayout(p, 1) : 0;
    if (document) {
      m_page = document;
      const QVPageInfo &info = *document->GetPageInfo();
      const double base = info.GetBaseResolution();
      const bool spread = info.GetPageCount() == 2;
      const uint32_t area = settings.m_details.m_area;
      int L = 0, M = 0, tombow = 0, bleed = 0;
      const auto tombowSize = [&] {
        L = info.GetTombowWidth().GetAsPixel(base);
        M = info.IsEnableDimension() ? info.GetTombowHeight().GetAsPixel(base) : info.GetHeight().GetAsPixel(base);
      };
      if (size == 2 || area == 0) {
        tombowSize();
        tombow = 1;
      } else if (area == 1) {
        L = info.GetOutTombowWidth().GetAsPixel(base);
        M = info.GetOutTombowHeight().GetAsPixel(base);
        tombow = bleed = 1;
      } else {
        L = info.GetWidth().GetAsPixel(base) / (spread ? 2 : 1);
        M = info.GetHeight().GetAsPixel(base);
      }
      if (size == 5) M *= 2;
      // The first page that has a document decides how the paper is turned, and that holds for the
      // whole job.
      if (first) {
        first = 0;
        // Two pages side by side are 2 * L wide. With L = 1000 and M = 1400 the content is wider
        // than high, so with rotation 2 a paper of 2100 by 2970 becomes 2970 by 2100.
        const bool portraitContent = M >= 2 * L;
        if (settings.m_rotate == 1 ||
            (settings.m_rotate == 2 && (portraitContent ? paperH < paperW : paperH >= paperW))) {
          std::swap(paperW, paperH);
          rotated = 1;
        }
      }
      // The larger ratio wins, so content fits in both directions. With L = 3000, M = 4000 and
      // paper 4000 by 2000 the ratios are 1.5 and 2; a base of 600 then gives resolution 300 and
      // zoom 50.
      const double scale = std::max(2.0 * L / paperW, static_cast<double>(M) / paperH);
      const double res = base / scale, zoom = res * 100 / base;
      const int ownWidth = info.GetWidth().GetAsPixel(res) / (spread ? 2 : 1), ownHeight = info.GetHeight().GetAsPixel(res);
      if (!sheet) sheet = NewImage(bits, paperW, paperH, res);
      const int side = spread ? layout : 0;
      int l = 0, r = 0;
      UCRect left, right;
      info.GetFinishPos(zoom, side, tombow, bleed, l, left, r, right);
      const UCRect part = l ? left : right;
      if (l || r) {
        const int Wp = paperW, Hp = paperH, w = part.Width(), h = part.Height();
        int x = 0, y = (Hp - h) / 2, shown = h;
        // Pages meet at the middle of the sheet. With Wp = 2000 and w = 900, x is 1100 or 1000 -
        // 900 = 100. Size 2 puts layout 0 on the right, while the other sizes put layout 1 there.
        if (size == 2)
          x = layout != 0 ? Wp / 2 - w : Wp / 2;
        else
          x = layout == 1 ? Wp / 2 : Wp / 2 - w;
        // The rows are centred at a quarter and three quarters of the height, each cut to half the
        // sheet. With Hp = 4000 and h = 1800, y is 100 for the upper row and 2100 for the lower.
        if (size == 5) {
          shown = std::min(Hp / 2, h);
          y = (upper ? Hp / 4 : 3 * Hp / 4) - shown / 2;
        }
        _PRINT_CALLERRECT record;
        (l ? record.leftValid : record.rightValid) = 1;
        (l ? record.leftSource : record.rightSource) = RECT{part.left, part.top, part.right, part.top + shown};
        (l ? record.leftDestination : record.rightDestination) = RECT{x, y, x + w, y + shown};
        UCTArray<UCVOffscreen *> sheets;
        // Borrowed only: the sheet stays owned by the smart pointer outside the loop, so that the
        // next page can be added to it.
        sheets.Add(sheet.get());
        QVPrintSettings pc = settings;
        _PRINT_RENDERINFO request;
        request.settings = &pc;
        request.sheets = &sheets;
        request.resolution = res;
        request.layerArray = document->GetLayerArray();
        request.page = document;
        request.progress = progress;
        request.side = side;
        request.rotated = rotated;
        request.callerRects.Add(record);
        request.sheetWidth = paperW;
        request.sheetHeight = paperH;
        request.pageWidth = ownWidth * (spread ? 2 : 1);
        request.pageHeight = ownHeight;
        // A page copied onto a shared sheet keeps the sheet's other pages.
        if (RenderPrintSheets(request) == 1) {
          m_page = given;
          return 1;
        }
      }
      // The page that closes a pair moves the position to the other row. This has to happen before
      // the completeness test below, which reads the new value.
      if (size == 5 && ((ending == 1 && layout == 0) || (ending == 0 && layout == 1))) upper = !upper;
    }
    const bool rightOnLeft = (ending == 1 && layout == 0) || (ending == 0 && layout == 1);
    // The last page of the job always completes the sheet, so a partly filled one is printed too.
    bool complete = p == job.toPage;
    if (size == 2) complete |= (ending == 1 && layout == 1) || (ending == 0 && layout == 0);
    if (size == 4) complete |= rightOnLeft;
    // For a page just placed, upper has already been switched, so a true value means the lower row
    // was the one closed.
    if (size == 5) complete |= rightOnLeft && upper;
    // There is no sheet if none of the pages since the last printout had a document. After
    // printing, the reset makes the next page start on a new white sheet, in the upper row again.
    if (complete && sheet) {
      PrintSheetImage(job, settings, sheet.get(), rotated);
      sheet.reset();
      upper = 1;
    }
    if (p < job.toPage) SleepSeconds(prefs.sleep);
    if (progress) progress->PageDone();
  }
  m_page = given;
  Sleep(1000);
  return 1;
}
