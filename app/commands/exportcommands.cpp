/*
 * Runs three exports from a story or page window: the text of a page or story into one file, a
 * print-ready delivery of a whole story with a page list, and images of pages. Each Execute first
 * settles whether a story, a page or both are the source, then gets its options, and then writes.
 * The two image exports pass their settings and a job description to the same export dialog, and
 * keep temporary files for pages not yet created while it runs. The text is gathered in a
 * temporary file that then takes the chosen name.
 */
#include "app/commands/exportcommands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/exportdata.h"
#include "app/dialogs/fileexportdlg.h"
#include "app/dialogs/outputncpdlg.h"
#include "app/dialogs/storydialogs.h"
#include "app/dialogs/outputpicturedlg.h"
#include "app/fileio/replacingfile.h"
#include "app/controls/ucwfiledialog.h"
#include "app/shell/baseapp.h"
#include "app/windows/palettewindow.h"
#include "app/tools/qvfpimanager.h"
#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/storydochandler.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/file/ucfile.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/qvstorypage.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvwritesettings.h"
#include "core/layers/qvlayerkind.h"
#include "platform/ulw/ulfile.h"

namespace {

constexpr unsigned kAlertPathTooLong = 0x808001DAu;
constexpr unsigned kAlertExported = 0x808001ADu;
constexpr UINT kTextFilter = 1003;
constexpr DWORD kSaveFlags = 0x80006;
// The longest path the program stores, in CP932 bytes.
constexpr size_t kPathLimit = 259;
// Errors raised when a written file cannot be put in place.
constexpr int kWriteFault = 29;

int32_t ShowAlert(unsigned id, HWND owner) {
  UCAlert alert;
  alert.SetAlertID(id, 0);
  return alert.doAlert(owner);
}

HWND Owner(CPageWindow *w) { return w ? static_cast<HWND>(*w) : nullptr; }

std::string Text(int id) {
  UCString s;
  s.LoadStringA(static_cast<UINT>(id));
  return s.GetStr();
}

std::string Format(const char *format, double value) {
  char buffer[64];
  snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

// Makes the missing files of a story's pages for the length of an export; the destructor takes
// them away again. Blank pages and pages whose file exists are passed over, so a real page never
// gets into m_made and Remove can't delete its folder.
CTemporaryStoryPages::CTemporaryStoryPages(QVStoryDocument *story) {
  if (!story) return;
  namespace fs = std::filesystem;
  try {
    for (int i = 0; i < story->GetLayerCount(0); ++i) {
      QVStoryLayer *e = story->GetLayer(i);
      if (!e || e->IsBlank() || e->IsExistencePage()) continue;
      UCFilePath folder;
      e->GetPageFolderPath(folder);
      if (folder.IsEmpty()) continue;
      Made made{static_cast<const char *>(folder), std::string()};
      // A folder left without its page file still holds what a save would overwrite: a copy outside
      // the story keeps it.
      // A page without its copy is not made: the output then goes without it, as without any file.
      if (folder.IsExistence()) {
        std::error_code error;
        std::string temp = (fs::temp_directory_path(error) / "qvpageXXXXXX").string();
        // mkdtemp replaces the six X's in the string itself, so temp then holds the folder's real
        // name.
        if (error || !mkdtemp(temp.data())) continue;
        fs::copy(made.folder, temp, fs::copy_options::recursive, error);
        if (error) {
          fs::remove_all(temp, error);
          continue;
        }
        made.backup = temp;
      }
      // The entry is noted before CreatePage, so a page that fails halfway is removed as well.
      m_made.push_back(made);
      e->CreatePage();
    }
  } catch (...) {
    // The destructor doesn't run when a constructor throws, so the pages made so far are removed
    // by hand.
    Remove();
    throw;
  }
}

CTemporaryStoryPages::~CTemporaryStoryPages() { Remove(); }

void CTemporaryStoryPages::Remove() {
  namespace fs = std::filesystem;
  for (const Made &made : m_made) {
    std::error_code ignored;
    // The whole folder goes first and the saved contents are copied back after it, so that no part
    // of the temporary page mixes with them.
    fs::remove_all(made.folder, ignored);
    if (made.backup.empty()) continue;
    std::error_code error;
    fs::copy(made.backup, made.folder, fs::copy_options::recursive, error);
    // A copy that could not go back stays where it is rather than be lost.
    if (!error) fs::remove_all(made.backup, ignored);
  }
  m_made.clear();
}

void WriteReplacingFile(const UCFilePath &path, const std::string &bytes) {
  CReplacingFile file(path);
  file.Write(bytes);
  // Commit comes last, so a Write that throws never reaches it.
  file.Commit();
}

// ---- text export ------------------------------------------------------------------------------------

CCommandFileExportTextFile::CCommandFileExportTextFile(int32_t commandId) : CCommandBase(commandId) {
  commandCode = 922;
}

int32_t CCommandFileExportTextFile::GetState(const COMMAND_CONTEXT *context) {
  if (!context) return APPCMD_DISABLED;
  CPageWindow *w = context->pageWindow;
  CPageEditView *view = w ? w->GetPageView() : nullptr;
  // In a story window a story or an open page is enough; a page window is refused while its view
  // works on a target.
  if (CPageWindow *story = AsStoryPageWindow(context->docWindow)) {
    return story->GetStoryDocHandler() || (view && view->GetDocHandler()) ? APPCMD_ENABLED : APPCMD_DISABLED;
  }
  return view && !view->IsTargetLayer() ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandFileExportTextFile::Execute(const COMMAND_CONTEXT *context) {
  if (!context) return COMMAND_FAILED;
  CPageWindow *storyWindow = AsStoryPageWindow(context->docWindow);
  CPageWindow *w = context->pageWindow;
  CStoryDocHandler *story = nullptr;
  CPageEditView *view = nullptr;
  if (storyWindow) {
    story = storyWindow->GetStoryDocHandler();
    if (!story) return COMMAND_FAILED;
    // In view mode 1 the open page alone is exported. In other modes view stays null, and a null
    // view is what sends the code below through all pages of the story.
    if (storyWindow->GetViewMode() == 1 && w) view = w->GetPageView();
  } else {
    if (!w) return COMMAND_FAILED;
    view = w->GetPageView();
    CPageDocHandler *h = view ? view->GetDocHandler() : nullptr;
    story = h ? h->GetStoryDocHandler() : nullptr;
  }
  QVPageDocument *page = view && view->GetDocHandler() ? view->GetDocHandler()->GetPageDocument() : nullptr;
  if (!page) view = nullptr;
  QVStoryDocument *doc = story ? story->GetStoryDocument() : nullptr;
  // From here a null view means that doc is not null, which the page loop relies on.
  if (!page && !doc) return COMMAND_FAILED;

  // The proposed name: the document's, with the page number of a story's page.
  const UCDocument *document = page ? static_cast<const UCDocument *>(page) : doc;
  UCString name;
  if (document->IsNewDocument()) {
    document->GetNewDocumentName(name);
  } else {
    if (doc) {
      doc->GetTitle(name);
      UCFilePath::ConvertCannotUseCharactors(name, 0);
    }
    // The file name steps in when there is no story or its title is empty.
    if (name.GetLength() == 0) {
      UCFilePath path;
      document->GetDocumentFilePath(path);
      UCString extension;
      if (path.IsExistence()) {
        path.GetNameAndExtension(name, extension);
      } else {
        path.GetFileName(name);
      }
    }
  }
  std::string proposed = name.GetStr();
  int number = 0;
  if (page && doc && doc->GetPageNumberFromDocument(number, page, 0)) {
    char suffix[32];
    // The number counts from 0. For number 4 a page of structure 1 gives _05, and other
    // structures, which cover two pages, give _05-06.
    if (page->GetPageInfo()->GetStructure() == 1)
      snprintf(suffix, sizeof suffix, "_%02d", number + 1);
    else
      snprintf(suffix, sizeof suffix, "_%02d-%02d", number + 1, number + 2);
    proposed += suffix;
  }
  proposed += ".txt";
  UCFilePath start;
  start.SetDefaultPath();
  start.CatSubPath(proposed.c_str());

  HWND owner = Owner(w ? w : storyWindow);
  UCWFileDialog dialog;
  dialog.InitFromResource(0, kTextFilter, kSaveFlags, static_cast<const char *>(start), 1, owner);
  if (dialog.DoModal() != 1) return COMMAND_CANCELLED;
  UCFilePath path;
  dialog.GetFilePath(path, 0);
  // The length is counted in bytes, and a path that is too long ends as a cancelled command before
  // anything is written.
  if (std::string(static_cast<const char *>(path)).size() > kPathLimit) {
    ShowAlert(kAlertPathTooLong, owner);
    return COMMAND_CANCELLED;
  }

  // The text is gathered in a temporary file first, then takes the old file's place.
  UCFilePath temp(path);
  if (!temp.MakeTempPath("qvt", 1)) ucThrowError(kWriteFault);
  {
    UCFile file;
    try {
      // OPEN_EXISTING fails when there is no file, so MakeTempPath must already have created it.
      file.Open(temp, static_cast<int>(GENERIC_WRITE), 0, OPEN_EXISTING, 0);
      if (view) {
        view->GetDocHandler()->ExportTextFile(file, 2);
      } else {
        UCWaitCursor wait;
        const UCTArray<uint32_t> kinds = [] {
          UCTArray<uint32_t> k;
          for (uint32_t kind : {0x401u, 0x800001u, 0x10001u, 0x20001u, 0x40000001u}) k.Add(kind);
          return k;
        }();
        // Here n counts from 1 as in the written headings, while GetLayerFromPage counts from 0.
        // Pages without an entry or a document are skipped without a heading, and the numbers of
        // later pages stay as they are.
        for (int n = 1; n <= doc->GetPageCount(); ++n) {
          QVStoryLayer *entry = doc->GetLayerFromPage(n - 1);
          if (!entry) continue;
          int loaded = 0;
          QVPageDocument *pageDoc = GetStoryPageDocument(story, nullptr, n, 1, loaded, &kinds);
          if (!pageDoc) continue;
          // The loaded flag tells whether the page was opened for this call. Only then does own
          // delete it; a page that was already open is still in use elsewhere and must survive.
          std::unique_ptr<QVPageDocument> own(loaded ? pageDoc : nullptr);
          char head[32];
          snprintf(head, sizeof head, "<<%dPage>>\r\n", n);
          file.Write(head, static_cast<DWORD>(strlen(head)));
          const int layout = pageDoc->GetPageInfo()->GetStructure() == 1 ? 2 : doc->GetBookLayout(n, 1);
          pageDoc->ExportTextFile(nullptr, file, layout);
          file.Write("\r\n", 2);
        }
      }
      // Closed inside the try, so a failing close also removes the temporary file and never
      // reaches the rename.
      file.Close();
    } catch (...) {
      ulRemoveFile(temp);
      throw;
    }
  }
  // A failed rename leaves no temporary file behind, and the error goes to the caller.
  if (!ulRenameFile(temp, path)) {
    ulRemoveFile(temp);
    ucThrowError(kWriteFault);
  }
  ShowAlert(kAlertExported, owner);
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

// ---- noncom delivery ----------------------------------------------------------------------------------

CCommandFileExportNoncom::CCommandFileExportNoncom(int32_t commandId) : CCommandBase(commandId) {
  commandCode = 921;
}

namespace {

constexpr int kNoncomNeedsStory = 10320, kNoncomNeedsSpreadView = 10321, kNoncomNeedsTiffWriter = 10322;

// 0 when the print-ready export can run, else the text that tells what is missing.
int NoncomRefusal(const COMMAND_CONTEXT *context) {
  CPageWindow *story = context ? AsStoryPageWindow(context->docWindow) : nullptr;
  CStoryDocHandler *handler = story ? story->GetStoryDocHandler() : nullptr;
  QVStoryDocument *doc = handler ? handler->GetStoryDocument() : nullptr;
  if (!doc) return kNoncomNeedsStory;
  // The pages are counted as the printer binds them, blank ones included.
  if (doc->GetPageView() != 1) return kNoncomNeedsSpreadView;
  QVFPIManager *plugins = GetFilePlugIns();
  // The module list ends at the first null. The first writer that knows TIF settles it; without a
  // plug-in manager the loop is skipped and the writer counts as missing.
  for (int i = 0; plugins && plugins->GetFPIModule(i, QVFPI_TYPE_WRITE); ++i)
    if (plugins->GetFPIModule(i, QVFPI_TYPE_WRITE)->HasExtension("TIF")) return 0;
  return kNoncomNeedsTiffWriter;
}

}  // namespace

int32_t CCommandFileExportNoncom::GetState(const COMMAND_CONTEXT *context) {
  return NoncomRefusal(context) ? APPCMD_DISABLED : APPCMD_ENABLED;
}

int32_t CCommandFileExportNoncom::GetDisabledText(const COMMAND_CONTEXT *context, UCString &text) {
  // The same test as in GetState, so a disabled command always has a text to explain it.
  const int why = NoncomRefusal(context);
  if (!why) return 0;
  text = Text(why).c_str();
  return 1;
}

int32_t CCommandFileExportNoncom::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = context ? AsStoryPageWindow(context->docWindow) : nullptr;
  CStoryDocHandler *story = w ? w->GetStoryDocHandler() : nullptr;
  QVStoryDocument *doc = story ? story->GetStoryDocument() : nullptr;
  if (!doc || doc->GetPageView() != 1) return COMMAND_FAILED;
  QVMain *main = QVMain::GetMain();
  const QVPageInfo *info = doc->GetPageInfo();

  QVWriteSettings settings;
  NONCOMEXPORT_INFO options;
  settings.m_details.SetDefault1(info);
  LoadNCPExportSettings(options, settings.m_details);
  // Mode 4 has a fixed size of 182 by 257 mm; unit 2 is millimetres, as in the page list.
  if (options.sampleMode == 4) {
    settings.m_dstWidth = UCLength(182, 2, settings.m_dstResolution);
    settings.m_dstHeight = UCLength(257, 2, settings.m_dstResolution);
  }

  CWOutputNCPDlg dialog(settings, options);
  if (RunKeepingDocument(w, [&] { return dialog.DoModal(Owner(w)); }) != IDOK) return COMMAND_CANCELLED;
  dialog.GetResult(settings, options);
  // The options are stored before the sub-folder is appended below, so they hold the folder as it
  // was chosen.
  SaveNCPExportSettings(options, settings.m_details);
  if (main && main->m_writeSettings) main->m_writeSettings->m_details = settings.m_details;
  // The images go into a sub-folder named like the base name.
  options.selectFolder.CatSubPath(options.baseFileName.GetStr());

  EXPORTFILE_INFO job;
  job.baseName = options.baseFileName;
  job.formatName = options.fileType;
  job.outputFolder = options.selectFolder;
  job.allPages = 1;
  job.fromPage = job.firstPage = 1;
  job.toPage = job.lastPage = doc->GetPageCount();
  job.openFolderFlag = 1;
  job.isNoncom = 1;
  job.ncpColorMode = static_cast<int32_t>(options.colorMode);
  job.ncpDitch = options.ditch;
  job.ncpOutputTombow = options.outputTombow;
  job.ncpMonoResolution = options.monoResolution;
  job.ncpColorResolution = options.colorResolution;

  story->noncomResolutionCount = 0;
  story->noncomColorCount = 0;
  story->noncomResolutions.SetSize(doc->GetPageCount());
  story->noncomColorModes.SetSize(doc->GetPageCount());
  for (int i = 0; i < doc->GetPageCount(); ++i) {
    // The arrays have one slot per page, zeroed so that no values from an earlier delivery reach
    // the page list.
    story->noncomResolutions[i] = 0;
    story->noncomColorModes[i] = 0;
  }
  // This must be declared before the exporter and live past DoModal, since its destructor deletes
  // page files that the export reads.
  const CTemporaryStoryPages pages(doc);
  CWFileExportDlg exporter(story, nullptr, settings, job);
  exporter.DoModal();
  // An export that stopped early gets neither list nor message, but the step is recorded all the
  // same.
  if (exporter.IsAllDone()) {
    WritePageList(story, settings, options);
    ShowAlert(kAlertExported, Owner(w));
  }
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

void CCommandFileExportNoncom::WritePageList(CStoryDocHandler *story, const QVWriteSettings &settings,
                                             const NONCOMEXPORT_INFO &options) {
  QVStoryDocument *doc = story ? story->GetStoryDocument() : nullptr;
  if (!doc) return;
  const int pages = doc->GetPageCount();
  std::string out;
  auto line = [&out](const std::string &text) { out += text + "\r\n"; };
  line(Text(10300));
  static const int kSamples[] = {4009, 4010, 4011, 4012};
  // Modes 0 to 3 index the captions, so mode 2 gives 4011; the fixed-size mode 4 and values out of
  // range take 10036.
  const int sample = options.sampleMode >= 0 && options.sampleMode <= 3 ? kSamples[options.sampleMode] : 10036;
  line(Text(10301) + Text(sample));
  line(Text(10302) + Format("%.1lf cm", settings.m_dstWidth.GetAs(1)));
  line(Text(10303) + Format("%.1lf cm", settings.m_dstHeight.GetAs(1)));
  line(Text(10304) + Format("%.1lf mm", options.ditch.GetAs(2)));
  line("");
  line(Text(10305));
  line(options.comment.GetStr());
  line("");

  // One row per page under the heading, every cell padded to its column's widest cell plus two blanks.
  std::vector<std::string> cells(static_cast<size_t>(pages + 1) * 5);
  for (int c = 0; c < 5; ++c) cells[static_cast<size_t>(c)] = Text(10306 + c);
  for (int a = 0; a < pages; ++a) {
    std::string *row = &cells[static_cast<size_t>(a + 1) * 5];
    // The first two and last two pages get names instead of numbers. The order of the tests
    // decides in short stories: with 3 pages, index 1 is both second and last but one, and takes
    // 10312.
    if (a == 0)
      row[0] = Text(10311);
    else if (a == 1)
      row[0] = Text(10312);
    else if (a == pages - 2)
      row[0] = Text(10313);
    else if (a == pages - 1)
      row[0] = Text(10314);
    else
      row[0] = std::to_string(a + 1);
    if (QVStoryLayer *entry = doc->GetLayerFromPage(a)) {
      UCString memo;
      entry->GetMemo(memo, 1);
      row[1] = memo.GetStr();
    }
    char number[16];
    // This has to match the name under which the image was written: base name Book, index 6 and
    // type tif make Book0007.tif.
    snprintf(number, sizeof number, "%04d", a + 1);
    const std::string file = std::string(options.baseFileName.GetStr()) + number + "." + options.fileType.GetStr();
    UCFilePath image(options.selectFolder);
    image.CatSubPath(file.c_str());
    // A page whose image was not written keeps its name and memo, with the other three cells
    // empty.
    if (!image.IsExistence()) continue;
    row[2] = file;
    if (a < story->noncomResolutions.GetSize()) row[3] = Format("%.1f dpi", story->noncomResolutions[a]);
    if (a < story->noncomColorModes.GetSize()) row[4] = Text(story->noncomColorModes[a] == 0 ? 10315 : 10316);
  }
  size_t widths[5] = {};
  // Widths are counted in bytes. No cell is wider than its column, so the subtraction below can't
  // wrap: in a column of 8 a cell of 3 gets 7 blanks.
  for (size_t i = 0; i < cells.size(); ++i) widths[i % 5] = std::max(widths[i % 5], cells[i].size());
  for (int r = 0; r <= pages; ++r) {
    std::string text;
    for (int c = 0; c < 5; ++c) {
      const std::string &cell = cells[static_cast<size_t>(r) * 5 + static_cast<size_t>(c)];
      text += cell + std::string(widths[c] + 2 - cell.size(), ' ');
    }
    line(text);
  }
  UCFilePath list(options.selectFolder);
  list.CatSubPath((std::string(options.baseFileName.GetStr()) + ".txt").c_str());
  WriteReplacingFile(list, out);
}

// ---- image export -------------------------------------------------------------------------------------

namespace {

constexpr unsigned kAlertNoPageWindow = 0x80800185u;

// The selection's size at the page resolution, else the destination size; with its selection flag.
void SetCrop(QVWriteSettings &w, CPageEditView *view, double resolution) {
  CSelectArea *area = view && view->GetDocHandler() ? view->GetDocHandler()->GetSelectArea() : nullptr;
  UCRect r;
  // The rectangle is in pixels at the given resolution. A null view goes to the other branch,
  // where the resolution is not used, so a caller without a view can pass 0.
  if (view && view->HasSelection() && area && area->GetRect(r, 0)) {
    w.m_cropWidth = UCLength(r.Width(), 0, resolution);
    w.m_cropHeight = UCLength(r.Height(), 0, resolution);
    w.m_selection = area->GetState() != 0 ? 1 : 0;
  } else {
    w.m_cropWidth = w.m_dstWidth;
    w.m_cropHeight = w.m_dstHeight;
    w.m_selection = 0;
  }
}

void ReplaceDstResolution(QVWriteSettings &w, double resolution) {
  // A resolution that is already set stays, so 350 is kept; 0 is replaced by the given one at 100
  // percent zoom.
  if (w.m_dstResolution > 0) return;
  w.m_sizeBase = 0;
  w.m_dstResolution = resolution;
  w.m_zoom = 100.0;
}

QVPageDocument *PageOf(CPageEditView *view) {
  return view && view->GetDocHandler() ? view->GetDocHandler()->GetPageDocument() : nullptr;
}

// The file name of the document without its extension.
UCString BareFileName(const UCDocument &document) {
  UCFilePath path;
  document.GetDocumentFilePath(path);
  UCString name, extension;
  path.GetNameAndExtension(name, extension);
  return name;
}

}  // namespace

CCommandFileExport::CCommandFileExport(int32_t commandId, int32_t exportUnit)
    : CCommandBase(commandId), unit(exportUnit >= 0 && exportUnit <= 3 ? exportUnit : 2) {
  // Units outside 0 to 3 were turned into 2 above, so later code can use unit without another
  // test.
  commandCode = commandId == 40052 ? 919 : 918;
  askInReplay = 1;
}

int32_t CCommandFileExport::GetState(const COMMAND_CONTEXT *context) {
  return context && context->docWindow ? APPCMD_ENABLED : APPCMD_DISABLED;
}

CCommandDataBase *CCommandFileExport::CreateData() { return new CCommandFileExportData; }

CCommandDataBase *CCommandFileExport::CloneData(const CCommandDataBase *data) {
  return CloneRecord<CCommandFileExportData>(data);
}

int32_t CCommandFileExport::Execute(const COMMAND_CONTEXT *context) {
  if (!context || !context->docWindow) return COMMAND_FAILED;
  CPageWindow *storyWindow = AsStoryPageWindow(context->docWindow);
  CStoryDocHandler *story = nullptr;
  CPageEditView *view = nullptr;
  CPageWindow *w = context->pageWindow;
  if (storyWindow) {
    story = storyWindow->GetStoryDocHandler();
    view = storyWindow->GetPageView();
    if (!PageOf(view)) view = nullptr;
    // With a target in the view, the target alone is exported and the story is left out.
    if (view && view->IsTargetLayer()) story = nullptr;
    w = storyWindow;
  } else {
    if (!w) return COMMAND_FAILED;
    view = w->GetPageView();
    if (view && !view->IsTargetLayer() && view->GetDocHandler()) story = view->GetDocHandler()->GetStoryDocHandler();
  }
  QVStoryDocument *doc = story ? story->GetStoryDocument() : nullptr;
  // From here story and doc are null together, and so are view and page below; later code tests
  // one and uses the other.
  if (!doc) story = nullptr;
  QVPageDocument *page = PageOf(view);
  if (!page) view = nullptr;
  if (!view && !story) return COMMAND_FAILED;

  QVWriteSettings settings;
  settings.InitStruct();
  QVMain *main = QVMain::GetMain();
  // Later sources win: the defaults, then the settings last used in the program, then those of a
  // recorded step.
  if (main && main->m_writeSettings) settings = *main->m_writeSettings;
  auto *replayed = dynamic_cast<CCommandFileExportData *>(context->data);
  const int fromRecord = TakesReplayedData(context) && replayed;
  if (fromRecord) settings = replayed->settings;

  EXPORTFILE_INFO job;
  job.openFolderFlag = 1;
  job.optionFlag = 0;
  job.reservedFlag = 0;
  job.isNoncom = 0;
  if (story) {
    doc->GetTitle(job.baseName);
    UCFilePath::ConvertCannotUseCharactors(job.baseName, 0);
    // An untitled story takes its file name, unless it is a new one.
    if (job.baseName.GetLength() == 0 && story->isNewStory == 0) job.baseName = BareFileName(*doc);
    job.allPages = 1;
    job.fromPage = job.firstPage = 1;
    job.toPage = job.lastPage = doc->GetPageCount();
    const QVPageInfo *info = doc->GetPageInfo();
    settings.m_srcKind = 0;
    settings.m_singlePage = 0;
    settings.m_globalUnit = static_cast<uint32_t>(unit);
    settings.SetSrcSize(info);
    settings.m_srcResolution = info->GetBaseResolution();
    ReplaceDstResolution(settings, info->GetBaseResolution());
    if (view) {
      int number = 0;
      // An open page narrows the proposed range to itself: number 4 gives 5 to 5 for structure 1
      // and 5 to 6 otherwise. If the story does not know the page, the range stays at all pages.
      if (doc->GetPageNumberFromDocument(number, page, 0)) {
        job.allPages = 0;
        job.fromPage = number + 1;
        job.toPage = page->GetPageInfo()->GetStructure() == 1 ? number + 1 : number + 2;
      }
      SetCrop(settings, view, page->GetPageInfo()->GetBaseResolution());
      settings.m_details.m_dimension = page->GetPageInfo()->IsEnableDimension();
    } else {
      SetCrop(settings, nullptr, 0);
      settings.m_details.m_dimension = info->IsEnableDimension();
    }
  } else {
    const QVPageInfo *info = page->GetPageInfo();
    const double resolution = info->GetBaseResolution();
    job.baseName = BareFileName(*page);
    job.allPages = 0;
    job.fromPage = job.firstPage = 1;
    job.toPage = job.lastPage = info->GetStructure() == 1 ? 1 : 2;
    settings.m_srcKind = 1;
    settings.m_singlePage = 1;
    settings.m_globalUnit = static_cast<uint32_t>(unit);
    ReplaceDstResolution(settings, resolution);
    if (view->IsTargetLayer()) {
      // The target's frame area alone.
      const UCSize size = view->GetTargetSize(resolution, 0);
      // Source and destination start with the same pixel size, so the target goes out unscaled
      // unless the dialog changes it.
      settings.m_srcWidth = settings.m_dstWidth = UCLength(size.cx, 0, resolution);
      settings.m_srcHeight = settings.m_dstHeight = UCLength(size.cy, 0, resolution);
      settings.m_details.m_dimension = 0;
    } else {
      settings.SetSrcSize(info);
      settings.m_details.m_dimension = info->IsEnableDimension();
    }
    settings.m_srcResolution = resolution;
    // SetCrop falls back on the destination size, so it has to come after that size is set above.
    SetCrop(settings, view, resolution);
  }
  // A single page is the whole range, so first 1 and last 1 count as all pages.
  if (job.firstPage >= job.lastPage) job.allPages = 1;

  HWND owner = Owner(w);
  CWOutputPictureDlg dialog(settings, job, view, 0, fromRecord ? 0 : 1);
  // A replay shows no settings dialog and leaves the shared settings as they were.
  if (!fromRecord) {
    if (RunKeepingDocument(w, [&] { return dialog.DoModalLoop(1, owner); }) != IDOK) return COMMAND_CANCELLED;
    dialog.GetResult(settings, job);
    if (main && main->m_writeSettings) *main->m_writeSettings = settings;
  }

  // The dialog may have changed the base name, and a single page's name was not converted before.
  UCFilePath::ConvertCannotUseCharactors(job.baseName, 0);
  // A page never opened has no file yet; every writer needs one to read.
  const CTemporaryStoryPages pages(story ? doc : nullptr);
  CWFileExportDlg exporter(story, view, settings, job);
  exporter.DoModal();
  if (exporter.IsAllDone()) ShowAlert(kAlertExported, owner);
  CCommandFileExportData used;
  // Just the settings are recorded. A replay works out the page range from the document that is
  // open then.
  used.settings = settings;
  RecordStep(context, &used);
  return COMMAND_DONE;
}

int32_t CCommandFileExport::EditData(CCommandDataBase *data) {
  auto *record = dynamic_cast<CCommandFileExportData *>(data);
  CPageWindow *w = GetActivePageWindow();
  if (!w) {
    ShowAlert(kAlertNoPageWindow, nullptr);
    return COMMAND_CANCELLED;
  }
  if (!record) return COMMAND_FAILED;
  // The dialog works on a copy, so cancelling it leaves the record untouched.
  QVWriteSettings settings = record->settings;
  CPageEditView *view = w->GetPageView();
  QVPageDocument *page = PageOf(view);
  if (!page) view = nullptr;
  CStoryDocHandler *story = w->GetStoryDocHandler();
  QVStoryDocument *doc = story ? story->GetStoryDocument() : nullptr;
  // Story or page is chosen by the same rule as in Execute, but from the window that is active
  // now, so the source sizes in the record are replaced.
  if (doc && !(view && view->IsTargetLayer())) {
    const QVPageInfo *info = doc->GetPageInfo();
    settings.m_srcKind = 0;
    settings.m_singlePage = 0;
    settings.m_globalUnit = static_cast<uint32_t>(unit);
    settings.SetSrcSize(info);
    settings.m_srcResolution = info->GetBaseResolution();
    if (view) {
      SetCrop(settings, view, page->GetPageInfo()->GetBaseResolution());
      settings.m_details.m_dimension = page->GetPageInfo()->IsEnableDimension();
    } else {
      // Without a page view there is no selection to read, so the recorded crop stays.
      settings.m_details.m_dimension = info->IsEnableDimension();
    }
  } else {
    if (!view) return COMMAND_FAILED;
    const QVPageInfo *info = page->GetPageInfo();
    settings.m_srcKind = 1;
    settings.m_singlePage = 1;
    settings.m_globalUnit = static_cast<uint32_t>(unit);
    settings.SetSrcSize(info);
    settings.m_srcResolution = info->GetBaseResolution();
    SetCrop(settings, view, info->GetBaseResolution());
    settings.m_details.m_dimension = view->IsTargetLayer() ? 0 : info->IsEnableDimension();
  }
  CWOutputPictureBaseDlg dialog;
  dialog.SetData(settings, view, 1);
  if (dialog.DoModalLoop(1, Owner(w)) != IDOK) return COMMAND_CANCELLED;
  record->settings = dialog.GetSettings();
  record->edited = 1;
  return COMMAND_DONE;
}
