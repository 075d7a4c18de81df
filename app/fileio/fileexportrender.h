// The page renderer of the export and print workers: the geometry and colour an export asks of a page
// before it renders, and the flat render of a page's visible layers into one output image of the export
// size and depth. It works on the worker's thread and speaks to the person only through the progress
// object.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"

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

class CFileExportRender {
 public:
  void Init(QVPageDocument *page, CPageView *view, CStoryDocHandler *story, int job);
  // 0 when done (also when nothing lay in the output area), 1 when stopped by abort. A cancel raised by
  // the progress object's check passes on, with every work image freed.
  int RenderToImage(_EXPORT_RENDERINFO &info, int invertGray, const volatile int *abort = nullptr);
  void ReleaseOutputImages();

 private:
  QVPageDocument *m_page = nullptr;
  CPageView *m_view = nullptr;
  CStoryDocHandler *m_story = nullptr;
  int m_job = 0;
};
