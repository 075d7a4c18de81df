/*
 * Runs one export or print job on a worker thread. A start method copies the job into members and
 * creates the thread, and RunThread then hands those members to the export or the print routine
 * according to the mode. An export takes each page from its document through zoom, output size,
 * bitmap and file name to the renderer, then writes it layer by layer through a plug-in, as a flat
 * image through a plug-in, or as EPS. Both routines report their outcome through the progress
 * object, which belongs to the worker once the thread runs and is deleted at its end.
 */
#include "app/fileio/fileexportthread.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "app/fileio/epswriter.h"
#include "app/fileio/exportprogress.h"
#include "app/fileio/exportworkers.h"
#include "app/fileio/fpiimagereader.h"
#include "app/view/pageview.h"
#include "app/windows/storydochandler.h"
#include "common/base/ucexception.h"
#include "common/file/ucfile.h"
#include "common/image/ucvoffscreen.h"
#include "common/thread/uccriticalsection.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/qvstorypage.h"
#include "core/plugins/qvfpihost.h"
#include "core/plugins/qvfpimanager.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ulmath.h"

namespace {

// Thread result of a print job that failed. An export returns 0 whatever happens, so its outcome
// is only in the posted end state.
constexpr int kPrintFailed = 0x20010008;
constexpr int kMessagePage = 2;
constexpr int kMessageWrite = 3;

using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;

int IsCaption(const std::string &caption, const char *name) { return strcasecmp(caption.c_str(), name) == 0; }

// Gray is stored as ink density for these formats.
int IsInvertGrayCaption(const std::string &caption) {
  return IsCaption(caption, "PNG") || IsCaption(caption, "Targa") || IsCaption(caption, "TIFF");
}

// Page lengths count whole pixels at the page's resolution, as the page itself does.
double Pixels(const UCLength &length, double resolution) { return length.GetAsPixel(resolution); }
// Used for sizes that come from the export settings, where dropping the fraction would shift the
// zoom computed from them.
double FractionalPixels(const UCLength &length, double resolution) { return length.GetAsPixelD(resolution); }

// The page's bleed for the span of one page: the page keeps its own value whatever the export set.
class DitchScope {
 public:
  explicit DitchScope(QVPageInfo &info) : m_info(info), m_kept(info.GetTombowDitch()) {
    // Without dimensions the bleed counts as zero for this page. The zero keeps the old unit and
    // resolution.
    if (!info.IsEnableDimension()) info.SetTombowDitch(UCLength(0, m_kept.GetUnit(), m_kept.GetResolution()));
  }
  // Also undoes a bleed set later in the page, such as the print-ready one. The page info must
  // therefore outlive this object.
  ~DitchScope() { m_info.SetTombowDitch(m_kept); }
  // A copy would restore the bleed a second time, at a moment nobody expects.
  DitchScope(const DitchScope &) = delete;
  DitchScope &operator=(const DitchScope &) = delete;

 private:
  QVPageInfo &m_info;
  UCLength m_kept;
};

// The empty file that holds a document-named output's name until its image replaces it.
class ReservedFile {
 public:
  // Removes the placeholder on each way out that did not reach Keep, exceptions included. An
  // object that reserved nothing has an empty path and does nothing.
  ~ReservedFile() {
    if (!m_path.IsEmpty() && !m_kept) ulRemoveFile(m_path);
  }
  void Reserve(const UCFilePath &path) {
    UCFile file;
    // CREATE_ALWAYS empties a file that already exists, so the caller must have found the name
    // free, under the same lock, before it gets here. The path is stored only after the file is
    // created and closed.
    file.Create(path, 0, 0, GENERIC_WRITE, 0, CREATE_ALWAYS, 0);
    file.Close();
    m_path = path;
  }
  void Keep() { m_kept = 1; }

