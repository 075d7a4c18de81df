/*
 * Lets the user edit the options of one export format on a copy of the output details and hands
 * the copy back only on OK. RunFormatOptions picks the dialog by the format's caption and
 * runOptions carries the details in and out. Each dialog fills its controls from its copy in
 * DataToControls and reads them back in ControlsToData, where a 0 refuses the OK. The TIFF dialog
 * also reaches beyond its copy: every change goes at once to the application's preferences, the
 * core's profile paths and an active preview, so its Cancel has to undo them itself.
 */
#include "app/dialogs/outputformatdlgs.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/dialogs/dialogitems.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/view/pageview.h"
#include "core/documents/qvmain.h"
#include "platform/res/qvres.h"

namespace {

// The position in this array is the entry's position in the list, and that position is stored as
// the rendering intent. The order therefore carries meaning: intent 2 shows text 1333 and intent 3
// shows text 1332, although the numbers run the other way.
constexpr int kIntentTexts[] = {1330, 1331, 1333, 1332};

// Gives null while there is no application, so callers test the result before they use it.
CAppPreference *appPreferences() {
  CBaseApp *app = GetApp();
  return app ? app->GetPreferences() : nullptr;
}

// The profile files of a folder: plain visible files ending in .icc or .icm, sorted.
std::vector<std::string> profilesIn(const UCFilePath &folder) {
  std::vector<std::string> out;
  UCString path;
  folder.GetFullPath(path);
  // A path that is empty or cannot be opened gives the same empty list as a folder without
  // profiles.
  DIR *d = path.IsEmpty() ? nullptr : opendir(path.GetStr());
  if (!d) return out;
  while (dirent *e = readdir(d)) {
    const std::string name = e->d_name;
    // The leading dot drops hidden files as well as the entries "." and "..". A name under five
    // characters has no room for anything before a four-character extension.
    if (name.empty() || name[0] == '.' || name.size() < 5) continue;
    const std::string ext = name.substr(name.size() - 4);
    if (strcasecmp(ext.c_str(), ".icc") != 0 && strcasecmp(ext.c_str(), ".icm") != 0) continue;
    struct stat st {};
    // The entry holds only the bare name, so the folder is put before it. The check keeps out a
    // folder that happens to be called something like sub.icc.
    if (stat((std::string(path.GetStr()) + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    out.push_back(name);
  }
  closedir(d);
  // readdir promises no order. The sort compares bytes, so capitals come first: "B.icc" stands
  // before "a.icc".
  std::sort(out.begin(), out.end());
  return out;
}

// Lists the profiles and shows the stored name; 0 when the folder holds none.
int fillProfiles(HWND dialog, int list, const UCFilePath &folder, const UCString &stored) {
  HWND box = GetDlgItem(dialog, list);
  SendMessageA(box, CB_RESETCONTENT, 0, 0);
  const std::vector<std::string> names = profilesIn(folder);
  // Entry 0 stays chosen when the stored name is no longer in the folder. The index counts the
  // sorted names, so the box has to keep its entries in the order they are added.
  int chosen = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i].c_str()));
    if (names[i] == stored.GetStr()) chosen = static_cast<int>(i);
  }
  if (names.empty()) return 0;
  SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  return 1;
}

// An empty result means that nothing is selected, as in a list without profiles; Apply takes it as
// a sign to leave the stored name alone.
UCString selectedText(HWND dialog, int list) {
  const int at = static_cast<int>(SendDlgItemMessageA(dialog, list, CB_GETCURSEL, 0, 0));
  if (at < 0) return UCString();
  char text[512] = "";
  SendDlgItemMessageA(dialog, list, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
  return UCString(text);
}

// The prefix and the copy have to be set before DoModal, because DataToControls reads both while
// the dialog opens. With any answer but IDOK the caller's details are not touched, whatever has
// happened to the dialog's copy.
template <class Dialog>
int runOptions(Dialog &dialog, const char *prefix, QVOutputDetails &details, HWND owner) {
  if (prefix) dialog.SetTitlePrefix(prefix);
  dialog.m_details = details;
  if (dialog.DoModal(owner) != IDOK) return 0;
  details = dialog.m_details;
  return 1;
}

}  // namespace

