/*
 * Keeps a page of frame settings in step with the balloon being edited. UpdateControls reads the
 * balloon into m_info and shows it; the handlers go the other way, from a control into m_info and
 * on to the balloon or the page view's frame control, then mark the view modified and redraw.
 * ProcessWindowMessage calls those handlers once the owner-drawn buttons have had their turn at
 * the message. The layers are looked up through m_view for each action and may be null.
 * OpenMaterials and OnMaterialChosen form a pair around a popup list, and the view's commit is
 * switched off while that list is up.
 */
#include "app/dialogs/propertytextframedlg.h"

#include <algorithm>

#include "app/canvas/bitmapcontrol.h"
#include "app/canvas/textframecontrol.h"
#include "app/dialogs/editfocus.h"
#include "app/dialogs/layerlistpopup.h"
#include "app/dialogs/simpletonedlg.h"
#include "app/dialogs/texteditview.h"
#include "app/materials/browseitem.h"
#include "app/materials/materialfolders.h"
#include "app/materials/materialsearch.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextframev4layer.h"
#include "core/tones/qvtonelayer.h"
#include "platform/res/qvres.h"

namespace {

// The width fields are set up in this unit and ApplyWidth compares in it, so the two must stay the
// same.
constexpr int kMillimetres = 2;
constexpr WORD kSliderEnded = 16;

// Null while there is no application object, so callers test the result before they read a
// setting.
CAppPreference *prefs() {
  CBaseApp *app = GetApp();
  return app ? app->GetPreferences() : nullptr;
}

UCString programString(int id) {
  UCString s;
  s.LoadStringA(id);
  return s;
}

constexpr uint32_t kNoBalloonMaterial = 0x808001B0u;
// Text groups and balloons are the layers a balloon material may hold.
constexpr uint32_t kTextGroupKind = 0x4001u;
// "Balloon materials", the sub-folder of the person's material store that holds them.
constexpr const char *kBalloonFolder = "\x83\x74\x83\x4C\x83\x5F\x83\x56\x91\x66\x8D\xDE";

// How the list was left, for the rest of the run.
struct MaterialListSettings {
  int viewMode = 0x21;
  int sortKind = 1;
  SIZE size{300, 200};
};
// Lives outside the dialog, so the next list opens as the last one was left even if the page was
// destroyed in between. Nothing here writes it to the preferences.
MaterialListSettings gMaterialList;

// The list gives the editing back its ends when it goes, chosen from or not.
class CBalloonListPopup : public CWLayerListPopup {
 public:
  // The view is borrowed and used again at WM_DESTROY, so it has to outlive the list's window.
  explicit CBalloonListPopup(CTextEditView *view) : m_view(view) {}
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override {
    // Answers the SetCommitAllowed(0) at the end of OpenMaterials. It also covers a list that
    // closes without a choice, where OnMaterialChosen does not run.
    if (msg == WM_DESTROY && hwnd == m_hWnd && m_view) m_view->SetCommitAllowed(1);
    return CWLayerListPopup::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
  }

