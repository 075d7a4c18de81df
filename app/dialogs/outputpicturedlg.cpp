/*
 * Collects the settings of an image export, shows their effect on the live page and checks the
 * target folder before the job is accepted. The base dialog hands its two panes pointers into
 * m_settings, while m_initial keeps the details that Cancel puts back into QVMain's write
 * settings. SetData has to run before DataToControls fills the fields; later changes arrive
 * through ProcessWindowMessage, and many of them end in PreviewStep. On OK the export dialog
 * checks name, pages and folder, fills m_job, lets the base take over the pane values and end the
 * preview, and then saves. GetResult finally copies the outcome into the caller's records.
 */
#include "app/dialogs/outputpicturedlg.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "app/controls/ucwbrowsefolder.h"
#include "app/dialogs/dialogitems.h"
#include "app/dialogs/folderquestion.h"
#include "app/dialogs/outputformatdlgs.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/view/pageview.h"
#include "common/base/ucalert.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvmain.h"
#include "core/plugins/qvfpimanager.h"
#include "platform/res/qvres.h"
#include "platform/win/dialog/windialog.h"

namespace {

constexpr unsigned kAlertNoName = 0x8080021Cu;
constexpr unsigned kAlertPageRange = 0x80800169u;
constexpr unsigned kAlertNoFolder = 0x8080016Au;
constexpr unsigned kAlertNotAFolder = 0x8080016Cu;
constexpr unsigned kAlertFolderNotEmpty = 0x8080016Du;
constexpr unsigned kAlertNotWritable = 0x8080016Eu;
constexpr unsigned kAskOverwrite = 0xD0800047u;
constexpr unsigned kAskLowSpace = 0xD0800024u;
constexpr unsigned kAlertPathTooLong = 0x808001DAu;
constexpr int kDefaultName = 4008, kBrowseTitle = 10080;
// The count and the lookup of plug-ins both take this value, so an index below the count from
// GetFPICount fits GetFPIModule.
constexpr uint32_t kWritable = 2;
// This is 100 × 1024 × 1024. The comparison is strict, so exactly this much free space raises no
// question.
constexpr uint64_t kLeastFreeSpace = 104857600;
constexpr int kPageLabels[] = {11010, 11011};
constexpr const char *kDialogKey = "Data\\WriteSettingsForDlg";

// Returns the user's answer, which the asking callers compare with IDYES. The refusing callers
// drop it through the comma operator and return 0.
int alert(HWND owner, unsigned id) {
  UCAlert a;
  a.SetAlertID(id, 0);
  return a.doAlert(owner);
}

UCString resText(int id) {
  UCString s;
  s.LoadStringA(static_cast<unsigned>(id));
  return s;
}

int sameCaption(const UCString &text, const char *caption) { return strcasecmp(text.GetStr(), caption) == 0; }

// The refusals both folder checks share, a missing folder offered to be made; 1 when the folder may be
// looked into.
int folderUsable(const char *folder, HWND owner, UCFilePath &path) {
  if (!folder || !*folder) return alert(owner, kAlertNoFolder), 0;
  // The caller's path is set from here on, even when a later check refuses, so it is only to be
  // used after a result of 1.
  path = UCFilePath(folder);
  if (!AskToMakeFolder(owner, path)) return 0;
  // Tested after the offer to make the folder, so one just made passes. A root is refused with the
  // same alert as a path that is no folder.
  if (path.IsRoot() || !path.IsFolder()) return alert(owner, kAlertNotAFolder), 0;
  return 1;
}

// The folder's visible files, sub-folders aside; stops when the visitor answers false.
template <class Visit>
void eachVisibleFile(const UCString &folder, Visit visit) {
  // A folder that cannot be listed yields no visits, so both callers go on to the write probe as
  // if it held nothing.
  DIR *d = opendir(folder.GetStr());
  if (!d) return;
  while (dirent *e = readdir(d)) {
    // The leading dot also drops the entries "." and "..".
    if (e->d_name[0] == '.') continue;
    const std::string full = std::string(folder.GetStr()) + "/" + e->d_name;
    struct stat st {};
    // stat follows links, so a link to a folder is passed over like a folder, and a link whose
    // target is gone fails here and is passed over too.
    if (stat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    // The name belongs to the directory stream and may be overwritten by the next readdir, so a
    // visitor that wants to keep it must copy it. Leaving by break still reaches closedir.
    if (!visit(e->d_name)) break;
  }
  closedir(d);
}

// A probe of a name of its own, so that no file of the user's is touched.
int folderWritable(const UCString &folder) {
  std::string probe = std::string(folder.GetStr()) + "/.qvwrite-XXXXXX";
  // mkstemp replaces the six X characters in place and creates the file only under an unused name,
  // so it needs the string's own writable buffer. The unlink below relies on the changed name.
  const int fd = mkstemp(probe.data());
  if (fd < 0) return 0;
  close(fd);
  unlink(probe.c_str());
  return 1;
}

}  // namespace

// Walks the folder once and compares each visible file with the names the export could produce,
// stopping at the first hit. This needs no lookup per page on disk and finds names that differ
// only in case.
int CheckOutputFiles(const char *folder, const char *baseName, int32_t firstPage, int32_t lastPage,
                     const char *extension, HWND owner) {
  UCFilePath path;
  if (!folderUsable(folder, owner, path)) return 0;
  UCString full;
  path.GetFullPath(full);
  const std::string base = baseName ? baseName : "", ext = extension ? extension : "";
  // For PDF only the plain name counts, and the numbered page names are not looked for.
  const bool pdf = strcasecmp(ext.c_str(), "PDF") == 0;
  int exists = 0;
  eachVisibleFile(full, [&](const char *name) {
    auto matches = [&](const std::string &candidate) { return strcasecmp(name, candidate.c_str()) == 0; };
    if (matches(base + "." + ext)) exists = 1;
    // With base "Art", pages 1 to 3 and extension "jpg", the names looked for are Art.jpg,
    // Art0001.jpg, Art0002.jpg and Art0003.jpg. An empty range leaves only the first.
    for (int32_t n = firstPage; !pdf && !exists && n <= lastPage; ++n) {
      char number[16];
      // Four digits are a minimum: page 7 gives 0007 and page 12345 gives 12345. Sixteen bytes
      // hold any 32-bit number with its sign and the ending zero.
      std::snprintf(number, sizeof number, "%04d", n);
      if (matches(base + number + "." + ext)) exists = 1;
    }
    return !exists;
  });
  // The answer settles the result here; the write probe below is reached only when no name
  // collides.
  if (exists) return alert(owner, kAskOverwrite) == IDYES ? 1 : 0;
  if (!folderWritable(full)) return alert(owner, kAlertNotWritable), 0;
  return 1;
}

int CheckOutputFolder(const char *folder, int32_t freeSpace, HWND owner) {
  UCFilePath path;
  if (!folderUsable(folder, owner, path)) return 0;
  UCString full;
  path.GetFullPath(full);
  int holdsFiles = 0;
  // The assignment yields 1 and its negation 0, so the walk ends at the first visible file.
  eachVisibleFile(full, [&](const char *) { return !(holdsFiles = 1); });
  if (holdsFiles) return alert(owner, kAlertFolderNotEmpty), 0;
  if (!folderWritable(full)) return alert(owner, kAlertNotWritable), 0;
  // The question comes last, so the user is not asked about space in a folder that is refused
  // anyway. Any freeSpace value other than 1 skips it.
  if (freeSpace == 1 && UCFilePath::GetDiskFreeSpaceA(path) < kLeastFreeSpace && alert(owner, kAskLowSpace) != IDYES)
    return 0;
  return 1;
}

// ---- settings-only base -----------------------------------------------------------------------------------

CWOutputPictureBaseDlg::CWOutputPictureBaseDlg() : CWModalLoopDlg(UCString("OutputPicture")) {
  SetModule(qvResGetModule());
}

// The panes receive the addresses of this object's own m_settings, so the copy has to be made
// first and the dialog must outlive the panes' use of it. Later changes have to write into
// m_settings in place, as LoadSettings does.
void CWOutputPictureBaseDlg::SetData(const QVWriteSettings &settings, CPageView *view, int32_t mode) {
  m_settings = settings;
  m_initial = settings;
  m_view = view;
  m_mode = mode;
  m_preview = 0;
  m_output.SetData(&m_settings.m_details, view);
  m_output.SetSelectionAvailable(m_settings.m_selection == 1);
  m_size.SetData(&m_settings, view);
}


int CWOutputPictureBaseDlg::DataToControls() {
  // The validity tests keep a repeated call from placing the panes a second time.
  if (!m_output.IsValid()) PlacePaneOn(m_hWnd, m_output, 1646);
  if (!m_size.IsValid()) PlacePaneOn(m_hWnd, m_size, 1647);
  // Without a page to draw on, or in mode 1, the check box is cleared, disabled and hidden, and
  // the page is left alone.
  if (m_mode == 1 || !m_view) {
    CheckDlgItem(m_hWnd, QV_OUTPUT_PREVIEW, 0);
    EnableDlgItem(m_hWnd, QV_OUTPUT_PREVIEW, 0);
    ShowDlgItem(m_hWnd, QV_OUTPUT_PREVIEW, 0);
    return 1;
  }
  CheckDlgItem(m_hWnd, QV_OUTPUT_PREVIEW, m_preview);
  PreviewStep();
  return 1;
}

// The higher value needs both the TIFF CMYK flag and colour mode 2. The export dialog narrows it
// further by the chosen format.
int CWOutputPictureBaseDlg::PreviewMode() const {
  const QVOutputDetails &d = m_settings.m_details;
  return d.m_tiffCmykOutput == 1 && d.m_colorMode == 2 ? 0x10102 : 0x102;
}

// Brings the page in line with the check box. The pane's choices are stored first because both the
// details handed to QVMain and PreviewMode are read from m_settings; the page is redrawn last,
// once the mode is set.
void CWOutputPictureBaseDlg::PreviewStep() {
  if (m_mode == 1) return;
  m_preview = DlgItemChecked(m_hWnd, QV_OUTPUT_PREVIEW);
  // The export dialog gets here through FillFormats before the panes are placed, hence the test.
  if (m_output.IsValid()) m_output.StoreChoices();
  if (!m_view) return;
  if (m_preview) {
    if (QVMain *main = QVMain::GetMain(); main && main->m_writeSettings)
      main->m_writeSettings->m_details = m_settings.m_details;
    m_view->SetOutputPreviewMode(PreviewMode());
  } else {
    m_view->SetOutputPreviewMode(0);
  }
  m_view->Update(0x30000, nullptr);
}

void CWOutputPictureBaseDlg::EndPreview() {
  if (!m_view) return;
  m_view->SetOutputPreviewMode(0);
  m_view->Update(0x30000, nullptr);
}

int CWOutputPictureBaseDlg::ValidateControls() {
  if (!CWModalLoopDlg::ValidateControls()) return 0;
  // Either pane can refuse, and the preview then stays on because the dialog remains open. It ends
  // only after both have accepted.
  if (m_output.IsValid() && !m_output.ControlsToData()) return 0;
  if (m_size.IsValid() && !m_size.ControlsToData()) return 0;
  EndPreview();
  return 1;
}

int CWOutputPictureBaseDlg::OnCancel() {
  if (m_view) {
    m_view->SetOutputPreviewMode(0);
    // PreviewStep may have copied working details into QVMain's write settings, so they are put
    // back before the page is redrawn.
    if (QVMain *main = QVMain::GetMain(); main && main->m_writeSettings)
      main->m_writeSettings->m_details = m_initial.m_details;
    m_view->Update(0x30000, nullptr);
  }
  return 1;
}

BOOL CWOutputPictureBaseDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                  DWORD map) {
  if (msg == WM_COMMAND && LOWORD(wParam) == QV_OUTPUT_PREVIEW && HIWORD(wParam) == BN_CLICKED)
    return PreviewStep(), MessageHandled(result);
  if (msg == QV_OUTPUT_PANE_CHANGED && LOWORD(wParam) == 1 && m_size.IsValid())
    return m_size.OnAreaChanged(), MessageHandled(result);
  return CWModalLoopDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- export dialog ----------------------------------------------------------------------------------------

CWOutputPictureDlg::CWOutputPictureDlg(const QVWriteSettings &settings, const EXPORTFILE_INFO &job, CPageView *view,
                                       int32_t mode, int32_t load) {
  SetData(settings, job, view, mode);
  // Loading comes after SetData because it overlays the values SetData has stored and uses the
  // caller's base name and unit to decide what to keep.
  if (load == 1) LoadSettings();
}

void CWOutputPictureDlg::SetData(const QVWriteSettings &settings, const EXPORTFILE_INFO &job, CPageView *view,
                                 int32_t mode) {
  CWOutputPictureBaseDlg::SetData(settings, view, mode);
  m_job = job;
  // These four keep the caller's page numbers apart from m_job, whose fromPage and toPage are
  // overwritten on OK. A second OK after a refusal therefore still starts from the original pages.
  m_initialFirst = job.fromPage;
  m_initialLast = job.toPage;
  m_initialLowest = job.firstPage;
  m_initialHighest = job.lastPage;
}

// TIFF has options only in colour mode 2; the other three captions have them in every mode. Letter
// case is ignored, and an empty caption gives 0.
int CWOutputPictureDlg::HasFormatOptions(const char *caption, uint32_t colorMode) {
  for (const char *c : {"Photoshop", "JPEG", "PDF"})
    if (strcasecmp(caption, c) == 0) return 1;
  return strcasecmp(caption, "TIFF") == 0 && colorMode == 2 ? 1 : 0;
}

void CWOutputPictureDlg::AttachControls() {
  AttachControl(QV_OUTPUT_BASENAME, m_nameEdit);
  m_nameEdit.SetKind(UCWEdit::KIND_FILE_NAME, 0);
  AttachControl(QV_OUTPUT_FOLDER, m_folderEdit);
  m_folderEdit.SetKind(UCWEdit::KIND_EXISTING_PATH, 0);
  AttachControl(QV_OUTPUT_FIRST, m_firstEdit);
  AttachControl(QV_OUTPUT_LAST, m_lastEdit);
  // OK itself tells what is wrong with these, where the fields alone would only beep or correct.
  for (UCWEdit *edit : {&m_nameEdit, &m_folderEdit, &m_firstEdit, &m_lastEdit}) edit->SetValidateEnabled(0);
}

UCString CWOutputPictureDlg::SelectedFormat() const {
  const int at = static_cast<int>(SendDlgItemMessageA(m_hWnd, QV_OUTPUT_FORMAT, CB_GETCURSEL, 0, 0));
  // No selection gives an empty caption, which leaves the options button disabled.
  if (at < 0) return UCString();
  char text[256] = "";
  SendDlgItemMessageA(m_hWnd, QV_OUTPUT_FORMAT, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
  return UCString(text);
}

// Rebuilds the list and then runs FormatStep, so the options button and preview follow. The first
// call takes the remembered format, later calls keep the current selection.
void CWOutputPictureDlg::FillFormats() {
  HWND list = FindDlgItem(QV_OUTPUT_FORMAT);
  const int kept = m_formatsFilled ? static_cast<int>(SendMessageA(list, CB_GETCURSEL, 0, 0)) : -1;
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  int count = 0;
  if (QVFPIManager *plugIns = GetFilePlugIns()) {
    count = plugIns->GetFPICount(kWritable);
    // ValidateControls hands the list index straight to GetFPIModule, so the list has to keep the
    // order in which the captions are added.
    for (int i = 0; i < count; ++i)
      SendMessageA(list, CB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(plugIns->GetFPIModule(i, kWritable)->Caption().c_str()));
  }
  int choice = kept;
  if (!m_formatsFilled) {
    CBaseApp *app = GetApp();
    choice = -1;
    if (app && app->GetUserEnvironment()) {
      CInitialFolder remembered(CInitialFolder::SAVE_IMAGE, *app->GetUserEnvironment());
      remembered.Load();
      // The remembered index counts from 1 and the list from 0: a stored 3 selects item 2. A
      // stored 0 becomes -1 and falls back to the first item below.
      choice = remembered.GetFilterIndex() - 1;
    }
    m_formatsFilled = 1;
  }
  if (choice < 0 || choice >= count) choice = 0;
  SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(choice), 0);
  FormatStep();
}

void CWOutputPictureDlg::FormatStep() {
  const UCString caption = SelectedFormat();
  EnableDlgItem(m_hWnd, QV_OUTPUT_OPTIONS, HasFormatOptions(caption.GetStr(), m_settings.m_details.m_colorMode));
  // This holds the caption only while the dialog is open; ValidateControls replaces it with the
  // file extension.
  m_job.formatName = caption;
  PreviewStep();
}

int CWOutputPictureDlg::PreviewMode() const {
  const int mode = CWOutputPictureBaseDlg::PreviewMode();
  // The CMYK preview is kept for TIFF alone. With JPEG chosen, 0x10102 becomes 0x102 even though
  // the TIFF flag is still set in the details.
  return mode == 0x10102 && !sameCaption(SelectedFormat(), "TIFF") ? 0x102 : mode;
}

void CWOutputPictureDlg::EnablePageFields(int enable) {
  for (int id :
       std::initializer_list<int>{QV_OUTPUT_FIRST, QV_OUTPUT_LAST, QV_OUTPUT_FIRST_SLIDER, QV_OUTPUT_LAST_SLIDER})
    EnableDlgItem(m_hWnd, id, enable);
}

int CWOutputPictureDlg::DataToControls() {
  FillFormats();
  UCString folderText;
  m_job.outputFolder.GetFullPath(folderText);
  // The remembered image folder steps in when the job names none or names one that no longer
  // exists.
  if (folderText.IsEmpty() || !m_job.outputFolder.IsExistence()) {
    if (CBaseApp *app = GetApp(); app && app->GetUserEnvironment()) {
      CInitialFolder remembered(CInitialFolder::SAVE_IMAGE, *app->GetUserEnvironment());
      remembered.Load();
      m_job.outputFolder = remembered.GetPath();
    }
  }
  if (m_job.baseName.IsEmpty()) m_job.baseName = resText(kDefaultName);
  m_nameEdit.SetText(m_job.baseName.GetStr());
  m_folderEdit.SetFilePath(m_job.outputFolder);

  const int32_t lowest = m_job.firstPage, highest = m_job.lastPage;
  struct {
    UCWEdit &edit;
    UCWPopupSlider &slider;
    UCWFlatButton &button;
    int buttonId;
    int32_t value;
  } fields[] = {{m_firstEdit, m_firstSlider, m_firstButton, QV_OUTPUT_FIRST_SLIDER, m_job.fromPage},
                {m_lastEdit, m_lastSlider, m_lastButton, QV_OUTPUT_LAST_SLIDER, m_job.toPage}};
  // Each edit and its slider get the same bounds and value, and the slider is tied to the edit
  // before the flat button takes it as its popup.
  for (auto &f : fields) {
    f.edit.SetNumberRange(0, highest, lowest, f.value, 0, "%d");
    f.edit.SetInt(f.value);
    f.slider.SetRange(highest, lowest, f.value);
    f.slider.AttachEdit(&f.edit, 0);
    f.slider.m_pageStep = 10;
    f.button.Attach(FindDlgItem(f.buttonId));
    f.button.SetStyle(UCWFB_POPUPSLIDER, 0);
    f.button.SetPopup(&f.slider);
  }

  const int range = lowest < highest;
  if (m_job.allPages == 1) {
    CheckDlgItem(m_hWnd, QV_OUTPUT_ALL_PAGES, 1);
    CheckDlgItem(m_hWnd, QV_OUTPUT_PAGE_RANGE, 0);
    if (!range) EnableDlgItem(m_hWnd, QV_OUTPUT_PAGE_RANGE, 0);
  } else {
    // For a job that is not a story this box is hidden below, yet its state still counts:
    // ValidateControls reads it to choose between the full page span and the pages handed in.
    CheckDlgItem(m_hWnd, QV_OUTPUT_ALL_PAGES, !IsStory() && m_settings.m_hostWord4 == 2);
    CheckDlgItem(m_hWnd, QV_OUTPUT_PAGE_RANGE, IsStory());
  }
  if (!IsStory()) {
    for (int id :
         std::initializer_list<int>{QV_OUTPUT_ALL_PAGES, QV_OUTPUT_PAGE_RANGE, QV_OUTPUT_FIRST, QV_OUTPUT_LAST,
                                    QV_OUTPUT_FIRST_SLIDER, QV_OUTPUT_LAST_SLIDER, kPageLabels[0], kPageLabels[1]}) {
      EnableDlgItem(m_hWnd, id, 0);
      ShowDlgItem(m_hWnd, id, 0);
    }
  }
  ShowDlgItem(m_hWnd, 11014, IsStory());
  if (!range || m_job.allPages == 1) EnablePageFields(0);
  // The base places the panes and starts the preview. AreaStep follows so that it has the last
  // word on the page group.
  const int filled = CWOutputPictureBaseDlg::DataToControls();
  if (IsStory()) AreaStep();
  return filled;
}

// Area 3 closes the whole page group. Otherwise the page fields open only when All pages is off
// and there is more than one page to choose from.
void CWOutputPictureDlg::AreaStep() {
  const int range = m_initialLowest < m_initialHighest;
  const int pagesOpen = m_settings.m_details.m_area != 3;
  EnableDlgItem(m_hWnd, QV_OUTPUT_ALL_PAGES, pagesOpen);
  if (!pagesOpen) {
    EnableDlgItem(m_hWnd, QV_OUTPUT_PAGE_RANGE, 0);
    EnablePageFields(0);
    for (int label : kPageLabels) EnableDlgItem(m_hWnd, label, 0);
    return;
  }
  const int all = DlgItemChecked(m_hWnd, QV_OUTPUT_ALL_PAGES);
  // With All pages on, the range button is offered only for several pages. If the range is already
  // the choice, it stays enabled even for a single page.
  EnableDlgItem(m_hWnd, QV_OUTPUT_PAGE_RANGE, IsStory() && (all ? range : 1));
  EnablePageFields(!all && range);
  for (int label : kPageLabels) EnableDlgItem(m_hWnd, label, !all && range);
}

void BrowseOutputFolder(HWND dialog, UCWEdit &folderEdit) {
  char path[1024] = "";
  GetWindowTextA(folderEdit, path, 261);
  // The path buffer goes in with the edit's folder and comes back with the chosen one. Any result
  // but 1 leaves the edit as it was.
  if (ucwBrowseForFolder(dialog, path, 0, resText(kBrowseTitle).GetStr(), 1, nullptr) != 1) return;
  folderEdit.SetFilePath(UCFilePath(path));
}

void CWOutputPictureDlg::OnBrowse() { BrowseOutputFolder(m_hWnd, m_folderEdit); }

int CWOutputPictureDlg::ValidateControls() {
  // Calls the dialog template's check directly and leaves the base's version for the end, because
  // that one ends the preview, which should go on while the file part can still be refused.
  if (!UCWDialogImplT<UCWindow>::ValidateControls()) return 0;
  // The name, as a file name; a name that cleaning leaves empty shows emptied before it is refused.
  UCString name = DlgItemText(m_hWnd, QV_OUTPUT_BASENAME);
  if (name.IsEmpty()) return alert(m_hWnd, kAlertNoName), SetFocus(FindDlgItem(QV_OUTPUT_BASENAME)), 0;
  const UCString typed = name;
  name.ConvertFileName();
  // The cleaned name is shown in the field, and all later checks and the job use it rather than
  // what was typed.
  if (!(name == typed)) {
    m_nameEdit.SetText(name.GetStr());
    if (name.IsEmpty()) return alert(m_hWnd, kAlertNoName), SetFocus(FindDlgItem(QV_OUTPUT_BASENAME)), 0;
  }

  int32_t first = DlgItemInt(m_hWnd, QV_OUTPUT_FIRST, m_initialFirst);
  int32_t last = DlgItemInt(m_hWnd, QV_OUTPUT_LAST, m_initialLast);
  // With pages 1 to 8, a range of 3 to 5 passes, while 0 to 5, 3 to 9 and 5 to 3 are refused. A
  // range of one page, such as 4 to 4, is fine.
  if (IsStory() && (first < m_initialLowest || last > m_initialHighest || last < first))
    return alert(m_hWnd, kAlertPageRange), 0;
  if (!IsStory()) first = m_initialFirst, last = m_initialLast;

  // The extension is the chosen writer's own; the index is remembered whatever follows.
  const UCString caption = SelectedFormat();
  // The caption stands in as the extension when the writer lists none or no format is selected.
  UCString extension = caption;
  const int at = static_cast<int>(SendDlgItemMessageA(m_hWnd, QV_OUTPUT_FORMAT, CB_GETCURSEL, 0, 0));
  if (QVFPIManager *plugIns = GetFilePlugIns(); plugIns && at >= 0 && at < plugIns->GetFPICount(kWritable)) {
    QVFPIModule *module = plugIns->GetFPIModule(at, kWritable);
    if (module->GetExtensionCount() > 0) module->GetExtension(extension, 0);
  }
  if (CBaseApp *app = GetApp(); app && app->GetUserEnvironment() && at >= 0) {
    CInitialFolder remembered(CInitialFolder::SAVE_IMAGE, *app->GetUserEnvironment());
    remembered.Load();
    // Stored counting from 1, to match the subtraction in FillFormats.
    remembered.SetFilterIndex(at + 1);
    // The store is written only for a changed folder; the folder stays the one remembered.
    remembered.SetPath(remembered.GetPath());
    remembered.Save();
  }

  const int all = DlgItemChecked(m_hWnd, QV_OUTPUT_ALL_PAGES);
  // Comes after the story test so that All pages wins over both the typed and the handed-in pages.
  // CheckOutputFiles then looks for the names of the full span.
  if (all) first = m_initialLowest, last = m_initialHighest;
  const UCString folder = DlgItemText(m_hWnd, QV_OUTPUT_FOLDER);
  if (!CheckOutputFiles(folder.GetStr(), name.GetStr(), first, last, extension.GetStr(), m_hWnd)) return 0;
  // The base name counts twice. A folder of 120 characters with a name of 40 gives exactly 200 and
  // passes; a name of 41 gives 202 and is refused.
  if (folder.GetLength() + 2 * name.GetLength() > 200) return alert(m_hWnd, kAlertPathTooLong), 0;

  m_job.outputFolder = UCFilePath(folder.GetStr());
  m_job.baseName = name;
  m_job.allPages = all;
  m_job.fromPage = first;
  m_job.toPage = last;
  m_job.formatName = extension;
  m_job.openFolderFlag = 1;
  m_job.optionFlag = 0;
  if (m_settings.m_details.m_area == 3) m_job.fromPage = m_job.toPage = m_initialFirst;

  // If a pane refuses here, m_job is already filled but nothing has been saved; the next OK fills
  // it again.
  if (!CWOutputPictureBaseDlg::ValidateControls()) return 0;
  SaveSettings();
  return 1;
}

BOOL CWOutputPictureDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                              DWORD map) {
  if (msg == QV_OUTPUT_PANE_CHANGED) {
    // Refilling keeps the selected format and re-evaluates the options button, since a TIFF's
    // options depend on the colour mode. This branch replaces the base's handling, so it has to
    // tell the size pane itself.
    FillFormats();
    if (LOWORD(wParam) == 1 && m_size.IsValid()) m_size.OnAreaChanged();
    AreaStep();
    return MessageHandled(result);
  }
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == QV_OUTPUT_FORMAT && code == CBN_SELCHANGE) return FormatStep(), MessageHandled(result);
    if (id == QV_OUTPUT_BROWSE && code == BN_CLICKED) return OnBrowse(), MessageHandled(result);
    if (id == QV_OUTPUT_OPTIONS && code == BN_CLICKED) {
      // The options dialog works on m_settings.m_details directly, so a confirmed change only
      // needs the preview brought up to date.
      if (RunFormatOptions(SelectedFormat().GetStr(), m_settings.m_details, m_view, m_hWnd)) PreviewStep();
      return MessageHandled(result);
    }
    if ((id == QV_OUTPUT_ALL_PAGES || id == QV_OUTPUT_PAGE_RANGE) && code == BN_CLICKED) {
      const int range = DlgItemChecked(m_hWnd, QV_OUTPUT_PAGE_RANGE);
      EnablePageFields(range);
      for (int label : kPageLabels) EnableDlgItem(m_hWnd, label, range);
      return MessageHandled(result);
    }
  }
  // The flat buttons see a message only after the commands above, and the base sees it only if
  // they do not take it.
  if (ReflectToFlatButtons(hwnd, msg, wParam, lParam, result)) return TRUE;
  return CWOutputPictureBaseDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