// Captions match in any case, and the prefix is the caption as it was passed: "jpeg" gives the
// title "jpeg Options". Photoshop passes no prefix and keeps the title of its template. A null or
// unknown caption opens nothing and returns 0, the same answer as a cancelled dialog.
int RunFormatOptions(const char *caption, QVOutputDetails &details, CPageView *view, HWND owner) {
  if (!caption) return 0;
  if (strcasecmp(caption, "Photoshop") == 0) {
    CWOutputPhotoshopDlg dialog;
    return runOptions(dialog, nullptr, details, owner);
  }
  if (strcasecmp(caption, "JPEG") == 0) {
    CWOutputJPEGDlg dialog;
    return runOptions(dialog, caption, details, owner);
  }
  if (strcasecmp(caption, "PDF") == 0) {
    CWOutputPDFDlg dialog;
    return runOptions(dialog, caption, details, owner);
  }
  if (strcasecmp(caption, "TIFF") == 0) {
    CWOutputTiffDlg dialog(view);
    return runOptions(dialog, caption, details, owner);
  }
  return 0;
}

CWOutputFormatDlgBase::CWOutputFormatDlgBase() { SetModule(qvResGetModule()); }

// The title is read from the window and written back longer, so this may run only once for an
// opened window; a second call would add the prefix again. The derived dialogs call it as their
// last step.
int CWOutputFormatDlgBase::DataToControls() {
  if (m_titlePrefix.IsEmpty()) return 1;
  char title[256] = "";
  GetWindowTextA(m_hWnd, title, sizeof title);
  const std::string prefixed = std::string(m_titlePrefix.GetStr()) + " " + title;
  SetWindowTextA(m_hWnd, prefixed.c_str());
  return 1;
}

// ---- Photoshop --------------------------------------------------------------------------------------------

void CWOutputPhotoshopDlg::EnableLayerChoices(int whole) {
  // With whole set, the two boxes that depend on merging are redone too; a click on the layer sets
  // box cannot affect them and passes 0. The last two buttons need kept layers and a checked box,
  // since a disabled box can still be checked.
  const int merged = DlgItemChecked(m_hWnd, QV_FORMAT_MERGE);
  if (whole) {
    EnableDlgItem(m_hWnd, QV_FORMAT_LAYER_SETS, !merged);
    EnableDlgItem(m_hWnd, QV_FORMAT_TEXT_LAYERS, !merged);
  }
  const int sets = !merged && DlgItemChecked(m_hWnd, QV_FORMAT_LAYER_SETS);
  EnableDlgItem(m_hWnd, QV_FORMAT_SETS_TOP, sets);
  EnableDlgItem(m_hWnd, QV_FORMAT_SETS_NESTED, sets);
}

// Any merge value but 0 counts as merged. A layer class other than 0 or 1 checks neither of its
// buttons, and ControlsToData then stores it as 1.
int CWOutputPhotoshopDlg::DataToControls() {
  const QVOutputDetails &d = m_details;
  CheckDlgItem(m_hWnd, QV_FORMAT_MERGE, d.m_mergeLayer != 0);
  CheckDlgItem(m_hWnd, QV_FORMAT_KEEP_LAYERS, d.m_mergeLayer == 0);
  CheckDlgItem(m_hWnd, QV_FORMAT_LAYER_SETS, d.m_useLayerSet);
  CheckDlgItem(m_hWnd, QV_FORMAT_SETS_TOP, d.m_layerClass == 0);
  CheckDlgItem(m_hWnd, QV_FORMAT_SETS_NESTED, d.m_layerClass == 1);
  CheckDlgItem(m_hWnd, QV_FORMAT_TEXT_LAYERS, d.m_outputTextLayer);
  // Reads the checks back from the controls, so it has to come after they are set.
  EnableLayerChoices(1);
  return CWOutputFormatDlgBase::DataToControls();
}

// Disabled controls are read as well, so the choice of layer sets is kept even while the layers
// are merged.
int CWOutputPhotoshopDlg::ControlsToData() {
  m_details.m_mergeLayer = DlgItemChecked(m_hWnd, QV_FORMAT_MERGE);
  m_details.m_useLayerSet = DlgItemChecked(m_hWnd, QV_FORMAT_LAYER_SETS);
  m_details.m_outputTextLayer = DlgItemChecked(m_hWnd, QV_FORMAT_TEXT_LAYERS);
  m_details.m_layerClass = DlgItemChecked(m_hWnd, QV_FORMAT_SETS_TOP) ? 0 : 1;
  return 1;
}

