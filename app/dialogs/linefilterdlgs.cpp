/*
 * Connects the controls of the two line filter dialogs to the fields of the filter's record
 * through tables of control ids and member pointers. CWLineFilterDlg walks those tables to create,
 * fill and read the controls, and the two concrete dialogs add their tables and special cases
 * through InUse, OwnRefresh and OwnCommand. A typed or slid value reaches Edited, which stores it,
 * lets OwnCommand adjust related flags and then has Stored recompute the view. While m_updating is
 * set, notifications are not taken as user changes, so filling the controls does not write back to
 * the record.
 */
#include "app/dialogs/linefilterdlgs.h"

#include <cmath>

#include "app/controls/basecontrol.h"
#include "app/controls/popupwindow.h"
#include "app/dialogs/dialogitems.h"
#include "app/palettes/propertyfilterview.h"
#include "app/palettes/propertypalette.h"
#include "app/windows/basewindow.h"
#include "common/window/ucwcombobox.h"
#include "core/documents/qvlengthrange.h"
#include "core/plugins/qvfilterlines.h"
#include "platform/res/qvres.h"

namespace {

// Ids that both dialogs use. kOverSampling is a row of the check table in the speed line dialog
// but is handled by OwnCommand in the focus line dialog.
enum : int { kColour = 1258, kLevel = 1259, kOverSampling = 1559, kClearLayer = 1274, kOthers = 2107, kRandom = 3 };

// Upper limit of the spread edits; Spread gives them 0 as lower limit and default.
constexpr double kSpread = 4.0;

using CL = QVFilterCLData;
using SL = QVFilterSLData;

// A table row sets exactly one of its three member pointers: length, decimal or integer. The
// dialog tests them in that order to choose the edit's type and the field to read, so a row with
// none set would end in a null decimal pointer.
template <class Data>
LINEFILTEREDIT<Data> Length(int id, int slider, UCLength Data::*field, double high, double low, double def) {
  return LINEFILTEREDIT<Data>{id, slider, field, nullptr, nullptr, high, low, def, nullptr, 0};
}

// When use is given, a value above 0 turns that flag on and ticks useBox, and the edit is checked
// on leaving only while the flag is set. Without it the edit is an ordinary number.
template <class Data>
LINEFILTEREDIT<Data> Decimal(int id, int slider, double Data::*field, double high, double low, double def,
                             int32_t Data::*use = nullptr, int useBox = 0) {
  return LINEFILTEREDIT<Data>{id, slider, nullptr, field, nullptr, high, low, def, use, useBox};
}

template <class Data>
LINEFILTEREDIT<Data> Spread(int id, int slider, double Data::*field, int32_t Data::*use, int useBox) {
  return Decimal<Data>(id, slider, field, kSpread, 0, 0, use, useBox);
}

}  // namespace

template <class Data>
CWLineFilterDlg<Data>::CWLineFilterDlg(CPropertyView *owner, std::vector<LINEFILTEREDIT<Data>> edits,
                                       std::vector<LINEFILTERCHECK<Data>> checks, std::vector<int32_t> tools)
    : CPropertySnapshotDlg(owner),
      view(dynamic_cast<CPropertyFilterView *>(owner)),
      m_edits(std::move(edits)),
      m_checks(std::move(checks)),
      m_tools(std::move(tools)) {
  // Both vectors get one slot per row, with a null in the one that does not apply, so an index
  // into m_edits is valid in all three. The first focus line row is a length, so m_numbers[0] is
  // null and m_lengths[0] is set. The loop reads m_edits because the parameter has been moved
  // from.
  for (size_t i = 0; i < m_edits.size(); ++i) {
    m_numbers.push_back(m_edits[i].length ? nullptr : std::make_unique<CValueEdit>());
    m_lengths.push_back(m_edits[i].length ? std::make_unique<CLengthValueEdit>() : nullptr);
  }
}

// The cast goes across from the filter view to the view that holds this record type. It gives null
// when there is no view or the view belongs to another record type, so callers that can run in
// that state test the result.
template <class Data>
Data *CWLineFilterDlg<Data>::Record() const {
  auto *lines = dynamic_cast<CPropertyLineView<Data> *>(view);
  return lines ? lines->FilterData() : nullptr;
}