 private:
  CTextEditView *m_view;
};

// Buttons that hand the focus back to the page when clicked. The two width fields and their slider
// buttons are left out, so a width being typed keeps its focus.
bool isFrameButton(int id) {
  static constexpr int ids[] = {1192, 1195, 1196, 1197, 1199, 1198, 1326, 1327,
                                1328, 1343, 1342, 1344, 1480, 1479, 1274, 1275};
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

}  // namespace

CWPropertyTextFrameDlg::CWPropertyTextFrameDlg() { SetModule(qvResGetModule()); }

// Destroying the window here, in the destructor's body, means the control members attached to it
// still exist while it goes.
CWPropertyTextFrameDlg::~CWPropertyTextFrameDlg() { Destroy(); }

// The check boxes and the tone settings button have no member object; they are reached by id
// through Check, Checked and Enable.
void CWPropertyTextFrameDlg::AttachControls() {
  AttachControl(kMove, m_move);
  AttachControl(kCurveTail, m_curveTail);
  AttachControl(kLineTail, m_lineTail);
  AttachControl(kDeleteTails, m_deleteTails);
  AttachControl(kTextGuide, m_textGuide);
  AttachControl(kFrameGuide, m_frameGuide);
  AttachControl(kLineWidth, m_lineWidth);
  AttachControl(kLineWidthSlider, m_lineWidthButton);
  AttachControl(kTailWidth, m_tailWidth);
  AttachControl(kTailWidthSlider, m_tailWidthButton);
  AttachControl(kLineColor, m_lineColor);
  AttachControl(kInsideColor, m_insideColor);
  AttachControl(kMaterialsOther, m_materialsOther);
  AttachControl(kMaterials, m_materials);
}

// Sets up icons, tips, texts and width ranges, but shows no balloon values; those come with
// UpdateControls.
int CWPropertyTextFrameDlg::DataToControls() {
  HINSTANCE res = qvResGetModuleHandle("qvwRes");
  const struct {
    UCWFlatButton &button;
    int icon, tip;
  } buttons[] = {{m_move, 20061, 11200},     {m_curveTail, 20122, 11202}, {m_lineTail, 20121, 11201},
                 {m_deleteTails, 20012, 11203}, {m_textGuide, 20399, 11224}, {m_frameGuide, 20400, 11225}};
  for (const auto &b : buttons) {
    b.button.LoadIcon(b.icon, 0, res);
    b.button.SetToolTip(programString(b.tip), 0);
  }
  // Matches m_mode, which starts at 0.
  m_move.SetCheck(1, 1);
  // The field and its button are given the same slider, so both ways of setting the width end in
  // the field, where ApplyWidth reads it.
  m_lineWidth.Init(kMillimetres, UCLength(5, kMillimetres), UCLength(0.1, kMillimetres), UCLength(0.5, kMillimetres),
                   &m_lineWidthSlider, 600, 0);
  m_lineWidthButton.SetPopup(&m_lineWidthSlider);
  m_tailWidth.Init(kMillimetres, UCLength(5, kMillimetres), UCLength(0.1, kMillimetres), UCLength(2, kMillimetres),
                   &m_tailWidthSlider, 600, 0);
  m_tailWidthButton.SetPopup(&m_tailWidthSlider);
  m_materials.SetText(programString(11204), 0);
  m_materials.SetToolTip(programString(11205), 0);
  m_materialsOther.SetText(programString(11206), 0);
  m_materialsOther.SetToolTip(programString(11207), 0);
  ::EnableWindow(FindDlgItem(kMaterialsOther), FALSE);
  ::ShowWindow(FindDlgItem(kMaterialsOther), SW_HIDE);
  // Set last: until then ApplyWidth may store a width in m_info but does not touch the balloon.
  m_initialised = 1;
  return 0;
}

// Nothing is copied out of the controls here, because the handlers have already put the changes
// into the working balloon; the view only has to finish the edit.
int CWPropertyTextFrameDlg::ControlsToData() {
  if (m_view) m_view->OnDialogOK();
  return 0;
}

int CWPropertyTextFrameDlg::OnCancel() {
  if (m_view) m_view->OnDialogCancel();
  return 0;
}

QVTextFrameV4Layer *CWPropertyTextFrameDlg::WorkingBalloon() const {
  return m_view ? dynamic_cast<QVTextFrameV4Layer *>(m_view->GetWorkingLayer()) : nullptr;
}

// The frame handlers use this one, so they leave a plain text's hidden frame alone. The material
// list uses WorkingBalloon instead, because a chosen shape is what can make that frame visible:
// before it this returns null, afterwards the working layer.
QVTextFrameV4Layer *CWPropertyTextFrameDlg::Balloon() const {
  // A plain text is edited in a frameless wrapper; its frame counts once a balloon shape made it show.
  QVLayer *source = m_view ? m_view->GetSourceLayer() : nullptr;
  QVTextFrameV4Layer *working = WorkingBalloon();
  if (!source || !working || (source->IsBalloonLayer() != 1 && !working->IsFrameVisible())) return nullptr;
  return working;
}

// Fetched from the page view at each use and not kept, so no pointer here can outlast the control.
// Null without a view, or when the layer in that place is of another type.
CTextFrameControl *CWPropertyTextFrameDlg::Control() const {
  CPageView *view = m_view ? m_view->GetPageView() : nullptr;
  return view ? dynamic_cast<CTextFrameControl *>(view->GetControlLayer(PAGEVIEW_CONTROL_TEXT_FRAME)) : nullptr;
}

void CWPropertyTextFrameDlg::Enable(int id, int on) { ::EnableWindow(FindDlgItem(id), on ? TRUE : FALSE); }
// An indeterminate box counts as unchecked, so the result is 0 or 1 and can be stored as a flag.
int CWPropertyTextFrameDlg::Checked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }
void CWPropertyTextFrameDlg::Check(int id, int on) { ::CheckDlgButton(m_hWnd, id, on ? BST_CHECKED : BST_UNCHECKED); }

