/*
 * Edits the sub-lines of a vanishing point ruler with the result shown on the page, then turns the
 * outcome into one history step or takes it all back. SetTarget comes first: it copies the ruler
 * as it opened, loads the stored settings and has the raster layer above the ruler backed up, and
 * DataToControls then fills the controls from that. Messages from the controls end up in Apply,
 * which reads the controls and writes the settings into the ruler's points. ControlsToData records
 * ruler, image and filter as one group, while OnCancel restores the copy and the backup. Both
 * finish with Rebind, because the ruler object may have been deleted or replaced.
 */
#include "app/dialogs/vanishsettingdlg.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/canvas/vanishcontrol.h"
#include "app/commands/rulercommands.h"
#include "app/controls/basecontrol.h"
#include "app/controls/popupwindow.h"
#include "app/history/doitem.h"
#include "app/history/doitembitmap.h"
#include "app/history/doitemruler.h"
#include "app/history/doitemsetting.h"
#include "app/history/domanager.h"
#include "app/shell/baseapp.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreencache.h"
#include "common/pref/ucregkey.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/plugins/qvfiltervanishingpoint.h"
#include "core/layers/qvlayerarray.h"
#include "platform/res/qvres.h"

namespace {

constexpr const char *kSettingsKey = "Data\\VanishInfo";
// Passed to UpdateAllViews while editing goes on; the confirmed and the cancelled edit pass 0
// instead.
constexpr int kNoPalettes = 0x7FFFFFFE;
// The three tables run in parallel. Indexes 0 to 2 are also the mode numbers given to the control;
// index 3 is the delete button, which never becomes a mode.
constexpr int kModeIds[4] = {1192, 2429, 2430, 2431};
constexpr int kModeIcons[4] = {20061, 20332, 20333, 20012};
constexpr int kModeTips[4] = {11200, 11208, 11209, 11210};
constexpr int kStepName = 31404;
constexpr int kDegreeSlider = 2273, kWidthSlider = 1277;

// One millimetre and a tenth of one, the same bounds LoadSettings holds a stored width to.
const UCLength kWidthHigh(1, 2, 600), kWidthLow(0.1, 2, 600);

int checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0; }

void check(HWND dialog, int id, int on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// The step records the ruler also when only its sub-line settings changed (whether it draws them, and
// those of its points), which the ruler record's own comparison leaves aside.
bool sameSubLines(const QVRulerVanishV3 &a, const QVRulerVanishV3 &b) {
  // The counts are compared first, so that the loop's index is valid in both rulers.
  if (a.GetVanishCount() != b.GetVanishCount() || a.GetDrawMode() != b.GetDrawMode()) return false;
  for (int i = 0; i < a.GetVanishCount(); ++i) {
    const QVRulerVanishV3::_POINT &p = *a.GetVanishPointInfoDirect(i), &q = *b.GetVanishPointInfoDirect(i);
    if (p.assistVisible != q.assistVisible || p.assistApplyAll != q.assistApplyAll || p.assistStep != q.assistStep ||
        p.assistColor != q.assistColor)
      return false;
  }
  return true;
}

// The points whose sub-lines show, in page pixels, with their steps: what the layer's filter draws.
void FillRays(QVFilterVPData &data, const QVRulerVanishV3 &ruler, double lineWidth, double resolution) {
  // Points left out do not use up a place: Count moves on just for a point taken, so the entries
  // lie without gaps, and it stops at QVFILTER_VP_POINTS however many points the ruler has.
  data.LineWidth = lineWidth;
  data.Count = 0;
  for (int i = 0; i < ruler.GetVanishCount() && data.Count < QVFILTER_VP_POINTS; ++i) {
    const QVRulerVanishV3::_POINT *point = ruler.GetVanishPointInfoDirect(i);
    if (point->vanishType != 0 || point->assistVisible != 1) continue;
    // Positions count 9600 to the inch. At a resolution of 600 a position of 1600 is pixel 100.
    // The fraction is cut towards zero, so -24, which is -1.5 pixels, becomes -1; a vanishing
    // point may well lie off the page.
    data.Points[data.Count][0] = static_cast<int32_t>(std::trunc(point->position.x * resolution / 9600));
    data.Points[data.Count][1] = static_cast<int32_t>(std::trunc(point->position.y * resolution / 9600));
    data.Steps[data.Count] = point->assistStep;
    ++data.Count;
  }
}

UCString load(int id) {
  UCString text;
  text.LoadStringA(static_cast<unsigned>(id));
  return text;
}

}  // namespace

