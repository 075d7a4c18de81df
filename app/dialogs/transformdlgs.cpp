/*
 * Connects the transform panel, the mesh panel and the image placement popup to the objects that
 * do the work. None of them keeps the transform: it is looked up through the property view on each
 * use and may be missing. In the transform panel, typing or dragging a slider goes through
 * LiveEdit straight to the transform, and leaving the edit or releasing the slider goes through
 * Confirm, which makes a step of it. In the other direction UpdateControls copies the state into
 * the controls while m_updating is raised, so that these writes do not come back as edits. The
 * popup packs its choices into placementFlags and hands them to the read image.
 */
#include "app/dialogs/transformdlgs.h"

#include <algorithm>
#include <cmath>

#include "app/controls/popupwindow.h"
#include "app/dialogs/dialogitems.h"
#include "app/fileio/readimagepos.h"
#include "app/palettes/monitorfit.h"
#include "app/palettes/propertyselectviews.h"
#include "app/shell/baseapp.h"
#include "app/view/filtersmartdraw.h"
#include "app/view/pageview.h"
#include "app/view/readimageinfo.h"
#include "app/view/transform.h"
#include "app/view/transformmesh.h"
#include "app/windows/basewindow.h"
#include "app/windows/pagedochandler.h"
#include "common/window/ucwcombobox.h"
#include "core/documents/qvlengthrange.h"
#include "core/documents/qvpagedocument.h"
#include "platform/res/qvres.h"

namespace {

// The transform and mesh dialogs share several of these ids. The ids of the value edits lie above
// 2000 and their sliders have ids from 100 on; the message code relies on that gap to tell an edit
// from its slider.
enum : int {
  kUndo = 2339, kRedo = 2340, kFlipV = 1393, kFlipH = 1394, kHandles = 1395, kKind = 2341, kFixRatio = 1272,
  kAdjust = 2323, kStepX = 2342, kTotalX = 2343, kStepY = 2344, kTotalY = 2345, kMoveX = 2324, kPosX = 2325,
  kMoveY = 2326, kPosY = 2346, kStepAngle = 2347, kTotalAngle = 2348, kDither = 1363, kSecond = 1361,
  kAntiAlias = 2079, kKeepSource = 2080, kReset = 2272
};

// The ten edits in slider order (slider ids 100 to 109), with the kind and extra word of their step.
struct EDITROLE {
  // kind and extra are handed to UpdatePreview as its second and fourth arguments when the edit is
  // confirmed.
  int id, slider, kind, extra;
};
// Scale edits carry kind 2, moves and positions kind 1, angles kind 3. The slider ids must equal
// those given in DataToControls, or a slider would drive the wrong edit.
constexpr EDITROLE kRoles[] = {{kStepX, 100, 2, 2},   {kTotalX, 101, 2, 2},    {kStepY, 102, 2, 2},
                               {kTotalY, 103, 2, 2},  {kMoveX, 104, 1, 0},     {kPosX, 105, 1, 0},
                               {kMoveY, 106, 1, 0},   {kPosY, 107, 1, 0},      {kStepAngle, 108, 3, 2},
                               {kTotalAngle, 109, 3, 2}};

// Takes an edit id or a slider id: 2324 and 104 both find the kMoveX row. Returns null for other
// ids, which callers use as the test for "not a value edit".
const EDITROLE *RoleOf(int id) {
  for (const EDITROLE &r : kRoles)
    if (r.id == id || r.slider == id) return &r;
  return nullptr;
}

// An item that the dialog does not have is skipped without complaint; Enable below does the same.
void Show(HWND dialog, int id, int show) {
  if (HWND item = GetDlgItem(dialog, id)) ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}

void Enable(HWND dialog, int id, int on) {
  if (HWND item = GetDlgItem(dialog, id)) EnableWindow(item, on ? TRUE : FALSE);
}

// Needs the dialog window to exist, as it attaches to one of its items. icon and tip are resource
// ids, not indexes.
void SetupFlat(UCWFlatButton &button, HWND dialog, int id, int icon, int tip) {
  button.Attach(GetDlgItem(dialog, id));
  button.ModifyStyle(0, UCWFB_TOGGLE, 0);
  button.LoadIcon(icon, 0, qvResGetModule());
  UCString text;
  text.LoadStringA(static_cast<UINT>(tip));
  button.SetToolTip(text.GetStr(), 0, dialog);
}

// Follows view, handler and page. If one of them is missing, or the page reports a resolution of 0
// or less, the answer is 600, so callers can convert lengths without a test of their own.
double PageResolutionOf(CTransform *t) {
  CPageView *v = t ? t->GetView() : nullptr;
  CPageDocHandler *h = v ? v->GetDocHandler() : nullptr;
  QVPageDocument *page = h ? h->GetPageDocument() : nullptr;
  const double r = page ? page->GetBaseResolution() : 0;
  return r > 0 ? r : 600;
}

// The upper bound comes first: MmRange(50, -50) runs from -50 to 50.
QVLengthRange MmRange(double high, double low) { return QVLengthRange(600, 2, high, low, 0); }

}  // namespace

// ---- the transform dialog

CWPropertyTransformDlg::CWPropertyTransformDlg(CPropertyView *owner)
    : CPropertySnapshotDlg(owner), adjustPopup(this), view(dynamic_cast<CPropertyTransformView *>(owner)) {}