// The test for a null focus comes first because FindDlgItem also gives null for a missing control,
// and two nulls would compare equal.
int CWPropertyTextFrameDlg::IsEditFocused() const {
  HWND focus = ::GetFocus();
  return focus && (focus == FindDlgItem(kLineWidth) || focus == FindDlgItem(kTailWidth));
}

void CWPropertyTextFrameDlg::Redraw() {
  if (m_view) m_view->RefreshText(0);
}

void CWPropertyTextFrameDlg::UpdateControls() {
  if (!IsValid()) return;
  // The list is gathered from the stores again when it next opens.
  m_balloonItems.clear();
  QVTextFrameV4Layer *balloon = Balloon();
  // Without a balloon m_info keeps its last values, and the controls below show those.
  if (balloon) balloon->GetTextFrameInfo(m_info);
  if (CTextFrameControl *control = Control()) {
    // A plain text's handles stay as the page view bound them; the handles edited so far stay counted.
    if (balloon) {
      const int edited = control->IsEdited();
      control->SetBalloon(balloon, m_view->GetPageView(), 0);
      control->SetAutoFit(balloon->GetAutoFit());
      control->SetEdited(edited);
    }
    // A tail button held down keeps its mode: the page's next drag is still that tail.
    control->SetMode(m_curveTail.GetCheck() ? 2 : m_lineTail.GetCheck() ? 3 : m_move.GetCheck() ? 0 : 1);
  }
  // Shows the widths held in m_info, which ApplyWidth compares with to tell a real change from a
  // mere loss of focus.
  m_lineWidth.SetLength(m_info.m_lineWidth);
  m_tailWidth.SetLength(m_info.m_tailWidth);
  Check(kDrawLine, m_info.m_drawLine);
  Check(kFillInside, m_info.m_fillInside);
  Check(kFillTone, m_info.m_fillTone);
  Check(kAutoFit, balloon && balloon->GetAutoFit());
  // The colour button takes the lower three bytes; the top byte tells drawn from not drawn. A
  // stored 0xFF112233 is shown as 0x112233.
  m_lineColor.SetColor(m_info.m_lineColor & 0xFFFFFF, 1);
  m_insideColor.SetColor(m_info.m_insideColor & 0xFFFFFF, 1);
  Activate();
  // Has to follow the Check calls above, as it reads the boxes to decide what is enabled.
  EnableFrameControls();
}

// A raster frame, or the invisible frame of a plain text, offers no frame settings.
void CWPropertyTextFrameDlg::EnableFrameControls() {
  QVTextFrameV4Layer *balloon = Balloon();
  const bool available = balloon && !balloon->IsUseRasterFrame() && balloon->IsFrameVisible();
  for (int id : {kCurveTail, kLineTail, kDeleteTails, kLineWidth, kLineWidthSlider, kTailWidth, kTailWidthSlider})
    Enable(id, available);
  Enable(kDrawLine, available), Enable(kFillInside, available), Enable(kFillTone, available);
  // These depend on the boxes as well as on the frame, and the later call for the tone box narrows
  // the one above. With the line off, the fill on and the tone off, the line colour and the tone
  // settings are disabled, while the inside colour and the tone box are enabled.
  Enable(kLineColor, available && Checked(kDrawLine));
  Enable(kInsideColor, available && Checked(kFillInside));
  Enable(kFillTone, available && Checked(kFillInside));
  Enable(kToneSettings, available && Checked(kFillTone) && Checked(kFillInside));
  Enable(kMaterialsNone, 0);
  ::ShowWindow(FindDlgItem(kMaterialsNone), SW_HIDE);
  // Ends a tail mode that may still be on, since the buttons to leave it are partly disabled now.
  // In UpdateControls this comes after the control's mode was set, so 0 wins.
  if (!available) OnMode(kMove);
}