// The lines go into an image of their own with the target's size, depth and resolution; the target
// itself is not drawn on. The caller owns the returned image and can pass it to
// MergeVanishSubLines.
UCVOffscreen *DrawVanishSubLines(const QVRulerVanishV3 &ruler, const UCVOffscreen *target, const UCPoint &offset,
                                 int width) {
  std::unique_ptr<UCVOffscreen> lines(UCVOffscreen::CreateOffscreen(target->GetBitCount()));
  lines->Create(ucGetVirtualMemory(), target->GetWidth(), target->GetHeight(), target->GetResolution());
  ruler.DrawVanishLine(nullptr, lines.get(), offset, width);
  return lines.release();
}

// Returns the area of the target that changed, or an empty rectangle when no line was drawn. The
// lines image is used as the workplace and afterwards may also hold the target's pixels, so it
// should not be merged a second time.
UCRect MergeVanishSubLines(UCVOffscreen *lines, UCVOffscreen *target) {
  RECT extent{};
  if (!lines->GetExtentRect(extent, nullptr)) return UCRect();
  const UCRect area(extent.left, extent.top, extent.right, extent.bottom);
  if (area.IsRectEmpty()) return UCRect();
  // The layer's own pixels go under the lines, so that the lines stay on top of the drawings.
  if (!target->IsExtentEmpty(area))
    lines->CommonCopy(area.left, area.top, area.Width(), area.Height(), target, area.left, area.top, 0, 1, 0);
  // This copy replaces the target's pixels in the area. Nothing is lost by that, because the lines
  // image has already taken them in, or the area was empty.
  target->Copy(area.left, area.top, area.Width(), area.Height(), lines, area.left, area.top, 0);
  return area;
}

CWVanishSettingDlg::CWVanishSettingDlg(int32_t mode)
    : CWModalLoopDlg(UCString("VanishSetting")), m_settingsRoot(GetAppSettingsFolder()), m_mode(mode) {
  for (UCWFlatButton &b : m_modes) b.SetStyle(UCWFB_IMAGELEFT | UCWFB_TOGGLE, 0);
  LoadPosition();
}

// Looked up in the view at each use and not kept. It is null without a view or when the slot holds
// no vanishing point control, so callers test it.
CVanishControl *CWVanishSettingDlg::Control() const {
  return m_view ? dynamic_cast<CVanishControl *>(m_view->GetControlLayer(PAGEVIEW_CONTROL_VANISH)) : nullptr;
}

// Needs to run before the dialog is filled. A selected of -1 means no point is selected. With
// newRuler set the ruler exists just for this dialog so far, which decides in OnCancel and
// ControlsToData whether it is deleted or put back to its opening state.
void CWVanishSettingDlg::SetTarget(CPageView *view, QVLayer *rulerLayer, QVRulerVanishV3 *ruler, int selected,
                                   int newRuler) {
  m_view = view;
  m_rulerLayer = rulerLayer;
  m_ruler = ruler;
  m_selected = selected;
  m_newRuler = newRuler;
  if (selected != -1)
    if (CVanishControl *control = Control()) control->SetSelected(selected);
  // The copy must be taken before the lines below change the draw mode and make the points
  // visible, or Cancel would bring back those changes too.
  if (ruler) m_atOpening.CopyMembers(*ruler);
  // These defaults come before LoadSettings, which leaves a member alone when its value is not
  // stored.
  m_subLineVisible = 1;
  m_applyAll = 1;
  m_subLineDegree = 5;
  m_subLineColor = 0xFFC0C0C0u;
  m_lineWidth = UCLength(0.1, 2, 600);
  m_render = m_clearFirst = 0;
  LoadSettings();
  // Whatever was stored, the dialog opens with the sub-lines shown and the settings applied to all
  // points.
  m_subLineVisible = 1;
  m_applyAll = 1;
  if (ruler) {
    // Uses m_render and m_lineWidth, so it has to follow LoadSettings.
    SetRulerRendering();
    for (int i = 0; i < ruler->GetVanishCount(); ++i) ruler->GetVanishPointInfoDirect(i)->assistVisible = 1;
  }
  // Cancel and clear-first take the raster layer back from the handler's copy of it.
  QVBitmapLayer *raster = GetRasterLayer();
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  // A backup that already belongs to this layer is kept and not taken again.
  if (raster && handler && handler->GetLayerBackup()->GetLayer() != raster) handler->BackupLayer(raster, 1);
}