 private:
  UCFilePath m_path;
  int m_kept = 0;
};

// The lock is held just while the bitmap is freed. Calling this with no image is harmless.
void DeleteImage(Image &image, UCCriticalSection *lock) {
  UCCriticalSectionAutoLeave hold(lock);
  image.reset();
}

// What became of a page handed to a plug-in that takes layers.
enum LayeredResult { kLayeredWritten, kLayeredNotOpened, kLayeredRenderStopped, kLayeredCancelled };

// Turns a plug-in's nonzero result into an exception carrying that code, so that the caller's
// handlers can tell a cancel from an error.
void CheckPlugIn(int32_t result) {
  if (result != 0) ucThrowError(result);
}

// The page layer by layer through the module's own object. The plug-in writes beside the file and its
// result takes the file's place whole, so that a failed or cancelled page leaves what was there.
LayeredResult WriteLayeredPage(QVFPIModule &module, _EXPORT_RENDERINFO &request, CFileExportRender &render,
                               UCVOffscreen &image, const UCFilePath &path, const QVWriteSettings &settings,
                               IConvertProgress *progress) {
  QVFPIModuleHolder holder;
  // A layered module that cannot be loaded gets one more try.
  if (!module.Open(holder) && !module.Open(holder)) return kLayeredNotOpened;
  UCFilePath temp(path);
  if (!temp.MakeTempPath("qvx", 1)) ucThrowError(ERROR_WRITE_FAULT);
  // The plug-in record points into this string, so it must stay alive until the last plug-in call
  // that takes the record.
  const UCString tempName = static_cast<const char *>(temp);
  const QVOutputDetails &details = settings.m_details;
  QVFPIHostApp app;
  // Without a progress object both adapters stay null, and so do their fields in the record. They
  // are declared outside the try block because the plug-in uses them up to EndWrite.
  std::unique_ptr<CFileExportProgressAdapter> bar(progress ? new CFileExportProgressAdapter(progress) : nullptr);
  std::unique_ptr<CFileExportAbort> abort(progress ? new CFileExportAbort(progress) : nullptr);
  FILEPLUGINRECORD record{};
  record.size = sizeof record;
  record.width = request.outputWidth;
  record.height = request.outputHeight;
  // A 1-bit bitmap is announced to the plug-in as 8 bits; other depths pass unchanged, so 24 stays
  // 24.
  record.bitCount = image.GetBitCount() == 1 ? 8 : image.GetBitCount();
  record.imageResolution = image.GetResolution();
  record.imageCount = 1;
  record.filePath = tempName.GetStr();
  record.fileResolution = settings.m_dstResolution;
  record.app = &app;
  record.progress = bar.get();
  record.abort = abort.get();
  record.exportOption = static_cast<int32_t>(details.m_mergeLayer);
  record.groupBegins = 0;
  record.quality = static_cast<int32_t>(details.m_quality);
  record.option = static_cast<int32_t>(details.m_outputTextLayer);
  record.compression = 0;
  IQVFPIObject *plugin = holder.GetObject();
  try {
    // The inner block sorts out cancels, the outer one cleans up after real errors and after a
    // failed rename.
    try {
      // The plug-in is driven in a fixed order: BeginWrite, PrepareWrite, the layers, EndWrite.
      // All of them work on the same record.
      CheckPlugIn(plugin->BeginWrite(&record));
      CheckPlugIn(plugin->PrepareWrite(&record));
      // The request carries the record, the module and its object, so the renderer can reach the
      // plug-in while it goes through the layers.
      request.baseLayer = nullptr;
      request.layered = 1;
      request.pluginRecord = &record;
      request.pluginModule = &module;
      request.pluginObject = plugin;
      // An answer of 1 means that rendering stopped. The temporary file goes, and the target file
      // has not been touched yet.
      if (render.WriteLayers(request) == 1) {
        holder.Unload();
        ulRemoveFile(tempName.GetStr());
        return kLayeredRenderStopped;
      }
      if (progress) progress->CompleteSteps();
      CheckPlugIn(plugin->EndWrite(&record));
    } catch (const UCException &e) {
      // A plug-in that stops itself answers 0 or its own cancel code.
      if (e.GetErrorCode() != 0 && e.GetErrorCode() != QVFPI_RESULT_CANCELLED) throw;
      holder.Unload();
      ulRemoveFile(tempName.GetStr());
      return kLayeredCancelled;
    }
    // The module is unloaded before the temporary file is renamed or removed, since a plug-in that
    // is still loaded could hold it open.
    holder.Unload();
    if (!ulRenameFile(tempName.GetStr(), path)) ucThrowError(ERROR_WRITE_FAULT);
  } catch (...) {
    // After a failed rename the holder is already unloaded, so Unload has to accept a second call.
    holder.Unload();
    ulRemoveFile(tempName.GetStr());
    throw;
  }
  return kLayeredWritten;
}

}  // namespace