// Takes the guide buttons from the preferences; without preferences both show as off.
void CWPropertyTextFrameDlg::Activate() {
  CAppPreference *p = prefs();
  m_textGuide.SetCheck(p && p->m_showTextGuide, 1);
  m_frameGuide.SetCheck(p && p->m_showTextFrameGuide, 1);
}

// Makes the separate toggle buttons act as one group: all are cleared, then the one for the
// resulting mode is checked. With the curve tail on (mode 2), a click on delete removes the tails,
// leaves the mode at 2 and checks the curve tail button again.
void CWPropertyTextFrameDlg::OnMode(int id) {
  for (UCWFlatButton *b : {&m_move, &m_curveTail, &m_lineTail, &m_deleteTails}) b->SetCheck(0, 1);
  // Starts from the current mode, so an id that names no mode of its own leaves it unchanged.
  int mode = m_mode;
  if (id == kMove) mode = 0;
  if (id == kCurveTail) mode = 2;
  if (id == kLineTail) mode = 3;
  CTextFrameControl *control = Control();
  // Deleting tails is one action: the mode stays the one before.
  if (id == kDeleteTails && control && control->DeleteTails()) {
    if (m_view) m_view->SetModified();
    if (CPageView *view = m_view ? m_view->GetPageView() : nullptr)
      if (CPageDocHandler *handler = view->GetDocHandler()) handler->UpdateAllViews(0, 0x30000, nullptr);
  }
  m_mode = mode;
  if (control) control->SetMode(mode);
  UCWFlatButton &checked = mode == 2 ? m_curveTail : mode == 3 ? m_lineTail : m_move;
  checked.SetCheck(1, 1);
  if (id == kDeleteTails && checked.IsValid()) ::SetFocus(checked);
}

// Acts when the page still shows a tail mode (2 or 3) but the control has gone back to 0 by
// itself. The control is not told anything, as it already has the mode; just the buttons and
// m_mode catch up.
void CWPropertyTextFrameDlg::ShowControlMode() {
  CTextFrameControl *control = Control();
  if (!IsValid() || !control || (m_mode != 2 && m_mode != 3) || control->GetMode() != 0) return;
  for (UCWFlatButton *b : {&m_curveTail, &m_lineTail}) b->SetCheck(0, 1);
  m_mode = 0;
  m_move.SetCheck(1, 1);
}

void CWPropertyTextFrameDlg::OnGuide(int id) {
  UCWFlatButton &button = id == kTextGuide ? m_textGuide : m_frameGuide;
  // The button has turned its check over by itself; the preference holds what it showed before.
  CAppPreference *p = prefs();
  // A preference of 1 gives 0 here, whatever the button shows, and SetCheck brings the button into
  // line. Without preferences the button's own state decides.
  const int on = p ? !(id == kTextGuide ? p->m_showTextGuide : p->m_showTextFrameGuide) : button.GetCheck();
  button.SetCheck(on, 1);
  if (p) (id == kTextGuide ? p->m_showTextGuide : p->m_showTextFrameGuide) = on;
  // Guides are a display setting, so the views are redrawn but the balloon is not marked modified.
  if (m_view) m_view->RedrawText();
}

