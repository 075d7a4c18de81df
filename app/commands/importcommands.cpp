/*
 * Brings outside material into a story or a page: saved pages, scans, layer files, images,
 * Photoshop files, text and 3D layouts. The GetState methods here look at the context's windows,
 * and for pages at the editing mode; Execute checks its needs again, asks for a file where it
 * needs one, and hands the work to a document handler or a reader. A step is recorded only after
 * the import succeeded or the scan started. An image's record waits longer, until its interactive
 * placement ends. Scans share the application's twainImport flag, raised before the scan and
 * cleared when it does not start.
 */
#include "app/commands/importcommands.h"

#include "app/3d/c3dltimport.h"
#include "app/3d/z3ddatafile.h"

#include "app/commands/commandtable.h"
#include "app/commands/importdata.h"
#include "app/dialogs/fpidialog.h"
#include "app/fileio/fpiimagereader.h"
#include "app/fileio/psdfile.h"
#include "app/commands/layerrecords.h"
#include "app/dialogs/opendocdlg.h"
#include "app/shell/baseapp.h"
#include "app/shell/sprigapp.h"
#include "app/shell/userenvironment.h"
#include "app/tools/qvfpimanager.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/storydochandler.h"
#include "common/base/ucalert.h"
#include "common/file/ucfile.h"
#include "platform/ulw/ulfile.h"
#include "common/window/uccursor.h"
#include "common/window/ucwindow.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/qvstorypage.h"

namespace {

// The document filter, showing page files first.
constexpr UINT kDocumentFilterText = 1000;
constexpr int kPageFilterIndex = 3;

}  // namespace

CCommandFileImportPageFile::CCommandFileImportPageFile(int32_t commandId) : CCommandStoryBase(commandId, 0, 912) {}

// Only the story window counts here. A read-only story, the imposition view and the page limit
// leave the command enabled, so that Execute can tell the user why it refuses.
int32_t CCommandFileImportPageFile::GetState(const COMMAND_CONTEXT *context) {
  return StoryWindow(context) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandFileImportPageFile::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  QVStoryDocument *story = Story(w);
  CBaseApp *app = GetApp();
  if (!story || !app || !app->GetUserEnvironment()) return COMMAND_FAILED;
  // The refusals come before the dialog, so nobody picks a file in vain, and the first that
  // applies ends the chain. The 1 is the page about to be added: a story of 98 pages passes, one
  // of 99 is refused.
  if (RefuseReadOnly(*story) || RefuseImposition(*story) || RefusePageLimit(*story, 1)) return COMMAND_FAILED;
  CInitialFolder initial(CInitialFolder::OPEN_DOCUMENT, *app->GetUserEnvironment());
  initial.Load();
  UCString start;
  initial.GetPath().GetFullPath(start);
  CWOpenDocDlg dialog(start.GetStr(), kPageFilterIndex, kDocumentFilterText, StoryAlertOwner());
  // Cancelling returns before SetPath and Save, so the remembered folder changes only when a file
  // was chosen.
  if (dialog.DoModal() != 1) return COMMAND_CANCELLED;
  UCFilePath path, folder;
  dialog.GetFilePath(path, 0);
  path.GetFolderPath(folder);
  // The folder is saved ahead of the import, so it is remembered even if the import then fails.
  initial.SetPath(folder);
  initial.Save();
  const int r = w->GetStoryDocHandler()->ImportPageFile(path);
  // The handler's result goes back to the caller unchanged; anything but COMMAND_DONE leaves no
  // step in a recording.
  if (r == COMMAND_DONE) RecordStep(context, nullptr);
  return r;
}

// ---- scanning ---------------------------------------------------------------------------------------

namespace {

// Starts the scan for the window; a scan that does not start leaves no import waiting.
int32_t acquire(CBaseApp &app, HWND target) {
  CWTwain *twain = app.GetTwain();
  int started = 0;
  // An exception from Acquire must not leave the flag set either, so it is cleared here and the
  // exception passed on. Without a twain object the scan counts as not started.
  try {
    started = twain ? twain->Acquire(target, 1, 1, 1) : 0;
  } catch (...) {
    app.twainImport = 0;
    throw;
  }
  // On success twainImport stays 1, because the import is now waiting for its scan.
  if (started) return COMMAND_DONE;
  app.twainImport = 0;
  return COMMAND_FAILED;
}

}  // namespace

CCommandFileImportTWAIN::CCommandFileImportTWAIN(int32_t commandId) : CCommandBase(commandId) { commandCode = 917; }