int WriteExportImage(QVFPIModule *module, UCVOffscreen *image, const UCFilePath &path, double resolution,
                     int layered, int quality, int cmyk, IConvertProgress *progress) {
  CFPIImageReader writer(module);
  try {
    // The cast gives null when there is no progress object or when it is of another class, so the
    // writer must accept a null there.
    return writer.Write(image, path, resolution, layered, quality, 0, resolution, cmyk,
                        dynamic_cast<CFileExportProgress *>(progress));
  } catch (const UCException &e) {
    // Either cancel code becomes 0, which ExportPages reads as a cancelled job. Other errors
    // travel on as exceptions.
    if (e.GetErrorCode() == QVEXPORT_CANCELLED || e.GetErrorCode() == QVFPI_RESULT_CANCELLED) return 0;
    throw;
  }
}

CFileExportThread::CFileExportThread(int job) : m_job(job) {}

CFileExportThread::~CFileExportThread() {
  // A worker that never ran still owns its progress object.
  if (!m_started) delete m_progress;
}

int CFileExportThread::Start(IConvertProgress *progress) {
  // Must be set before the thread is created, because the worker may read it at once.
  m_progress = progress;
  m_started = CreateThread() ? 1 : 0;
  return m_started;
}

// Settings and record are stored as members, but the story handler and the view are kept as plain
// pointers and have to outlive the worker. Mode 2 makes RunThread choose ExportPages.
int CFileExportThread::StartExport(HWND owner, CStoryDocHandler *story, CPageView *view,
                                   const QVWriteSettings &settings, const EXPORTFILE_INFO &job,
                                   IConvertProgress *progress) {
  m_owner = owner;
  m_mode = 2;
  m_settings = settings;
  m_record = job;
  m_story = story;
  m_view = view;
  return Start(progress);
}

int CFileExportThread::StartPrint(HWND owner, CStoryDocHandler *story, CPageView *view,
                                  const QVPrintSettings &settings, const QVPRINTRANGE &range,
                                  IConvertProgress *progress) {
  m_owner = owner;
  // RunThread tests for 2 only, so any other mode prints.
  m_mode = 1;
  m_printSettings = settings;
  m_range = range;
  m_story = story;
  m_view = view;
  return Start(progress);
}

void CFileExportThread::Join() {
  // A thread that was never created would give no signal to wait for.
  if (m_started) WaitForSignal();
}

int CFileExportThread::RunThread(void *) {
  IConvertProgress *progress = m_progress;
  int result = 0;
  {
    // The scope closes with the inner block, before the progress object is deleted.
    CExportWorkerScope running;
    try {
      UCVirtualMemory *memory = ucGetVirtualMemory();
      // Checked for both modes, and thrown inside the try block so that the listener still gets an
      // end message.
      if (!memory || !memory->IsCreated()) ucThrowError(ERROR_NOT_ENOUGH_MEMORY);
      result = m_mode == 2 ? ExportPages(m_job, memory, m_story, m_view, m_settings, m_record, progress)
                           : PrintPages(memory, m_story, m_view, m_printSettings, m_range, progress);
    } catch (...) {
      // The bodies post their own end; only what escaped them before that lands here.
      if (progress) {
        progress->SetEndState(EXPORTEND_FAILED);
        progress->PostEnd(EXPORTEND_FAILED);
      }
      result = m_mode == 2 ? 0 : kPrintFailed;
    }
  }
  // Comes after the end has been posted. The destructor leaves the object alone once the thread
  // was started, so it is deleted only once.
  delete progress;
  m_progress = nullptr;
  return result;
}