void CWPropertyTextFrameDlg::ApplyWidth(int id) {
  CLengthEdit &edit = id == kLineWidth ? m_lineWidth : m_tailWidth;
  UCLength width;
  // A field that yields no length leaves the stored width and the balloon as they were.
  if (!edit.GetLength(width, 0)) return;
  UCLength &stored = id == kLineWidth ? m_info.m_lineWidth : m_info.m_tailWidth;
  if (width.GetAs(kMillimetres) == stored.GetAs(kMillimetres)) return;
  // Stored before the balloon is looked up, so GetInfo reports the new width even with no balloon
  // to change.
  stored = width;
  QVTextFrameV4Layer *balloon = Balloon();
  if (!m_initialised || !balloon) return;
  // The result is tested after the control has been told, so the control gets the width even when
  // the balloon reports no change.
  const int changed = id == kLineWidth ? balloon->SetLineWidth(width) : balloon->SetTailWidth(width);
  // The control keeps the width for what it draws next and refits the balloon; without it the rulers
  // changed but their picture and the committed balloon kept the old width.
  if (CTextFrameControl *control = Control()) {
    if (id == kLineWidth) control->SetLineWidth(width);
    else control->SetTailWidth(width);
  }
  if (changed != 1) return;
  if (m_view) m_view->SetModified();
  // The ruler picture is renewed first so that the redraw after it shows the new width.
  balloon->RefreshRulerImage();
  Redraw();
}

// One handler for both boxes: the top byte of the colour carries the on or off state into the
// balloon. A balloon that reports no change is neither marked modified nor redrawn.
void CWPropertyTextFrameDlg::OnLineOrFill(int id) {
  const int on = Checked(id);
  const bool line = id == kDrawLine;
  int32_t &flag = line ? m_info.m_drawLine : m_info.m_fillInside;
  uint32_t &colour = line ? m_info.m_lineColor : m_info.m_insideColor;
  if (on != flag) {
    flag = on;
    // The colour stays in the lower bytes while it is not drawn.
    const COLORREF shown = (line ? m_lineColor : m_insideColor).GetColor();
    // With 0x112233 on the button, checking the box gives 0xFF112233 and clearing it gives
    // 0x00112233, so the colour is still there when the box is checked again.
    colour = (shown & 0xFFFFFFu) | (on ? 0xFF000000u : 0u);
  }
  if (QVTextFrameV4Layer *balloon = Balloon()) {
    const int changed = line ? balloon->SetLineColor(colour) : balloon->SetInsideColor(colour);
    if (changed == 1) {
      if (m_view) m_view->SetModified();
      Redraw();
    }
  }
  EnableFrameControls();
}

// The top byte is set to 0xFF without looking at the box, because EnableFrameControls enables a
// colour button just while its box is checked.
void CWPropertyTextFrameDlg::OnColorChosen(int id) {
  const bool line = id == kLineColor;
  const uint32_t colour = ((line ? m_lineColor : m_insideColor).GetColor() & 0xFFFFFFu) | 0xFF000000u;
  uint32_t &stored = line ? m_info.m_lineColor : m_info.m_insideColor;
  if (colour == stored) return;
  stored = colour;
  if (QVTextFrameV4Layer *balloon = Balloon()) {
    if (line)
      balloon->SetLineColor(colour);
    else
      balloon->SetInsideColor(colour);
    if (m_view) m_view->SetModified();
    Redraw();
  }
}

void CWPropertyTextFrameDlg::OnAutoFit() {
  const int on = Checked(kAutoFit);
  // The control sets the balloon's flag, fits (or centres) the frame once and redraws the views; a
  // redraw of the text here would fit it a second time.
  if (CTextFrameControl *control = Control())
    control->SetAutoFit(on);
  else if (QVTextFrameV4Layer *balloon = Balloon())
    balloon->SetUseFit(on);
  if (m_view) m_view->SetModified();
}

void CWPropertyTextFrameDlg::OnFillTone() {
  const int on = Checked(kFillTone);
  m_info.m_fillTone = on;
  if (QVTextFrameV4Layer *balloon = Balloon()) balloon->SetUseTone(on);
  // Same rule as in EnableFrameControls: the tone settings need both the tone and the fill
  // switched on.
  Enable(kToneSettings, on && Checked(kFillInside));
  if (m_view) m_view->SetModified();
  Redraw();
}