template <class Data>
QVFilterLineBase *CWLineFilterDlg<Data>::Filter() const {
  return view ? dynamic_cast<QVFilterLineBase *>(view->GetFilter()) : nullptr;
}

// Returns null for an unknown id and also for the id of a length row, whose slot in m_numbers is
// empty.
template <class Data>
CValueEdit *CWLineFilterDlg<Data>::NumberEdit(int id) {
  for (size_t i = 0; i < m_edits.size(); ++i)
    if (m_edits[i].id == id) return m_numbers[i].get();
  return nullptr;
}

template <class Data>
CLengthValueEdit *CWLineFilterDlg<Data>::LengthEdit(int id) {
  for (size_t i = 0; i < m_edits.size(); ++i)
    if (m_edits[i].id == id) return m_lengths[i].get();
  return nullptr;
}

template <class Data>
void CWLineFilterDlg<Data>::AttachControls() {
  for (size_t i = 0; i < m_edits.size(); ++i) {
    if (m_numbers[i]) AttachControl(m_edits[i].id, *m_numbers[i]);
    if (m_lengths[i]) AttachControl(m_edits[i].id, *m_lengths[i]);
  }
}

template <class Data>
int CWLineFilterDlg<Data>::DataToControls() {
  // Giving the edits their ranges may send notifications; they must not be stored as input.
  // UpdateControls sets the flag back to 0 once the record is shown.
  m_updating = 1;
  for (size_t i = 0; i < m_edits.size(); ++i) {
    const LINEFILTEREDIT<Data> &e = m_edits[i];
    if (m_lengths[i]) {
      m_lengths[i]->InitFromLengthRange(m_hWnd, e.slider, QVLengthRange(600, 2, e.maximum, e.minimum, e.defaultValue), 0);
    } else if (e.integer) {
      m_numbers[i]->InitInt(m_hWnd, e.slider, static_cast<int>(e.maximum), static_cast<int>(e.minimum),
                            static_cast<int>(e.defaultValue), 0, VALUE_UNIT_NONE);
    } else {
      // Angle rows are recognised by their maximum alone: 50.0 is the focus line interval 2562 and
      // 359.9 the speed line angle 2074. A new decimal row with either maximum would get the same
      // unit text. Length rows with a maximum of 50 have already taken the first branch.
      const int angle = e.maximum == 50.0 || e.maximum == 359.9;
      m_numbers[i]->InitDoubleRange(m_hWnd, e.slider, DoubleRange(e.maximum, e.minimum, e.defaultValue), 0,
                                    angle ? VALUE_UNIT_TEXT1 : VALUE_UNIT_NONE, "%.1f", 1);
    }
  }
  UCWComboBox levels(GetDlgItem(m_hWnd, kLevel));
  // The row number is used directly as the render level, both when showing and when storing it, so
  // the order of these texts matters.
  for (int id : {11355, 11356, 11357, 11364}) levels.AddString(PropertyString(id).GetStr());
  static const int kIcons[4] = {20061, 20062, 20115, 20126};
  // The icon table and m_toolButtons hold four entries, which caps the loop. The focus line dialog
  // uses all four and the speed line dialog the first three; icon and tool tip go by position.
  for (size_t i = 0; i < m_tools.size() && i < 4; ++i) {
    UCWFlatButton &b = m_toolButtons[i];
    b.Attach(GetDlgItem(m_hWnd, m_tools[i]));
    b.ModifyStyle(0, UCWFB_TOGGLE, 0);
    b.LoadIcon(kIcons[i], 0, qvResGetModule());
    b.SetToolTip(PropertyString(static_cast<int>(11358 + i)).GetStr(), 0, m_hWnd);
  }
  return CWPropertyDlg::DataToControls();
}