void CWVanishSettingDlg::LoadSettings() {
  UCRegKey reg;
  // Without a settings folder or key the defaults from SetTarget stand.
  if (!m_settingsRoot || !reg.Open(*m_settingsRoot, kSettingsKey, UCRegKey::kRead)) return;
  reg.GetValue(m_subLineVisible, "VanishInfoSubLineVisible");
  reg.GetValue(m_applyAll, "VanishInfoSubLineApplyAll");
  double degree = m_subLineDegree;
  // Held to the range of the degree field, so a stored 45 becomes 30 and a stored 0 becomes 0.05.
  if (reg.GetValue(degree, "VanishInfoSubLineDegree")) m_subLineDegree = std::clamp(degree, 0.05, 30.0);
  uint32_t colour = m_subLineColor;
  if (reg.GetValue(colour, "VanishInfoSubLineColor")) m_subLineColor = colour;
  double width = 0;
  // The width is stored as a plain number of millimetres; 2.5 would be cut to 1.
  if (reg.GetValue(width, "VanishInfoSubLineWidth")) m_lineWidth = UCLength(std::clamp(width, 0.1, 1.0), 2, 600);
  reg.GetValue(m_render, "VanishInfoSubLineRendering");
  reg.GetValue(m_clearFirst, "VanishInfoSubLineAllClear");
}

void CWVanishSettingDlg::SaveSettings() const {
  UCRegKey reg;
  if (!m_settingsRoot || !reg.Open(*m_settingsRoot, kSettingsKey, UCRegKey::kWrite)) return;
  reg.SetValue(m_subLineVisible, "VanishInfoSubLineVisible");
  reg.SetValue(m_applyAll, "VanishInfoSubLineApplyAll");
  reg.SetValue(m_subLineDegree, "VanishInfoSubLineDegree");
  reg.SetValue(m_subLineColor, "VanishInfoSubLineColor");
  reg.SetValue(m_lineWidth.GetAs(2), "VanishInfoSubLineWidth");
  reg.SetValue(m_render, "VanishInfoSubLineRendering");
  reg.SetValue(m_clearFirst, "VanishInfoSubLineAllClear");
}

// Null when there is no ruler layer, when it has no page, or when the layer found above it is not
// a bitmap layer. The dialog also works without one, so every caller tests the result.
QVBitmapLayer *CWVanishSettingDlg::GetRasterLayer() const {
  QVPageDocument *page = m_rulerLayer ? m_rulerLayer->GetPageDocument() : nullptr;
  QVLayer *upper = page ? page->GetLayerArray()->GetUpperIndentLayer(m_rulerLayer) : nullptr;
  return dynamic_cast<QVBitmapLayer *>(upper);
}

void CWVanishSettingDlg::AttachControls() {
  // The buttons and fields attached here have objects of their own. The check boxes and radio
  // buttons do not, and are reached by id through checked, check and Enable.
  for (int i = 0; i < 4; ++i) AttachControl(kModeIds[i], m_modes[i]);
  AttachControl(2401, m_degreeEdit);
  AttachControl(1326, m_colour);
  AttachControl(1072, m_widthEdit);
}