// The dialog is handed the balloon's own tone layer, not a copy, so the tone is saved beforehand
// and put back unless the dialog ends with IDOK.
void CWPropertyTextFrameDlg::OnToneSettings() {
  QVTextFrameV4Layer *balloon = Balloon();
  QVToneLayer *tone = balloon ? balloon->GetToneLayer() : nullptr;
  if (!tone || !m_view) return;
  const QVTone before = tone->GetTone();
  CWSimpleToneDlg dialog(m_view->GetDocHandler(), tone, 0, 1);
  if (dialog.DoModalLoop(0, ucwGetMainWnd()) != IDOK) {
    tone->SetTone(before);
    // Work data belonging to the tone just taken back is dropped before the redraw below.
    tone->DisposeWorkData();
  } else {
    m_view->SetModified();
  }
  Redraw();
}

void CWPropertyTextFrameDlg::OpenMaterials() {
  // The previous list goes first: its WM_DESTROY allows commits again, and that must not come
  // after the SetCommitAllowed(0) at the end.
  m_materialPopup.reset();
  QVTextFrameV4Layer *working = WorkingBalloon();
  if (!working || !m_view) return;
  auto popup = std::make_unique<CBalloonListPopup>(m_view);
  popup->SetSize(gMaterialList.size.cx, gMaterialList.size.cy);
  std::vector<CLayerListCtrl::LAYERFILEINFO> entries;
  {
    UCWaitCursor wait;
    // Kept between openings until UpdateControls empties it. A search that found nothing is
    // repeated the next time.
    if (m_balloonItems.empty()) {
      const MaterialFolders folders = GetMaterialFolders();
      EnsureMaterialFolder(folders.userMaterial);
      UCFilePath own(folders.userMaterial);
      // An empty store path stays empty, as the sub-folder's name alone would not lead to the
      // store.
      if (!own.IsEmpty()) own.CatSubPath(kBalloonFolder);
      EnsureMaterialFolder(own);
      UCTPtrArray<CBrowseItem *> found;
      // The person's own folder is searched before the factory's, and in each folder text groups
      // before balloons.
      const UCFilePath *stores[] = {&own, &folders.factoryBalloon};
      for (const UCFilePath *folder : stores)
        for (uint32_t kind : {kTextGroupKind, static_cast<uint32_t>(QVKIND_TEXT_FRAME_V4)})
          CollectMaterialsByKind(found, *folder, MATERIAL_KIND_LAYER | MATERIAL_KIND_LAYER_SET, kind, 1, 0);
      // Ownership passes to m_balloonItems here, so clearing that vector deletes the items.
      for (int i = 0; i < found.GetSize(); ++i) m_balloonItems.emplace_back(found[i]);
    }
    for (const auto &item : m_balloonItems) {
      MATERIALFOLDERINFO *info = item->GetMaterialInfo();
      CLayerListCtrl::LAYERFILEINFO e;
      // An item without material info still gets a row, with its display name and no image. Its
      // path is what OnMaterialChosen uses to find the item again.
      e.name = info ? info->name : item->GetDisplayName();
      e.path = item->GetPath();
      if (info) e.secondPath = info->mainFilePath;
      e.image = info ? info->LoadIcon() : nullptr;
      entries.push_back(e);
    }
  }
  popup->SetEntries(entries);
  popup->SetModes(gMaterialList.viewMode, gMaterialList.sortKind);
  RECT under{};
  ::GetWindowRect(FindDlgItem(kMaterials), &under);
  try {
    // Centres the list under the button. For a button from 400 to 480 and a list 300 wide, (400 +
    // 480 - 300) / 2 = 290, so the list spans 290 to 590 around the button's middle at 440.
    popup->ShowAt(m_hWnd, (under.left + under.right - gMaterialList.size.cx) / 2, under.bottom);
  } catch (UCException &e) {
    // An exception with code 0 ends the opening without an alert. The list is still held by the
    // local pointer, so it is deleted on return and m_materialPopup stays empty.
    if (e.GetErrorCode()) e.doAlert(ucwGetMainWnd());
    return;
  }
  m_materialPopup = std::move(popup);
  // Done last, once the list is up, so a failed opening does not leave commits switched off.
  m_view->SetCommitAllowed(0);
}