int CFileExportThread::ExportPages(int job, UCVirtualMemory *memory, CStoryDocHandler *storyHandler,
                                   CPageView *view, QVWriteSettings &settings, EXPORTFILE_INFO &record,
                                   IConvertProgress *progress) {
  Image image(nullptr, UCVOffscreen::DeleteOffscreen);
  QVPageDocument *document = nullptr;
  // Holds the document only if it was opened for this job. One borrowed from elsewhere is reached
  // through the plain pointer and never freed here.
  std::unique_ptr<QVPageDocument> own;
  // Frees the bitmap and the owned document before it posts the state, so whoever receives the end
  // finds them released. Each way out of the job goes through here.
  auto end = [&](int state) {
    DeleteImage(image, m_lock);
    own.reset();
    if (progress) {
      progress->SetEndState(state);
      progress->PostEnd(state);
    }
    return 0;
  };
  try {
    const std::string extension = record.formatName.GetStr();
    const bool pdf = extension == "PDF", eps = extension == "EPS";
    const int first = record.fromPage, last = record.toPage;
    QVOutputDetails &details = settings.m_details;
    // Colour mode 2 gives 24 bits, or 32 with alpha output, mode 1 gives 8 and other modes give 1.
    // Print-ready and automatic colour replace this for each page.
    int bits = details.m_colorMode == 2 ? (details.m_pngAlphaOutput ? 32 : 24) : details.m_colorMode == 1 ? 8 : 1;
    if (progress) progress->SetTotals(last - first + 1, 0);
    QVStoryDocument *story = storyHandler ? storyHandler->GetStoryDocument() : nullptr;
    QVMain *main = QVMain::GetMain();
    QVWriteSettings *global = main ? main->m_writeSettings : nullptr;

    QVFPIManager *plugins = GetFilePlugIns();
    QVFPIModule *module = nullptr;
    if (!pdf && !eps) {
      // The plug-in is looked up by file name, so the extension gets a dummy stem, as in "x.PNG".
      const std::string probe = "x." + extension;
      module = plugins ? plugins->GetFPIModule(UCFilePath(probe.c_str()), QVFPI_TYPE_WRITE) : nullptr;
    }
    // No page of such a job could get its file: it fails before rendering anything.
    if (pdf || (!eps && !module)) return end(EXPORTEND_FAILED);
    const std::string caption = module ? module->Caption() : std::string();
    // Photoshop output with merged layers takes the flat path instead, where the same condition is
    // passed on to the writer.
    const int layered = module && (module->GetType() & QVFPI_TYPE_LAYERED) &&
                        !(IsCaption(caption, "Photoshop") && details.m_mergeLayer);
    // Counts pages that got no file. The job goes on with the others but ends as failed.
    int missing = 0;

    for (int page = first; page <= last; ++page) {
      if (progress) {
        progress->CheckPause();
        progress->ReportMessage(kMessagePage);
      }
      // Still set when the previous pass wrote one half of a spread and left the other half to
      // this one.
      if (!document) {
        int opened = 0;
        document = GetOutputPageDocument(storyHandler, view, page, 0, opened);
        own.reset(opened ? document : nullptr);
      }
      if (!document) {
        // A blank entry has nothing to give; any other page without its document leaves the job short of
        // what was asked, though the other pages still go out.
        const QVStoryLayer *entry = story ? story->GetLayerFromPage(page - 1) : nullptr;
        if (!entry || !entry->IsBlank()) ++missing;
        DeleteImage(image, m_lock);
        continue;
      }
      QVPageInfo &info = *document->GetPageInfo();
      // The view and its handler are used only if the view shows this very document.
      CPageView *shown = view && view->GetDocument() == document ? view : nullptr;
      CPageDocHandler *handler = shown ? shown->GetDocHandler() : nullptr;
      UCFilePath path;
      // Stays 1 when the image holds one side. At 0 it holds both halves of a spread, and the loop
      // below skips the second page number.
      int oneSide = 1;
      // The page's own bleed is back before an end frees the document it belongs to.
      const int stop = [&]() -> int {
        DitchScope ditch(info);
        const double base = info.GetBaseResolution();
        // Colour need of a print-ready page.
        double ncpResolution = 0;
        if (record.isNoncom == 1) {
          int need = 0;
          switch (record.ncpColorMode) {
            case 2: need = 2; break;
            case 3: {
              // The covers go out in colour, but a page drawn in monochrome stays so.
              const bool cover = page == record.firstPage || page == record.firstPage + 1 ||
                                 page == record.lastPage - 1 || page == record.lastPage;
              need = cover && !(info.GetPageMode() & 0x10) ? 2 : 0;
              break;
            }
            case 4: need = GetOutputColorNeed(document, settings.m_zoom, details) == 2 ? 2 : 0; break;
            case 5: need = !(info.GetPageMode() & 0x30) && (info.GetPageMode() & 0x40) ? 2 : 0; break;
            default: need = 0;
          }
          details.m_colorMode = static_cast<uint32_t>(need);
          bits = ColorNeedToBitCount(need);
          ncpResolution = need == 2 ? record.ncpColorResolution : record.ncpMonoResolution;
        }

        // Scale.
        double zoom;
        // Size base 2 derives the zoom from the wanted output size; otherwise the zoom in the
        // settings is used.
        const bool fit = settings.m_sizeBase == 2;
        if (fit) {
          const double tw = FractionalPixels(settings.m_dstWidth, settings.m_dstResolution);
          const double th = FractionalPixels(settings.m_dstHeight, settings.m_dstResolution);
          double sw, sh;
          const uint32_t area = record.isNoncom == 1 ? 0 : details.m_area;
          if (area == 1) {
            sw = Pixels(info.GetOutTombowWidth(), base);
            sh = Pixels(info.GetOutTombowHeight(), base);
          } else if (area == 2) {
            sw = Pixels(info.GetWidth(), base);
            sh = Pixels(info.GetHeight(), base);
            // In a story, a structure other than 1 counts half the document's width as the page.
            if (storyHandler && info.GetStructure() != 1) sw /= 2;
          } else if (area == 3) {
            sw = FractionalPixels(settings.m_cropWidth, base);
            sh = FractionalPixels(settings.m_cropHeight, base);
          } else {
            sw = Pixels(info.GetTombowWidth(), base);
            sh = info.IsEnableDimension() ? Pixels(info.GetTombowHeight(), base) : Pixels(info.GetHeight(), base);
          }
          // Guards the divisions below against an empty source area.
          if (sw <= 0 || sh <= 0) ucThrowError(ERROR_INVALID_PARAMETER);
          // The smaller ratio makes both sides fit, and the zoom is a percentage in steps of 0.1.
          // A target of 1000 by 1500 from 2000 by 2500 gives 0.5 and 0.6, so 500 and then 50.0.
          zoom = ulDouble2Int(std::min(tw / sw, th / sh) * 1000) / 10.0;
        } else {
          // Rounds to one decimal: 66.66 becomes 667.1, is cut to 667 and gives 66.7.
          zoom = std::trunc(settings.m_zoom * 10 + 0.5) / 10;
        }
        const double resolution = zoom * base / 100;
        const double pageWidth = Pixels(info.GetWidth(), base), pageHeight = Pixels(info.GetHeight(), base);
        int workWidth = static_cast<int>(pageWidth * zoom / 100), workHeight = static_cast<int>(pageHeight * zoom / 100);
        if (fit && record.isNoncom == 1) {
          // Moves the zoom from the target's resolution to the print-ready one: 50 at 300 becomes
          // 100 at 600. The work size has to be computed again after it.
          if (settings.m_dstResolution > 0) zoom = zoom * ncpResolution / settings.m_dstResolution;
          workWidth = static_cast<int>(pageWidth * zoom / 100);
          workHeight = static_cast<int>(pageHeight * zoom / 100);
          details.m_area = record.ncpOutputTombow == 1 ? 2 : 1;
          // Replaces the bleed that the scope above may have set to zero; the scope puts the
          // page's own value back.
          info.SetTombowDitch(record.ncpDitch);
          // The arrays are indexed from 0 while pages count from 1, so a page outside them is
          // skipped.
          if (storyHandler && page >= 1 && page <= storyHandler->noncomResolutions.GetSize()) {
            storyHandler->noncomResolutions[page - 1] = ncpResolution;
            storyHandler->noncomColorModes[page - 1] = details.m_colorMode == 0 ? 0 : 2;
          }
        }

        // Colour of the output; the layers read it from the core's write settings.
        if (record.isNoncom == 1) {
          // These settings are shared with the core, so they must be set before the page is
          // rendered.
          if (global) {
            global->m_details.m_colorMode = details.m_colorMode;
            global->m_details.m_outputResolution =
                details.m_colorMode == 2 ? record.ncpColorResolution : record.ncpMonoResolution;
          }
        } else {
          if (details.m_autoColorSetting == 1) {
            details.m_colorMode = static_cast<uint32_t>(GetOutputColorNeed(document, zoom, details));
            bits = ColorNeedToBitCount(static_cast<int>(details.m_colorMode));
          } else if (details.m_autoColorSetting == 2) {
            const uint32_t mode = info.GetPageMode();
            // The first matching bit wins, so 0x30 gives 2 bits. A mode with none of the three
            // also gives 2.
            bits = mode & 0x10 ? 2 : mode & 0x20 ? 8 : mode & 0x40 ? 32 : 2;
          }
          if (global) global->m_details.m_colorMode = details.m_colorMode;
        }
        // The EPS writer takes 1 and 8 bits; other depths go out as gray.
        if (eps && bits != 1 && bits != 8) bits = 8;

        // Output size.
        int spread = EXPORTSPREAD_BOTH;
        // A page that shares no file with its neighbour takes its side from the book layout.
        // Without a story, page 1 gets 1 and the others 0.
        if (!IsSameSpreadFile(document, page, last, story))
          spread = story ? story->GetBookLayout(page, 1) : (page == 1 ? 1 : 0);
        int width = 0, height = 0;
        CalcExportSize(document, handler, shown, settings, spread, workWidth, workHeight, zoom, width, height, oneSide);
        if (width <= 0 || height <= 0) ucThrowError(ERROR_INVALID_PARAMETER);

        DeleteImage(image, m_lock);
        image.reset(UCVOffscreen::CreateOffscreen(bits));
        if (!image) ucThrowError(ERROR_NOT_ENOUGH_MEMORY);
        image->Create(memory, width, height, resolution);

        // File name.
        ReservedFile reserved;
        if (record.optionFlag) {
          UCString name;
          if (!document->GetDocumentFileName(name) || name.GetLength() == 0) name = "page.qpg";
          std::string text = name.GetStr();
          // Only the last extension is cut: "a.b.qpg" gives "a.b", and a name without a dot is
          // kept whole.
          const size_t dot = text.rfind('.');
          std::string stem = dot == std::string::npos ? text : text.substr(0, dot);
          path = record.outputFolder;
          path.CatSubPath((stem + "." + extension).c_str());
          // One lock covers both the search for a free name and its reservation. Otherwise another
          // worker using this lock could pick the same name in between.
          UCCriticalSectionAutoLeave hold(m_lock);
          while (path.IsExistence())
            path.GetSequencialFilePath(record.outputFolder, 4, extension.c_str(), stem.c_str());
          reserved.Reserve(path);
        } else {
          std::string name = record.baseName.GetStr();
          // Without a base name the number is the name: the extension alone would make a hidden file.
          if (record.openFolderFlag == 1 || first < last || record.isNoncom == 1 || name.empty()) {
            char number[16];
            // Page 7 of "book" becomes "book0007". Numbers above 9999 simply grow longer, and the
            // buffer holds any int.
            std::snprintf(number, sizeof number, "%04d", page);
            name += number;
          }
          path = record.outputFolder;
          path.CatSubPath((name + "." + extension).c_str());
        }

        // Render and write.
        _EXPORT_RENDERINFO request;
        request.outputWidth = width;
        request.outputHeight = height;
        request.workWidth = workWidth;
        request.workHeight = workHeight;
        request.zoom = zoom;
        request.memory = memory;
        // The request works on a plain pointer; the bitmap still belongs to the smart pointer.
        UCVOffscreen *slot = image.get();
        SetupExportRenderInfo(request, document, handler, shown, settings, page, &slot, progress, zoom, oneSide,
                              story);
        CFileExportRender render;
        render.Init(document, shown, storyHandler, job);
        if (layered) {
          switch (WriteLayeredPage(*module, request, render, *image, path, settings, progress)) {
            case kLayeredWritten: reserved.Keep(); break;
            case kLayeredNotOpened: ++missing; break;
            case kLayeredRenderStopped: return EXPORTEND_FAILED;
            case kLayeredCancelled: return EXPORTEND_CANCELLED;
          }
        } else {
          if (render.RenderToImage(request, IsInvertGrayCaption(caption)) == 1) return EXPORTEND_FAILED;
          if (progress) progress->CompleteSteps();
          // A print-ready page is written with the resolution that fits its actual depth,
          // monochrome for 1 bit and colour for the rest.
          const double written =
              record.isNoncom == 1 ? (image->GetBitCount() == 1 ? record.ncpMonoResolution : record.ncpColorResolution)
                                   : settings.m_dstResolution;
          if (progress) progress->ReportMessage(kMessageWrite);
          if (eps) {
            WriteEpsFile(image.get(), nullptr, static_cast<int>(settings.m_dstResolution), path);
            reserved.Keep();
          } else if (!WriteExportImage(module, image.get(), path, written,
                                       IsCaption(caption, "Photoshop") && details.m_mergeLayer, details.m_quality,
                                       details.m_tiffCmykOutput, progress)) {
            return EXPORTEND_CANCELLED;
          } else {
            reserved.Keep();
          }
        }
        return -1;
      }();
      // The block gives -1 for a page that may go on and an end state otherwise, so end states
      // must not be negative.
      if (stop >= 0) return end(stop);

      // End of page: a spread's second half may come from the same document.
      const int same = IsSameSpreadFile(document, page, last, own ? story : nullptr);
      if (own) {
        // Suppose pages 4 and 5 share a document opened here. With one side per image it is kept
        // and the next pass renders 5; with both in one image it is freed and the loop moves on to
        // 6.
        if (!same || !oneSide) {
          own.reset();
          document = nullptr;
          if (same) ++page;
        }
      } else {
        // A borrowed document is only forgotten, and the next pass asks for one again.
        document = nullptr;
        if (same && !oneSide) ++page;
      }
      // The list gets its own heap copy, since the local path ends with this pass.
      m_paths.PushBack(new UCFilePath(path));
      DeleteImage(image, m_lock);
      if (progress) progress->PageDone();
    }
    // A page left without its file is a job that did not do what was asked.
    return end(missing ? EXPORTEND_FAILED : EXPORTEND_DONE);
  } catch (const UCException &e) {
    return end(e.GetErrorCode() == QVEXPORT_CANCELLED ? EXPORTEND_CANCELLED : EXPORTEND_FAILED);
  } catch (...) {
    return end(EXPORTEND_FAILED);
  }
}

