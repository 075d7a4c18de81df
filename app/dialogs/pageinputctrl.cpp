/*
 * Keeps a page description, m_pageInfo, and the pane's controls in step both ways. DataToControls
 * and Refresh write the page out to the controls; OnCommand takes the notifications of edits and
 * boxes, stores the new value in m_pageInfo and shows the fields that depend on it again. Two
 * flags steer the traffic: m_apply at 0 holds back the writing of field text into the page,
 * m_suppress at 1 silences Notify. Validate reads the controls afresh, checks them on a copy of
 * the page and replaces m_pageInfo when the check accepts. AttachControls has to bind the controls
 * before the rest can use them.
 */
#include "app/dialogs/pageinputctrl.h"

#include <cstdio>

#include "app/dialogs/pageinputcheck.h"
#include "app/dialogs/pagetemplatectrl.h"
#include "common/base/ucalert.h"
#include "platform/res/qvres.h"

namespace {

// Limits are in millimetres whatever unit the pane shows; InitField converts them.
struct FieldSpec {
  int edit, button;
  double lowMm, highMm;
  int step;  // 0: the edit's own
};
// Rows are indexed by CWPageInputCtrl::Field, so their order must match that enum. F_BLEED is 4,
// which gives edit 1162, button 1163, a range of 0 to 100 mm and a slider page step of 10. A row
// left out at the end would compile and be filled with zeros.
constexpr FieldSpec kFields[CWPageInputCtrl::F_COUNT] = {
    {1151, 1148, 30, 420, 0},    {1152, 1149, 30, 420, 0},    {1153, 1154, 1, 420, 0},     {1155, 1156, 1, 420, 0},
    {1162, 1163, 0, 100, 10},    {1158, 1159, 1, 420, 0},     {1160, 1161, 1, 420, 0},     {1164, 1166, -100, 100, 10},
    {1167, 1169, -100, 100, 10}, {1171, 1172, -100, 100, 10}, {1173, 1174, -100, 100, 10}, {1175, 1176, -100, 100, 10},
    {1177, 1178, -100, 100, 10}};

// An index here is also the item index in the resolution box. The loops over this table and over
// the units use a literal 5, so a change of length has to be made there too.
constexpr int kResolutions[] = {300, 350, 600, 720, 1200};
// Runs parallel to kUnitNames: the box item is the index, the code is what the lengths and
// m_pageInfo use. Item 0 is "cm" with code 1, item 3 is "px" with code 0, so item and code must
// not be mixed up.
constexpr int kUnitCodes[] = {1, 2, 3, 0, 5};
constexpr const char *kUnitNames[] = {"cm", "mm", "in", "px", "pt"};
// The four captions whose text ApplyFrameLayout swaps. They are listed in kStatics as well, so
// they are also placed on resize.
constexpr int kLayoutLabels[] = {1534, 1535, 1537, 1539};
// Controls that keep their place relative to the pane's centre besides the fields and boxes.
constexpr int kStatics[] = {2286, 2487, 1031, 1032, 1527, 1528, 1529, 1530, 1531, 1532, 1533,
                            1534, 1535, 1537, 1539, 1137, 1138, 1134, 1526, 1523};

// Both layout bits together, used as the mask when the layout changes so that the bit chosen
// replaces the other one.
constexpr uint32_t kEdgeBits = QVPAGEMODE_EDGE_BY_SIZE | QVPAGEMODE_EDGE_BY_MARGIN;

UCString text(UINT id) {
  UCString s;
  s.LoadStringA(id);
  return s;
}

// Items are added in table order, so a box item doubles as the index for PagePreset when OnCommand
// handles a selection. A preset without a literal text takes its name from the string resources.
void fillPresets(HWND box) {
  UCWComboBox b(box);
  b.ResetContent();
  for (int i = 0; i < PAGEPRESET_COUNT; ++i) {
    const PAGEPRESET &p = PagePreset(i);
    b.AddString(p.text ? UCString(p.text) : text(p.textId));
  }
}

// GetDlgItem gives null for an id that the dialog does not contain; such a control is passed over.
void enable(HWND dialog, int id, bool on) {
  if (HWND c = GetDlgItem(dialog, id)) ::EnableWindow(c, on);
}

void show(HWND dialog, int id, bool on) {
  if (HWND c = GetDlgItem(dialog, id)) ::ShowWindow(c, on ? SW_SHOW : SW_HIDE);
}

}  // namespace

// No range check: field must lie between 0 and F_COUNT - 1.
int CWPageInputCtrl::FieldId(int field) { return kFields[field].edit; }
int CWPageInputCtrl::ButtonId(int field) { return kFields[field].button; }