// A page window without a page handler still counts as enabled; only a handler in edit mode 1
// disables the command.
int32_t CCommandFileImportTWAIN::GetState(const COMMAND_CONTEXT *context) {
  CPageWindow *w = context ? context->pageWindow : nullptr;
  if (!w) return APPCMD_DISABLED;
  return !w->GetPageDocHandler() || w->GetPageDocHandler()->GetEditMode() != 1 ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandFileImportTWAIN::Execute(const COMMAND_CONTEXT *context) {
  CBaseApp *app = GetApp();
  if (!app || !context) return COMMAND_FAILED;
  // Raised before a page is opened or made. From here on a failing return has to clear it: the
  // branch for a failed New does so itself, and acquire does so for the rest.
  app->twainImport = 1;
  CPageWindow *target = context->pageWindow;
  CPageWindow *story = AsStoryPageWindow(context->docWindow);
  CStoryDocHandler *handler = story ? story->GetStoryDocHandler() : nullptr;
  // A story with all its pages closed first opens one to scan into.
  if (handler && !handler->IsAnyPageOpen()) {
    QVStoryDocument *doc = handler->GetStoryDocument();
    // The first selected entry wins and ends the loop; without a selection the first entry of the
    // story is taken. A story with no entries opens nothing, and its window still becomes the
    // target.
    QVStoryLayer *entry = nullptr;
    for (int i = 0; doc && i < doc->GetLayerCount(0) && !entry; ++i)
      if (doc->GetLayer(i)->IsSelected()) entry = doc->GetLayer(i);
    if (!entry && doc && doc->GetLayerCount(0) > 0) entry = doc->GetLayer(0);
    if (entry) story->OpenStoryPage(entry, 0, 1);
    target = story;
  } else if (!target) {
    // Reached when there is no page window to scan into and no story waiting to have a page
    // opened.
    auto *w = new CPageWindowObject;
    const int r = w->New(nullptr);
    // New can end in something other than success; its result is handed on as it is, after the
    // unused window is deleted and the flag cleared.
    if (r != COMMAND_DONE) {
      w->DeleteWindow();
      app->twainImport = 0;
      return r;
    }
    target = w;
  }
  const int32_t r = acquire(*app, *target);
  if (r == COMMAND_DONE) RecordStep(context, nullptr);
  return r;
}

CCommandFileImportTWAINNew::CCommandFileImportTWAINNew(int32_t commandId) : CCommandBase(commandId) {
  commandCode = 939;
}

// Makes no page window of its own: the scan is started for the main frame, or for a null window
// handle when there is no frame.
int32_t CCommandFileImportTWAINNew::Execute(const COMMAND_CONTEXT *context) {
  CBaseApp *app = GetApp();
  if (!app) return COMMAND_FAILED;
  app->twainImport = 1;
  UCWindow *frame = app->GetMainFrame();
  const int32_t r = acquire(*app, frame ? static_cast<HWND>(*frame) : nullptr);
  if (r == COMMAND_DONE) RecordStep(context, nullptr);
  return r;
}

// ---- layer files, images, Photoshop and text files ----------------------------------------------------

namespace {

constexpr unsigned kAlertNoPlugIn = 0x408002BEu;
constexpr unsigned kAlertNoPlugInForFile = 0x0080013Cu;
constexpr unsigned kAlertNoText = 0x808001E5u;
constexpr unsigned kAlertNo3DLayout = 0x808001E6u;
constexpr UINT k3DLayoutFilter = 1004;
constexpr UINT kTextFilter = 1003;
constexpr UINT kPhotoshopFilter = 1012;
constexpr DWORD kOpenFlags = 0x81004;

CPageEditView *PageView(CPageWindow *w) { return w ? w->GetPageView() : nullptr; }

int32_t ShowAlert(unsigned id, HWND owner) {
  UCAlert alert;
  alert.SetAlertID(id, 0);
  return alert.doAlert(owner);
}

// The page window's handler when it holds a page and is not in the editing mode that keeps layers out.
CPageDocHandler *EditableHandler(CPageWindow *w) {
  CPageDocHandler *h = w ? w->GetPageDocHandler() : nullptr;
  return h && h->GetPageDocument() && h->GetEditMode() != 1 ? h : nullptr;
}

// Looser than EditableHandler: a window whose handler is missing is still enabled here, while
// EditableHandler wants both a handler and a page document.
int32_t PageImportState(const COMMAND_CONTEXT *context) {
  CPageWindow *w = context ? context->pageWindow : nullptr;
  if (!w) return APPCMD_DISABLED;
  return !w->GetPageDocHandler() || w->GetPageDocHandler()->GetEditMode() != 1 ? APPCMD_ENABLED : APPCMD_DISABLED;
}

// An image or Photoshop file cannot come in while the page places or transforms something else: the
// import would end in nothing once its file was chosen, so it is not offered.
int32_t PlacementImportState(const COMMAND_CONTEXT *context) {
  CPageDocHandler *h = context && context->pageWindow ? context->pageWindow->GetPageDocHandler() : nullptr;
  if (h && (h->GetTransform() || h->GetReadImageInfo())) return APPCMD_DISABLED;
  return PageImportState(context);
}

HWND Owner(CPageWindow *w) { return w ? static_cast<HWND>(*w) : nullptr; }

}  // namespace

CCommandFileImportLayerFile::CCommandFileImportLayerFile(int32_t commandId) : CCommandBase(commandId) {
  commandCode = 913;
}

int32_t CCommandFileImportLayerFile::GetState(const COMMAND_CONTEXT *context) {
  return EditableHandler(context ? context->pageWindow : nullptr) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

// Serves both layer commands. wholeFolder, set by the derived class's constructor, chooses between
// picked files and a whole folder; the dialogs belong to the handler's methods, not to this one.
int32_t CCommandFileImportLayerFile::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = context ? context->pageWindow : nullptr;
  CPageDocHandler *handler = w ? w->GetPageDocHandler() : nullptr;
  CPageEditView *view = PageView(w);
  if (!handler || !handler->GetPageDocument() || !view) return COMMAND_FAILED;
  QVLayer *target = view->GetTargetLayer();
  // A count of zero is reported as cancelled, whatever kept the layers from coming in, and no step
  // is recorded. The target layer may be null.
  const int n = wholeFolder ? handler->ImportLayerFolder(view, target) : handler->ImportLayerFiles(view, target);
  if (!n) return COMMAND_CANCELLED;
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

CCommandFileImportMultiLayerFile::CCommandFileImportMultiLayerFile(int32_t commandId)
    : CCommandFileImportLayerFile(commandId) {
  commandCode = 930;
  wholeFolder = 1;
}

// Adds to the base command's condition that there is a page view and that it has no target layer.
// Execute does not test for the target again.
int32_t CCommandFileImportMultiLayerFile::GetState(const COMMAND_CONTEXT *context) {
  CPageWindow *w = context ? context->pageWindow : nullptr;
  CPageEditView *view = PageView(w);
  return EditableHandler(w) && view && !view->IsTargetLayer() ? APPCMD_ENABLED : APPCMD_DISABLED;
}

CCommandFileImportImageFile::CCommandFileImportImageFile(int32_t commandId) : CCommandBase(commandId) {
  commandCode = 914;
}

int32_t CCommandFileImportImageFile::GetState(const COMMAND_CONTEXT *context) { return PlacementImportState(context); }

CCommandDataBase *CCommandFileImportImageFile::CreateData() { return new CCommandFileImportImageFileData; }

CCommandDataBase *CCommandFileImportImageFile::CloneData(const CCommandDataBase *data) {
  return CloneRecord<CCommandFileImportImageFileData>(data);
}

// Runs in two halves: reading the chosen file into an offscreen image, then placing it while the
// application's loop keeps running. Errors thrown by the reader are not caught here and reach the
// caller.
int32_t CCommandFileImportImageFile::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = context ? context->pageWindow : nullptr;
  CPageDocHandler *handler = w ? w->GetPageDocHandler() : nullptr;
  CPageEditView *view = PageView(w);
  if (!handler || !handler->GetPageDocument() || !view) return COMMAND_FAILED;
  // Asks for room for two layers, since an applied placement adds the picture and an empty ruler
  // below it.
  if (!handler->CanAddLayers(2, 1)) return COMMAND_FAILED;
  QVFPIManager *plugins = GetFilePlugIns();
  // Checked before the dialog opens, because without a plug-in no file could be read. The argument
  // 0 counts modules whether they read or write.
  if (!plugins || plugins->GetFPICount(0) == 0) {
    ShowAlert(kAlertNoPlugIn, Owner(w));
    return COMMAND_FAILED;
  }
  CWFPIDialog dialog(1, Owner(w), 600.0);
  if (dialog.DoModal() != 1) return COMMAND_CANCELLED;
  UCFilePath path;
  dialog.GetFilePath(path, 0);
  QVFPIModule *module = plugins->GetFPIModule(path, 0);
  if (!module) {
    ShowAlert(kAlertNoPlugInForFile, Owner(w));
    return COMMAND_FAILED;
  }
  // Copied to a local now: the record is made when the placement ends, and by then the page may
  // have been closed.
  const double pageResolution = handler->GetPageDocument()->GetPageInfo()->GetBaseResolution();
  READFILE_INFO request;
  request.path = path;
  request.resolution = pageResolution;
  UCVOffscreen *image = nullptr;
  {
    // The inner block limits the wait cursor to the reading, so it is gone before the user starts
    // to place the image.
    UCWaitCursor wait;
    image = CFPIImageReader(module).Read(request);
  }
  if (!image) return COMMAND_FAILED;
  UCString name, extension;
  path.GetNameAndExtension(name, extension);

  // The callback below keeps copies of the table pointer, the id and the resolution, and neither
  // this command nor the context, as it can run after Execute has returned. The table itself has
  // to outlive the placement.
  CCommandTable *table = context->table;
  const int32_t commandId = id;
  // The placement ends inside the loop below, or later in the window; the record is made then.
  auto placed = [table, commandId, pageResolution](QVLayer *) {
    // Recording is tested when the placement ends, not when it starts, so a recording stopped in
    // between gets no step. RecordStep takes over the new record.
    if (!table || !table->IsRecording()) return;
    auto *record = new CCommandFileImportImageFileData;
    record->pageResolution = pageResolution;
    table->RecordStep(commandId, record);
  };
  if (!handler->ImportImage(view, 0, image, name, placed)) return COMMAND_FAILED;
  // Waits here while placingImage is not zero, with the window staying usable. After this line w,
  // handler and view may point to closed windows and must not be used.
  if (CBaseApp *app = GetApp()) app->RunWhile(&app->placingImage);

  // The user may have closed the window meanwhile.
  CPageWindow *active = GetActivePageWindow();
  CPageDocHandler *now = active ? active->GetPageDocHandler() : nullptr;
  // Only a replay that does not ask the user repaints here. The window is the one active now,
  // which need not be the one the import began in.
  if (now && table && table->IsReplaying() && askInReplay == 0) {
    now->UpdateAllViews(PAGEUPDATE_NOT_NAVIGATOR, 0, nullptr);
    now->UpdateAllViews(PAGEUPDATE_NOT_LAYER | PAGEUPDATE_NOT_PROPERTY, PAGEVIEW_UPDATE_IMAGE, nullptr);
  }
  // Cancelling the placement also ends here, so COMMAND_DONE does not prove that a layer was
  // added; the missing record tells the two apart.
  return COMMAND_DONE;
}

CCommandFileImportPSD::CCommandFileImportPSD(int32_t commandId) : CCommandBase(commandId) { commandCode = 915; }

// Without a record of the right type the dialog is needed; a null pointer gives the same answer,
// as the cast then yields null.
int32_t CCommandFileImportPSD::NeedsDialog(CCommandDataBase *data) {
  auto *record = dynamic_cast<CCommandFileImportPSDData *>(data);
  return record ? record->isReadImage : 1;
}

int32_t CCommandFileImportPSD::GetState(const COMMAND_CONTEXT *context) { return PlacementImportState(context); }

CCommandDataBase *CCommandFileImportPSD::CreateData() { return new CCommandFileImportPSDData; }

CCommandDataBase *CCommandFileImportPSD::CloneData(const CCommandDataBase *data) {
  return CloneRecord<CCommandFileImportPSDData>(data);
}

int32_t CCommandFileImportPSD::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = context ? context->pageWindow : nullptr;
  CBaseApp *app = GetApp();
  if (!w || !app || !app->GetUserEnvironment()) return COMMAND_FAILED;
  CInitialFolder initial(CInitialFolder::OPEN_IMAGE, *app->GetUserEnvironment());
  initial.Load();
  UCString start;
  initial.GetPath().GetFullPath(start);
  UCWFileDialog dialog;
  dialog.InitFromResource(1, kPhotoshopFilter, kOpenFlags, start.GetStr(), 1, Owner(w));
  if (dialog.DoModal() != 1) return COMMAND_CANCELLED;
  UCFilePath path, folder;
  dialog.GetFilePath(path, 0);
  path.GetFolderPath(folder);
  initial.SetPath(folder);
  initial.Save();

  const auto *replayed = dynamic_cast<const CCommandFileImportPSDData *>(context->data);
  // The recorded flag counts only during a replay. Otherwise it is 0, and the reader keeps its own
  // mergeSetting, since the next assignment is skipped as well.
  const int32_t flag = context->table && context->table->IsReplaying() && replayed ? replayed->isReadImage : 0;
  CPSDFile reader;
  if (context->table && context->table->IsReplaying() && replayed) reader.mergeSetting = flag;
  const int32_t r = reader.ImportPsdFile(w->GetPageView(), path);
  // The step is recorded here only for flag 0 and while the table records. Unlike the image
  // command, this needs no callback, because ImportPsdFile has finished by now.
  if (r == COMMAND_DONE && flag == 0 && context->table && context->table->IsRecording()) {
    auto *record = new CCommandFileImportPSDData;
    record->isReadImage = 0;
    context->table->RecordStep(id, record);
  }
  return r;
}