// The two value edits are switched through their own Enable, other controls as plain windows. An
// id that has no window is passed over.
void CWVanishSettingDlg::Enable(int id, int on) {
  if (id == 2401) m_degreeEdit.Enable(on);
  else if (id == 1072) m_widthEdit.Enable(on);
  else if (HWND child = GetDlgItem(m_hWnd, id)) ::EnableWindow(child, on ? TRUE : FALSE);
}

// An index of -1 matches none of the buttons and releases all four, which DeleteSelected makes use
// of.
void CWVanishSettingDlg::CheckMode(int index) {
  for (int i = 0; i < 4; ++i) m_modes[i].SetCheck(i == index ? 1 : 0, 1);
}

int CWVanishSettingDlg::DataToControls() {
  for (int i = 0; i < 4; ++i) {
    m_modes[i].LoadIcon(kModeIcons[i], 0, qvResGetModule());
    m_modes[i].SetToolTip(load(kModeTips[i]).GetStr(), 0, m_hWnd, 1);
  }
  CheckMode(0);
  // The range is set up before SetDouble below puts the value in.
  m_degreeEdit.InitDoubleRange(m_hWnd, kDegreeSlider, DoubleRange{30.0, 0.05, 5.0}, 0, VALUE_UNIT_NONE, "%.2f", 2);
  m_degreeEdit.SetSliderPageStep(1000);
  m_colour.SetStyle(UCWFB_COLOR, 0);
  m_colour.SetColor(m_subLineColor & 0xFFFFFF, 0);
  m_degreeEdit.SetDouble(m_subLineDegree, "%.2f");
  check(m_hWnd, 2428, m_subLineVisible);
  check(m_hWnd, 1484, m_applyAll);
  if (!m_subLineVisible)
    for (int id : {1484, 2401, 1326}) Enable(id, 0);
  // Without a page the lengths are reckoned at a resolution of 600.
  const double resolution = m_view && m_view->GetPageDocument() ? m_view->GetPageDocument()->GetBaseResolution() : 600;
  m_widthEdit.InitFromLength(m_hWnd, kWidthSlider, 2, kWidthHigh, kWidthLow, UCLength(0.1, 2, 600), 0);
  m_widthEdit.SetResolution(resolution);
  m_widthEdit.SetLength(m_lineWidth);
  CheckRadioButton(m_hWnd, 2554, 2555, m_render ? 2555 : 2554);
  // A ruler that renders its lines uses the width and clear-first controls and not the colour;
  // otherwise it is the other way round. The handler of the radio buttons keeps the same rule.
  if (m_render) {
    Enable(1326, 0);
  } else {
    for (int id : {1072, 1274}) Enable(id, 0);
  }
  check(m_hWnd, 1274, m_clearFirst);
  // ClearFirstChanged reads the check box and then calls Apply, which reads the other controls. It
  // therefore comes after all of them are filled, or their empty state would be written into the
  // ruler.
  if (m_clearFirst) ClearFirstChanged();
  CVanishControl *control = Control();
  if (control) control->SetNewPointSettings(m_subLineVisible, m_subLineDegree, m_subLineColor);
  // A new ruler starts in mode 1, an existing one in mode 0; the button and the control are set
  // alike.
  if (m_newRuler) CheckMode(1);
  if (control) control->SetMode(m_newRuler ? 1 : 0);
  InitPosition();
  return 1;
}

// Under "all" the fields show the common settings, so selecting a point changes nothing. Otherwise
// the point's step and colour go into the fields alone, and the next Apply reads them from there
// into the members.
int CWVanishSettingDlg::ShowPointInfo(int index) {
  if (m_applyAll || !m_ruler || index < 0 || index >= m_ruler->GetVanishCount() || !m_hWnd) return 0;
  const QVRulerVanishV3::_POINT *p = m_ruler->GetVanishPointInfoDirect(index);
  m_degreeEdit.SetDouble(p->assistStep, "%.2f");
  m_colour.SetColor(p->assistColor & 0xFFFFFF, 1);
  return 0;
}

