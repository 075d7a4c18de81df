/*
 * Runs the modal dialogs that set up a selection by colour and the growing or shrinking of one.
 * The colour dialog edits a live CSelectColor engine, so each valid change reaches it before OK is
 * pressed, whereas the expand and reduce dialogs collect their answer in m_data when they are
 * accepted. In both, AttachControls binds wrapper objects to the template's children,
 * DataToControls fills them, and ControlsToData can return 0 to refuse OK. ProcessWindowMessage
 * handles drawing requests first, then its own commands, and hands what is left to the base class.
 */
#include "app/dialogs/selectdialogs.h"

#include "app/palettes/monitorfit.h"
#include "app/shell/baseapp.h"
#include "app/tools/selectcolor.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "core/documents/qvlengthrange.h"
#include "core/documents/qvpagedocument.h"
#include "platform/res/qvres.h"

namespace {

// The four type buttons and the three shape buttons must keep consecutive ids, because the code
// turns an id into an index by subtraction: 2077 - kTypeFirst is type 2.
enum : int {
  kTypeFirst = 2075,
  kAddBlack = 2112,
  kAddWhite = 2089,
  kAddClear = 2090,
  kAllLayers = 2459,
  kMargin = 1229,
  kClearColours = 1522,
  kPick = 2550,
  kShapeFirst = 2226,
  kWidth = 1077,
  kUnit = 1165,
};

const int kTypeImages[4] = {20162, 20161, 20163, 20169};
const int kTypeTips[4] = {15000, 15001, 15002, 15003};
// The four colour tables run in parallel and must keep one order: index 1 is kAddWhite, image 832,
// tip 6051 and value 0xFFFFFFFF.
const int kColourIds[3] = {kAddBlack, kAddWhite, kAddClear};
const int kColourImages[3] = {828, 832, 830};
const int kColourTips[3] = {6050, 6051, 6052};
const uint32_t kColourValues[3] = {0xFF000000u, 0xFFFFFFFFu, 0u};
// The row is the reduce flag and the column the shape.
const int kShapeImages[2][3] = {{897, 896, 898}, {900, 899, 895}};

// The shared range of a growth's width, set once.
const QVLengthRange &widthRange() {
  // The upper bound of 5 mm comes to 5 / 25.4 * 600 = 118.1 at 600 dpi, which is where the bound
  // of 118 pixels comes from.
  static const QVLengthRange range(600.0, 2, 5.0, 0.01, 0.1);
  return range;
}

double activePageResolution() {
  // Any link of this chain may be null, and each one is tested before the next is asked for.
  CPageWindow *w = GetActivePageWindow();
  CPageDocHandler *h = w ? w->GetPageDocHandler() : nullptr;
  QVPageDocument *page = h ? h->GetPageDocument() : nullptr;
  return page ? page->GetBaseResolution() : 600.0;
}

UCString load(int id) {
  UCString text;
  text.LoadStringA(static_cast<unsigned>(id));
  return text;
}

void setupButton(UCWFlatButton &button, HWND dialog, int image, int tip) {
  button.LoadBitmap(image, 0, 0, 0x00FF00FF, qvResGetModule());
  // The string from load is a temporary that lasts to the end of this statement, so its pointer
  // must not be used later. A tip of 0, as the shape buttons pass, sets none.
  if (tip) button.SetToolTip(load(tip).GetStr(), 0, dialog, 1);
}

// The child becomes the wrapper's; its old procedure comes back when the dialog ends.
template <class Dialog>
void subclass(Dialog &dialog, UCTArray<_SUBCLASSINFO, 0> &subclassed, UCTArray<UCWControl *, 0> &controls, int id,
              UCWControl &control) {
  HWND child = dialog.FindDlgItem(id);
  // A child that the template lacks is passed over, and neither list gets an entry for it.
  if (!child) return;
  subclassed.Add(_SUBCLASSINFO{id, control.Attach(child)});
  controls.Add(&control);
}

// The flat buttons paint themselves from the owner-draw requests sent back to them.
bool reflectDrawing(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  // When the reflected request is not handled the answer is false, and the caller goes on to the
  // base class with the same message.
  if (msg != WM_DRAWITEM) return false;
  BOOL handled = FALSE;
  result = ucwReflectNotifications(dialog, nullptr, msg, wParam, lParam, handled);
  return handled != FALSE;
}

}  // namespace

// ---- colour level