// Shows the whole record again without changing it. It runs with m_updating set, so the texts and
// ticks it writes do not come back as edits and cause a new drawing.
template <class Data>
void CWLineFilterDlg<Data>::UpdateControls() {
  Data *d = Record();
  QVFilterLineBase *f = Filter();
  if (!IsValid() || !d || !f) return;
  m_updating = 1;
  const int white = f->CanUseWhite();
  UCWComboBox colours(GetDlgItem(m_hWnd, kColour));
  colours.ResetContent();
  // Without white, the texts 11351 and 11354 are left out and three rows remain. Rows 0, 1 and 2
  // then mean colours 0, 2 and 3, whereas with white the row equals the colour. The list must
  // match ColorToIndex and IndexToColor, which translate with the same white flag.
  for (int id = 11350; id <= 11354; ++id)
    if (white || (id != 11351 && id != 11354)) colours.AddString(PropertyString(id).GetStr());
  colours.SetCurSel(QVFilterLineBase::ColorToIndex(d->Color, white));
  UCWComboBox(GetDlgItem(m_hWnd, kLevel)).SetCurSel(f->GetRenderLevel());
  // Edit modes count from 1, so the first tool button stands for mode 1.
  for (size_t i = 0; i < m_tools.size() && i < 4; ++i)
    m_toolButtons[i].SetCheck(f->GetEditMode() == static_cast<int>(i + 1), 1);
  for (size_t i = 0; i < m_edits.size(); ++i) {
    const LINEFILTEREDIT<Data> &e = m_edits[i];
    if (m_lengths[i])
      m_lengths[i]->SetLength(d->*e.length);
    else if (e.integer)
      m_numbers[i]->SetInt(d->*e.integer);
    else
      m_numbers[i]->SetDouble(d->*e.decimal);
  }
  for (const LINEFILTERCHECK<Data> &c : m_checks) CheckDlgItem(m_hWnd, c.id, d->*c.field);
  CheckDlgItem(m_hWnd, kClearLayer, d->ClearLayer);
  if (f->CanOverSampling()) CheckDlgItem(m_hWnd, kOverSampling, d->OverSampling);
  if (CPropertyPalette *palette = view->GetPalette()) CheckDlgItem(m_hWnd, kOthers, palette->GetShowImage());
  // Called before the flag is cleared, so what the derived dialog writes to its controls is
  // ignored as well.
  OwnRefresh();
  m_updating = 0;
}

// A row without a variation flag counts as in use. A spread row follows its flag, and counts as
// not in use when there is no record.
template <class Data>
int CWLineFilterDlg<Data>::InUse(const LINEFILTEREDIT<Data> &e) const {
  const Data *d = Record();
  return !e.use || (d && d->*e.use);
}

// Checks that the edits in use can be read and stops at the first that cannot. The values read
// here are dropped, because Edited has already stored the good ones. Skipping unused edits keeps a
// bad number in a switched-off spread from holding the user in the dialog.
template <class Data>
int CWLineFilterDlg<Data>::CanLeave() {
  for (size_t i = 0; i < m_edits.size(); ++i) {
    if (!InUse(m_edits[i])) continue;
    UCLength l;
    double v = 0;
    if (m_lengths[i] ? !m_lengths[i]->GetLength(l, 1) : !m_numbers[i]->GetDouble(v, 1)) return 0;
  }
  return 1;
}



template <class Data>
void CWLineFilterDlg<Data>::Stored() {
  if (view) view->Recompute(1);
}

// Takes a row of m_edits; the search by id recovers its index, which is needed to reach the
// matching control. A row from elsewhere could run past the end of the vectors.
template <class Data>
void CWLineFilterDlg<Data>::Edited(const LINEFILTEREDIT<Data> &e) {
  Data *d = Record();
  if (!d) return;
  size_t i = 0;
  while (i < m_edits.size() && m_edits[i].id != e.id) ++i;
  if (m_lengths[i]) {
    UCLength l;
    // Text that cannot be read, such as a half-typed number, leaves the record at its last good
    // value and draws nothing.
    if (!m_lengths[i]->GetLength(l, 0)) return;
    if (l == d->*e.length) return;
    d->*e.length = l;
  } else if (e.integer) {
    int v = 0;
    // An equal value stops here, so typing 12 over 12 in the line count does not render a second
    // time.
    if (!m_numbers[i]->GetInt(v, 0) || v == d->*e.integer) return;
    d->*e.integer = v;
  } else {
    double v = 0;
    if (!m_numbers[i]->GetDouble(v, 0) || v == d->*e.decimal) return;
    d->*e.decimal = v;
    // A spread above 0 turns its variation on; 0 leaves it as it is.
    if (e.use && v > 0) {
      // Typing 1.5 into edit 1360 sets UseDLength and ticks box 1254. CheckDlgItem is needed
      // because the record changed without a click on the box.
      d->*e.use = 1;
      CheckDlgItem(m_hWnd, e.useBox, 1);
    }
  }
  // Runs after the value is stored, since OwnCommand reads it from the record, and before Stored,
  // so the drawing already uses the flags it changes. The result is ignored: the edit counts as
  // handled either way.
  OwnCommand(e.id, EN_CHANGE);
  Stored();
}