CWPageInputCtrl::CWPageInputCtrl() {
  SetModule(qvResGetModule());
  m_closeOnOkCancel = 0;
}

// The edit inside the resolution box is not bound here; DataToControls attaches it once the box is
// filled. Until then m_resolutionEdit is not valid, which several methods test for.
void CWPageInputCtrl::AttachControls() {
  for (int f = 0; f < F_COUNT; ++f) {
    AttachControl(kFields[f].edit, m_edits[f]);
    AttachControl(kFields[f].button, m_buttons[f]);
  }
  AttachControl(ID_RESOLUTION, m_resolution);
}

// Gives an edit its unit, limits and slider. Unit code 2 is millimetres, so the limits mean the
// same size in whatever unit the page uses. A step of 0 leaves the slider's page step as it is.
void CWPageInputCtrl::InitField(int field, double lowMm, double highMm, int step) {
  const double dpi = m_pageInfo.GetBaseResolution();
  const UCLength low(lowMm, 2, dpi), high(highMm, 2, dpi);
  m_edits[field].Init(m_pageInfo.GetUnit(), high, low, low, &m_sliders[field], dpi, 0);
  if (step) m_edits[field].SetSliderPageStep(step);
  m_buttons[field].ModifyStyle(0, 4, 0);
  m_buttons[field].SetPopup(&m_sliders[field]);
}

// A change of an edit's text comes back to OnCommand as EN_CHANGE. Unless m_apply is 0, the shown
// value can then be written into m_pageInfo, so callers set the flags before they show values they
// have just taken from the page.
void CWPageInputCtrl::ShowField(int field, const UCLength &value) { m_edits[field].SetLength(value); }

int CWPageInputCtrl::DataToControls() {
  // Held at 0 until the last control is filled, so that a half-filled pane does not overwrite the
  // page it is being filled from.
  m_apply = 0;
  m_resize.SetParent(m_hWnd);
  for (const FieldSpec &f : kFields) {
    m_resize.Add(GetDlgItem(m_hWnd, f.edit), CWControlResize::MODE_CENTRED);
    m_resize.Add(GetDlgItem(m_hWnd, f.button), CWControlResize::MODE_CENTRED);
  }
  for (int id : {int(ID_RESOLUTION), int(ID_COLOUR), int(ID_UNIT), int(ID_PAPER), int(ID_CROPMARKS),
                 int(ID_FINISH_PRESET), int(ID_FRAME_LAYOUT), int(ID_FRAME_PRESET)})
    m_resize.Add(GetDlgItem(m_hWnd, id), CWControlResize::MODE_CENTRED);
  for (int id : kStatics)
    if (HWND c = GetDlgItem(m_hWnd, id)) m_resize.Add(c, CWControlResize::MODE_CENTRED);

  // Resolution.
  int chosen = 0;
  for (int i = 0; i < 5; ++i) {
    char label[32];
    std::snprintf(label, sizeof label, "%d dpi", kResolutions[i]);
    m_resolution.InsertItem(i, label, 0, 0, kResolutions[i]);
    if (kResolutions[i] == static_cast<int>(m_pageInfo.GetBaseResolution())) chosen = i;
  }
  // With a page resolution that is not in the table, chosen stays 0 and the box picks 300 dpi for
  // the moment.
  m_resolution.SetCurSel(chosen);
  if (HWND edit = m_resolution.GetEditCtrl()) {
    m_resolutionEdit.Attach(edit);
    m_resolutionEdit.SetNumberRange(0, 1200, 72, 600, 0);
    m_resolutionEdit.SetUnitText("dpi");
    // Comes after SetCurSel so that a resolution outside the list still shows: for 400 dpi the box
    // picks item 0, and this puts 400 into its edit.
    m_resolutionEdit.SetInt(static_cast<int>(m_pageInfo.GetBaseResolution()));
  }
  // Colour and unit.
  UCWComboBox colour(GetDlgItem(m_hWnd, ID_COLOUR));
  colour.ResetContent();
  colour.AddString(text(10068));
  colour.AddString(text(10070));
  // Item 0 stands for QVPAGEMODE_BITS_2 and item 1 for the rest; OnCommand and Validate read the
  // box by the same order.
  colour.SetCurSel((m_pageInfo.GetPageMode() & QVPAGEMODE_BITS_2) ? 0 : 1);
  UCWComboBox unit(GetDlgItem(m_hWnd, ID_UNIT));
  unit.ResetContent();
  int unitItem = 0;
  for (int i = 0; i < 5; ++i) {
    unit.AddString(kUnitNames[i]);
    if (kUnitCodes[i] == m_pageInfo.GetUnit()) unitItem = i;
  }
  unit.SetCurSel(unitItem);
  m_unit = m_pageInfo.GetUnit();

  // The fields get their unit and limits before the first length is shown in them.
  for (int f = 0; f < F_COUNT; ++f) InitField(f, kFields[f].lowMm, kFields[f].highMm, kFields[f].step);
  ShowField(F_WIDTH, m_pageInfo.GetWidth());
  ShowField(F_HEIGHT, m_pageInfo.GetHeight());
  // Must be set before UpdateControlStates, which reads the check box and not m_pageInfo.
  CheckDlgButton(m_hWnd, ID_CROPMARKS, m_pageInfo.IsEnableDimension() ? BST_CHECKED : BST_UNCHECKED);
  fillPresets(GetDlgItem(m_hWnd, ID_PAPER));
  SelectPreset(ID_PAPER, m_pageInfo.GetWidth(), m_pageInfo.GetHeight());
  fillPresets(GetDlgItem(m_hWnd, ID_FINISH_PRESET));
  fillPresets(GetDlgItem(m_hWnd, ID_FRAME_PRESET));
  RefreshDerived();
  UCWComboBox layout(GetDlgItem(m_hWnd, ID_FRAME_LAYOUT));
  layout.ResetContent();
  layout.AddString(text(10033));
  layout.AddString(text(10034));
  layout.SetCurSel((m_pageInfo.GetPageMode() & QVPAGEMODE_EDGE_BY_SIZE) ? 0 : 1);
  // Selects the layout item again, this time from the margin bit. With neither layout bit set the
  // line above picks item 1, but item 0 is what remains.
  ApplyFrameLayout();
  UpdatePixelLabel();
  UpdateControlStates();
  m_apply = 1;
  return 1;
}