CWSelectColorDlg::CWSelectColorDlg(CSelectColor &engine) : m_engine(engine) {
  for (UCWFlatButton &b : m_types) b.SetStyle(UCWFB_IMAGELEFT | UCWFB_TOGGLE, 0);
}

void CWSelectColorDlg::AttachControls() {
  for (int i = 0; i < 4; ++i) subclass(*this, m_subclassed, m_controls, kTypeFirst + i, m_types[i]);
  for (int i = 0; i < 3; ++i) subclass(*this, m_subclassed, m_controls, kColourIds[i], m_colours[i]);
  subclass(*this, m_subclassed, m_controls, kMargin, m_margin);
}

int CWSelectColorDlg::DataToControls() {
  for (int i = 0; i < 4; ++i) setupButton(m_types[i], m_hWnd, kTypeImages[i], kTypeTips[i]);
  for (int i = 0; i < 3; ++i) setupButton(m_colours[i], m_hWnd, kColourImages[i], kColourTips[i]);
  m_margin.InitDoubleRange(m_hWnd, -1, DoubleRange{100.0, 0.0, 10.0}, 0, VALUE_UNIT_NONE, "%.1f", 1);
  // Only 0,0 counts as no kept place; a position such as 0,40 is restored.
  if (m_engine.dialogPos.x == 0 && m_engine.dialogPos.y == 0)
    CenterWindow(GetWindow(m_hWnd, GW_OWNER));
  else
  {
    SetWindowPos(m_hWnd, nullptr, m_engine.dialogPos.x, m_engine.dialogPos.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A place kept from another screen layout comes back onto the nearest monitor.
    FitWindowRectToMonitor(m_hWnd, nullptr);
  }
  CheckType(m_engine.createType);
  CheckDlgButton(m_hWnd, kAllLayers, m_engine.allLayer ? BST_CHECKED : BST_UNCHECKED);
  m_margin.SetDouble(m_engine.colourMargin, "%.1f");
  // Without a reference layer the controls that add, clear or pick colours go off, while the type,
  // all layers and margin stay usable.
  if (!m_engine.GetReferenceLayer())
    for (int id : {kAddBlack, kAddWhite, kAddClear, kClearColours, kPick})
      if (HWND child = GetDlgItem(m_hWnd, id)) ::EnableWindow(child, FALSE);
  return 1;
}

// Makes the four toggle buttons act as one radio group. All are set again each time, so the one
// just clicked ends up checked whatever its toggling did.
void CWSelectColorDlg::CheckType(int type) {
  for (int i = 0; i < 4; ++i) m_types[i].SetCheck(i == type ? 1 : 0, 1);
}

void CWSelectColorDlg::KeepPosition() {
  RECT r{};
  ::GetWindowRect(m_hWnd, &r);
  // These are screen coordinates, read while the window still exists. Should the call fail, the
  // zeroed rectangle stores 0,0 and the next opening is centred.
  m_engine.dialogPos = POINT{r.left, r.top};
}

int CWSelectColorDlg::ControlsToData() {
  double margin = 0;
  // The margin is read only to test it, since EN_CHANGE has already passed a valid one to the
  // engine. On failure the position is not stored either.
  if (!m_margin.GetDouble(margin, 0)) {
    MessageBeep(MB_OK);
    return 0;
  }
  KeepPosition();
  return 1;
}

// Settings already given to the engine are not taken back here.
int CWSelectColorDlg::OnCancel() {
  KeepPosition();
  return 1;
}

BOOL CWSelectColorDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                            DWORD map) {
  if (reflectDrawing(hwnd, msg, wParam, lParam, result)) return TRUE;
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED && id >= kTypeFirst && id < kTypeFirst + 4) {
      CheckType(id - kTypeFirst);
      m_engine.SetCreateType(id - kTypeFirst);
      return TRUE;
    }
    if (code == BN_CLICKED && id == kClearColours) {
      m_engine.ClearColors();
      ::InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    for (int i = 0; i < 3; ++i)
      if (code == BN_CLICKED && id == kColourIds[i]) {
        m_engine.AddColor(kColourValues[i]);
        return TRUE;
      }
    if (code == BN_CLICKED && id == kAllLayers) {
      m_engine.SetAllLayer(IsDlgButtonChecked(hwnd, kAllLayers) == BST_CHECKED);
      return TRUE;
    }
    if (code == EN_CHANGE && id == kMargin) {
      double value = 0;
      // Text that is half typed or out of range leaves the engine with its last good margin.
      if (m_margin.GetDouble(value, 0)) m_engine.SetColorMargin(value);
      return TRUE;
    }
  }
  return CWModalLoopDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- expand and reduce