// Makes the tool buttons behave as a group: the one whose number, counted from 1, equals tool is
// pressed and the others are released.
template <class Data>
void CWLineFilterDlg<Data>::SelectTool(int tool) {
  for (size_t i = 0; i < m_tools.size() && i < 4; ++i) m_toolButtons[i].SetCheck(static_cast<int>(i + 1) == tool, 1);
  if (view) view->SetEditMode(tool);
}

template <class Data>
BOOL CWLineFilterDlg<Data>::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                 DWORD map) {
  // The flat buttons get their reflected messages first; this step does not depend on m_updating,
  // so they keep working while the controls are being filled.
  if (ReflectToFlatButtons(hwnd, msg, wParam, lParam, result)) return TRUE;
  if (hwnd == m_hWnd && msg == WM_COMMAND && !m_updating) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    Data *d = Record();
    QVFilterLineBase *f = Filter();
    if (code == EN_CHANGE)
      for (const LINEFILTEREDIT<Data> &e : m_edits)
        if (e.id == id) {
          Edited(e);
          return TRUE;
        }
    if (d && f && code == BN_CLICKED) {
      for (const LINEFILTERCHECK<Data> &c : m_checks)
        if (c.id == id) {
          // The flag is written before OwnCommand runs, so a derived dialog sees the box's new
          // state, and the drawing follows last.
          d->*c.field = DlgItemChecked(m_hWnd, id);
          OwnCommand(id, code);
          Stored();
          return TRUE;
        }
      for (size_t i = 0; i < m_tools.size(); ++i)
        if (m_tools[i] == id) {
          // OwnCommand comes first so that flags which conflict with the tool are off before the
          // view enters its edit mode. Button 1267 is third in both tables and gives mode 3.
          OwnCommand(id, code);
          SelectTool(static_cast<int>(i + 1));
          return TRUE;
        }
      if (id == kClearLayer) {
        d->ClearLayer = DlgItemChecked(m_hWnd, id);
        // The setting is kept in two places, the record and the filter, and both must agree;
        // UpdateControls shows the record's copy.
        f->SetClearLayer(d->ClearLayer);
        return TRUE;
      }
      if (id == kOthers) {
        // This box belongs to the palette, not to the record: UpdateControls reads it back from
        // GetShowImage. So nothing is stored in the filter here.
        view->SetShowImage(DlgItemChecked(m_hWnd, id));
        return TRUE;
      }
      if (id == kRandom) {
        f->DefaultRandomize();
        Stored();
        return TRUE;
      }
    }
    if (d && f && code == CBN_SELCHANGE && id == kColour) {
      const int row = UCWComboBox(GetDlgItem(m_hWnd, kColour)).GetCurSel();
      const int32_t colour = QVFilterLineBase::IndexToColor(row, f->CanUseWhite());
      // Choosing the current colour again does not start a new drawing.
      if (colour != d->Color) {
        d->Color = colour;
        Stored();
      }
      return TRUE;
    }
    if (d && f && code == CBN_SELCHANGE && id == kLevel) {
      const int level = UCWComboBox(GetDlgItem(m_hWnd, kLevel)).GetCurSel();
      f->SetRenderLevel(level);
      // The palette is told as well as the filter, so both have the same level; a view without a
      // palette is allowed.
      if (CPropertyPalette *palette = view->GetPalette()) palette->SetRenderLevel(level);
      Stored();
      return TRUE;
    }
    // What the tables and shared controls did not take goes to the derived dialog. Here its result
    // counts: 0 passes the message on to the base class.
    if (d && f && OwnCommand(id, code)) return TRUE;
  }
  if (hwnd == m_hWnd && msg == QV_CONTROL_SENDNOTIFY && !m_updating) {
    // A slider writes its edit without an edit notification.
    const auto *sent = reinterpret_cast<const CONTROLNOTIFY *>(lParam);
    if (sent && sent->code == POPUPNOTIFY_CHANGED)
      for (const LINEFILTEREDIT<Data> &e : m_edits)
        if (e.slider == sent->id) {
          // Edited reads the value from the edit, which the slider has already written, so typing
          // and sliding share one path. Slider 100 of the focus lines leads to edit 1255.
          Edited(e);
          result = 0;
          return TRUE;
        }
  }
  return CWPropertyDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- focus lines

