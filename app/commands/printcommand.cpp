/*
 * Runs the print command from the window's context to a finished printer job. Execute settles what
 * is printed, a shown page or a whole story, and turns RunPrint's result into the command's: 1
 * done, 2 cancelled, 0 failed. RunPrint works in numbered steps that share two records, the print
 * settings p and the member printDialog. The order matters, because the page's settings are
 * matched against the paper put in p before them, and the page range depends on the settings the
 * dialog returned. From step 9 on it owns a device context, which has to be deleted on each way
 * out.
 */
#include <new>

#include "app/canvas/printcontrol.h"
#include "app/commands/exportcommands.h"
#include "app/commands/exportdata.h"
#include "app/dialogs/fileexportdlg.h"
#include "app/dialogs/storydialogs.h"
#include "app/dialogs/printpicturedlg.h"
#include "app/fileio/fileexportrender.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/palettewindow.h"
#include "app/windows/storydochandler.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/qvstorypage.h"
#include "platform/win/wingdi.h"

namespace {

constexpr unsigned kAlertNoPrinter = 0x428002C5u;
constexpr unsigned kAskPrinterChanged = 0xD080004Bu;
constexpr unsigned kAlertPrinted = 0x808001C6u;
constexpr unsigned kAskUnprinted = 0x4C800173u;
// Bits of the Flags field of PRINTDLG. With both kSelection and kPageNums clear the dialog stands
// at all pages, which step 8 reads as the full range from nMinPage to nMaxPage.
constexpr DWORD kHidePrintToFile = 0x100000, kNoSelection = 0x4, kPageNums = 0x2, kSelection = 0x1,
                kNoPageNums = 0x8, kCopiesByDriver = 0x40000;

int32_t Alert(unsigned id, int code = 0) {
  UCAlert alert;
  alert.SetAlertID(id, code);
  return alert.doAlert(nullptr);
}

// A printer's printable size in its pixels, its resolution (the smaller of both) and its name.
struct Paper {
  int32_t width = 0;
  int32_t height = 0;
  double resolution = 0;
  UCString printer;
};

// The device context of the printer the records name; none with the last error set.
HDC CreatePrinterDC(HGLOBAL names, HGLOBAL mode, Paper &paper) {
  // Both handles are global memory that must be locked to be read. The offsets in DEVNAMES count
  // from the start of the record, so base is good only until the unlock below.
  const auto *n = static_cast<const DEVNAMES *>(names ? GlobalLock(names) : nullptr);
  if (!n) return nullptr;
  const char *base = reinterpret_cast<const char *>(n);
  const auto *m = static_cast<const DEVMODEA *>(mode ? GlobalLock(mode) : nullptr);
  // m may be null; the driver then starts with its default settings.
  HDC dc = CreateDCA(base + n->wDriverOffset, base + n->wDeviceOffset, base + n->wOutputOffset, m);
  paper.printer = base + n->wDeviceOffset;
  if (m) GlobalUnlock(mode);
  GlobalUnlock(names);
  // Checked after the unlocks, so a failed creation leaves neither handle locked. The printer's
  // name is already filled in then, the sizes are not.
  if (!dc) return nullptr;
  paper.width = GetDeviceCaps(dc, HORZRES);
  paper.height = GetDeviceCaps(dc, VERTRES);
  const int x = GetDeviceCaps(dc, LOGPIXELSX), y = GetDeviceCaps(dc, LOGPIXELSY);
  // A printer of 600 by 1200 dots per inch counts as 600.
  paper.resolution = x < y ? x : y;
  return dc;
}

// All four values must agree, the resolution exactly. The same sheet on a printer with another
// name is another paper, and placements made for it are not reused.
bool SamePaper(const QVPrintSettings &a, const QVPrintSettings &b) {
  return a.m_paperWidth == b.m_paperWidth && a.m_paperHeight == b.m_paperHeight &&
         a.m_paperResolution == b.m_paperResolution && a.m_printerName.Compare(b.m_printerName) == 0;
}

// The page's own print settings when they were made for this paper; otherwise the placements go.
void TakePageSettings(QVPrintSettings &p, CPageEditView *view) {
  // Compares with the paper fields of p, so the caller has to set these first, as step 3 of
  // RunPrint does.
  QVPrintSettings own;
  if (view->GetPrintSettings(own) && SamePaper(own, p)) {
    own.CopyForDocument(p, 1);
  } else {
    p.ClearLeftData();
    p.ClearRightData();
    p.ResetEqualSize();
  }
}

// Gives null when the view, its handler or the page is missing, so callers need one test instead
// of three.
QVPageDocument *PageOf(CPageEditView *view) {
  return view && view->GetDocHandler() ? view->GetDocHandler()->GetPageDocument() : nullptr;
}

// Before the job: what the sheet will not hold, said with the printer's name; 1 to print, 0 to go back.
int AskUnprinted(CStoryDocHandler *story, CPageEditView *view, int firstPage, const QVPrintSettings &p) {
  int opened = 0;
  QVPageDocument *page = PageOf(view);
  // Without a shown page the first page to be printed stands for the whole job; later pages are
  // not looked at here.
  if (!page && story) page = GetOutputPageDocument(story, nullptr, firstPage, 0, opened);
  // Owns the page only when the call above reported in opened that it opened it. A page that was
  // open before, or the one in the view, must not be deleted here.
  const std::unique_ptr<QVPageDocument> read(opened ? page : nullptr);
  // With no page to examine there is nothing to ask, and the job goes on.
  if (!page) return 1;
  CFileExportRender render;
  render.Init(page, view, story, -1);
  const int unprinted = render.UnprintedParts(p);
  if (!unprinted) return 1;
  static const struct {
    int flag, text;
  } parts[] = {{QVPRINT_UNPRINTED_EDGES, 395},
               {QVPRINT_UNPRINTED_CROP_MARKS, 396},
               {QVPRINT_UNPRINTED_STORY_NAME, 397},
               {QVPRINT_UNPRINTED_NOMBRE, 398},
               {QVPRINT_UNPRINTED_PAGE_NUMBER, 399}};
  UCString list;
  // Each part found adds one line, in the order of the table. Edges and crop marks together give
  // text 395, a line break, then text 396.
  for (const auto &part : parts) {
    if (!(unprinted & part.flag)) continue;
    UCString text;
    text.LoadStringA(static_cast<unsigned>(part.text));
    if (!list.IsEmpty()) list += "\r\n";
    list += text;
  }
  UCAlert alert;
  alert.SetAlertID(kAskUnprinted, 0, p.m_printerName.GetStr(), list.GetStr());
  // Any answer but OK counts as going back.
  return alert.doAlert(nullptr) == IDOK ? 1 : 0;
}

}  // namespace

