// The page renderer of the export and print workers: the geometry and colour an export asks of a page
// before it renders, and the flat render of a page's visible layers into one output image of the export
// size and depth. It works on the worker's thread and speaks to the person only through the progress
// object.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"
#include "platform/win/windows.h"

class CPageDocHandler;
class CPageView;
class CStoryDocHandler;
class IConvertProgress;
class IQVFPIObject;
class QVFPIModule;
class QVLayer;
class QVLayerArray;
class QVOutputDetails;
class QVPageDocument;
class QVPageInfo;
class QVPrintSettings;
class QVStoryDocument;
class QVWriteSettings;
class UCVirtualMemory;
class UCVOffscreen;
struct _FILEPLUGINRECORD;

// Sides of a page request.
enum : int32_t { EXPORTSIDE_LEFT = 0, EXPORTSIDE_RIGHT = 1, EXPORTSIDE_BOTH = 2 };
// The spread mode that puts both pages of a spread into one image.
inline constexpr int EXPORTSPREAD_BOTH = 2;

struct _EXPORT_RENDERINFO {
  QVWriteSettings *writeSettings = nullptr;
  UCVOffscreen **outputImage = nullptr;
  QVLayerArray *layerArray = nullptr;
  QVLayer *baseLayer = nullptr;
  QVPageDocument *page = nullptr;
  IConvertProgress *progress = nullptr;
  int32_t side = EXPORTSIDE_LEFT;
  int32_t leftValid = 0;
  UCRect leftFinish;
  UCRect leftOutput;
  int32_t rightValid = 0;
  UCRect rightFinish;
  UCRect rightOutput;
  int32_t outputWidth = 0;
  int32_t outputHeight = 0;
  int32_t workWidth = 0;
  int32_t workHeight = 0;
  double zoom = 100;
  int32_t layered = 0;
  _FILEPLUGINRECORD *pluginRecord = nullptr;
  QVFPIModule *pluginModule = nullptr;
  int32_t pageNumber = 0;
  UCVirtualMemory *memory = nullptr;
  IQVFPIObject *pluginObject = nullptr;
};

// Fills the request's side, parts, layers and pointers; the output and work sizes stay as set. An area 3
// (selection) without a handler becomes 2 in the write settings.
void SetupExportRenderInfo(_EXPORT_RENDERINFO &info, QVPageDocument *page, CPageDocHandler *handler, CPageView *view,
                           QVWriteSettings &settings, int pageNumber, UCVOffscreen **outputImage,
                           IConvertProgress *progress, double zoom, int oneSide, QVStoryDocument *story = nullptr);
// The output size for the area; returns (and stores) the one-side flag: 0 when both pages of a spread go
// into one image.
int CalcExportSize(QVPageDocument *page, CPageDocHandler *handler, CPageView *view, const QVWriteSettings &settings,
                   int spreadMode, int workWidth, int workHeight, double zoom, int &width, int &height, int &oneSide);
// 0 monochrome, 1 gray, 2 colour.
int GetOutputColorNeed(QVPageDocument *page, double zoom, const QVOutputDetails &details);
int ColorNeedToBitCount(int need);
// 1 when the next page lives in the same page file, so the document stays loaded for it.
int IsSameSpreadFile(QVPageDocument *page, int pageNumber, int lastPageNumber, QVStoryDocument *story);

// Which piece of the rendered page goes where on one sheet.
struct _PRINT_CALLERRECT {
  int32_t leftValid = 0;
  RECT leftSource{};
  RECT leftDestination{};
  int32_t rightValid = 0;
  RECT rightSource{};
  RECT rightDestination{};
};

struct _PRINT_RENDERINFO {
  QVPrintSettings *settings = nullptr;
  UCTArray<UCVOffscreen *> *sheets = nullptr;
  double resolution = 0;
  QVLayerArray *layerArray = nullptr;
  QVLayer *baseLayer = nullptr;
  QVPageDocument *page = nullptr;
  IConvertProgress *progress = nullptr;
  int32_t side = EXPORTSIDE_LEFT;
  int32_t rotated = 0;
  UCTArray<_PRINT_CALLERRECT> callerRects;
  int32_t sheetWidth = 0;
  int32_t sheetHeight = 0;
  int32_t pageWidth = 0;
  int32_t pageHeight = 0;
};

// The job's placements made whole for a page printed from them: a single page keeps its left slots (the
// right ones moved there when only they are set), a spread placed on one side gets the other side's
// placement mirrored from it.
void AdjustPlacements(QVPrintSettings &settings, const QVPageInfo &page);

// What the print job asks of the printing: the device context and the copies the person chose.
struct QVPRINTJOB {
  HDC dc = nullptr;
  int32_t copies = 1;
  // Set when the print dialog answered with a device mode: the driver then makes the copies.
  int32_t hasDeviceMode = 0;
  int32_t fromPage = 1;
  int32_t toPage = 1;
};

// What a print leaves off its sheet: the page's own edges, and ticked marks that lie outside the sheet.
enum : int {
  QVPRINT_UNPRINTED_EDGES = 1,
  QVPRINT_UNPRINTED_CROP_MARKS = 2,
  QVPRINT_UNPRINTED_STORY_NAME = 4,
  QVPRINT_UNPRINTED_NOMBRE = 8,
  QVPRINT_UNPRINTED_PAGE_NUMBER = 16,
};