CWPropertyConcentrateDlg::CWPropertyConcentrateDlg(CPropertyView *owner)
    : CWLineFilterDlg<CL>(owner,
                          {Length<CL>(1255, 100, &CL::LineLength, 600, 1, 20),
                           Spread<CL>(1360, 101, &CL::DisturbLength, &CL::UseDLength, 1254),
                           Length<CL>(1077, 102, &CL::LineWidth, 10, 0, 0.25),
                           Spread<CL>(1024, 103, &CL::DisturbWidth, &CL::UseDWidth, 1257),
                           Decimal<CL>(2562, 104, &CL::Interval, 50.0, 0.5, 2.5),
                           Length<CL>(2559, 105, &CL::IntervalDist, 50, 0.1, 10),
                           Spread<CL>(2310, 106, &CL::DisturbInterval, &CL::UseDInterval, 2309),
                           Decimal<CL>(1023, 107, &CL::Curve, 100.0, -100.0, 0.0),
                           Spread<CL>(1027, 108, &CL::DisturbCurve, &CL::UseDCurve, 1234),
                           Length<CL>(2311, 109, &CL::Gap, 300, 0, 0),
                           Spread<CL>(2313, 110, &CL::DisturbGap, &CL::UseDGap, 2312),
                           Length<CL>(1048, 111, &CL::Distance, 150, 0, 10),
                           Length<CL>(2560, 112, &CL::AdjustCurve, 600, 1, 20)},
                          {{1254, &CL::UseDLength},
                           {1257, &CL::UseDWidth},
                           {2309, &CL::UseDInterval},
                           {1234, &CL::UseDCurve},
                           {2312, &CL::UseDGap},
                           {1261, &CL::UseDDistance},
                           {2561, &CL::UseAdjustCurve},
                           {1263, &CL::UseInLine},
                           {1085, &CL::UseOutLine}},
                          {1192, 1265, 1267, 1269}) {}

int CWPropertyConcentrateDlg::InUse(const LINEFILTEREDIT<CL> &e) const {
  const CL *d = Record();
  if (!d) return 1;
  // Of the two interval edits, only the one of the chosen kind is checked. The distance 1048 and
  // the curve length 2560 have no variation flag in the table, so without these cases the base
  // class would check them even while their boxes are off.
  if (e.id == 2562) return d->UseIntervalAngle != 0;
  if (e.id == 2559) return d->UseIntervalAngle == 0;
  if (e.id == 1048) return d->UseDDistance != 0;
  if (e.id == 2560) return d->UseAdjustCurve != 0;
  return CWLineFilterDlg<CL>::InUse(e);
}

void CWPropertyConcentrateDlg::OwnRefresh() {
  // There is no null test because UpdateControls, the caller, has already found the record.
  const CL *d = Record();
  ::CheckRadioButton(m_hWnd, 2556, 2563, d->UseIntervalAngle ? 2556 : 2563);
}

// Reached from three places: Edited after a value is stored, the table loops after a box or tool
// click, and the end of the message handler. Only the last uses the result, so the changes for the
// first two are side effects on record and controls.
int CWPropertyConcentrateDlg::OwnCommand(int id, int code) {
  CL *d = Record();
  QVFilterLineBase *f = Filter();
  if (!d || !f) return 0;
  if (code == EN_CHANGE) {
    // Typing an interval chooses its kind; a distance turns the random distance on.
    if (id == 2562 || id == 2559) {
      d->UseIntervalAngle = id == 2562;
      ::CheckRadioButton(m_hWnd, 2556, 2563, id == 2562 ? 2556 : 2563);
    }
    // A distance of 0 leaves the box as it is. InitLagTable is called with the new distance and
    // the flag both in the record.
    if (id == 1048 && d->Distance.GetData() > 0) {
      d->UseDDistance = 1;
      CheckDlgItem(m_hWnd, 1261, 1);
      d->InitLagTable();
    }
    if (id == 2560) {
      d->UseAdjustCurve = 1;
      CheckDlgItem(m_hWnd, 2561, 1);
    }
    return 1;
  }
  if (code != BN_CLICKED) return 0;
  // The check table has already written the box's state to UseDDistance, so this runs when the box
  // was just ticked, not when it was cleared.
  if (id == 1261 && d->UseDDistance) d->InitLagTable();
  if (id == 1267 || id == 1269) {
    // The line lag tools edit the lags themselves: no random distance with them.
    d->UseDDistance = 0;
    CheckDlgItem(m_hWnd, 1261, 0);
  }
  if (id == 2556 || id == 2563) {
    d->UseIntervalAngle = id == 2556;
    // The radios are in no table, so the redraw that table controls get from the message handler
    // has to be started here.
    Stored();
    return 1;
  }
  if (id == kOverSampling) {
    d->OverSampling = DlgItemChecked(m_hWnd, id);
    f->SetModify(1);
    return 1;
  }
  return 0;
}