int CWVanishSettingDlg::ReadDegree() {
  // The 5 stands if the edit stores no number.
  double degree = 5;
  m_degreeEdit.GetDouble(degree, 0);
  m_subLineDegree = degree;
  return 1;
}

void CWVanishSettingDlg::SetPointSettings(QVRulerVanishV3::_POINT &point, int applyAll) const {
  point.assistVisible = m_subLineVisible;
  point.assistStep = m_subLineDegree;
  point.assistColor = m_subLineColor;
  point.assistApplyAll = applyAll;
}

// Takes the state of the controls into the members and from there into the points. With refresh 0
// the ruler layer's image is not drawn again, which suits a slider being dragged; the page is
// updated either way.
void CWVanishSettingDlg::Apply(int refresh) {
  // The user may have picked another point on the page since the last call, so the control is
  // asked for the selection first.
  if (CVanishControl *control = Control()) m_selected = control->GetSelected();
  ReadDegree();
  m_subLineVisible = checked(m_hWnd, 2428);
  Enable(1484, 1);
  Enable(2401, m_subLineVisible);
  Enable(1326, m_subLineVisible && !m_render);
  const int n = m_ruler ? m_ruler->GetVanishCount() : 0;
  const int all = checked(m_hWnd, 1484);
  // The colour field gives three bytes; the top byte is always set to 0xFF.
  m_subLineColor = 0xFF000000u | (m_colour.GetColor() & 0xFFFFFF);
  // Turning "all" off leaves every point with the settings it had under "all".
  if (!all && m_applyAll)
    for (int i = 0; i < n; ++i) SetPointSettings(*m_ruler->GetVanishPointInfoDirect(i), 1);
  // Set after the test above, which needs the old value to notice that "all" was just turned off.
  m_applyAll = all;
  // With three points, the middle one selected and "all" off, the middle one takes the fields'
  // values. The two others keep their visibility, step and colour, and just lose their
  // assistApplyAll mark.
  for (int i = 0; i < n; ++i) {
    QVRulerVanishV3::_POINT *p = m_ruler->GetVanishPointInfoDirect(i);
    if (m_applyAll)
      SetPointSettings(*p, 1);
    else if (i == m_selected)
      SetPointSettings(*p, 0);
    else
      p->assistApplyAll = 0;
  }
  if (m_ruler) SetRulerRendering();
  if (refresh) RefreshRulerImage();
  UpdatePage();
}

// A ruler that draws its lines puts the sub-lines into the ruler layer's image, at its line width.
void CWVanishSettingDlg::SetRulerRendering() {
  // Does not test m_ruler; both callers have done so.
  if (m_render) {
    m_ruler->AddDrawMode(1);
    m_ruler->SetLineWidth(m_lineWidth);
  } else {
    m_ruler->DelDrawMode(1);
  }
}

void CWVanishSettingDlg::RefreshRulerImage() {
  if (QVRulerFunction *rulers = RulersOf(m_rulerLayer)) rulers->RefreshRulerImage();
}

void CWVanishSettingDlg::UpdatePage() {
  CPageDocHandler *handler = m_view ? m_view->GetDocHandler() : nullptr;
  if (handler) handler->UpdateAllViews(kNoPalettes, PAGEVIEW_UPDATE_ALL, nullptr);
}

// Does nothing unless the handler's backup belongs to this very layer, since it would otherwise
// copy another layer's pixels in.
void CWVanishSettingDlg::RestoreRaster() {
  QVBitmapLayer *raster = GetRasterLayer();
  CPageDocHandler *handler = m_view ? m_view->GetDocHandler() : nullptr;
  UCVOffscreen *image = raster ? raster->GetOffscreenImage() : nullptr;
  if (!image || !handler || handler->GetLayerBackup()->GetLayer() != raster) return;
  UCVOffscreenBackup *backup = handler->GetLayerBackup()->GetImage();
  UCVOffscreen *saved = backup ? backup->GetThisOffscreen() : nullptr;
  if (!saved) return;
  // The image is emptied before the copy, so that nothing drawn since the backup can remain.
  image->DestroyAllBlock();
  image->Copy(0, 0, image->GetWidth(), image->GetHeight(), saved, 0, 0, 0);
}