CWSelectExpandBaseDlg::CWSelectExpandBaseDlg(int32_t reduce) : m_data(reduce) {
  SetModule(qvResGetModule());
  for (UCWFlatButton &b : m_shapes) b.SetStyle(UCWFB_IMAGELEFT | UCWFB_TOGGLE, 0);
}

void CWSelectExpandBaseDlg::AttachControls() {
  for (int i = 0; i < 3; ++i) subclass(*this, m_subclassed, m_controls, kShapeFirst + i, m_shapes[i]);
  subclass(*this, m_subclassed, m_controls, kWidth, m_width);
}

void CWSelectExpandBaseDlg::CheckShape(int shape) {
  for (int i = 0; i < 3; ++i) m_shapes[i].SetCheck(i == shape ? 1 : 0, 1);
}

int CWSelectExpandBaseDlg::DataToControls() {
  // Brings any non-zero flag to 1, so that it can index the two rows of images.
  const int reduce = m_data.reduce ? 1 : 0;
  for (int i = 0; i < 3; ++i) setupButton(m_shapes[i], m_hWnd, kShapeImages[reduce][i], 0);
  // A resolution set by the caller before the dialog opens is kept; only zero or less is looked
  // up.
  if (m_pageResolution <= 0) m_pageResolution = activePageResolution();
  const int unit = m_data.width.GetUnit();
  InitWidth(unit == 0 ? 0 : 2, m_data.width);
  HWND combo = GetDlgItem(m_hWnd, kUnit);
  // Emptied first so that mm is index 0 and px index 1, which the code below and the CBN_SELCHANGE
  // handler count on.
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("mm"));
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("px"));
  // The list order is not the unit number: unit 2 (mm) is index 0 and unit 0 (px) is index 1. For
  // another unit, -1 leaves nothing selected.
  SendMessageA(combo, CB_SETCURSEL, unit == 0 ? 1 : unit == 2 ? 0 : static_cast<WPARAM>(-1), 0);
  // A recorded shape outside 0 to 2 shows as shape 0.
  CheckShape(m_data.shape >= 0 && m_data.shape <= 2 ? m_data.shape : 0);
  return 1;
}

// The bounds come from the shared range in the unit itself, so that pixels keep their own 0 to 118
// whatever the page's resolution.
void CWSelectExpandBaseDlg::InitWidth(int unit, const UCLength &width) {
  UCLength high, low, def;
  widthRange().GetLengthMax(high, static_cast<uint32_t>(unit), m_pageResolution);
  widthRange().GetLengthMin(low, static_cast<uint32_t>(unit), m_pageResolution);
  widthRange().GetLengthDef(def, static_cast<uint32_t>(unit), m_pageResolution);
  m_width.InitFromLength(m_hWnd, -1, unit, high, low, def, 0);
  // The resolution goes in before the length, so that a width in another unit is converted with
  // it: 1 mm at 300 dpi is 11.8, shown as 12 px.
  m_width.SetResolution(m_pageResolution);
  m_width.SetLength(width);
}

int CWSelectExpandBaseDlg::ControlsToData() {
  UCLength width;
  // Leaves before anything is written, so a refused width changes neither the shape nor the width
  // in m_data.
  if (!m_width.GetLength(width, 1)) return 0;
  // With no shape checked the recorded one stays.
  for (int i = 0; i < 3; ++i)
    if (m_shapes[i].GetCheck()) {
      m_data.shape = i;
      break;
    }
  m_data.width = width;
  return 1;
}

BOOL CWSelectExpandBaseDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                 DWORD map) {
  if (reflectDrawing(hwnd, msg, wParam, lParam, result)) return TRUE;
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED && id >= kShapeFirst && id < kShapeFirst + 3) {
      // Only the buttons change here; m_data.shape waits for ControlsToData.
      CheckShape(id - kShapeFirst);
      return TRUE;
    }
    if (code == CBN_SELCHANGE && id == kUnit) {
      const LRESULT index = SendMessageA(GetDlgItem(hwnd, kUnit), CB_GETCURSEL, 0, 0);
      const int unit = index == 0 ? 2 : 0;
      UCLength width;
      // The width has to be read before InitWidth sets the edit up again for the new unit.
      // Choosing the unit already in use leaves the edit alone.
      m_width.GetLength(width, 0);
      if (unit != m_width.GetUnit()) InitWidth(unit, width);
      return TRUE;
    }
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