CCommandFileImportTextFile::CCommandFileImportTextFile(int32_t commandId) : CCommandBase(commandId) {
  commandCode = 916;
}

int32_t CCommandFileImportTextFile::GetState(const COMMAND_CONTEXT *context) { return PageImportState(context); }

int32_t CCommandFileImportTextFile::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = context ? context->pageWindow : nullptr;
  if (!w) return COMMAND_FAILED;
  CPageWindow *story = AsStoryPageWindow(context->docWindow);
  CPageEditView *view = PageView(w);
  // The story handler comes from the story window if the context has one, else from the page's own
  // handler. It only decides whether the command goes on; the text itself goes to the view's
  // handler.
  CStoryDocHandler *stories = story ? story->GetStoryDocHandler()
                                    : (w->GetPageDocHandler() ? w->GetPageDocHandler()->GetStoryDocHandler() : nullptr);
  if (!view && !stories) return COMMAND_FAILED;
  UCFilePath start;
  start.SetDefaultPath();
  UCWFileDialog dialog;
  dialog.InitFromResource(1, kTextFilter, kOpenFlags, static_cast<const char *>(start), 1, Owner(w));
  if (dialog.DoModal() != 1) return COMMAND_CANCELLED;
  UCFilePath path;
  dialog.GetFilePath(path, 0);
  UCFile file;
  file.Open(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  // Without a page view nothing can take the text: that is no success either.
  const int read = handler ? handler->ImportTextFile(view, file) : 0;
  // Closed before the alert below, so the file is not held open while the message waits for an
  // answer.
  file.Close();
  if (!read) {
    // A replay gets the failure code without a message box, which would otherwise stop it until
    // somebody answered.
    if (!context->table || !context->table->IsReplaying()) ShowAlert(kAlertNoText, Owner(w));
    return COMMAND_FAILED;
  }
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

CCommandFileImport3DLayout::CCommandFileImport3DLayout(int32_t commandId) : CCommandBase(commandId) {
  commandCode = 938;
}

int32_t CCommandFileImport3DLayout::GetState(const COMMAND_CONTEXT *context) {
  CPageWindow *w = context ? context->pageWindow : nullptr;
  return EditableHandler(w) && PageView(w) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandFileImport3DLayout::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = context ? context->pageWindow : nullptr;
  CPageEditView *view = PageView(w);
  CBaseApp *app = GetApp();
  // A non-null handler also proves that the context is not null, which the uses of context->table
  // below rely on.
  if (!EditableHandler(w) || !view || !app || !app->GetUserEnvironment()) return COMMAND_FAILED;
  CInitialFolder initial(CInitialFolder::IMPORT_3DLT, *app->GetUserEnvironment());
  UCString start;
  initial.GetPath().GetFullPath(start);
  UCWFileDialog dialog;
  dialog.InitFromResource(1, k3DLayoutFilter, kOpenFlags, start.GetStr(), initial.GetFilterIndex(), Owner(w));
  if (dialog.DoModal() != 1) return COMMAND_CANCELLED;
  UCFilePath path, folder;
  dialog.GetFilePath(path, 0);
  path.GetFolderPath(folder);
  initial.SetPath(folder);
  initial.Save();

  UCHandle block;
  const int read = Read3DDataFile(path, block);
  UCString name, extension;
  path.GetNameAndExtension(name, extension);
  // Import3DLayout runs only if the file was read, and both failures give the same alert. The file
  // name without its extension is passed on and becomes the folder's name: Room.z3d gives "Room".
  if (!read || !Import3DLayout(view, block, name.GetStr())) {
    if (!context->table || !context->table->IsReplaying()) ShowAlert(kAlertNo3DLayout, Owner(w));
    return COMMAND_FAILED;
  }
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}