// Clearing is shown at once on the real layer, and unticking the box brings the pixels back from
// the backup. Nothing is recorded here; ControlsToData makes the step.
void CWVanishSettingDlg::ClearFirstChanged() {
  m_clearFirst = checked(m_hWnd, 1274);
  QVBitmapLayer *raster = GetRasterLayer();
  if (raster && raster->GetOffscreenImage()) {
    if (m_clearFirst)
      raster->GetOffscreenImage()->DestroyAllBlock();
    else
      RestoreRaster();
  }
  Apply(1);
}

// Delete acts as a momentary button. The mode in use is remembered from the first three buttons,
// all are released during the deletion, and the mode's button is then checked again and given the
// focus.
void CWVanishSettingDlg::DeleteSelected() {
  int previous = 0;
  for (int i = 0; i < 3; ++i)
    if (m_modes[i].GetCheck()) previous = i;
  CheckMode(-1);
  CVanishControl *control = Control();
  // The page is redrawn just when a point was really removed.
  if (control && control->DeleteSelected()) {
    RefreshRulerImage();
    UpdatePage();
  }
  CheckMode(previous);
  ::SetFocus(GetDlgItem(m_hWnd, kModeIds[previous]));
}

// The control lets go of a ruler the dialog deleted.
void CWVanishSettingDlg::Rebind() {
  // When the ruler still exists the control is bound again to m_ruler, which may now point to
  // another object than before. Without a ruler it gets null and -1, so that no pointer to a
  // deleted ruler stays behind.
  if (CVanishControl *control = Control())
    control->SetVanishRuler(m_ruler ? m_rulerLayer : nullptr, m_ruler, m_ruler ? m_selected : -1, m_ruler ? this : nullptr);
}

int CWVanishSettingDlg::FocusIn(int id) const {
  HWND focus = GetFocus();
  // Tells typing from a text set by the dialog. The change counts when the focus is on the field
  // itself or in a window that is not a direct child of the dialog, such as a part inside a
  // control. With the focus on a sibling control, or nowhere, it does not.
  return focus && (focus == GetDlgItem(m_hWnd, id) || GetParent(focus) != m_hWnd) ? 1 : 0;
}