void CWOutputPictureDlg::LoadSettings() {
  const UCFilePath *root = GetAppSettingsFolder();
  UCRegKey reg;
  if (!root || !reg.Open(*root, kDialogKey, UCRegKey::kRead)) return;
  if (!reg.GetValue(m_preview, "WriteSettingsPreview")) m_preview = 0;
  // A change between pixels and lengths is the command's to make, not the remembered one's.
  const uint32_t unit = m_settings.m_globalUnit;
  m_settings.RegQueryValueA(reg);
  // If the caller's unit is 0 and the stored one 3, 0 is put back; with 1 and 3 the stored 3
  // stays, since neither is 0.
  if ((unit == 0) != (m_settings.m_globalUnit == 0)) m_settings.m_globalUnit = unit;
  // Cancel now goes back to the loaded details rather than to those handed to SetData.
  m_initial = m_settings;
  UCString name;
  // The stored base name only fills an empty one, whereas the stored folder and format replace
  // those of the job.
  if (reg.GetValue(name, "_WriteBaseFileName") && m_job.baseName.GetLength() == 0) m_job.baseName = name;
  reg.GetValue(m_job.outputFolder, "_WriteOutputPath");
  reg.GetValue(m_job.formatName, "_WriteExtension");
}

void CWOutputPictureDlg::SaveSettings() const {
  const UCFilePath *root = GetAppSettingsFolder();
  UCRegKey reg;
  // Without a settings folder or a writable key nothing is kept, and OK still succeeds.
  if (!root || !reg.Open(*root, kDialogKey, UCRegKey::kWrite)) return;
  reg.SetValue(m_preview, "WriteSettingsPreview");
  m_settings.RegSetValueA(reg);
  reg.SetValue(m_job.baseName.GetStr(), "_WriteBaseFileName");
  reg.SetValue(m_job.outputFolder, "_WriteOutputPath");
  reg.SetValue(m_job.formatName.GetStr(), "_WriteExtension");
  reg.Close();
}

// The job is copied field by field, so members not named here keep the caller's values. A new job
// member that the dialog edits has to be added to this list.
void CWOutputPictureDlg::GetResult(QVWriteSettings &settings, EXPORTFILE_INFO &job) const {
  settings = m_settings;
  job.baseName = m_job.baseName;
  job.outputFolder = m_job.outputFolder;
  job.allPages = m_job.allPages;
  job.fromPage = m_job.fromPage;
  job.toPage = m_job.toPage;
  job.firstPage = m_job.firstPage;
  job.lastPage = m_job.lastPage;
  job.formatName = m_job.formatName;
  job.openFolderFlag = m_job.openFolderFlag;
  job.optionFlag = m_job.optionFlag;
}