// Shows the values that can change along with the page size. With crop marks off the finish and
// frame heights are taken from the page height and the bleed shows 0, whatever m_pageInfo holds
// for them. Neither flag is set here, so that is up to the caller.
void CWPageInputCtrl::RefreshDerived() {
  const int dims = m_pageInfo.IsEnableDimension();
  ShowField(F_FINISH_W, m_pageInfo.GetTombowWidth());
  ShowField(F_FINISH_H, dims ? m_pageInfo.GetTombowHeight() : m_pageInfo.GetHeight());
  SelectPreset(ID_FINISH_PRESET, m_pageInfo.GetTombowWidth(), dims ? m_pageInfo.GetTombowHeight() : m_pageInfo.GetHeight());
  ShowField(F_FRAME_W, m_pageInfo.GetEdgeWidth());
  ShowField(F_FRAME_H, dims ? m_pageInfo.GetEdgeHeight() : m_pageInfo.GetHeight());
  SelectPreset(ID_FRAME_PRESET, m_pageInfo.GetEdgeWidth(), dims ? m_pageInfo.GetEdgeHeight() : m_pageInfo.GetHeight());
  ShowField(F_OFFSET_X, m_pageInfo.GetEdgeOffsetX());
  ShowField(F_OFFSET_Y, m_pageInfo.GetEdgeOffsetY());
  ShowField(F_HEAD, m_pageInfo.GetHeadMargin());
  ShowField(F_TAIL, m_pageInfo.GetTailMargin());
  ShowField(F_INNER, m_pageInfo.GetInnerMargin());
  ShowField(F_OUTER, m_pageInfo.GetOuterMargin());
  ShowField(F_BLEED, dims ? m_pageInfo.GetTombowDitch() : UCLength(0, 2, m_pageInfo.GetBaseResolution()));
}

// Switches between the two ways to describe the frame, by four margins or by size and offset. The
// mode bit in m_pageInfo decides, so it has to be changed before this is called. The fields of the
// group that appears are filled again, since the other group may have changed the frame meanwhile.
void CWPageInputCtrl::ApplyFrameLayout() {
  const bool margins = (m_pageInfo.GetPageMode() & QVPAGEMODE_EDGE_BY_MARGIN) != 0;
  for (int f : {F_HEAD, F_TAIL, F_INNER, F_OUTER}) {
    show(m_hWnd, kFields[f].edit, margins);
    show(m_hWnd, kFields[f].button, margins);
  }
  for (int f : {F_FRAME_W, F_FRAME_H, F_OFFSET_X, F_OFFSET_Y}) {
    show(m_hWnd, kFields[f].edit, !margins);
    show(m_hWnd, kFields[f].button, !margins);
  }
  // Saved and put back instead of cleared: OnCommand and Refresh call this with notices already
  // held back, and a plain 0 would let them through too early.
  const int suppress = m_suppress;
  m_suppress = 1;
  if (margins) {
    ShowField(F_HEAD, m_pageInfo.GetHeadMargin());
    ShowField(F_TAIL, m_pageInfo.GetTailMargin());
    ShowField(F_INNER, m_pageInfo.GetInnerMargin());
    ShowField(F_OUTER, m_pageInfo.GetOuterMargin());
  } else {
    ShowField(F_FRAME_W, m_pageInfo.GetEdgeWidth());
    ShowField(F_FRAME_H, m_pageInfo.IsEnableDimension() ? m_pageInfo.GetEdgeHeight() : m_pageInfo.GetHeight());
    ShowField(F_OFFSET_X, m_pageInfo.GetEdgeOffsetX());
    ShowField(F_OFFSET_Y, m_pageInfo.GetEdgeOffsetY());
  }
  m_suppress = suppress;
  // The captions are consecutive strings: 10037 to 10040 for margins, 10041 to 10044 for size and
  // offset, in the order of kLayoutLabels.
  for (int i = 0; i < 4; ++i) SetDlgItemTextA(m_hWnd, kLayoutLabels[i], text((margins ? 10037 : 10041) + i));
  UCWComboBox(GetDlgItem(m_hWnd, ID_FRAME_LAYOUT)).SetCurSel(margins ? 1 : 0);
}