// The popup holds a pointer to this dialog, so its window must go before the dialog does.
CWPropertyTransformDlg::~CWPropertyTransformDlg() { adjustPopup.Destroy(); }

// Null when the owner is not a transform view, since the cast in the constructor then failed, or
// when the view has no transform at the moment. Callers must test it each time.
CTransform *CWPropertyTransformDlg::Transform() const { return view ? view->m_transform : nullptr; }

void CWPropertyTransformDlg::AttachControls() {
  AttachControl(kStepX, stepScaleXEdit);
  AttachControl(kTotalX, totalScaleXEdit);
  AttachControl(kStepY, stepScaleYEdit);
  AttachControl(kTotalY, totalScaleYEdit);
  AttachControl(kMoveX, stepMoveXEdit);
  AttachControl(kPosX, positionXEdit);
  AttachControl(kMoveY, stepMoveYEdit);
  AttachControl(kPosY, positionYEdit);
  AttachControl(kStepAngle, stepAngleEdit);
  AttachControl(kTotalAngle, totalAngleEdit);
}

// Arranges the nine reference point buttons as a gapless square grid that starts where button 1396
// stands.
void CWPropertyTransformDlg::LayOutReferenceGrid() {
  HWND first = GetDlgItem(m_hWnd, 1396);
  if (!first) return;
  // Measured once before the loop, because the loop moves this first button as well.
  RECT r{};
  ::GetWindowRect(first, &r);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&r), 2);
  // The shorter side is used for both directions, so the cells are square even if the template's
  // button is not.
  const int cell = std::min(r.right - r.left, r.bottom - r.top);
  const int top = r.top == 2 ? 1 : r.top;
  // Ids run down the columns, not along the rows. 1400 is row 1, column 1; with cells of 12 and a
  // corner at 10, 20 it lands at 22, 32.
  static const int kRows[3][3] = {{1396, 1399, 1402}, {1397, 1400, 1403}, {1398, 1401, 1404}};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      if (HWND b = GetDlgItem(m_hWnd, kRows[row][col]))
        ::SetWindowPos(b, nullptr, r.left + col * cell, top + row * cell, cell, cell,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

// Fills and configures the controls once the window exists. m_updating is raised here and not
// lowered; UpdateControls lowers it after its last write, so change messages caused by the setup
// are ignored until real values are shown.
int CWPropertyTransformDlg::DataToControls() {
  m_updating = 1;
  SetupFlat(undoButton, m_hWnd, kUndo, 20013, 7617);
  SetupFlat(redoButton, m_hWnd, kRedo, 20014, 7618);
  SetupFlat(flipVButton, m_hWnd, kFlipV, 20327, 6900);
  SetupFlat(flipHButton, m_hWnd, kFlipH, 20326, 6901);
  SetupFlat(handleButton, m_hWnd, kHandles, 20401, 7626);
  UCWComboBox kinds(GetDlgItem(m_hWnd, kKind));
  // The row order is a contract: kModes in Handled turns a row into a type, and UpdateControls
  // turns the type back into a row.
  for (int id = 7621; id <= 7625; ++id) {
    UCString text;
    text.LoadStringA(static_cast<UINT>(id));
    kinds.AddString(text.GetStr());
  }
  // Ranges take the upper bound first, so a step runs from 50 to 200 percent and a total from 1 to
  // 5000. LiveEdit enforces the same 5000 on totals reached through a step.
  stepScaleXEdit.InitIntRange(m_hWnd, 100, IntRange(200, 50, 100), 0, VALUE_UNIT_PERCENT);
  totalScaleXEdit.InitIntRange(m_hWnd, 101, IntRange(5000, 1, 100), 0, VALUE_UNIT_PERCENT);
  stepScaleYEdit.InitIntRange(m_hWnd, 102, IntRange(200, 50, 100), 0, VALUE_UNIT_PERCENT);
  totalScaleYEdit.InitIntRange(m_hWnd, 103, IntRange(5000, 1, 100), 0, VALUE_UNIT_PERCENT);
  stepMoveXEdit.InitFromLengthRange(m_hWnd, 104, MmRange(50, -50), 0);
  positionXEdit.InitFromLengthRange(m_hWnd, 105, MmRange(999, -999), 0);
  stepMoveYEdit.InitFromLengthRange(m_hWnd, 106, MmRange(50, -50), 0);
  positionYEdit.InitFromLengthRange(m_hWnd, 107, MmRange(999, -999), 0);
  stepAngleEdit.InitDoubleRange(m_hWnd, 108, DoubleRange(90, -90, 0), 0, VALUE_UNIT_TEXT1, "%.1f", 1);
  totalAngleEdit.InitDoubleRange(m_hWnd, 109, DoubleRange(360, -360, 0), 0, VALUE_UNIT_TEXT1, "%.1f", 1);
  for (CPopupSlider *s : {totalScaleXEdit.GetSlider(), totalScaleYEdit.GetSlider(), positionXEdit.GetSlider(),
                          positionYEdit.GetSlider()})
    if (s) s->SetStyle(4, 1);
  LayOutReferenceGrid();
  return CWPropertyDlg::DataToControls();
}

// Copies the state of the view and the transform into the controls. With no window, view or
// transform it leaves at once and does not touch m_updating.
void CWPropertyTransformDlg::UpdateControls() {
  CTransform *t = Transform();
  if (!IsValid() || !view || !t) return;
  m_updating = 1;
  const double resolution = PageResolutionOf(t);
  // LiveEdit converts lengths with this same page resolution, so the edits and the moves they
  // cause agree.
  for (CLengthEdit *e : {&stepMoveXEdit, &positionXEdit, &stepMoveYEdit, &positionYEdit}) e->SetResolution(resolution);
  const int mode = view->m_type;
  // Undoes the mapping of kModes: type 5 was chosen in row 2 and shows row 2 again. Type 2 and
  // types without a row of their own fall to row 0.
  UCWComboBox(GetDlgItem(m_hWnd, kKind)).SetCurSel(mode == 3 ? 1 : mode == 5 ? 2 : mode == 4 ? 3 : mode == 6 ? 4 : 0);
  handleButton.SetCheck(t->IsHandlesEnabled(), 0);
  CheckDlgItem(m_hWnd, kFixRatio, view->m_fixRatio);
  // Rounded to the nearest percent: 99.6 shows as 100, where a bare cast would show 99.
  stepScaleXEdit.SetInt(static_cast<int>(std::lround(view->m_stepWidth)));
  totalScaleXEdit.SetInt(static_cast<int>(std::lround(view->m_totalWidth)));
  stepScaleYEdit.SetInt(static_cast<int>(std::lround(view->m_stepHeight)));
  totalScaleYEdit.SetInt(static_cast<int>(std::lround(view->m_totalHeight)));
  stepMoveXEdit.SetLength(view->m_stepMoveX);
  positionXEdit.SetLength(view->m_positionX);
  stepMoveYEdit.SetLength(view->m_stepMoveY);
  positionYEdit.SetLength(view->m_positionY);
  stepAngleEdit.SetDouble(view->m_stepRotation);
  totalAngleEdit.SetDouble(view->m_totalRotation);
  Show(m_hWnd, kAdjust, view->m_placementPending);
  // Totals can be edited only while the shape is still a rectangle; CanLeave uses the same flag to
  // decide whether they are checked.
  totalScaleXEdit.Enable(view->m_isRectangle);
  totalScaleYEdit.Enable(view->m_isRectangle);
  totalAngleEdit.Enable(view->m_isRectangle);
  // The entry at the history base cannot be undone. With base 0 and one entry, 1 < 1 is false and
  // the button is off; a second entry turns it on.
  Enable(m_hWnd, kUndo, t->GetHistoryBase() + 1 < t->GetHistory().GetSize());
  Enable(m_hWnd, kRedo, t->GetRedo().GetSize() > 0);
  // Each branch sets the visibility of both groups of check boxes, so the panel comes out right
  // whichever kind of transform it showed before. With a filter the position edits are locked.
  if (CFilterSmartDraw *filter = t->GetFilter()) {
    Show(m_hWnd, kAntiAlias, 0);
    Show(m_hWnd, kKeepSource, 0);
    Show(m_hWnd, kDither, 1);
    Show(m_hWnd, kSecond, 1);
    CheckDlgItem(m_hWnd, kDither, filter->ditherSwitch);
    CheckDlgItem(m_hWnd, kSecond, filter->secondSwitch);
    positionXEdit.Enable(0);
    positionYEdit.Enable(0);
  } else {
    Show(m_hWnd, kAntiAlias, 1);
    CheckDlgItem(m_hWnd, kAntiAlias, t->IsAntiAlias());
    Enable(m_hWnd, kAntiAlias, view->m_interpolation);
    Show(m_hWnd, kKeepSource, view->m_showKeepSource);
    CheckDlgItem(m_hWnd, kKeepSource, t->IsKeepInPlace());
    Show(m_hWnd, kDither, 0);
    Show(m_hWnd, kSecond, 0);
    positionXEdit.Enable(1);
    positionYEdit.Enable(1);
  }
  // The controls now match the transform, so merely leaving an edit must not produce a step.
  liveChanged = 0;
  // Lowered only after the last write to an edit; earlier, the remaining writes would be applied
  // as typed values.
  m_updating = 0;
  Enable(m_hWnd, IDOK, t->IsConfirmable());
}

// Returns 0 to keep the person in the dialog. Only the success of each read matters; i, d and l
// are scratch values. The first field that cannot be read ends the test.
int CWPropertyTransformDlg::CanLeave() {
  CTransform *t = Transform();
  if (!t || !t->IsConfirmable()) return 0;
  int i = 0;
  double d = 0;
  UCLength l;
  if (!stepScaleXEdit.GetInt(i, 1) || !stepScaleYEdit.GetInt(i, 1) || !stepMoveXEdit.GetLength(l, 1) ||
      !stepMoveYEdit.GetLength(l, 1) || !stepAngleEdit.GetDouble(d, 1))
    return 0;
  // Totals and positions are left out when the shape is no longer a rectangle, so a stale value
  // there cannot hold the dialog open.
  if (view && view->m_isRectangle &&
      (!totalScaleXEdit.GetInt(i, 1) || !totalScaleYEdit.GetInt(i, 1) || !positionXEdit.GetLength(l, 1) ||
       !positionYEdit.GetLength(l, 1) || !totalAngleEdit.GetDouble(d, 1)))
    return 0;
  return 1;
}



// Applies one edit at once, on each keystroke or slider move, and stores the value in the view.
// Text that cannot be read as a value leaves the view and the transform as they were. No step is
// made here; that is the task of Confirm.
void CWPropertyTransformDlg::LiveEdit(int id) {
  CTransform *t = Transform();
  if (m_updating || !t || !view) return;
  liveChanged = 1;
  CPropertyTransformView &v = *view;
  const double resolution = PageResolutionOf(t);
  // Writing the linked edit causes a change message for it. The raised flag makes the nested
  // LiveEdit return, otherwise the scaling would be applied a second time.
  auto partner = [&](CValueEdit &edit, int value) {
    m_updating = 1;
    edit.SetInt(value);
    m_updating = 0;
  };
  // The transform takes width, height and angle together, so an edit of one of them sends the
  // other two again from the view. The ratio converts the shown percentages into the transform's
  // own scale.
  auto applyTotals = [&] {
    const double r = v.ReadImageRatio();
    t->SetScaleAndAngle(r * v.m_totalWidth, r * v.m_totalHeight, v.m_totalRotation);
  };
  // Left and top edge of the box around the start corners. The minimum runs over all four, because
  // after a turn or a flip any of them can be the outermost.
  const UCPointD *start = t->GetStartCorners();
  const double left = std::min({start[0].x, start[1].x, start[2].x, start[3].x});
  const double top = std::min({start[0].y, start[1].y, start[2].y, start[3].y});
  int g = 0;
  double d = 0;
  UCLength l;
  switch (id) {
    case kStepX:
    case kStepY: {
      const int horizontal = id == kStepX;
      if (!(horizontal ? stepScaleXEdit : stepScaleYEdit).GetInt(g, 0)) return;
      const double own = horizontal ? v.m_totalWidth : v.m_totalHeight;
      const double other = horizontal ? v.m_totalHeight : v.m_totalWidth;
      // Tested before anything is stored. A step of 200 on a total of 3000 would give 6000 and is
      // refused, while on 1500 it gives 3000 and passes. With a fixed ratio the other side must
      // fit as well.
      if (g * own / 100 > 5000 || (v.m_fixRatio && g * other / 100 > 5000)) return;
      (horizontal ? v.m_stepWidth : v.m_stepHeight) = g;
      if (v.m_fixRatio) {
        (horizontal ? v.m_stepHeight : v.m_stepWidth) = g;
        partner(horizontal ? stepScaleYEdit : stepScaleXEdit, g);
        // The transform expects the change, not the new size: 120 percent is passed as 20 and 80
        // percent as -20.
        t->ScaleByPercent(1, 1, g - 100, g - 100, 2);
      } else if (horizontal) {
        t->ScaleByPercent(1, 0, g - 100, 0, 2);
      } else {
        t->ScaleByPercent(0, 1, 0, g - 100, 2);
      }
      return;
    }
    case kTotalX:
    case kTotalY: {
      const int horizontal = id == kTotalX;
      if (!(horizontal ? totalScaleXEdit : totalScaleYEdit).GetInt(g, 0)) return;
      (horizontal ? v.m_totalWidth : v.m_totalHeight) = g;
      // A fixed ratio gives both sides the same percentage. The view must hold both values before
      // applyTotals reads them.
      if (v.m_fixRatio) {
        (horizontal ? v.m_totalHeight : v.m_totalWidth) = g;
        partner(horizontal ? totalScaleYEdit : totalScaleXEdit, g);
      }
      applyTotals();
      return;
    }
    case kTotalAngle:
      if (!totalAngleEdit.GetDouble(d, 0)) return;
      v.m_totalRotation = d;
      applyTotals();
      return;
    case kStepAngle:
      if (!stepAngleEdit.GetDouble(d, 0)) return;
      v.m_stepRotation = d;
      // The edit counts angles in the opposite direction to RotateBy, hence the sign.
      t->RotateBy(-d);
      return;
    case kMoveX:
      if (!stepMoveXEdit.GetLength(l, 0)) return;
      v.m_stepMoveX = l;
      // A step is a distance and is passed as it is; the position cases below subtract the present
      // edge instead.
      t->MoveBy(l.GetAsPixelD(resolution), 0);
      return;
    case kMoveY:
      if (!stepMoveYEdit.GetLength(l, 0)) return;
      v.m_stepMoveY = l;
      t->MoveBy(0, l.GetAsPixelD(resolution));
      return;
    case kPosX:
      if (!positionXEdit.GetLength(l, 0)) return;
      v.m_positionX = l;
      // The edit names a target, the transform wants a distance. With the left edge at 100 and a
      // target of 250 pixels, the move is 150.
      t->MoveBy(l.GetAsPixelD(resolution) - left, 0);
      return;
    case kPosY:
      if (!positionYEdit.GetLength(l, 0)) return;
      v.m_positionY = l;
      t->MoveBy(0, l.GetAsPixelD(resolution) - top);
      return;
    default: return;
  }
}

// Turns the live edits into a step of the edit's kind. Without liveChanged, tabbing through
// untouched edits would make steps too. The flag is lowered in UpdateControls, not here.
void CWPropertyTransformDlg::Confirm(int id) {
  CTransform *t = Transform();
  const EDITROLE *role = RoleOf(id);
  if (m_updating || !liveChanged || !t || !role) return;
  t->UpdatePreview(0, role->kind, 1, role->extra);
}

// Called when a slider is let go. Step values are relative, so their sliders go back to neutral
// for the next drag: 100 for a scale, 0 for a move or an angle.
void CWPropertyTransformDlg::SliderEnded(int sliderId) {
  const EDITROLE *role = RoleOf(sliderId);
  if (!role) return;
  // Keeps the return to neutral from being applied as a further edit, which would alter what the
  // drag has just done.
  m_updating = 1;
  auto neutral = [](CValueEdit &edit, double value) {
    if (CPopupSlider *s = edit.GetSlider()) s->SetValue(value, 1);
    edit.SetDouble(value);
  };
  switch (sliderId) {
    case 100: neutral(stepScaleXEdit, 100); break;
    case 102: neutral(stepScaleYEdit, 100); break;
    case 104:
      if (CPopupSlider *s = stepMoveXEdit.GetSlider()) s->SetValue(0, 1);
      break;
    case 106:
      if (CPopupSlider *s = stepMoveYEdit.GetSlider()) s->SetValue(0, 1);
      break;
    case 108: neutral(stepAngleEdit, 0); break;
    // Totals and positions are absolute and keep the value the slider reached.
    default: break;
  }
  // Must come before Confirm, which does nothing while the flag is raised.
  m_updating = 0;
  Confirm(role->id);
}

// Returns 1 when the command is dealt with and 0 to let the base class have it. Edit messages come
// before the m_updating test: they count as handled even during an update, when LiveEdit and
// Confirm ignore them.
int CWPropertyTransformDlg::Handled(int id, int code) {
  CTransform *t = Transform();
  if (code == EN_CHANGE && RoleOf(id) && id >= 2000) {
    LiveEdit(id);
    return 1;
  }
  if (code == EN_KILLFOCUS && RoleOf(id) && id >= 2000) {
    Confirm(id);
    return 1;
  }
  if (m_updating) return 0;
  if (id == kKind && code == CBN_SELCHANGE) {
    static const int kModes[5] = {2, 3, 5, 4, 6};
    const int sel = UCWComboBox(GetDlgItem(m_hWnd, kKind)).GetCurSel();
    // A combo box without a selection answers -1, which is kept away from the table and becomes
    // type 0.
    if (view) view->SetTransformType(sel >= 0 && sel < 5 ? kModes[sel] : 0);
    return 1;
  }
  if (code != BN_CLICKED) return 0;
  // The nine reference buttons. The chosen centre mode also travels as the extra word of the step.
  if (id >= 1396 && id <= 1404) {
    if (!t) return 1;
    const int mode = CTransform::CentreModeForButton(id);
    t->SetCentreMode(mode);
    t->UpdatePreview(0, 0, 1, mode);
    return 1;
  }
  switch (id) {
    case kUndo:
      if (t) t->Undo();
      return 1;
    case kRedo:
      if (t) t->Redo();
      return 1;
    case kFlipV:
    case kFlipH:
      if (!t) return 1;
      if (id == kFlipV)
        t->FlipVertical();
      else
        t->FlipHorizontal();
      // Flips ask for their step here, whereas undo, redo and reset leave that to the transform.
      t->UpdatePreview(0, 0, 1, 0);
      return 1;
    case kReset:
      if (t) t->Reset();
      return 1;
    case kHandles:
      if (t) {
        t->ToggleHandles();
        // The state is read back after the toggle, so the button shows what the transform really
        // has.
        handleButton.SetCheck(t->IsHandlesEnabled(), 1);
      }
      return 1;
    case kFixRatio:
      if (!view) return 1;
      // Stored in the view for the running transform and in m_data alongside it; the two must stay
      // equal.
      view->m_fixRatio = view->m_data.FixRatio = DlgItemChecked(m_hWnd, kFixRatio);
      // Switching the ratio on makes unequal totals equal, with the width winning: 150 by 80
      // becomes 150 by 150. Equal totals need no step.
      if (t && view->m_fixRatio && view->m_isRectangle && view->m_totalHeight != view->m_totalWidth) {
        view->m_totalHeight = view->m_totalWidth;
        const double r = view->ReadImageRatio();
        t->SetScaleAndAngle(r * view->m_totalWidth, r * view->m_totalHeight, view->m_totalRotation);
        t->UpdatePreview(0, 2, 1, 0);
      }
      return 1;
    case kDither:
    case kSecond:
      if (t && t->GetFilter()) {
        (id == kDither ? t->GetFilter()->ditherSwitch : t->GetFilter()->secondSwitch) = DlgItemChecked(m_hWnd, id);
        t->UpdatePreview(0, 0, 1, 0);
      }
      return 1;
    case kAntiAlias:
      if (!t || !view) return 1;
      view->m_antiAlias = view->m_data.AntiAlias = DlgItemChecked(m_hWnd, kAntiAlias);
      t->SetAntiAlias(view->m_antiAlias);
      if (!t->IsFloatingPreview()) t->UpdatePreview(0, 0, 1, 0);
      return 1;
    case kKeepSource:
      if (!t || !view) return 1;
      view->m_keepSource = view->m_data.NotDeleteOrg = DlgItemChecked(m_hWnd, kKeepSource);
      t->SetKeepInPlace(view->m_keepSource, 1);
      return 1;
    case kAdjust:
      // One popup object serves the dialog. While its window is open, further clicks do nothing
      // rather than create it again.
      if (!adjustPopup.IsValid()) adjustPopup.Create(GetApp(), m_hWnd);
      return 1;
    default: return 0;
  }
}

BOOL CWPropertyTransformDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                  DWORD map) {
  // Flat buttons see the message first; commands, slider messages and finally the base class
  // follow.
  if (ReflectToFlatButtons(hwnd, msg, wParam, lParam, result)) return TRUE;
  if (hwnd == m_hWnd && msg == WM_COMMAND && Handled(LOWORD(wParam), HIWORD(wParam))) {
    result = 0;
    return TRUE;
  }
  if (hwnd == m_hWnd && msg == QV_CONTROL_SENDNOTIFY) {
    const auto *sent = reinterpret_cast<const CONTROLNOTIFY *>(lParam);
    const EDITROLE *role = sent ? RoleOf(sent->id) : nullptr;
    // RoleOf finds edit ids too, so the second test is needed to let through notifications from
    // sliders alone.
    if (role && sent->id < 2000) {
      // A slider writes its edit without an edit notification: its moves are live edits, its end a step.
      if (sent->code == POPUPNOTIFY_CHANGED) LiveEdit(role->id);
      if (sent->code == POPUPNOTIFY_ENDED) SliderEnded(sent->id);
      result = 0;
      return TRUE;
    }
  }
  return CWPropertyDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- the image placement popup

CWAdjustImagePopup::CWAdjustImagePopup(CWPropertyTransformDlg *owner) : owner(owner) {
  SetModule(qvResGetModule());
  m_closeOnOkCancel = 1;
}

namespace {

// Walks from the dialog over its view to the handler and returns null as soon as a link is
// missing. The popup asks anew for each command instead of keeping the pointer.
CReadImageInfo *ReadImageOf(CWPropertyTransformDlg *owner) {
  CPropertyTransformView *v = owner ? owner->GetView() : nullptr;
  return v && v->GetHandler() ? v->GetHandler()->GetReadImageInfo() : nullptr;
}

QVPageDocument *PageOf(CWPropertyTransformDlg *owner) {
  CPropertyTransformView *v = owner ? owner->GetView() : nullptr;
  return v && v->GetHandler() ? v->GetHandler()->GetPageDocument() : nullptr;
}

// Four identical corners enclose nothing, which the popup takes as "no position recorded".
int Degenerate(const UCPointD p[4]) { return p[0] == p[1] && p[1] == p[2] && p[2] == p[3]; }

}  // namespace

// Rebuilds the popup from placementFlags, which outlives the window, so reopening it shows the
// last choices. Only the zoom always starts at its first row.
int CWAdjustImagePopup::DataToControls() {
  UCWComboBox rects(FindDlgItem(1387));
  for (int id = 16201; id <= 16204; ++id) rects.AddString(PropertyString(id).GetStr());
  CReadImageInfo *info = ReadImageOf(owner);
  const int viewRect = info && info->HasViewRect();
  // Row 4 exists only when there is a view rectangle. A remembered 0x400 without one would select
  // a missing row, so it is replaced by the first choice: 0x510 becomes 0x111.
  if (viewRect)
    rects.AddString(PropertyString(16205).GetStr());
  else if (placementFlags & 0x400)
    placementFlags = static_cast<uint16_t>((placementFlags & ~0x400) | 1);
  const int f = placementFlags;
  // Must mirror RebuildFlags. The value 0x122 selects row 1 here, radio button 1398 next and side
  // row 0 below.
  rects.SetCurSel(f & 1 ? 0 : f & 2 ? 1 : f & 4 ? 2 : f & 8 ? 3 : 4);
  const int radio = f & 0x10 ? 1397 : f & 0x20 ? 1398 : f & 0x40 ? 1399 : 1400;
  ::CheckRadioButton(m_hWnd, 1397, 1400, radio);
  UCWComboBox side(FindDlgItem(1389));
  side.AddString(PropertyString(16206).GetStr());
  side.AddString(PropertyString(16207).GetStr());
  // Bit 9 is 0x200, the second side; with 0x100 the result is row 0.
  side.SetCurSel((f >> 9) & 1);
  QVPageDocument *page = PageOf(owner);
  if (page && page->GetPageInfo()->GetStructure() == 1) Enable(m_hWnd, 1389, 0);
  UCWComboBox zoom(FindDlgItem(1388));
  for (const char *z : {"100%", "200%", "400%", "800%"}) zoom.AddString(z);
  zoom.SetCurSel(0);
  POINT cursor{};
  ::GetCursorPos(&cursor);
  RECT r{};
  ::GetWindowRect(m_hWnd, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Centred under the cursor with the top edge at it: a width of 200 at x 500 spans 400 to 600.
  // The monitor fit then pushes it back onto the screen where necessary.
  const RECT at{cursor.x - w / 2, cursor.y, cursor.x - w / 2 + w, cursor.y + h};
  const RECT fitted = FitWindowRectToMonitor(m_hWnd, &at);
  ::SetWindowPos(m_hWnd, nullptr, fitted.left, fitted.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (info) {
    UCPointD image[4], layout[4];
    LoadReadImageImagePos(image);
    LoadReadImageTemplatePos(layout);
    // The button stays usable if either position exists, because its click falls back from the
    // image position to the template position.
    if (Degenerate(image) && Degenerate(layout)) Enable(m_hWnd, 1522, 0);
  }
  ::ShowWindow(m_hWnd, SW_SHOW);
  Enable(m_hWnd, 1389, 0);
  // The side list is hidden but stays filled and selected, since RebuildFlags still reads its row.
  Show(m_hWnd, 1389, 0);
  Show(m_hWnd, 1614, 0);
  return 1;
}

// Combines one bit from each of three groups, the reference, the fitting and the side, and places
// the image at once. Row 1 with radio button 1398 and the first side gives 2 | 0x20 | 0x100 =
// 0x122.
void CWAdjustImagePopup::RebuildFlags() {
  const int sel = UCWComboBox(FindDlgItem(1387)).GetCurSel();
  const int reference = sel == 0 ? 1 : sel == 1 ? 2 : sel == 2 ? 4 : sel == 3 ? 8 : 0x400;
  const int fitting = ::IsDlgButtonChecked(m_hWnd, 1397)   ? 0x10
                      : ::IsDlgButtonChecked(m_hWnd, 1398) ? 0x20
                      : ::IsDlgButtonChecked(m_hWnd, 1399) ? 0x40
                                                         : 0x80;
  QVPageDocument *page = PageOf(owner);
  // The second side is possible only for structure 0; otherwise, or without a page, 0x100 is used
  // whatever the list says.
  const int spread = page && page->GetPageInfo()->GetStructure() == 0;
  const int side = spread && UCWComboBox(FindDlgItem(1389)).GetCurSel() != 0 ? 0x200 : 0x100;
  placementFlags = static_cast<uint16_t>(reference | fitting | side);
  if (CReadImageInfo *info = ReadImageOf(owner)) {
    // ReadImageOf reached info through the owner and its view, so both exist here. The ratio
    // setting goes in before the placement call.
    info->keepRatio = owner->GetView()->GetFixRatio();
    info->PlaceInRect(placementFlags);
  }
}

BOOL CWAdjustImagePopup::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                              DWORD map) {
  if (hwnd == m_hWnd && msg == WM_WINDOWPOSCHANGING) {
    const auto *pos = reinterpret_cast<const WINDOWPOS *>(lParam);
    // Pushed behind another window: the popup goes, but never inside this message.
    if (pos && !(pos->flags & SWP_NOZORDER) && (pos->flags & SWP_NOACTIVATE)) PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
    return FALSE;
  }
  if (hwnd == m_hWnd && msg == WM_CLOSE) {
    // The owner is looked up first and gets the focus only after the popup is gone, and only if
    // its own window still exists.
    HWND back = owner && owner->IsValid() ? static_cast<HWND>(*owner) : nullptr;
    Destroy();
    if (back) SetFocus(back);
    result = 0;
    return TRUE;
  }
  if (hwnd == m_hWnd && msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if ((id == 1387 || id == 1389) && code == CBN_SELCHANGE) {
      RebuildFlags();
      return TRUE;
    }
    if (id >= 1397 && id <= 1400 && code == BN_CLICKED) {
      RebuildFlags();
      return TRUE;
    }
    if (id >= 1401 && id <= 1404 && code == BN_CLICKED) {
      // These four buttons stand for the radio buttons, with the middle two crossed: 1402 selects
      // 1399 and 1403 selects 1398. CheckRadioButton sends no click, so the flags are rebuilt
      // explicitly.
      static const int kRadio[4] = {1397, 1399, 1398, 1400};  // 1401, 1402, 1403, 1404
      ::CheckRadioButton(m_hWnd, 1397, 1400, kRadio[id - 1401]);
      RebuildFlags();
      return TRUE;
    }
    if (id == 1388 && code == CBN_SELCHANGE) {
      const int sel = UCWComboBox(FindDlgItem(1388)).GetCurSel();
      // Rows 0 to 3 become the factors 1, 2, 4 and 8, matching 100% to 800%. The test also keeps a
      // missing selection, -1, out of the shift.
      if (sel >= 0 && sel < 4)
        if (CReadImageInfo *info = ReadImageOf(owner)) info->PlaceAtZoom(1 << sel);
      return TRUE;
    }
    if (id == 1522 && code == BN_CLICKED) {
      CReadImageInfo *info = ReadImageOf(owner);
      QVPageDocument *page = PageOf(owner);
      if (!info || !page) return TRUE;
      UCPointD p[4];
      LoadReadImageImagePos(p);
      // The image's own position is preferred and the template's is the substitute. If neither
      // encloses anything, the image stays where it is.
      if (Degenerate(p)) LoadReadImageTemplatePos(p);
      if (Degenerate(p)) return TRUE;
      const double resolution = page->GetBaseResolution();
      UCPoint px[4];
      // Each length is made and read with the same page resolution, then rounded to the nearest
      // whole pixel.
      for (int i = 0; i < 4; ++i)
        px[i] = UCPoint(static_cast<int>(std::lround(UCLength(p[i].x, 2, resolution).GetAsPixelD(resolution))),
                        static_cast<int>(std::lround(UCLength(p[i].y, 2, resolution).GetAsPixelD(resolution))));
      info->PlaceOnCorners(px, 1);
      return TRUE;
    }
  }
  return UCWModelessDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- the mesh dialog

CWPropertyTransformMeshDlg::CWPropertyTransformMeshDlg(CPropertyView *owner)
    : CPropertySnapshotDlg(owner), view(dynamic_cast<CPropertyTransformView *>(owner)) {}

CTransform *CWPropertyTransformMeshDlg::Transform() const { return view ? view->m_transform : nullptr; }

void CWPropertyTransformMeshDlg::AttachControls() {
  AttachControl(2433, columnsEdit);
  AttachControl(2434, rowsEdit);
}

// Sliders 100 and 101 belong to columns and rows here and have nothing to do with kRoles. As in
// the transform dialog, m_updating stays raised until UpdateControls has run to its end.
int CWPropertyTransformMeshDlg::DataToControls() {
  m_updating = 1;
  SetupFlat(undoButton, m_hWnd, kUndo, 20013, 7617);
  SetupFlat(redoButton, m_hWnd, kRedo, 20014, 7618);
  SetupFlat(handleButton, m_hWnd, kHandles, 20401, 7626);
  columnsEdit.InitIntRange(m_hWnd, 100, IntRange(10, 2, 4), 0, VALUE_UNIT_NONE);
  rowsEdit.InitIntRange(m_hWnd, 101, IntRange(10, 2, 4), 0, VALUE_UNIT_NONE);
  return CWPropertyDlg::DataToControls();
}

void CWPropertyTransformMeshDlg::UpdateControls() {
  CTransform *t = Transform();
  CTransformMesh *mesh = t ? t->GetMesh() : nullptr;
  if (!IsValid() || !mesh) return;
  m_updating = 1;
  handleButton.SetCheck(t->IsHandlesEnabled(), 0);
  columnsEdit.SetInt(mesh->GetColumns());
  rowsEdit.SetInt(mesh->GetRows());
  // Once the mesh has been modified its grid size is locked, so the counts cannot be edited under
  // it.
  columnsEdit.Enable(!mesh->IsModified());
  rowsEdit.Enable(!mesh->IsModified());
  // The first undo entry cannot be taken back, so the button needs at least two, while redo needs
  // just one.
  Enable(m_hWnd, kUndo, mesh->GetUndoCount() > 1);
  Enable(m_hWnd, kRedo, mesh->GetRedoCount() > 0);
  if (CFilterSmartDraw *filter = t->GetFilter()) {
    Show(m_hWnd, kKeepSource, 0);
    Show(m_hWnd, kSecond, 1);
    CheckDlgItem(m_hWnd, kSecond, filter->secondSwitch);
  } else {
    Show(m_hWnd, kKeepSource, view->m_showKeepSource);
    CheckDlgItem(m_hWnd, kKeepSource, t->IsKeepInPlace());
    Show(m_hWnd, kSecond, 0);
  }
  m_updating = 0;
}

int CWPropertyTransformMeshDlg::CanLeave() {
  CTransform *t = Transform();
  CTransformMesh *mesh = t ? t->GetMesh() : nullptr;
  // With a modified mesh the count edits are disabled, and whatever they contain must not stop the
  // person from leaving.
  if (mesh && mesh->IsModified()) return 1;
  int n = 0;
  return columnsEdit.GetInt(n, 1) && rowsEdit.GetInt(n, 1);
}



BOOL CWPropertyTransformMeshDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                                      LRESULT &result, DWORD map) {
  if (ReflectToFlatButtons(hwnd, msg, wParam, lParam, result)) return TRUE;
  CTransform *t = Transform();
  CTransformMesh *mesh = t ? t->GetMesh() : nullptr;
  // Typing and sliders both end here. Both counts must be readable before the grid is set, so a
  // half-typed number changes nothing, and the flag keeps the writes of UpdateControls from
  // setting the grid again.
  auto counts = [&] {
    int c = 0, r = 0;
    if (!m_updating && mesh && columnsEdit.GetInt(c, 0) && rowsEdit.GetInt(r, 0)) mesh->SetGrid(c, r);
  };
  if (hwnd == m_hWnd && msg == QV_CONTROL_SENDNOTIFY) {
    const auto *sent = reinterpret_cast<const CONTROLNOTIFY *>(lParam);
    if (sent && (sent->id == 100 || sent->id == 101) && sent->code == POPUPNOTIFY_CHANGED) {
      counts();
      result = 0;
      return TRUE;
    }
  }
  if (hwnd == m_hWnd && msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if ((id == 2433 || id == 2434) && code == EN_CHANGE) {
      counts();
      return TRUE;
    }
    // Clicks that arrive during an update, and ids without a case, go on to the base class.
    if (code == BN_CLICKED && !m_updating) switch (id) {
        case kReset:
          if (mesh) {
            // Setting the grid to its present counts is the reset: the size stays and the grid is
            // laid out anew.
            mesh->SetGrid(mesh->GetColumns(), mesh->GetRows());
            Refresh();
          }
          return TRUE;
        case kUndo:
          if (mesh) mesh->Undo();
          // Undo and redo change the counts that enable the two buttons, so the controls are
          // refreshed after each.
          Refresh();
          return TRUE;
        case kRedo:
          if (mesh) mesh->Redo();
          Refresh();
          return TRUE;
        case kHandles:
          if (t) {
            t->ToggleHandles();
            handleButton.SetCheck(t->IsHandlesEnabled(), 1);
          }
          return TRUE;
        case kSecond:
          if (t && t->GetFilter()) {
            t->GetFilter()->secondSwitch = DlgItemChecked(m_hWnd, kSecond);
            t->UpdatePreview(0, 0, 1, 0);
          }
          return TRUE;
        case kKeepSource:
          if (t && view) {
            // The choice goes to the view, to m_data and to the transform, as in the transform
            // dialog, so that both panels agree on it.
            view->m_keepSource = view->m_data.NotDeleteOrg = DlgItemChecked(m_hWnd, kKeepSource);
            t->SetKeepInPlace(view->m_keepSource, 1);
          }
          return TRUE;
        default: break;
      }
  }
  return CWPropertyDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