// ---- speed lines

CWPropertyStreamDlg::CWPropertyStreamDlg(CPropertyView *owner)
    : CWLineFilterDlg<SL>(owner,
                          {LINEFILTEREDIT<SL>{1256, 100, nullptr, nullptr, &SL::LineCount, 300, 1, 8, nullptr, 0},
                           Length<SL>(1255, 101, &SL::LineLength, 600, 1, 30),
                           Spread<SL>(1360, 102, &SL::DisturbLength, &SL::UseDLength, 1254),
                           Length<SL>(1077, 103, &SL::LineWidth, 10, 0, 0.25),
                           Spread<SL>(1024, 104, &SL::DisturbWidth, &SL::UseDWidth, 1257),
                           Decimal<SL>(2074, 105, &SL::Angle, 359.9, 0.0, 0.0),
                           Spread<SL>(1025, 106, &SL::DisturbAngle, &SL::UseDAngle, 1260),
                           Length<SL>(1020, 107, &SL::LineLag, 150, 0, 0),
                           Decimal<SL>(1023, 108, &SL::Curve, 100.0, -100.0, 0.0),
                           Spread<SL>(1027, 109, &SL::DisturbCurve, &SL::UseDCurve, 1234),
                           Length<SL>(1021, 110, &SL::CenterLength, 50, 0, 2),
                           Spread<SL>(1028, 111, &SL::DisturbCenterLength, &SL::UseDCenterLine, 1262)},
                          {{1254, &SL::UseDLength},
                           {1257, &SL::UseDWidth},
                           {1260, &SL::UseDAngle},
                           {1234, &SL::UseDCurve},
                           {1262, &SL::UseDCenterLine},
                           {2561, &SL::UseAdjustCurve},
                           {1263, &SL::UseInLine},
                           {1085, &SL::UseOutLine},
                           {kOverSampling, &SL::OverSampling}},
                          {1192, 1265, 1267}) {}

void CWPropertyStreamDlg::OwnRefresh() {
  const SL *d = Record();
  // The position in the array is the ArrangeType: 2307 is 0, 2306 is 1 and 2308 is 2. The ids are
  // not in that order, so the mapping cannot be computed from them; OwnCommand repeats it in
  // reverse.
  const int radios[3] = {2307, 2306, 2308};
  for (int i = 0; i < 3; ++i) CheckDlgItem(m_hWnd, radios[i], d->ArrangeType == i);
  if (CValueEdit *angle = NumberEdit(2074)) {
    angle->SetSliderPageStep(100);
    angle->SetSliderLineStep(10);
  }
}

int CWPropertyStreamDlg::OwnCommand(int id, int code) {
  SL *d = Record();
  // Value changes need nothing special here: EN_CHANGE returns 0, which Edited ignores.
  if (!d || code != BN_CLICKED) return 0;
  if (id == 2307 || id == 2306 || id == 2308) {
    d->ArrangeType = id == 2307 ? 0 : id == 2306 ? 1 : 2;
    OwnRefresh();
    Stored();
    return 1;
  }
  if (id == 5) {
    // Sets the lags of the table to 0 and draws again, since this button is not in the check or
    // tool tables.
    d->SetLagTable(0);
    Stored();
    return 1;
  }
  return 0;
}

// The template's members are defined in this source, so other sources can link against these two
// instantiations only. A dialog for another record type needs its own line here.
template class CWLineFilterDlg<QVFilterCLData>;
template class CWLineFilterDlg<QVFilterSLData>;