// Works from what is typed in the resolution box, which may differ from the page's base resolution
// until Validate accepts it. If there is no edit or its text is no number, valid is 0 and
// PresetResolution settles the value.
int CWPageInputCtrl::ResolutionForPresets() {
  int value = 0;
  const int valid = m_resolutionEdit.IsValid() ? m_resolutionEdit.GetInt(value, 0) : 0;
  return PresetResolution(value, valid);
}

// SetCurSel from code sends no CBN_SELCHANGE, so selecting the matching item does not run the
// preset handling in OnCommand.
void CWPageInputCtrl::SelectPreset(int box, const UCLength &w, const UCLength &h) {
  UCWComboBox(GetDlgItem(m_hWnd, box)).SetCurSel(MatchPagePreset(w, h, ResolutionForPresets()));
}

void CWPageInputCtrl::UpdatePixelLabel() {
  const int dpi = ResolutionForPresets();
  UCString format = text(10045), shown;
  shown.Format(format, m_pageInfo.GetWidth().GetAsPixel(dpi), m_pageInfo.GetHeight().GetAsPixel(dpi));
  SetDlgItemTextA(m_hWnd, ID_PIXELS, shown);
}

// SendMessageA returns after the parent has handled the notice, so the parent may read m_pageInfo
// during the call. For that reason the callers finish their updates and release m_suppress first.
// The sender's window goes along in lParam.
void CWPageInputCtrl::Notify() {
  if (m_suppress) return;
  if (HWND parent = ::GetParent(m_hWnd)) SendMessageA(parent, QVWM_PANECHANGED, 1, reinterpret_cast<LPARAM>(m_hWnd));
}

int CWPageInputCtrl::CropMarksChecked() const { return IsDlgButtonChecked(m_hWnd, ID_CROPMARKS) == BST_CHECKED; }

int CWPageInputCtrl::HasFocus(int field) const { return ::GetFocus() == static_cast<HWND>(m_edits[field]); }

// Derives the state of the controls from the options and the crop-mark box. With OPT_READONLY and
// OPT_SIZE both set, width and height stay enabled but read-only, so their text can still be
// selected, while their slider buttons go off.
void CWPageInputCtrl::UpdateControlStates() {
  const bool r = m_options & OPT_READONLY, s = m_options & OPT_SIZE, e = m_options & OPT_RESOLUTION;
  const bool c = CropMarksChecked();
  enable(m_hWnd, ID_RESOLUTION, e && !r);
  // The inner edit is switched separately, in step with its box.
  if (m_resolutionEdit.IsValid()) ::EnableWindow(m_resolutionEdit, e && !r);
  enable(m_hWnd, ID_COLOUR, !r);
  // The unit stays selectable even when the pane is read only.
  enable(m_hWnd, ID_UNIT, true);
  for (int f : {F_WIDTH, F_HEIGHT}) {
    ::EnableWindow(m_edits[f], s);
    SendMessageA(m_edits[f], EM_SETREADONLY, !s || r, 0);
    ::EnableWindow(m_buttons[f], s && !r);
  }
  enable(m_hWnd, ID_PAPER, s && !r);
  // Relies on the enum order: everything from F_FINISH_W on belongs to the crop marks.
  for (int f = F_FINISH_W; f < F_COUNT; ++f) {
    ::EnableWindow(m_edits[f], c);
    SendMessageA(m_edits[f], EM_SETREADONLY, r, 0);
    ::EnableWindow(m_buttons[f], c && !r);
  }
  for (int id : {int(ID_FINISH_PRESET), int(ID_FRAME_PRESET), int(ID_FRAME_LAYOUT)}) enable(m_hWnd, id, c && !r);
  // Must not depend on the box's own state, or crop marks once switched off could not be switched
  // on again.
  enable(m_hWnd, ID_CROPMARKS, !r);
}

