/*
 * Lets a person choose how pages are exported for print, checks the answers and keeps them between
 * runs. LoadNCPExportSettings fills a record and the details; the dialog works on copies of both,
 * which DataToControls corrects and shows and ValidateControls rewrites once its checks pass.
 * GetResult then merges the copies into the caller's write settings, and SaveNCPExportSettings can
 * store the outcome. Combo box entry numbers double as indexes into the tables and the writer
 * plug-ins, so the order in which a box is filled matters. A second small dialog tells the work
 * limit.
 */
#include "app/dialogs/outputncpdlg.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "app/dialogs/dialogitems.h"
#include "app/dialogs/folderquestion.h"
#include "app/dialogs/outputpicturedlg.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "common/base/ucalert.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvmain.h"
#include "core/plugins/qvfpimanager.h"
#include "platform/res/qvres.h"

namespace {

// An empty path, a path to nothing and a folder give 0, as does a missing QVMain. The content of
// the profile is not looked at here: a file that exists is enough for GetResult to switch CMYK
// output on.
int CmykProfileUsable() {
  const QVMain *main = QVMain::GetMain();
  return main && !main->m_cmykProfile.IsEmpty() && main->m_cmykProfile.IsExistence() && !main->m_cmykProfile.IsFolder();
}

// Load and save both open this key; a path changed in one place alone would leave the stored
// choices unread.
constexpr const char *kNcpKey = "Data\\WriteSettingsNCP";
constexpr unsigned kAlertNcpName = 0x80800168u;
constexpr unsigned kAlertNcpTooLong = 0x808001DAu;
constexpr unsigned kAlertNcpMissingFolder = 0x8080016Bu;
constexpr int kNcpDefaultName = 4008, kNcpLimitText = 4051;
// Entry n of the paper box shows text n, and entries 0 to 3 take their size from row n of the
// table below. Entry 4 has no row, so code must test for kind < 4 before it indexes the sizes.
constexpr int kPaperTexts[] = {4009, 4010, 4011, 4012, 10036};
// Paper kinds 0 to 3 in millimetres; kind 4 is the person's own size.
constexpr double kPaperSizes[4][2] = {{257, 364}, {210, 297}, {182, 257}, {148, 210}};
// Indexed by the entry of the colour box, in step with the texts below: choosing entry 2 stores
// mode 4, and a stored mode 5 opens entry 3. Mode 3, in the last place, is also the fallback.
constexpr uint32_t kColorModes[] = {0, 2, 4, 5, 3};
constexpr int kColorTexts[] = {8760, 8761, 8762, 8763, 8764};
constexpr int kNoteEntry = 2;

UCString ncpText(int id) {
  UCString s;
  s.LoadStringA(static_cast<unsigned>(id));
  return s;
}

int ncpAlert(HWND owner, unsigned id) {
  UCAlert a;
  a.SetAlertID(id, 0);
  return a.doAlert(owner);
}

// CB_ADDSTRING appends only in a box without the sort style. The code here counts on that, since
// an entry number has to equal the order of the calls.
void ncpAdd(HWND dialog, int id, const char *text) {
  SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// Gives -1 (CB_ERR) when nothing is selected, so a caller has to check the range before using the
// result as an index.
int ncpEntry(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0)); }

}  // namespace

void LoadNCPExportSettings(NONCOMEXPORT_INFO &o, QVOutputDetails &details) {
  // The record is reset before the store is looked at, so a missing root or key still leaves it at
  // its defaults. The details are not reset: on that early return they keep what the caller passed
  // in.
  o = NONCOMEXPORT_INFO();
  const UCFilePath *root = GetAppSettingsFolder();
  UCRegKey reg;
  if (!root || !reg.Open(*root, kNcpKey, UCRegKey::kRead)) return;
  // The details read from the same open key, so their value names share one space with the names
  // below.
  details.RegQueryValueA(reg);
  reg.GetValue(o.sampleMode, "WriteNCPSettingsSample");
  reg.GetValue(o.checkOther, "WriteNCPSettingsCheckOther");
  reg.GetValue(o.baseFileName, "WriteNCPSettingsBaseFileName");
  reg.GetValue(o.selectFolder, "WriteNCPSettingsSelectFolder");
  reg.GetValue(o.fileType, "WriteNCPSettingsFileType");
  reg.GetValue(o.colorMode, "WriteNCPSettingsColorMode");
  reg.GetValue(o.ditch, "WriteNCPSettingsDstDitch");
  reg.GetValue(o.outputTombow, "WriteNCPSettingsOutputTombow");
  reg.GetValue(o.monoResolution, "WriteNCPSettingsMonoResolution");
  reg.GetValue(o.colorResolution, "WriteNCPSettingsColorResolution");
}