// The order matters here: the image is recorded and drawn first, then the ruler is set back to its
// opening state, recorded and given its edited values, and last comes the layer's filter. The
// history gets one group for all of it.
int CWVanishSettingDlg::ControlsToData() {
  Apply(0);
  m_lineWidth = [&] {
    UCLength width = m_lineWidth;
    m_widthEdit.GetLength(width, 0);
    return width;
  }();
  CPageDocHandler *handler = m_view ? m_view->GetDocHandler() : nullptr;
  QVRulerFunction *rulers = RulersOf(m_rulerLayer);
  QVBitmapLayer *raster = GetRasterLayer();
  // Without a raster layer above, a ruler that draws its sub-lines keeps them in the ruler layer's own
  // image; the step is recorded all the same.
  if (handler && rulers && m_ruler) {
    auto group = std::make_unique<CDoItemMulti>(handler);
    group->SetNameById(kStepName);
    // The edited state is kept aside because m_ruler itself is put back to its opening state for
    // the record further down.
    QVRulerVanishV3 edited;
    edited.CopyMembers(*m_ruler);
    const QVPageDocument *page = handler->GetPageDocument();
    const double resolution = page ? page->GetBaseResolution() : 600.0;
    QVFilterVanishingPoint rays;
    // Filled even when nothing is drawn into the raster image, since the layer's filter takes the
    // same data at the end.
    FillRays(rays.m_vpData, edited, m_lineWidth.GetAs(2), resolution);
    std::unique_ptr<CDoItemBitmapImage> image;
    if (m_render && raster && raster->GetOffscreenImage() && page) {
      UCVOffscreen *target = raster->GetOffscreenImage();
      // The step starts from the image as it opened, not from the cleared one.
      if (m_clearFirst) RestoreRaster();
      image = std::make_unique<CDoItemBitmapImage>(handler, raster->GetLayerID());
      // Saved before the clearing below, so that undoing the step brings the cleared drawings
      // back.
      image->SaveBefore(raster);
      if (m_clearFirst) target->DestroyAllBlock();
      // The layer holds what its filter draws, so that the filter drawn again gives the same pixels.
      rays.Initialize(raster, nullptr, nullptr, UCRect(0, 0, page->GetWidthAsPixel(), page->GetHeightAsPixel()),
                      resolution, nullptr, 0);
      rays.DoFilter(0);
      rays.Finalize();
      // The whole image is recorded, as the lines may cross any part of it and clearing touches
      // all of it.
      image->AddArea(target->GetRect());
      image->SaveAfter(raster);
    }
    // The ruler as it opened is the record's before state.
    if (m_newRuler)
      rulers->RemoveRulerObject(m_ruler);
    else
      m_ruler->CopyMembers(m_atOpening);
    // Made while the ruler layer is in its opening state, from which a new ruler has been taken
    // out. IsChanged is asked after the edited values are back.
    auto record = std::make_unique<CDoItemRuler>(handler, m_rulerLayer);
    // A new ruler was removed from the list but not deleted, so the object can still be written
    // to.
    m_ruler->CopyMembers(edited);
    const int points = edited.GetVanishCount();
    if (points > 0 && image) {
      // The sub-lines now live in the raster layer.
      m_ruler->DelDrawMode(1);
      for (int i = 0; i < points; ++i) m_ruler->GetVanishPointInfoDirect(i)->assistVisible = 0;
    }
    // A ruler without points is not kept. A new one is no longer in the list and is deleted
    // directly; an existing one is deleted through the function that holds it.
    if (points == 0) {
      if (m_newRuler)
        delete m_ruler;
      else
        rulers->DeleteRulerObject(m_ruler);
      m_ruler = nullptr;
    } else if (m_newRuler) {
      // From here on the pointer that AddRulerObject returns counts, not the one passed in.
      m_ruler = dynamic_cast<QVRulerVanishV3 *>(rulers->AddRulerObject(m_ruler));
    }
    rulers->RefreshRulerImage();
    const bool settings = m_ruler && !sameSubLines(*m_ruler, m_atOpening);
    // release hands the item over to the group; an unchanged record stays with its unique_ptr and
    // is deleted at the end of the block.
    if (record->IsChanged() || settings) group->AddChild(record.release());
    if (image) group->AddChild(image.release());
    m_rulerLayer->PushModify();
    // A filter without points would draw nothing.
    if (raster && points > 0) {
      QVFilter *current = raster->GetFilter();
      // A filter of the right type stays on the layer and just gets new points. A new one is made
      // when there is none or one of another type.
      QVFilter *fresh = !current || current->GetType() != QVFILTER_VANISHING_POINT
                            ? QVFilter::CreateFilter(QVFILTER_VANISHING_POINT)
                            : nullptr;
      // This item is created while the layer still has its former filter and data, ahead of
      // SetFilter and the new points.
      group->AddChild(new CDoItemLayerFilter(handler, raster));
      if (fresh) raster->SetFilter(fresh);
      // The filter keeps the points whose sub-lines were drawn, in page pixels, with their steps.
      if (auto *vanish = dynamic_cast<QVFilterVanishingPoint *>(raster->GetFilter())) vanish->m_vpData = rays.m_vpData;
      raster->PushModify();
    }
    // An empty group is not added, so confirming without a change leaves no step in the history.
    if (group->GetChildCount() > 0) handler->GetDoManager()->AddItem(group.release());
    handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  }
  Rebind();
  // The settings are stored on confirming and not on Cancel; the position is stored both times.
  SaveSettings();
  SavePosition();
  return 1;
}