// Shows m_pageInfo again after it was changed from outside, without setting up the fields anew.
// Notices are held back for the whole run, and the parent gets a single one at the end. Before the
// window exists there is nothing to do.
void CWPageInputCtrl::Refresh() {
  if (!IsValid()) return;
  m_apply = 0;
  m_suppress = 1;
  int chosen = 0;
  for (int i = 0; i < 5; ++i)
    if (kResolutions[i] == static_cast<int>(m_pageInfo.GetBaseResolution())) chosen = i;
  m_resolution.SetCurSel(chosen);
  m_resolutionEdit.SetInt(static_cast<int>(m_pageInfo.GetBaseResolution()));
  UCWComboBox(GetDlgItem(m_hWnd, ID_COLOUR)).SetCurSel((m_pageInfo.GetPageMode() & QVPAGEMODE_BITS_2) ? 0 : 1);
  int unitItem = 0;
  for (int i = 0; i < 5; ++i)
    if (kUnitCodes[i] == m_pageInfo.GetUnit()) unitItem = i;
  UCWComboBox(GetDlgItem(m_hWnd, ID_UNIT)).SetCurSel(unitItem);
  m_unit = m_pageInfo.GetUnit();
  // Unit and resolution go to the edits before the new lengths are shown in them.
  for (int f = 0; f < F_COUNT; ++f) {
    m_edits[f].SetUnit(m_unit);
    m_edits[f].SetResolution(m_pageInfo.GetBaseResolution());
  }
  ShowField(F_WIDTH, m_pageInfo.GetWidth());
  ShowField(F_HEIGHT, m_pageInfo.GetHeight());
  CheckDlgButton(m_hWnd, ID_CROPMARKS, m_pageInfo.IsEnableDimension() ? BST_CHECKED : BST_UNCHECKED);
  SelectPreset(ID_PAPER, m_pageInfo.GetWidth(), m_pageInfo.GetHeight());
  RefreshDerived();
  ApplyFrameLayout();
  UpdatePixelLabel();
  UpdateControlStates();
  m_apply = 1;
  m_suppress = 0;
  Notify();
}

// Recognises the length edits; the slider buttons and the other controls give -1.
int CWPageInputCtrl::FieldOfControl(int id) const {
  for (int f = 0; f < F_COUNT; ++f)
    if (kFields[f].edit == id) return f;
  return -1;
}

// Does for a width or height set by slider what OnCommand does for a typed one: the page is
// aligned and the dependent fields are shown again. The other fields need nothing here; their
// values reach the page through EN_CHANGE.
void CWPageInputCtrl::OnSliderChanged(int field) {
  if (field != F_WIDTH && field != F_HEIGHT) return;
  m_pageInfo.SetAlignPageSize();
  m_apply = 1;
  m_suppress = 1;
  RefreshDerived();
  SelectPreset(ID_PAPER, m_pageInfo.GetWidth(), m_pageInfo.GetHeight());
  m_suppress = 0;
  Notify();
}

// Changes how lengths are shown, not the lengths: a width of 257 mm reads 25.7 in cm. Selecting
// the current unit again returns without a notice.
void CWPageInputCtrl::OnUnitChanged() {
  const int item = UCWComboBox(GetDlgItem(m_hWnd, ID_UNIT)).GetCurSel();
  if (item < 0 || item >= 5) return;
  const int unit = kUnitCodes[item];
  if (unit == m_pageInfo.GetUnit()) return;
  // Keeps the converted text from being read back over the stored lengths.
  m_apply = 0;
  m_suppress = 1;
  m_unit = unit;
  m_pageInfo.SetUnit(unit);
  for (int f = 0; f < F_COUNT; ++f) m_edits[f].SetUnit(unit);
  ShowField(F_WIDTH, m_pageInfo.GetWidth());
  ShowField(F_HEIGHT, m_pageInfo.GetHeight());
  RefreshDerived();
  m_apply = 1;
  m_suppress = 0;
  Notify();
}