// Finds the chosen item by its path, loads its layers and lends the single balloon among them to
// the control, which takes its shape. A 0 means the balloon got no new shape.
int CWPropertyTextFrameDlg::OnMaterialChosen(HWND window) {
  // The destructor allows commits again on each way out, early returns and exceptions included.
  struct GiveBack {
    CTextEditView *view;
    ~GiveBack() {
      if (view) view->SetCommitAllowed(1);
    }
  } giveBack{m_view};
  // The list stays owned by m_materialPopup and is not deleted here, where its own message may
  // still be running; the next OpenMaterials does that.
  CWLayerListPopup *popup = m_materialPopup.get();
  // The list may be gone already when its hiding moved the focus; it is the only one this page opens.
  if (!popup || (window && static_cast<HWND>(*popup) && static_cast<HWND>(*popup) != window)) return 0;
  // Remembered before the choice is examined, so the list's look and size are kept even if the
  // material cannot be used.
  gMaterialList.viewMode = popup->GetViewMode();
  gMaterialList.sortKind = popup->GetSortKind();
  gMaterialList.size = popup->GetSize();
  CLayerListCtrl::LAYERFILEINFO chosen;
  QVTextFrameV4Layer *working = WorkingBalloon();
  CTextFrameControl *control = Control();
  CPageView *view = m_view ? m_view->GetPageView() : nullptr;
  CPageDocHandler *handler = m_view ? m_view->GetDocHandler() : nullptr;
  QVPageDocument *page = handler ? handler->GetPageDocument() : nullptr;
  if (!popup->GetChosen(chosen) || !working || !control || !view || !page) return 0;
  QVLayerPtrArray loaded;
  // The loaded layers belong to this method, and both the normal path and the handlers delete them
  // through here. The control may therefore use the sample during ApplyBalloonShape but must not
  // keep it.
  auto dropLoaded = [&loaded] {
    for (int i = 0; i < loaded.GetSize(); ++i) delete loaded[i];
    loaded.SetSize(0);
  };
  int applied = 0;
  RECT before{0, 0, 0, 0};
  working->GetExtentRect(before);
  try {
    UCWaitCursor wait;
    for (const auto &item : m_balloonItems) {
      if (!(item->GetPath() == chosen.path)) continue;
      if (MATERIALFOLDERINFO *info = item->GetMaterialInfo()) info->ReadLayers(loaded, page, 1);
      break;
    }
    // Exactly one layer is accepted. None, or several, leave applied at 0 and end in the alert
    // below.
    if (loaded.GetSize() == 1) {
      QVLayer *sample = loaded[0];
      if (page->RevisionResolution(sample->GetResolution()) != sample->GetResolution())
        if (QVLayer *copy = sample->CopyLayer(1, page, 0, 0)) {
          // The copy takes the original's place in the array, so dropLoaded deletes the copy and
          // does not delete the original a second time. If no copy could be made, the sample is
          // used at its own resolution.
          delete sample;
          loaded.SetAt(0, sample = copy);
        }
      if (sample->IsBalloonLayer() == 1) {
        // The control takes over the shape for the balloon it has bound.
        if (control->GetBalloon() != working) control->SetBalloon(working, view, 0);
        applied = control->ApplyBalloonShape(sample);
      }
    }
    dropLoaded();
  } catch (UCException &e) {
    dropLoaded();
    if (e.GetErrorCode()) e.doAlert(ucwGetMainWnd());
    return 0;
  } catch (const std::bad_alloc &) {
    dropLoaded();
    UCException e(8, UC_ALERT_SYSTEM_ERROR);
    e.doAlert(ucwGetMainWnd());
    return 0;
  }
  // Reached when the item had no material info, did not hold exactly one layer, held one that is
  // no balloon, or the control did not take the shape.
  if (!applied) {
    UCAlert alert;
    alert.SetAlertID(kNoBalloonMaterial, 0);
    alert.doAlert(ucwGetMainWnd());
    return 0;
  }
  m_view->SetModified();
  EnableFrameControls();
  // Reads the new shape's settings back into m_info and the controls. It also empties
  // m_balloonItems, so it must come after the loop over them.
  UpdateControls();
  Redraw();
  return 1;
}