BOOL CWOutputPhotoshopDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                DWORD map) {
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    const int id = LOWORD(wParam);
    if (id == QV_FORMAT_MERGE || id == QV_FORMAT_KEEP_LAYERS) return EnableLayerChoices(1), MessageHandled(result);
    if (id == QV_FORMAT_LAYER_SETS) return EnableLayerChoices(0), MessageHandled(result);
  }
  return CWOutputFormatDlgBase::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- PDF and JPEG -----------------------------------------------------------------------------------------

void CWOutputQualityDlg::AttachControls() {
  AttachControl(QV_FORMAT_QUALITY, m_quality);
  // OK reports a wrong quality itself and keeps the dialog open.
  m_quality.SetValidateEnabled(0);
}

int CWOutputQualityDlg::DataToControls() {
  m_quality.SetNumberRange(0, 100, 0, 100, 0, "%d");
  m_quality.SetUnitText("%");
  m_quality.SetInt(m_details.m_quality);
  m_qualitySlider.SetRange(100, 0, m_details.m_quality);
  // The slider is a second way to enter the same number. It is tied to the edit field, and that
  // field alone is read on OK.
  m_qualitySlider.AttachEdit(&m_quality, 0);
  m_qualityButton.Attach(FindDlgItem(QV_FORMAT_QUALITY_BUTTON));
  m_qualityButton.SetStyle(UCWFB_POPUPSLIDER, 0);
  m_qualityButton.SetPopup(&m_qualitySlider);
  return CWOutputFormatDlgBase::DataToControls();
}

int CWOutputQualityDlg::ControlsToData() {
  int quality = 0;
  // A refused number leaves the details as they were, and the 0 keeps the dialog open with the
  // focus in the field. An entry of 150 is corrected to 100 on the first OK and accepted on the
  // next one.
  if (!m_quality.GetInt(quality, 1)) return SetFocus(m_quality), 0;
  m_details.m_quality = quality;
  return 1;
}

BOOL CWOutputQualityDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                              DWORD map) {
  if (ReflectToFlatButtons(hwnd, msg, wParam, lParam, result)) return TRUE;
  return CWOutputFormatDlgBase::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- TIFF -------------------------------------------------------------------------------------------------

void CWOutputTiffDlg::ProfilesToCore() {
  // Works from the preferences and not from the controls, so a caller has to write the preferences
  // first.
  CAppPreference *prefs = appPreferences();
  QVMain *main = QVMain::GetMain();
  if (!prefs || !main) return;
  main->m_cmykProfile = prefs->GetCMYKProfilePath();
  main->m_rgbProfile = prefs->GetRGBProfilePath();
  main->m_renderingIntent = prefs->m_iccProfRenderingIntent;
}

int CWOutputTiffDlg::DataToControls() {
  // The opening values are kept for OnCancel and have to be taken before the steps below, which
  // may already switch the CMYK output off.
  m_openedCmyk = m_details.m_tiffCmykOutput;
  CAppPreference *prefs = appPreferences();
  CBaseApp *app = GetApp();
  CUserEnvironment *env = app ? app->GetUserEnvironment() : nullptr;
  if (prefs) {
    m_openedCmykName = prefs->m_iccProfCMYKProfName;
    m_openedRgbName = prefs->m_iccProfRGBProfName;
    m_openedIntent = prefs->m_iccProfRenderingIntent;
  }
  CheckDlgItem(m_hWnd, QV_FORMAT_CMYK, m_details.m_tiffCmykOutput == 1);
  // Both lists are filled before either result is tested, so a missing CMYK profile does not leave
  // the RGB list unfilled.
  const int cmyk = env && fillProfiles(m_hWnd, QV_FORMAT_CMYK_PROFILE, env->GetCMYKProfileFolder(), m_openedCmykName);
  const int rgb = env && fillProfiles(m_hWnd, QV_FORMAT_RGB_PROFILE, env->GetRGBProfileFolder(), m_openedRgbName);
  // Without profiles to convert with there is no CMYK output.
  if (!cmyk || !rgb) {
    m_details.m_tiffCmykOutput = 0;
    CheckDlgItem(m_hWnd, QV_FORMAT_CMYK, 0);
    EnableDlgItem(m_hWnd, QV_FORMAT_CMYK, 0);
  }
  HWND intents = GetDlgItem(m_hWnd, QV_FORMAT_INTENT);
  SendMessageA(intents, CB_RESETCONTENT, 0, 0);
  for (int id : kIntentTexts) {
    UCString text;
    text.LoadStringA(static_cast<unsigned>(id));
    SendMessageA(intents, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetStr()));
  }
  // A stored intent outside the list is moved to its nearest end: 7 selects entry 3 and -1 selects
  // entry 0.
  SendMessageA(intents, CB_SETCURSEL, static_cast<WPARAM>(std::clamp(m_openedIntent, 0, 3)), 0);
  // Taken after the check for profiles, so the three lists are also locked when CMYK output has
  // just been switched off there.
  const int on = m_details.m_tiffCmykOutput == 1;
  for (int id : {QV_FORMAT_CMYK_PROFILE, QV_FORMAT_RGB_PROFILE, QV_FORMAT_INTENT}) EnableDlgItem(m_hWnd, id, on);
  return CWOutputFormatDlgBase::DataToControls();
}