// A new ruler is deleted, since it did not exist before the dialog. An existing one gets its
// opening values back, which also undoes the draw mode and visibility that SetTarget changed.
int CWVanishSettingDlg::OnCancel() {
  QVRulerFunction *rulers = RulersOf(m_rulerLayer);
  if (m_ruler && m_newRuler && rulers) {
    rulers->DeleteRulerObject(m_ruler);
    m_ruler = nullptr;
  } else if (m_ruler) {
    m_ruler->CopyMembers(m_atOpening);
  }
  if (m_view) {
    // Takes back what clear-first removed from the raster layer.
    RestoreRaster();
    RefreshRulerImage();
    if (CPageDocHandler *handler = m_view->GetDocHandler()) handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  }
  Rebind();
  SavePosition();
  return 1;
}

// Handled messages return TRUE and the rest go to the base class. Most branches follow one
// pattern: update the members, tell the control what settings a newly placed point gets, then call
// Apply.
BOOL CWVanishSettingDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                              DWORD map) {
  // The flat buttons paint themselves from the owner-draw requests sent back to them.
  if (msg == WM_DRAWITEM) {
    BOOL handled = FALSE;
    result = ucwReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    if (handled) return TRUE;
  }
  const auto *sent = msg == QV_CONTROL_SENDNOTIFY ? reinterpret_cast<const CONTROLNOTIFY *>(lParam) : nullptr;
  if (sent && (sent->id == kDegreeSlider || sent->id == kWidthSlider)) {
    // Apply does not read the width field, so it is read here first.
    if (sent->code == POPUPNOTIFY_CHANGED && sent->id == kWidthSlider) m_widthEdit.GetLength(m_lineWidth, 0);
    // While the slider moves, the points are updated without drawing the ruler image again; its
    // release does the full refresh.
    if (sent->code == POPUPNOTIFY_CHANGED) Apply(0);
    if (sent->code == POPUPNOTIFY_ENDED) Apply(1);
    result = 0;
    return TRUE;
  }
  if (msg != WM_COMMAND) return CWModalLoopDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  CVanishControl *control = Control();
  if (code == BN_CLICKED && (id == 1192 || id == 2429 || id == 2430)) {
    const int mode = id == 1192 ? 0 : id == 2429 ? 1 : 2;
    CheckMode(mode);
    if (control) control->SetMode(mode);
    return TRUE;
  }
  if (code == BN_CLICKED && id == 2431) {
    DeleteSelected();
    return TRUE;
  }
  if (code == BN_CLICKED && id == 2428) {
    // The box is read directly because m_subLineVisible is not updated until Apply runs.
    if (control) control->SetNewPointSettings(checked(hwnd, 2428), m_subLineDegree, m_subLineColor);
    Apply(1);
    return TRUE;
  }
  if (code == BN_CLICKED && id == 1484) {
    Apply(1);
    return TRUE;
  }
  if (code == EN_CHANGE && id == 2401) {
    if (FocusIn(2401)) {
      ReadDegree();
      if (control) control->SetNewPointSettings(m_subLineVisible, m_subLineDegree, m_subLineColor);
      Apply(0);
    }
    return TRUE;
  }
  if (id == 1326 && code == COLORSELECT_CHANGED) {
    m_subLineColor = 0xFF000000u | (m_colour.GetColor() & 0xFFFFFF);
    if (control) control->SetNewPointSettings(m_subLineVisible, m_subLineDegree, m_subLineColor);
    Apply(1);
    return TRUE;
  }
  if (code == BN_CLICKED && (id == 2554 || id == 2555)) {
    // Set before Apply, which passes it on to the ruler's draw mode and uses it to decide whether
    // the colour can be chosen.
    m_render = id == 2555 ? 1 : 0;
    Enable(1326, !m_render);
    for (int other : {1072, 1274}) Enable(other, m_render);
    Apply(1);
    return TRUE;
  }
  if (code == EN_CHANGE && id == 1072) {
    if (FocusIn(1072)) {
      m_widthEdit.GetLength(m_lineWidth, 0);
      Apply(1);
    }
    return TRUE;
  }
  if (code == BN_CLICKED && id == 1274) {
    ClearFirstChanged();
    UpdatePage();
    return TRUE;
  }
  return CWModalLoopDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