int CFileExportThread::PrintPages(UCVirtualMemory *, CStoryDocHandler *story, CPageView *view,
                                  QVPrintSettings &settings, const QVPRINTRANGE &range, IConvertProgress *progress) {
  // The answer starts at 0, so a job with neither story nor view ends as failed.
  int answer = 0, state = EXPORTEND_DONE;
  try {
    CFileExportRender render;
    render.Init(view ? view->GetDocument() : nullptr, view, story, -1);
    if (story) {
      const uint32_t size = settings.m_outputSize;
      // Output sizes 2, 4 and 5 go to the multi-page routine, which is given no page range; other
      // sizes print from the first to the last page.
      answer = size == 2 || size == 4 || size == 5
                   ? render.PrintMultiPages(range.job, settings, progress)
                   : render.PrintPages(range.job, range.firstPage, range.lastPage, settings, progress);
    } else if (view) {
      answer = render.PrintPage(settings, range.job, 0, progress);
    }
  } catch (const UCException &e) {
    state = e.GetErrorCode() == QVEXPORT_CANCELLED ? EXPORTEND_CANCELLED : EXPORTEND_FAILED;
  } catch (...) {
    state = EXPORTEND_FAILED;
  }
  // Only an answer of 1 is a success. A state set by an exception is left as it is.
  if (state == EXPORTEND_DONE && answer != 1) state = EXPORTEND_FAILED;
  if (progress) {
    progress->SetEndState(state);
    progress->PostEnd(state);
  }
  // A cancelled print returns 0 just like a finished one; only the posted state tells them apart.
  return state == EXPORTEND_DONE || state == EXPORTEND_CANCELLED ? 0 : kPrintFailed;
}