void CWOutputTiffDlg::Apply() {
  m_details.m_tiffCmykOutput = DlgItemChecked(m_hWnd, QV_FORMAT_CMYK);
  if (CAppPreference *prefs = appPreferences()) {
    // A list without a selection gives an empty text, and the name in the preferences then stays
    // as it is.
    const UCString cmyk = selectedText(m_hWnd, QV_FORMAT_CMYK_PROFILE), rgb = selectedText(m_hWnd, QV_FORMAT_RGB_PROFILE);
    if (!cmyk.IsEmpty()) prefs->m_iccProfCMYKProfName = cmyk;
    if (!rgb.IsEmpty()) prefs->m_iccProfRGBProfName = rgb;
    const int intent = static_cast<int>(SendDlgItemMessageA(m_hWnd, QV_FORMAT_INTENT, CB_GETCURSEL, 0, 0));
    if (intent >= 0) prefs->m_iccProfRenderingIntent = intent;
  }
  ProfilesToCore();
}

void CWOutputTiffDlg::AfterChange() {
  Apply();
  if (!m_view || m_view->GetOutputPreviewMode() == 0) return;
  // Bit 0x10000 of the preview mode carries the CMYK output and the other bits are kept: with CMYK
  // on, mode 2 becomes 0x10002, and with it off, 0x10002 becomes 2. A mode of 0 has been left
  // alone above, so a change here does not turn a preview on.
  const int mode = m_view->GetOutputPreviewMode() & ~0x10000;
  m_view->SetOutputPreviewMode(m_details.m_tiffCmykOutput == 1 ? mode | 0x10000 : mode);
  m_view->Update(0x30000, nullptr);
}

int CWOutputTiffDlg::ControlsToData() {
  // Needed even when nothing was changed: if the stored profile had vanished, the first entry
  // shown in its place becomes the preference only now.
  Apply();
  return 1;
}

int CWOutputTiffDlg::OnCancel() {
  m_details.m_tiffCmykOutput = m_openedCmyk;
  // The preferences were changed while the user was choosing, so dropping the dialog's copy would
  // not undo that. They are restored before ProfilesToCore, which reads them.
  if (CAppPreference *prefs = appPreferences()) {
    prefs->m_iccProfCMYKProfName = m_openedCmykName;
    prefs->m_iccProfRGBProfName = m_openedRgbName;
    prefs->m_iccProfRenderingIntent = m_openedIntent;
  }
  ProfilesToCore();
  if (m_view) {
    const int mode = m_view->GetOutputPreviewMode() & ~0x10000;
    m_view->SetOutputPreviewMode(m_openedCmyk == 1 ? mode | 0x10000 : mode);
    m_view->Update(0x30000, nullptr);
  }
  return 1;
}

BOOL CWOutputTiffDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                           DWORD map) {
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == QV_FORMAT_CMYK && code == BN_CLICKED) {
      const int on = DlgItemChecked(m_hWnd, QV_FORMAT_CMYK);
      for (int list : {QV_FORMAT_CMYK_PROFILE, QV_FORMAT_RGB_PROFILE, QV_FORMAT_INTENT}) EnableDlgItem(m_hWnd, list, on);
      return AfterChange(), MessageHandled(result);
    }
    // A combo box sends other notifications under the same id, for instance when it drops down, so
    // the code is tested too. Setting the selection in DataToControls sends none, and opening the
    // dialog therefore applies nothing.
    if ((id == QV_FORMAT_CMYK_PROFILE || id == QV_FORMAT_RGB_PROFILE || id == QV_FORMAT_INTENT) &&
        code == CBN_SELCHANGE)
      return AfterChange(), MessageHandled(result);
  }
  return CWOutputFormatDlgBase::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