// Sorts notifications by length edit first, then by box selection, then the crop-mark box. The
// resolution edit comes last and is recognised by focus, not by id.
void CWPageInputCtrl::OnCommand(int id, int code) {
  const int field = FieldOfControl(id);
  if (field >= 0) {
    CLengthEdit &edit = m_edits[field];
    // On leaving a field its value is set again so that the text takes the edit's own form. Text
    // that does not parse stays as typed. m_apply is 0 meanwhile, since the value is not a new
    // entry.
    if (code == EN_KILLFOCUS) {
      UCLength l;
      if (edit.GetLength(l, 0)) {
        const int apply = m_apply;
        m_apply = 0;
        edit.SetLength(l);
        m_apply = apply;
      }
      return;
    }
    if (code != EN_CHANGE) return;
    UCLength l;
    const int parsed = edit.GetLength(l, 0);
    switch (field) {
      case F_WIDTH:
      case F_HEIGHT: {
        // Tells typing from a change made by code. When a paper preset or slider sets the size,
        // its own handler shows the dependent fields.
        const int typing = HasFocus(F_WIDTH) || HasFocus(F_HEIGHT);
        // A focused field is stored even while m_apply is 0.
        if (parsed && (m_apply || HasFocus(field))) {
          if (field == F_WIDTH) m_pageInfo.SetWidth(l);
          else m_pageInfo.SetHeight(l);
        }
        if (typing) {
          m_pageInfo.SetAlignPageSize();
          // Showing the dependent fields raises changes of their own; with notices held back the
          // parent hears once, from the Notify below.
          const int suppress = m_suppress;
          m_suppress = 1;
          RefreshDerived();
          m_suppress = suppress;
        }
        // Runs for unparsable text too and then matches the last size stored.
        SelectPreset(ID_PAPER, m_pageInfo.GetWidth(), m_pageInfo.GetHeight());
        UpdatePixelLabel();
        Notify();
        return;
      }
      case F_FINISH_W:
      case F_FINISH_H:
        if (m_apply && parsed) {
          if (field == F_FINISH_W) m_pageInfo.SetTombowWidth(l);
          else m_pageInfo.SetTombowHeight(l);
          // The margins shown depend on the finish size, so they are shown again after it changes.
          // In the other layout these fields are hidden.
          if (m_pageInfo.GetPageMode() & QVPAGEMODE_EDGE_BY_MARGIN) {
            const int suppress = m_suppress;
            m_suppress = 1;
            ShowField(F_HEAD, m_pageInfo.GetHeadMargin());
            ShowField(F_TAIL, m_pageInfo.GetTailMargin());
            ShowField(F_INNER, m_pageInfo.GetInnerMargin());
            ShowField(F_OUTER, m_pageInfo.GetOuterMargin());
            m_suppress = suppress;
          }
        }
        SelectPreset(ID_FINISH_PRESET, m_pageInfo.GetTombowWidth(), m_pageInfo.GetTombowHeight());
        Notify();
        return;
      case F_FRAME_W:
      case F_FRAME_H:
        // The margins layout hides these fields; only the margins write back there.
        if (m_apply && parsed && !(m_pageInfo.GetPageMode() & QVPAGEMODE_EDGE_BY_MARGIN)) {
          if (field == F_FRAME_W) m_pageInfo.SetEdgeWidth(l);
          else m_pageInfo.SetEdgeHeight(l);
        }
        SelectPreset(ID_FRAME_PRESET, m_pageInfo.GetEdgeWidth(), m_pageInfo.GetEdgeHeight());
        Notify();
        return;
      case F_OFFSET_X:
      case F_OFFSET_Y:
        if (m_apply && parsed && (m_pageInfo.GetPageMode() & QVPAGEMODE_EDGE_BY_SIZE)) {
          if (field == F_OFFSET_X) m_pageInfo.SetEdgeOffsetX(l);
          else m_pageInfo.SetEdgeOffsetY(l);
        }
        Notify();
        return;
      case F_BLEED:
        if (m_apply && parsed) m_pageInfo.SetTombowDitch(l);
        Notify();
        return;
      // Left over here are the four margins. A field added to the enum without its own case would
      // land here and be stored as the outer margin. In the size layout the margins are hidden,
      // and a change ends without a store or a notice.
      default:
        if (!(m_pageInfo.GetPageMode() & QVPAGEMODE_EDGE_BY_MARGIN)) return;
        if (m_apply && parsed) {
          if (field == F_HEAD) m_pageInfo.SetHeadMargin(l);
          else if (field == F_TAIL) m_pageInfo.SetTailMargin(l);
          else if (field == F_INNER) m_pageInfo.SetInnerMargin(l);
          else m_pageInfo.SetOuterMargin(l);
        }
        Notify();
        return;
    }
  }
  if (code == CBN_SELCHANGE) {
    const int item = UCWComboBox(GetDlgItem(m_hWnd, id)).GetCurSel();
    switch (id) {
      case ID_PAPER: {
        m_suppress = 1;
        const PAGEPRESET &p = PagePreset(item);
        // The item PAGEPRESET_OTHER keeps the current sizes. A listed paper can bring its own
        // finish, frame and bleed, which is why RefreshDerived follows.
        if (item >= 0 && item < PAGEPRESET_OTHER) m_pageInfo.SetPaperType(p.paperType, 0);
        const int apply = m_apply;
        m_apply = 0;
        ShowField(F_WIDTH, m_pageInfo.GetWidth());
        ShowField(F_HEIGHT, m_pageInfo.GetHeight());
        RefreshDerived();
        m_apply = apply;
        UpdatePixelLabel();
        m_suppress = 0;
        Notify();
        return;
      }
      case ID_FINISH_PRESET:
      case ID_FRAME_PRESET: {
        m_suppress = 1;
        if (item >= 0 && item < PAGEPRESET_OTHER) {
          const PAGEPRESET &p = PagePreset(item);
          const double dpi = m_pageInfo.GetBaseResolution();
          // The preset table is in millimetres, hence unit code 2, whatever unit the pane shows.
          const UCLength w(p.widthMm, 2, dpi), h(p.heightMm, 2, dpi);
          if (id == ID_FINISH_PRESET) {
            m_pageInfo.SetTombowWidth(w);
            m_pageInfo.SetTombowHeight(h);
          } else {
            m_pageInfo.SetEdgeWidth(w);
            m_pageInfo.SetEdgeHeight(h);
          }
        }
        const int apply = m_apply;
        m_apply = 0;
        if (id == ID_FINISH_PRESET) {
          ShowField(F_FINISH_W, m_pageInfo.GetTombowWidth());
          ShowField(F_FINISH_H, m_pageInfo.GetTombowHeight());
        } else {
          ShowField(F_FRAME_W, m_pageInfo.GetEdgeWidth());
          ShowField(F_FRAME_H, m_pageInfo.GetEdgeHeight());
        }
        // Both finish and frame size bear on the margins, so these are shown again for either box.
        ShowField(F_HEAD, m_pageInfo.GetHeadMargin());
        ShowField(F_TAIL, m_pageInfo.GetTailMargin());
        ShowField(F_INNER, m_pageInfo.GetInnerMargin());
        ShowField(F_OUTER, m_pageInfo.GetOuterMargin());
        m_apply = apply;
        // The changes above run SelectPreset, which picks an item by size. Choosing the last item
        // while the sizes match a listed preset would jump back to that preset without this line.
        UCWComboBox(GetDlgItem(m_hWnd, id)).SetCurSel(item);
        m_suppress = 0;
        Notify();
        return;
      }
      case ID_UNIT: OnUnitChanged(); return;
      case ID_FRAME_LAYOUT:
        m_suppress = 1;
        // ApplyFrameLayout reads the bit, so it is set first.
        m_pageInfo.ModifyPageMode(kEdgeBits, item == 1 ? QVPAGEMODE_EDGE_BY_MARGIN : QVPAGEMODE_EDGE_BY_SIZE);
        ApplyFrameLayout();
        m_suppress = 0;
        Notify();
        return;
      case ID_COLOUR:
        m_pageInfo.ModifyPageMode(QVPAGEMODE_BITS_MASK, item == 0 ? QVPAGEMODE_BITS_2 : QVPAGEMODE_BITS_32);
        Notify();
        return;
      default: break;
    }
  }
  if (id == ID_CROPMARKS && code == BN_CLICKED) {
    m_suppress = 1;
    // Set before the rest because RefreshDerived shows heights and bleed by this flag. A listed
    // paper is then applied again, while a free size is only aligned.
    m_pageInfo.EnableDimension(CropMarksChecked());
    const int item = UCWComboBox(GetDlgItem(m_hWnd, ID_PAPER)).GetCurSel();
    if (item >= 0 && item < PAGEPRESET_OTHER) m_pageInfo.SetPaperType(PagePreset(item).paperType, 0);
    else m_pageInfo.SetAlignPageSize();
    const int apply = m_apply;
    m_apply = 0;
    RefreshDerived();
    m_apply = apply;
    SelectPreset(ID_PAPER, m_pageInfo.GetWidth(), m_pageInfo.GetHeight());
    m_suppress = 0;
    // The crop-mark fields are enabled or disabled by the box just clicked.
    UpdateControlStates();
    Notify();
    return;
  }
  // The focus test lets typing through and skips numbers set by Refresh or Validate. Only the
  // fields' resolution changes here; the page keeps its own until Validate.
  if (m_resolutionEdit.IsValid() && code == EN_CHANGE && ::GetFocus() == static_cast<HWND>(m_resolutionEdit)) {
    const int dpi = ResolutionForPresets();
    for (CLengthEdit &e : m_edits) e.SetResolution(dpi);
  }
}