// The value names must match those in LoadNCPExportSettings, and a field added here needs its line
// there too. The record's comment is not stored, so it does not come back with the next load. If
// the root is missing or the key cannot be opened, nothing is written and the caller is not told.
void SaveNCPExportSettings(const NONCOMEXPORT_INFO &o, const QVOutputDetails &details) {
  const UCFilePath *root = GetAppSettingsFolder();
  UCRegKey reg;
  if (!root || !reg.Open(*root, kNcpKey, UCRegKey::kWrite)) return;
  details.RegSetValueA(reg);
  reg.SetValue(o.sampleMode, "WriteNCPSettingsSample");
  reg.SetValue(o.checkOther, "WriteNCPSettingsCheckOther");
  reg.SetValue(o.baseFileName.GetStr(), "WriteNCPSettingsBaseFileName");
  reg.SetValue(o.selectFolder, "WriteNCPSettingsSelectFolder");
  reg.SetValue(o.fileType.GetStr(), "WriteNCPSettingsFileType");
  reg.SetValue(o.colorMode, "WriteNCPSettingsColorMode");
  reg.SetValue(o.ditch, "WriteNCPSettingsDstDitch");
  reg.SetValue(o.outputTombow, "WriteNCPSettingsOutputTombow");
  reg.SetValue(o.monoResolution, "WriteNCPSettingsMonoResolution");
  reg.SetValue(o.colorResolution, "WriteNCPSettingsColorResolution");
  reg.Close();
}

// ---- work limit -------------------------------------------------------------------------------------------

CWOutputLimitWorkDlg::CWOutputLimitWorkDlg(int64_t limit) : m_limit(limit) { SetModule(qvResGetModule()); }

UCString CWOutputLimitWorkDlg::LimitText(int64_t limit) {
  if (limit < 1) limit = 2000000;
  // Integer division cuts the tenth off instead of rounding it: 2,550,000 gives whole 2 and tenth
  // 25 - 20 = 5, shown as 2.5MB.
  const int64_t whole = limit / 1000000, tenth = limit * 10 / 1000000 - whole * 10;
  char size[48];
  std::snprintf(size, sizeof size, " %d.%dMB ", static_cast<int>(whole), static_cast<int>(tenth));
  char out[1024];
  // The loaded text serves as the printf format, so a translation may hold at most two
  // placeholders, both %s. A result longer than 1023 characters is cut.
  std::snprintf(out, sizeof out, ncpText(kNcpLimitText).GetStr(), size, size);
  return UCString(out);
}