// The order matters: buttons first, then this page's commands, then the slider's end, and the base
// class for what is left. TRUE means the message is finished with.
BOOL CWPropertyTextFrameDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                                  LRESULT &result, DWORD map) {
  // The owner-drawn buttons draw, click and slide themselves.
  if (msg == WM_DRAWITEM || msg == UCW_POPUPSLIDER_NOTIFY) {
    BOOL handled = FALSE;
    result = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    // A slider message goes on even when handled, because the end of a drag is still needed
    // further down for ApplyWidth.
    if (handled && msg == WM_DRAWITEM) return TRUE;
  }
  // A non-zero lParam means that a control sent the command, and the low four bits of its style
  // hold the button type.
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && lParam &&
      (::GetWindowLongA(reinterpret_cast<HWND>(lParam), GWL_STYLE) & 0xF) == BS_OWNERDRAW) {
    BOOL handled = FALSE;
    // The handled flag is not looked at, so the button has already toggled itself when OnMode or
    // OnGuide runs below.
    ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
  }
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    result = 0;
    if (code == UCWFB_NOTIFY_COLOR && (id == kLineColor || id == kInsideColor)) {
      OnColorChosen(id);
      return TRUE;
    }
    // Typing goes on into the text after a click on one of the page's buttons.
    if (code == BN_CLICKED && isFrameButton(id) && m_view) {
      HWND focus = ::GetFocus();
      if (focus && focus == FindDlgItem(id))
        if (CPageView *view = m_view->GetPageView()) ::SetFocus(*view);
    }
    // The list is not a control of the template and reports with id 0, giving its window in
    // lParam.
    if (id == 0 && code == LISTPOPUP_CHOSEN) {
      OnMaterialChosen(reinterpret_cast<HWND>(lParam));
      return TRUE;
    }
    switch (id) {
      case kMaterials: if (code == BN_CLICKED) OpenMaterials(); return TRUE;
      case kLineWidth:
      case kTailWidth:
        NoteEditFocus(static_cast<WORD>(code), reinterpret_cast<HWND>(lParam));
        // A typed width takes effect when the field is left, not with each key. FALSE is returned
        // so the message is not marked as handled.
        if (code == EN_KILLFOCUS) ApplyWidth(id);
        return FALSE;
      case kMove: case kCurveTail: case kLineTail: case kDeleteTails:
        if (code == BN_CLICKED) OnMode(id);
        return TRUE;
      case kTextGuide: case kFrameGuide: if (code == BN_CLICKED) OnGuide(id); return TRUE;
      case kAutoFit: if (code == BN_CLICKED) OnAutoFit(); return TRUE;
      case kUnused: return TRUE;
      case kDrawLine: case kFillInside: if (code == BN_CLICKED) OnLineOrFill(id); return TRUE;
      case kFillTone: if (code == BN_CLICKED) OnFillTone(); return TRUE;
      case kToneSettings: if (code == BN_CLICKED) OnToneSettings(); return TRUE;
      default: break;
    }
  }
  // The message just says which slider ended; ApplyWidth takes the width from the field. The null
  // test keeps a slider without a window from matching a null lParam.
  if (msg == UCW_POPUPSLIDER_NOTIFY && HIWORD(wParam) == kSliderEnded) {
    const HWND slider = reinterpret_cast<HWND>(lParam);
    if (slider && slider == static_cast<HWND>(m_lineWidthSlider)) ApplyWidth(kLineWidth);
    if (slider && slider == static_cast<HWND>(m_tailWidthSlider)) ApplyWidth(kTailWidth);
    result = 0;
    return TRUE;
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