// Checks in two passes and stops at the first refusal. Any return of 0 leaves m_pageInfo as it was
// on entry, though a field may have been corrected on screen.
int CWPageInputCtrl::Validate(HWND owner) {
  if (m_options & OPT_READONLY) return 1;
  if (!owner) owner = ::GetParent(m_hWnd);
  PAGEINPUTVALUES v;
  int resolution = 0;
  if (!m_resolutionEdit.GetInt(resolution, 1)) return 0;
  v.resolution = resolution;
  v.colour = UCWComboBox(GetDlgItem(m_hWnd, ID_COLOUR)).GetCurSel() == 0 ? 0 : 1;
  v.widthValid = m_edits[F_WIDTH].GetLength(v.width, 1);
  v.heightValid = m_edits[F_HEIGHT].GetLength(v.height, 1);
  v.cropMarks = CropMarksChecked();
  v.byMargins = UCWComboBox(GetDlgItem(m_hWnd, ID_FRAME_LAYOUT)).GetCurSel() == 1;
  const int item = UCWComboBox(GetDlgItem(m_hWnd, ID_UNIT)).GetCurSel();
  // With no unit selected GetCurSel gives -1, and the page's unit stands in.
  v.unit = item >= 0 && item < 5 ? kUnitCodes[item] : m_pageInfo.GetUnit();
  // The size checks come before the crop-mark fields are read.
  PAGEINPUTREFUSAL why;
  QVPageInfo checked = m_pageInfo;
  PAGEINPUTVALUES sizes = v;
  // The first pass runs as if crop marks were off, so a wrong page size is reported before an
  // unreadable crop-mark field can end the check.
  sizes.cropMarks = 0;
  int accepted = CheckPageInput(sizes, checked, why);
  if (accepted && v.cropMarks) {
    auto read = [this](int f, UCLength &out) { return m_edits[f].GetLength(out, 1); };
    if (!read(F_FINISH_W, v.finishWidth) || !read(F_FINISH_H, v.finishHeight)) return 0;
    // Only the group of the selected layout is read; unreadable text in the hidden one does not
    // block acceptance.
    if (!v.byMargins) {
      if (!read(F_FRAME_W, v.frameWidth) || !read(F_FRAME_H, v.frameHeight) || !read(F_OFFSET_X, v.offsetX) ||
          !read(F_OFFSET_Y, v.offsetY))
        return 0;
    } else if (!read(F_HEAD, v.head) || !read(F_TAIL, v.tail) || !read(F_INNER, v.inner) || !read(F_OUTER, v.outer)) {
      return 0;
    }
    if (!read(F_BLEED, v.bleed)) return 0;
    // Starts again from the page, because the first pass worked on this copy with crop marks off.
    checked = m_pageInfo;
    accepted = CheckPageInput(v, checked, why);
  }
  if (accepted) {
    m_pageInfo = checked;
    return 1;
  }
  // A refused resolution is replaced by the one the check proposes, with a beep and no alert. The
  // user sees the new number and has to confirm again.
  if (why.field == PAGEINPUT_RESOLUTION) {
    m_resolutionEdit.SetInt(why.resolution);
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  if (why.field == PAGEINPUT_WIDTH || why.field == PAGEINPUT_HEIGHT) {
    // At 72 dpi the 256 pixels come to 256 / 72 * 25.4, about 90.3 mm. The field is corrected
    // before the alert opens, so the new value is visible behind it.
    const int f = why.field == PAGEINPUT_WIDTH ? F_WIDTH : F_HEIGHT;
    // In the field's own unit: 256 pixels at the entered resolution, not the field's.
    m_edits[f].SetLength(UCLength(why.length.GetAs(2), 2, why.length.GetResolution()));
  }
  if (why.alertId) {
    UCAlert alert;
    alert.SetAlertID(why.alertId, 0);
    alert.doAlert(owner);
  }
  return 0;
}

BOOL CWPageInputCtrl::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                           DWORD mapId) {
  if (hwnd == m_hWnd && mapId == 0) {
    switch (msg) {
      // Falls through to the base class after OnCommand, which therefore sees the command as well.
      case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        break;
      case WM_SIZE:
        // The count is 0 until DataToControls has added the controls, so sizes sent during
        // creation are ignored. A minimised window has no useful area to lay out.
        if (wParam != SIZE_MINIMIZED && m_resize.GetCount() > 0) m_resize.Layout();
        break;
      // The slider is found by the window handle in lParam. The message ends here and is not
      // passed to the base class.
      case UCW_POPUPSLIDER_NOTIFY: {
        if (HIWORD(wParam) == UCWPS_CHANGED)
          for (int f = 0; f < F_COUNT; ++f)
            if (reinterpret_cast<HWND>(lParam) == static_cast<HWND>(m_sliders[f])) OnSliderChanged(f);
        result = 0;
        return TRUE;
      }
      default: break;
    }
  }
  return UCWModelessDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
}