class CFileExportRender {
 public:
  void Init(QVPageDocument *page, CPageView *view, CStoryDocHandler *story, int job);
  // 0 when done (also when nothing lay in the output area), 1 when stopped by abort. A cancel raised by
  // the progress object's check passes on, with every work image freed.
  int RenderToImage(_EXPORT_RENDERINFO &info, int invertGray, const volatile int *abort = nullptr);
  void ReleaseOutputImages();

  // ---- layered export (fileexportlayers.cpp)

  // The page through the request's plug-in object, one record per layer, folder set begin and set end,
  // after a white background; nothing at all when no block lies in the output area. Returns 0; a
  // plug-in's error and a cancel are raised.
  int WriteLayers(_EXPORT_RENDERINFO &info);
  // 1 when a record was written, 0 when the layer had nothing to give.
  int WriteLayer(QVLayer *layer, int reverseStop, int textFrame, int inTextFrame, _EXPORT_RENDERINFO &info,
                 int clipping);
  void WriteLayerSetBegin(QVLayer *folder, _EXPORT_RENDERINFO &info);
  void WriteLayerSetEnd(_EXPORT_RENDERINFO &info);
  // A text layer's text into "textInfo_<id>.dat" in the job's own folder, which the record then names;
  // 1 when the whole file was written, else 0 with no file left.
  int WriteTextInfo(QVLayer *layer, int index, _FILEPLUGINRECORD *record);
  // The layers that mask the layer where it lies in the page's list: masks beside it in its folders, the
  // masks of the frame folders around it, and the top-level entries above its outermost folder.
  static void CollectMaskLayers(QVLayer *layer, QVLayerArray &array, UCTArray<QVLayer *> &list);
  // A new image of both output parts side by side; the given image is deleted.
  static UCVOffscreen *JoinSpreadHalves(UCVOffscreen *image, const UCRect &leftFinish, const UCRect &rightFinish,
                                        const UCRect &leftOutput, const UCRect &rightOutput);

  // ---- placing pages on paper (fileexportlayout.cpp)

  // 0 after placing the page into the page copy's slots; modes 2, 4, 5 and 6 come back unplaced.
  int CalcPrintLayout(QVPageDocument *page, QVPrintSettings &pageCopy, const QVPrintSettings &job);
  // The printable area, the page size at the print resolution and the rotation; 0 when mode 6 finds no
  // placement. The resolution comes in as the page's base resolution.
  int GetPrinterPageInfo(const QVPrintSettings &settings, HDC dc, int &printWidth, int &printHeight, int &pageWidth,
                         int &pageHeight, double &resolution, int &rotated);
  // What a print that keeps the page's size (actual size, or the page's resolution) leaves off the sheet of
  // the settings' paper, for the page given to Init: QVPRINT_UNPRINTED_* flags, 0 when all of it is printed
  // or the size follows the paper.
  int UnprintedParts(const QVPrintSettings &settings);
  // One record per sheet into the request; returns 1.
  int CalcCallerRects(const QVPrintSettings &settings, int side, int sheetWidth, int sheetHeight, double zoom,
                      _PRINT_RENDERINFO &request);

  // ---- printing (fileexportprint.cpp)

  // Pages first to last (1-based) of the page source; the last page's result (1 when nothing printed).
  // A printer page the device refuses raises its error.
  int PrintPages(const QVPRINTJOB &job, int first, int last, const QVPrintSettings &settings,
                 IConvertProgress *progress);
  // Several pages on one sheet (print sizes 2, 4 and 5), the job's pages from to to; 1, or 0 for the
  // other sizes.
  int PrintMultiPages(const QVPRINTJOB &job, const QVPrintSettings &settings, IConvertProgress *progress);
  // One page or spread; 1 printed, 0 when the printer geometry fails.
  int PrintPage(QVPrintSettings &pageSettings, const QVPRINTJOB &job, int leftFirst, IConvertProgress *progress);
  // 1 when stopped, 0 when the sheets are filled.
  int RenderPrintSheets(_PRINT_RENDERINFO &request);
  void CopyCallerRect(UCVOffscreen *page, UCVOffscreen *sheet, int destroy, const _PRINT_CALLERRECT &record,
                      IConvertProgress *progress);
  void CopyRectToSheet(UCVOffscreen *page, UCVOffscreen *sheet, int destroy, int sx, int sy, int width, int height,
                       int dx, int dy, IConvertProgress *progress);
  void PrintSheetImage(const QVPRINTJOB &job, const QVPrintSettings &settings, UCVOffscreen *sheet, int rotated);
  static void DrawImageToPrinter(HDC dc, const QVPrintSettings &settings, UCVOffscreen *image, int width, int height,
                                 int bitCount, int lowMemory, IConvertProgress *progress);

 private:
  // The page document of a page number: the story's, the view's, or the one page given to Init alone.
  QVPageDocument *PageFor(int page, int &opened);

  QVPageDocument *m_page = nullptr;
  CPageView *m_view = nullptr;
  CStoryDocHandler *m_story = nullptr;
  int m_job = 0;
  // Free physical memory was at least 50 MiB when the layered write began.
  int m_memoryPlentiful = 0;
};