int CWOutputLimitWorkDlg::DataToControls() {
  // Without a UI font the controls keep the font they were created with. The final 0 of WM_SETFONT
  // asks for no immediate redraw.
  if (HFONT font = QueryDialogUIFont())
    for (int id : {2582, 2577, 2578, 2579, 2580, 2581, 2583, 2610})
      SendDlgItemMessageA(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  SetDlgItemTextA(m_hWnd, QV_WORK_LIMIT_TEXT, LimitText(m_limit).GetStr());
  return 1;
}

// ---- print-ready export -----------------------------------------------------------------------------------

CWOutputNCPDlg::CWOutputNCPDlg(const QVWriteSettings &settings, const NONCOMEXPORT_INFO &record)
    : m_record(record), m_details(settings.m_details) {
  SetModule(qvResGetModule());
  // The person's own size comes from the write settings, a fixed one from the table. A kind
  // outside 0 to 4 leaves both lengths at their default here; DataToControls then selects entry 2
  // and PaperStep fills in 182 by 257 mm.
  const int kind = record.sampleMode;
  if (kind == 4) {
    m_width = settings.m_dstWidth;
    m_height = settings.m_dstHeight;
  } else if (kind >= 0 && kind < 4) {
    m_width = UCLength(kPaperSizes[kind][0], 2, record.monoResolution);
    m_height = UCLength(kPaperSizes[kind][1], 2, record.monoResolution);
  }
}

void CWOutputNCPDlg::AttachControls() {
  AttachControl(QV_NCP_WIDTH, m_widthEdit);
  AttachControl(QV_NCP_HEIGHT, m_heightEdit);
  AttachControl(QV_NCP_BLEED, m_bleedEdit);
  AttachControl(QV_NCP_BASENAME, m_nameEdit);
  m_nameEdit.SetKind(UCWEdit::KIND_FILE_NAME, 0);
  AttachControl(QV_NCP_FOLDER, m_folderEdit);
  m_folderEdit.SetKind(UCWEdit::KIND_EXISTING_PATH, 0);
  AttachControl(QV_NCP_COMMENT, m_commentEdit);
  m_commentEdit.SetKind(UCWEdit::KIND_TEXT, 0);
  // Limits what can be typed to 256 characters; EM_LIMITTEXT does not shorten text that the
  // program sets itself.
  SendDlgItemMessageA(m_hWnd, QV_NCP_COMMENT, EM_LIMITTEXT, 256, 0);
  // OK tells what is wrong with the name and the folder, where the fields alone would only beep; an empty
  // comment is no fault.
  for (UCWEdit *edit : {&m_nameEdit, &m_folderEdit, &m_commentEdit}) edit->SetValidateEnabled(0);
}

// Runs on opening and after a change of the paper box. A fixed paper overwrites the size and locks
// its fields. Entry 4 merely unlocks them, so the paper chosen before remains as the starting
// point: after entry 1 the person's own size begins at 210 by 297 mm.
void CWOutputNCPDlg::PaperStep() {
  const int kind = ncpEntry(m_hWnd, QV_NCP_PAPER);
  const int fixed = kind >= 0 && kind < 4;
  if (fixed) {
    // Uses the resolution in the record, not the one the box shows at the moment; a new choice
    // there reaches the record in ValidateControls.
    m_width = UCLength(kPaperSizes[kind][0], 2, m_record.monoResolution);
    m_height = UCLength(kPaperSizes[kind][1], 2, m_record.monoResolution);
    m_widthEdit.SetLength(m_width);
    m_heightEdit.SetLength(m_height);
  }
  for (int id : {QV_NCP_WIDTH, QV_NCP_WIDTH_BUTTON, QV_NCP_HEIGHT, QV_NCP_HEIGHT_BUTTON})
    EnableDlgItem(m_hWnd, id, !fixed);
}

void CWOutputNCPDlg::NoteStep() { ShowDlgItem(m_hWnd, QV_NCP_COLOR_NOTE, ncpEntry(m_hWnd, QV_NCP_COLOR) == kNoteEntry); }

int CWOutputNCPDlg::DataToControls() {
  HWND types = GetDlgItem(m_hWnd, QV_NCP_FILETYPE);
  SendMessageA(types, CB_RESETCONTENT, 0, 0);
  int count = 0;
  if (QVFPIManager *plugIns = GetFilePlugIns()) {
    // Entry i of the box is plug-in i of kind 2. ChosenFileType relies on this when it turns the
    // entry back into a writer, so no plug-in may be skipped while filling.
    count = plugIns->GetFPICount(2);
    for (int i = 0; i < count; ++i) ncpAdd(m_hWnd, QV_NCP_FILETYPE, plugIns->GetFPIModule(i, 2)->Caption().c_str());
  }
  int choice = -1;
  UCFilePath rememberedFolder;
  if (CBaseApp *app = GetApp(); app && app->GetUserEnvironment()) {
    CInitialFolder remembered(CInitialFolder::SAVE_IMAGE, *app->GetUserEnvironment());
    remembered.Load();
    // The remembered filter index counts from 1 and the box from 0. An index of 0 becomes -1,
    // which the range check below turns into the first entry.
    choice = remembered.GetFilterIndex() - 1;
    rememberedFolder = remembered.GetPath();
  }
  // The box shows the format the record keeps (TIFF at first, then the last one chosen here), which the
  // export writes; the picture export's remembered choice only where no writer takes that format.
  if (QVFPIManager *plugIns = GetFilePlugIns())
    for (int i = 0; i < count; ++i)
      if (const QVFPIModule *module = plugIns->GetFPIModule(i, 2); module && module->HasExtension(m_record.fileType)) {
        // The first match wins when two writers share an extension.
        choice = i;
        break;
      }
  // A remembered choice may lie beyond the writers installed now: with two of them, a choice of 4
  // selects entry 0. An empty box takes no selection, and ChosenFileType then answers TIF.
  SendMessageA(types, CB_SETCURSEL, static_cast<WPARAM>(choice >= 0 && choice < count ? choice : 0), 0);

  UCString folder;
  // An empty folder, or one that no longer exists, gives way to the folder remembered for saving
  // pictures. Without an application environment that replacement is a default path.
  m_record.selectFolder.GetFullPath(folder);
  if (folder.IsEmpty() || !m_record.selectFolder.IsExistence()) m_record.selectFolder = rememberedFolder;
  if (m_record.baseFileName.IsEmpty()) m_record.baseFileName = ncpText(kNcpDefaultName);
  m_nameEdit.SetText(m_record.baseFileName.GetStr());
  m_folderEdit.SetFilePath(m_record.selectFolder);
  m_commentEdit.SetText(m_record.comment.GetStr());

  SendDlgItemMessageA(m_hWnd, QV_NCP_PAPER, CB_RESETCONTENT, 0, 0);
  for (int text : kPaperTexts) ncpAdd(m_hWnd, QV_NCP_PAPER, ncpText(text).GetStr());
  const int paper = m_record.sampleMode >= 0 && m_record.sampleMode <= 4 ? m_record.sampleMode : 2;
  SendDlgItemMessageA(m_hWnd, QV_NCP_PAPER, CB_SETCURSEL, static_cast<WPARAM>(paper), 0);

  SendDlgItemMessageA(m_hWnd, QV_NCP_MONO_RESOLUTION, CB_RESETCONTENT, 0, 0);
  ncpAdd(m_hWnd, QV_NCP_MONO_RESOLUTION, " 600dpi");
  ncpAdd(m_hWnd, QV_NCP_MONO_RESOLUTION, "1200dpi");
  // The record is corrected and not just the selection, because PaperStep below computes lengths
  // with this resolution. A stored 700 becomes 600.
  if (m_record.monoResolution != 1200.0) m_record.monoResolution = 600.0;
  SendDlgItemMessageA(m_hWnd, QV_NCP_MONO_RESOLUTION, CB_SETCURSEL, m_record.monoResolution == 1200.0 ? 1 : 0, 0);
  SendDlgItemMessageA(m_hWnd, QV_NCP_COLOR_RESOLUTION, CB_RESETCONTENT, 0, 0);
  ncpAdd(m_hWnd, QV_NCP_COLOR_RESOLUTION, "350dpi");
  ncpAdd(m_hWnd, QV_NCP_COLOR_RESOLUTION, "600dpi");
  // A value other than exactly 600 becomes 350, so records with 300 or 599 both open on entry 0.
  if (m_record.colorResolution != 600.0) m_record.colorResolution = 350.0;
  SendDlgItemMessageA(m_hWnd, QV_NCP_COLOR_RESOLUTION, CB_SETCURSEL, m_record.colorResolution == 600.0 ? 1 : 0, 0);

  // Holds references, since SetPopup is given the slider's address: it has to be the dialog's
  // member, not a copy that ends with this function.
  struct {
    CLengthEdit &edit;
    UCWPopupSlider &slider;
    UCWFlatButton &button;
    int buttonId;
  } lengths[] = {{m_widthEdit, m_widthSlider, m_widthButton, QV_NCP_WIDTH_BUTTON},
                 {m_heightEdit, m_heightSlider, m_heightButton, QV_NCP_HEIGHT_BUTTON},
                 {m_bleedEdit, m_bleedSlider, m_bleedButton, QV_NCP_BLEED_BUTTON}};
  for (auto &l : lengths) {
    l.button.Attach(FindDlgItem(l.buttonId));
    l.button.SetStyle(UCWFB_POPUPSLIDER, 0);
    l.button.SetPopup(&l.slider);
    l.slider.m_pageStep = 10;
  }
  m_widthEdit.Init(1, UCLength(100, 1), UCLength(1, 1), UCLength(10, 1), &m_widthSlider, 600, 0);
  m_heightEdit.Init(1, UCLength(100, 1), UCLength(1, 1), UCLength(10, 1), &m_heightSlider, 600, 0);
  m_bleedEdit.Init(1, UCLength(10, 2), UCLength(0, 2), UCLength(5, 2), &m_bleedSlider, 600, 0);
  m_widthEdit.SetLength(m_width);
  m_heightEdit.SetLength(m_height);
  m_bleedEdit.SetLength(m_record.ditch);
  // Called directly because CB_SETCURSEL sends no CBN_SELCHANGE; without it the size fields would
  // stay editable for a fixed paper. It has to follow the paper selection and the correction of
  // the mono resolution, as it uses both.
  PaperStep();

  CheckDlgItem(m_hWnd, QV_NCP_TONE, m_details.m_tone);
  CheckDlgItem(m_hWnd, QV_NCP_TEXT, m_details.m_text);
  CheckDlgItem(m_hWnd, QV_NCP_NOMBRE, m_details.m_nombre);
  CheckDlgItem(m_hWnd, QV_NCP_TEMPLATE, m_details.m_template);
  CheckDlgItem(m_hWnd, QV_NCP_DRAFT, m_details.m_draft);
  // Crop marks are shown from the record, unlike the boxes above, which show the details;
  // GetResult copies the record's flag into the details as m_tombow.
  CheckDlgItem(m_hWnd, QV_NCP_CROP_MARKS, m_record.outputTombow);

  SendDlgItemMessageA(m_hWnd, QV_NCP_COLOR, CB_RESETCONTENT, 0, 0);
  for (int text : kColorTexts) ncpAdd(m_hWnd, QV_NCP_COLOR, ncpText(text).GetStr());
  // The loop leaves entry 4 out because it is the starting value: it serves mode 3 and also a mode
  // the table lacks. A stored 7 opens there and comes back as 3.
  int color = 4;
  for (int i = 0; i < 4; ++i)
    if (kColorModes[i] == m_record.colorMode) color = i;
  SendDlgItemMessageA(m_hWnd, QV_NCP_COLOR, CB_SETCURSEL, static_cast<WPARAM>(color), 0);
  ShowDlgItem(m_hWnd, QV_NCP_COLOR_NOTE, m_record.colorMode == 4 || m_record.colorMode == 5);
  ShowDlgItem(m_hWnd, 1103, 0);
  ShowDlgItem(m_hWnd, 1104, 0);
  return 1;
}

// The pages go out in the format the box shows: its writer's first extension, by which the export finds
// the writer again.
UCString CWOutputNCPDlg::ChosenFileType() {
  const int entry = ncpEntry(m_hWnd, QV_NCP_FILETYPE);
  QVFPIManager *plugIns = GetFilePlugIns();
  const QVFPIModule *module = plugIns && entry >= 0 ? plugIns->GetFPIModule(entry, 2) : nullptr;
  // TIF is the answer when there is no plug-in manager, no selected entry or a writer without
  // extensions.
  std::string type = module && module->GetExtensionCount() > 0 ? module->GetExtensions()[0] : std::string("TIF");
  // toupper is undefined for negative values, which a plain char can hold; hence the cast. A
  // writer that lists tif gives TIF.
  for (char &c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return UCString(type.c_str());
}

int CWOutputNCPDlg::ValidateControls() {
  // Returning 0 refuses the OK and leaves the dialog open. The checks are ordered so that a folder
  // is made only after the name and the total length have passed.
  if (!UCWDialogImplT<UCWindow>::ValidateControls()) return 0;
  UCString name = DlgItemText(m_hWnd, QV_NCP_BASENAME);
  const UCString typed = name;
  name.ConvertFileName();
  // The corrected name goes back into the field, so the person sees what will be used. It is
  // judged in that form: a name that loses all its characters is refused as empty.
  if (!(name == typed)) m_nameEdit.SetText(name.GetStr());
  if (name.IsEmpty()) return ncpAlert(m_hWnd, kAlertNcpName), SetFocus(FindDlgItem(QV_NCP_BASENAME)), 0;

  const UCString folder = DlgItemText(m_hWnd, QV_NCP_FOLDER);
  // The name counts twice. A name of length 60 passes with a folder of length 80, as 120 + 80 is
  // exactly 200, and is refused with one of 81.
  if (2 * name.GetLength() + folder.GetLength() > 200) return ncpAlert(m_hWnd, kAlertNcpTooLong), 0;
  UCFilePath folderPath(folder.GetStr());
  if (folder.IsEmpty()) return ncpAlert(m_hWnd, kAlertNcpMissingFolder), 0;
  if (!AskToMakeFolder(m_hWnd, folderPath)) return 0;
  UCFilePath job = folderPath;
  job.CatSubPath(name.GetStr());
  UCString jobText;
  job.GetFullPath(jobText);
  // Made before the check, so that a new job folder passes as empty; a failed one is told as missing.
  if (!job.IsExistence()) mkdir(jobText.GetStr(), 0777);
  if (!CheckOutputFolder(jobText.GetStr(), 1, m_hWnd)) return 0;

  // Nothing below refuses, so the record and the details change together; a refusal above leaves
  // both as they were before OK.
  NONCOMEXPORT_INFO &r = m_record;
  r.checkOther = 1;
  r.baseFileName = name;
  r.selectFolder = folderPath;
  r.fileType = ChosenFileType();
  r.sampleMode = ncpEntry(m_hWnd, QV_NCP_PAPER);
  if (r.sampleMode < 0 || r.sampleMode > 4) r.sampleMode = 2;
  // A field whose GetLength fails leaves its member at the former length, since the value goes
  // through this local first.
  UCLength length;
  if (m_widthEdit.GetLength(length, 0)) m_width = length;
  if (m_heightEdit.GetLength(length, 0)) m_height = length;
  r.monoResolution = ncpEntry(m_hWnd, QV_NCP_MONO_RESOLUTION) == 1 ? 1200.0 : 600.0;
  r.colorResolution = ncpEntry(m_hWnd, QV_NCP_COLOR_RESOLUTION) == 1 ? 600.0 : 350.0;
  r.comment = DlgItemText(m_hWnd, QV_NCP_COMMENT);

  QVOutputDetails &d = m_details;
  d.m_tone = DlgItemChecked(m_hWnd, QV_NCP_TONE);
  d.m_text = DlgItemChecked(m_hWnd, QV_NCP_TEXT);
  d.m_nombre = DlgItemChecked(m_hWnd, QV_NCP_NOMBRE);
  d.m_template = DlgItemChecked(m_hWnd, QV_NCP_TEMPLATE);
  d.m_draft = DlgItemChecked(m_hWnd, QV_NCP_DRAFT);
  // No control here sets these details. They get fixed values so that what came in with the write
  // settings does not pass through GetResult.
  d.m_revisionBlack = d.m_revisionWhite = d.m_revisionTrans = d.m_toneViewType = 0;
  d.m_revisionBlackValue = d.m_revisionWhiteValue = 0.0;
  d.m_toneLineType = 1;
  d.m_outputResolution = 600.0;
  if (m_bleedEdit.GetLength(length, 0)) r.ditch = length;
  r.outputTombow = DlgItemChecked(m_hWnd, QV_NCP_CROP_MARKS);
  const int color = ncpEntry(m_hWnd, QV_NCP_COLOR);
  r.colorMode = color >= 0 && color < 5 ? kColorModes[color] : 3;
  return 1;
}

void CWOutputNCPDlg::GetResult(QVWriteSettings &settings, NONCOMEXPORT_INFO &record) const {
  // Copied field by field, so details that this function does not name keep the caller's values. A
  // further detail made editable in the dialog must be added to this list, or the choice is lost.
  QVOutputDetails &d = settings.m_details;
  const QVOutputDetails &s = m_details;
  d.m_draft = s.m_draft;
  d.m_template = s.m_template;
  d.m_tone = s.m_tone;
  d.m_toneMono = s.m_toneMono;
  d.m_text = s.m_text;
  d.m_nombre = s.m_nombre;
  d.m_monoTraceType = s.m_monoTraceType;
  d.m_monoTraceThreshold = s.m_monoTraceThreshold;
  d.m_revisionBlack = s.m_revisionBlack;
  d.m_revisionBlackValue = s.m_revisionBlackValue;
  d.m_revisionWhite = s.m_revisionWhite;
  d.m_revisionWhiteValue = s.m_revisionWhiteValue;
  d.m_revisionTrans = s.m_revisionTrans;
  d.m_toneViewType = s.m_toneViewType;
  d.m_toneLineType = s.m_toneLineType;
  d.m_outputResolution = s.m_outputResolution;
  d.m_finish = 1;
  d.m_tombow = m_record.outputTombow;
  // The condition groups as (crop marks or nombre) ? 1 : 0, so either one is enough.
  d.m_paper = m_record.outputTombow || s.m_nombre ? 1 : 0;
  d.m_edge = d.m_grid = d.m_pageNumber = d.m_storyName = 0;
  d.m_area = 2;
  // Fixed at 0 here; the person's colour choice travels in the record's colorMode.
  d.m_colorMode = 0;
  d.m_draftColor = d.m_templateColor = d.m_textColor = d.m_otherColor = 0;
  d.m_tombowColor = d.m_edgeColor = d.m_gridColor = d.m_pageNumberColor = d.m_storyNameColor = d.m_nombreColor = 2;
  // Without a CMYK profile every colour page would fail to convert: they go out in RGB instead.
  d.m_tiffCmykOutput = CmykProfileUsable() ? 1 : 0;
  // The write settings receive the mono resolution; the colour resolution reaches the caller in
  // the record.
  settings.m_dstResolution = m_record.monoResolution;
  settings.m_sizeBase = 2;
  settings.m_dstWidth = m_width;
  settings.m_dstHeight = m_height;
  record = m_record;
}

BOOL CWOutputNCPDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                          DWORD map) {
  if (msg == WM_COMMAND) {
    // A command that matches none of the cases below, OK and Cancel included, goes on to the flat
    // buttons and then the base class.
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == QV_NCP_PAPER && code == CBN_SELCHANGE) return PaperStep(), MessageHandled(result);
    if (id == QV_NCP_COLOR && code == CBN_SELCHANGE) return NoteStep(), MessageHandled(result);
    if (id == QV_NCP_BROWSE && code == BN_CLICKED)
      return BrowseOutputFolder(m_hWnd, m_folderEdit), MessageHandled(result);
    if (id == QV_NCP_WORK_LIMIT && code == BN_CLICKED) {
      // The limit is read at the click, so a change made while this dialog is open shows. Without
      // an application it is 0, which LimitText turns into 2.0MB.
      CBaseApp *app = GetApp();
      CWOutputLimitWorkDlg limit(app ? app->GetWorkLimit() : 0);
      limit.DoModal(m_hWnd);
      return MessageHandled(result);
    }
  }
  if (ReflectToFlatButtons(hwnd, msg, wParam, lParam, result)) return TRUE;
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