CCommandFilePrint::CCommandFilePrint(int32_t commandId, int32_t settingsFirst)
    : CCommandBase(commandId), showSettings(settingsFirst) {
  // The value 1 alone opens the settings dialog in RunPrint, and 0 alone lets Execute record the
  // step.
  commandCode = settingsFirst == 1 ? 932 : 923;
}

// Asks only for a document window. Execute looks closer and can still fail when neither a page nor
// a story is found behind it.
int32_t CCommandFilePrint::GetState(const COMMAND_CONTEXT *context) {
  return context && context->docWindow ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandFilePrint::Execute(const COMMAND_CONTEXT *context) {
  if (!context) return COMMAND_FAILED;
  CPageWindow *storyWindow = AsStoryPageWindow(context->docWindow);
  CPageWindow *w = context->pageWindow;
  CStoryDocHandler *story = nullptr;
  CPageEditView *view = nullptr;
  int32_t printMode = 1;
  if (storyWindow) {
    story = storyWindow->GetStoryDocHandler();
    if (!story) return COMMAND_FAILED;
    printMode = storyWindow->GetViewMode();
    // A story window offers its page only in view mode 1. In another mode view stays null and the
    // whole story is printed.
    if (printMode == 1 && w) view = w->GetPageView();
  } else {
    if (!w) return COMMAND_FAILED;
    view = w->GetPageView();
    // A page window can show a page that belongs to a story; the story then supplies the page
    // numbers.
    story = view && view->GetDocHandler() ? view->GetDocHandler()->GetStoryDocHandler() : nullptr;
  }
  // A view without a page and a story without a document count as absent. RunPrint relies on this:
  // at least one of the two is left, and a view that is left has its page.
  if (!PageOf(view)) view = nullptr;
  if (story && !story->GetStoryDocument()) story = nullptr;
  if (!view && !story) return COMMAND_FAILED;

  QVPrintSettings settings;
  settings.InitStruct();
  QVMain *main = QVMain::GetMain();
  // A copy, so the source and paper fields that RunPrint changes do not reach the current settings
  // unless the settings dialog is accepted.
  if (main && main->m_printSettings) settings = *main->m_printSettings;
  const int32_t result = RunPrint(story, view, printMode, settings);
  if (result == 1 && showSettings == 0) RecordStep(context, nullptr);
  return result == 1 ? COMMAND_DONE : result == 2 ? COMMAND_CANCELLED : COMMAND_FAILED;
}

int32_t CCommandFilePrint::RunPrint(CStoryDocHandler *story, CPageEditView *view, int32_t printMode,
                                    QVPrintSettings &p) {
  HDC dc = nullptr;
  try {
    QVStoryDocument *doc = story ? story->GetStoryDocument() : nullptr;
    QVPageDocument *page = PageOf(view);
    const int spread = page && page->GetPageInfo()->GetStructure() != 1;
    int number = 0;
    // number counts from 0: a spread at number 1 becomes pages 2 to 3 in the dialog.
    const int numbered = doc && page && doc->GetPageNumberFromDocument(number, page, 0);

    // 1. The print dialog's record.
    printDialog = PRINTDLGA{};
    printDialog.lStructSize = 66;
    // One page is the starting point; the branches below widen the range where there is more.
    printDialog.nFromPage = printDialog.nToPage = printDialog.nMinPage = printDialog.nMaxPage = printDialog.nCopies = 1;
    if (doc) {
      printDialog.nMaxPage = printDialog.nToPage = static_cast<WORD>(doc->GetPageCount());
      if (view) {
        if (numbered) {
          printDialog.nFromPage = static_cast<WORD>(number + 1);
          printDialog.nToPage = static_cast<WORD>(spread ? number + 2 : number + 1);
        }
        printDialog.Flags = kHidePrintToFile | kNoSelection | kPageNums;
      } else {
        printDialog.Flags = kHidePrintToFile | kNoSelection;
        // Takes at least two selected entries; with one or none the range stays the whole story.
        // With page 1 and the spread 2-3 selected, a is 0 and b is 1, so the range is 1 to 1 + 1 +
        // 1 = 3.
        QVStoryLayer *first = doc->GetSelectedLayerCount() >= 2 ? doc->GetFirstSelectedLayer() : nullptr;
        QVStoryLayer *last = first ? doc->GetSelectedLayer(doc->GetSelectedLayerCount() - 1) : nullptr;
        int a = 0, b = 0;
        if (first && last && doc->GetPageNumberFromLayer(a, first, 0) && doc->GetPageNumberFromLayer(b, last, 0)) {
          const int from = a + 1, to = b + 1 + (last->GetPageInfo()->GetStructure() != 1 ? 1 : 0);
          // A range that runs backwards or past the last page is dropped, and the full range
          // stays.
          if (0 < from && from <= to && to <= printDialog.nMaxPage) {
            printDialog.nFromPage = static_cast<WORD>(from);
            printDialog.nToPage = static_cast<WORD>(to);
          }
        }
      }
    } else {
      // A page without a story is numbered by its own sides, 1 and 2 for a spread, and the
      // dialog's page fields are switched off.
      printDialog.nToPage = printDialog.nMaxPage = static_cast<WORD>(spread ? 2 : 1);
      printDialog.Flags = kHidePrintToFile | kNoPageNums | kNoSelection;
    }
    CBaseApp *app = GetApp();
    const CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
    if (prefs && prefs->m_printCopiesByDriver == 1) printDialog.Flags |= kCopiesByDriver;

    // 2. The paper: the remembered one, else the default printer's.
    QVMain *main = QVMain::GetMain();
    if (main && main->m_printSettings) p = *main->m_printSettings;
    Paper paper;
    if (!LoadPrintPaperSettings(paper.width, paper.height, paper.resolution, paper.printer)) {
      PAGESETUPDLGA defaults{};
      defaults.lStructSize = sizeof defaults;
      // Fills in the default printer without showing a dialog.
      defaults.Flags = PSD_RETURNDEFAULT;
      if (!PageSetupDlgA(&defaults) || !defaults.hDevNames) {
        Alert(kAlertNoPrinter);
        return 0;
      }
      HDC probe = CreatePrinterDC(defaults.hDevNames, defaults.hDevMode, paper);
      // The two handles belong to the caller after PageSetupDlgA, and the probe context has served
      // once the sizes are read.
      GlobalFree(defaults.hDevNames);
      if (defaults.hDevMode) GlobalFree(defaults.hDevMode);
      if (!probe) {
        Alert(kAlertNoPrinter);
        return 0;
      }
      DeleteOwnedDC(&probe);
    }
    // 3.
    p.m_paperWidth = paper.width;
    p.m_paperHeight = paper.height;
    p.m_paperResolution = paper.resolution;
    p.m_printerName = paper.printer;
    if (view) {
      if (auto *control = static_cast<CPrintControl *>(view->GetControlLayer(PAGEVIEW_CONTROL_PRINT)))
        control->SetPaper(paper.width, paper.height, paper.resolution);
    }

    // 4. What is printed.
    auto fromPage = [&](int singlePage) {
      TakePageSettings(p, view);
      p.m_singlePage = static_cast<uint32_t>(singlePage);
      // A target layer goes out as one side without dimensions. Its output page 0 makes step 6 cut
      // a spread down to a single page, while 2 keeps both sides.
      if (view->IsTargetLayer()) {
        p.m_srcKind = 2;
        p.m_details.m_dimension = 0;
        p.m_outputPage = 0;
        p.m_spread = 0;
      } else {
        p.m_srcKind = 1;
        p.m_details.m_dimension = page->GetPageInfo()->IsEnableDimension();
        p.m_outputPage = spread ? 2 : 0;
        p.m_spread = spread ? 1 : 0;
      }
      p.m_selection = view->HasSelection() ? 1 : 0;
    };
    if (story) {
      p.m_srcKind = 0;
      if (view && printMode == 1) {
        fromPage(0);
      } else {
        p.m_outputPage = 0;
        p.m_spread = 0;
        p.m_details.m_dimension = 1;
        p.m_selection = 0;
        p.ClearLeftData();
        p.ClearRightData();
        p.ResetEqualSize();
        // From here on the run counts as one without a page: no side is picked, no changed printer
        // is asked about and no settings are stored in a page.
        view = nullptr;
      }
    } else {
      fromPage(1);
    }

    // 5. The print settings dialog.
    if (showSettings == 1) {
      CWPrintPictureDlg dialog;
      dialog.Prepare(p, view);
      RunKeepingDocument(app ? app->FindDocWindow(0) : nullptr, [&] { return dialog.DoModalLoop(1); });
      const int32_t answer = dialog.GetResult();
      // The dialog's result is 0 to store the settings only and 2 to go on to printing; anything
      // else cancels before a setting is stored.
      if (answer != 0 && answer != 2) return 2;
      p = dialog.GetSettings();
      if (main && main->m_printSettings) *main->m_printSettings = p;
      if (answer == 0) {
        if (view) view->SetPrintSettings(p);
        return 1;
      }
    }

    // 6. Spreads that print one side only print one page.
    int fixed = 0;
    if (view) {
      if (story) {
        if (p.m_outputSize == 6 || p.m_details.m_area == 3 || p.m_separate != 0) {
          // These outputs take the shown page as the selection instead of a range. Flags of
          // 0x100006 become 0x100009, and step 8 still reads nFromPage and nToPage because
          // kSelection is set.
          printDialog.Flags = (printDialog.Flags & ~(kNoSelection | kPageNums)) | kSelection | kNoPageNums;
        } else if (spread && p.m_outputPage != 2) {
          printDialog.Flags |= kNoPageNums;
          fixed = 1;
          // The page ending tells which side comes first. For pages 2-3 and output page 0, ending
          // 0 keeps page 2 and ending 1 keeps page 3; output page 1 is the reverse.
          const int ending = doc->GetPageEnding();
          if ((p.m_outputPage == 0) == (ending == 0))
            printDialog.nToPage = printDialog.nFromPage;
          else
            printDialog.nFromPage = printDialog.nToPage;
        }
      } else if (spread) {
        printDialog.Flags |= kNoPageNums;
        fixed = 1;
        // For a lone spread, 0 prints page 2, 1 prints page 1, and 2 leaves both.
        if (p.m_outputPage == 0)
          printDialog.nFromPage = printDialog.nToPage;
        else if (p.m_outputPage == 1)
          printDialog.nToPage = printDialog.nFromPage;
      }
    }
    // Kept aside because the dialog writes its own values back into the record; a fixed side must
    // survive that.
    const WORD fixedFrom = printDialog.nFromPage, fixedTo = printDialog.nToPage;

    // 7.
    if (!app || app->PrintDialog(printDialog) != 1) return 2;

    // 8. The pages.
    int first = printDialog.nMinPage, last = printDialog.nMaxPage;
    if (fixed) {
      first = fixedFrom;
      last = fixedTo;
    } else if (printDialog.Flags & (kSelection | kPageNums)) {
      first = printDialog.nFromPage;
      last = printDialog.nToPage;
    }

    // 9. The chosen printer.
    Paper chosen;
    dc = CreatePrinterDC(printDialog.hDevNames, printDialog.hDevMode, chosen);
    if (!dc) {
      Alert(kAlertNoPrinter);
      return 0;
    }
    // Stored before the questions below, so the chosen printer is remembered even when the job is
    // then called off.
    SavePrintPaperSettings(chosen.width, chosen.height, chosen.resolution, chosen.printer);
    if (view) {
      // The page's placements were laid out for the paper in p, so another sheet can shift them.
      // Only No or closing leads back; the whole story skips the question.
      if (chosen.width != p.m_paperWidth || chosen.height != p.m_paperHeight ||
          chosen.resolution != p.m_paperResolution || chosen.printer.Compare(p.m_printerName) != 0) {
        if (Alert(kAskPrinterChanged) != IDYES) {
          DeleteOwnedDC(&dc);
          return 2;
        }
      }
      p.m_paperWidth = chosen.width;
      p.m_paperHeight = chosen.height;
      p.m_paperResolution = chosen.resolution;
      p.m_printerName = chosen.printer;
      // The page takes the new paper before the job starts and keeps it if the job fails.
      view->SetPrintSettings(p);
    }

    if (!AskUnprinted(story, view, first, p)) {
      DeleteOwnedDC(&dc);
      return 2;
    }

    // 10. The print job.
    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszDocName = "Quillvessel4.0";
    // StartDoc gives a job number above 0 on success.
    if (StartDocA(dc, &info) < 1) ucThrowError(static_cast<int>(GetLastError()));
    int completed = 0;
    // A started document has to be ended before its context is deleted, so this inner handler ends
    // it and passes the exception to the outer ones.
    try {
      QVPRINTRANGE range;
      range.job.dc = dc;
      range.job.copies = printDialog.nCopies;
      range.job.hasDeviceMode = printDialog.hDevMode != nullptr;
      range.firstPage = first;
      range.lastPage = last;
      // Pages never opened have no file yet; the printing reads every page from its file.
      const CTemporaryStoryPages pages(story ? story->GetStoryDocument() : nullptr);
      CWFileExportDlg printer(story, view, p, range);
      printer.DoModal();
      completed = printer.IsAllDone();
    } catch (...) {
      EndDocA(dc);
      throw;
    }
    EndDocA(dc);
    // A job that stopped early skips this message but still gives 1.
    if (completed) Alert(kAlertPrinted);
    DeleteOwnedDC(&dc);
    return 1;
  } catch (UCException &e) {
    // dc is still null when the failure came before step 9.
    DeleteOwnedDC(&dc);
    e.doAlert(nullptr);
  } catch (const std::bad_alloc &) {
    DeleteOwnedDC(&dc);
    Alert(UC_ALERT_SYSTEM_ERROR, 8);
  } catch (...) {
    DeleteOwnedDC(&dc);
    if (const DWORD code = GetLastError()) Alert(UC_ALERT_SYSTEM_ERROR, static_cast<int>(code));
  }
  return 0;
}
