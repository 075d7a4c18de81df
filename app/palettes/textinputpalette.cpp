/*
 * Ties a range list, a font button and a character table into one palette and carries clicked
 * characters to the insert target. The constructor reads the stored range and font, ResetControls
 * builds the controls, and the first OnSize that finds a valid view scrolls the table to the
 * stored range. After that the parts talk through WM_COMMAND in DefProc: the list and button drive
 * the table, and the table reports clicks and range changes back. OnDestroy copies the table's
 * state into the fields and the destructor writes them to the settings, so the window has to be
 * destroyed first for the latest state to be kept.
 */
#include "app/palettes/textinputpalette.h"

#include <algorithm>

#include "app/controls/basecontrol.h"
#include "app/controls/shareduiresources.h"
#include "app/controls/ucwwindowimpl.h"
#include "app/shell/baseapp.h"
#include "common/pref/ucregkey.h"
#include "common/window/ucwfontlist.h"

namespace {

// The font in use before the symbol range took its own: one for the whole program.
UCString &rememberedFont() {
  // Empty until a font is chosen on the button or the symbol range replaces one; OnRangeChosen
  // restores nothing while it is empty.
  static UCString font;
  return font;
}

UCWFontList *fontList() {
  CBaseApp *app = GetApp();
  return app ? app->GetFontList() : nullptr;
}

int hasFace(const char *face) {
  UCWFontList *fonts = fontList();
  if (!fonts) return 0;
  for (int i = 0; i < fonts->GetSize(); ++i)
    if (UCString(fonts->GetAt(i).faceName) == face) return 1;
  return 0;
}

HFONT uiFont() {
  CBaseApp *app = GetApp();
  CSharedUIResources *shared = app ? app->GetSharedUIResources() : nullptr;
  if (UCFont *font = shared ? shared->GetFont(0) : nullptr) return *font;
  return GetSharedUIFont(0);
}

int edgeWidth() { return ::GetSystemMetrics(SM_CXEDGE); }
int barWidth() { return ::GetSystemMetrics(SM_CXVSCROLL); }

}  // namespace

CTextInputPalette::CTextInputPalette() : CPaletteWindow(PALETTE_TEXTINPUT, "TextInputPalette") {
  UCRegKey key;
  // Without a settings key the member defaults stand: range 47 and MS UI Gothic.
  if (!OpenSettingsKey(key, UCRegKey::kRead)) return;
  int32_t range = m_rangeIndex;
  // A range the list does not hold falls back to the hiragana one.
  if (key.GetValue(range, "UnicodePage")) m_rangeIndex = range >= 0 && range < TEXTINPUT_RANGE_COUNT ? range : kDefaultRange;
  UCString font;
  if (key.GetValue(font, "TextInputFontName")) m_fontName = font;
}

CTextInputPalette::~CTextInputPalette() {
  UCRegKey key;
  if (OpenSettingsKey(key, UCRegKey::kWrite)) {
    key.SetValue(m_rangeIndex, "UnicodePage");
    key.SetValue(static_cast<const char *>(m_fontName), "TextInputFontName");
  }
  if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

// The width leaves room for the table's sunken edge, its scroll bar and the 4 pixel margins: 424
// less 8 gives 416 pixels of cells, in which the table has its 16 columns. In height, 82 less the
// 30 that OnSize takes off leaves 52 pixels of cells.
SIZE CTextInputPalette::FullSize() { return SIZE{barWidth() + 2 * edgeWidth() + 424, 2 * edgeWidth() + 82}; }

void CTextInputPalette::OnSizing(SIZE &client, int edge) {
  CPaletteWindow::OnSizing(client, edge);
  const SIZE full = FullSize();
  // The width is fixed, so dragging cannot change the codes per row; the height may grow but not
  // fall below the full size.
  client.cx = full.cx;
  client.cy = std::max(client.cy, full.cy);
}

void CTextInputPalette::ResetControls() {
  if (!m_view) {
    m_view = new CTextInputViewObject;
    const RECT at{4, 26, 200, 80};
    m_view->SetWindowID(TEXTINPUT_VIEW_ID);
    m_view->Create(m_hWnd, &at);
    AddChildWindow(m_view);
    ::SetWindowLongA(*m_view, GWL_ID, TEXTINPUT_VIEW_ID);
    ::ShowWindow(*m_view, SW_SHOW);
  }
  HFONT font = uiFont();
  m_ranges = ::CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 4, 4, 200,
                               220, m_hWnd, reinterpret_cast<HMENU>(static_cast<intptr_t>(kRangeList)), nullptr, nullptr);
  ::SendMessageA(m_ranges, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  HWND button = ::CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 208, 4,
                                  barWidth() + 2 * edgeWidth() + 212, 20, m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(kFontButton)), nullptr, nullptr);
  m_fontButton.Attach(button);
  ::SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  m_fontButton.SetStyle(0x80000000u, 0);
  UCWFontList *fonts = fontList();
  // Only range 0 changes its name with the fonts: 9109 with a symbol font, 9165 without. The
  // others are 9109 plus the index, so range 47 loads string 9156.
  const int withSymbols = TextInputSymbolFont(fonts) != nullptr;
  for (int i = 0; i < TEXTINPUT_RANGE_COUNT; ++i) {
    UCString name;
    name.LoadStringA(static_cast<UINT>(i == 0 && !withSymbols ? 9165 : 9109 + i));
    m_ranges.AddString(name);
  }
  // A placeholder: the stored range is selected in the first OnSize, once the table has its real
  // width.
  m_ranges.SetCurSel(0);
  // A stored face that is no longer installed is dropped, and the button then shows the font the
  // table already has, so the two agree.
  if (hasFace(m_fontName)) {
    m_fontButton.SetFontName(m_fontName);
    m_view->SetFontName(m_fontName);
  } else {
    m_fontButton.SetFontName(m_view->GetFontName());
  }
  UCString tip;
  tip.LoadStringA(11154);
  m_fontButton.SetToolTip(tip, 0, m_hWnd);
  UCString title;
  title.LoadStringA(9100);
  ::SetWindowTextA(m_hWnd, title);
  if (HMENU system = ::GetSystemMenu(m_hWnd, FALSE)) ::EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  CPaletteWindow::ResetControls();
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // Lays out the table now that it exists, and through the first-time branch of OnSize applies the
  // stored range.
  OnSize(client.right, client.bottom);
}

void CTextInputPalette::UseFont(const char *name) {
  m_fontButton.SetFontName(name);
  if (m_view) m_view->SetFontName(name);
}

void CTextInputPalette::OnSize(int width, int height) {
  CPaletteWindow::OnSize(width, height);
  // Returns before m_sized is set, so a size that arrives too early does not use up the first-time
  // step below.
  if (!m_view || !m_view->IsValid()) return;
  ::MoveWindow(*m_view, 4, 26, std::max(0, width - 8), std::max(0, height - 30), TRUE);
  // The stored range is applied once; later resizes must leave the table where the user scrolled
  // it.
  if (m_sized) return;
  m_sized = 1;
  // Has to follow the MoveWindow, because SelectRange turns the range's first code into a row by
  // dividing by the current column count.
  m_view->SelectRange(m_rangeIndex);
  m_ranges.SetCurSel(m_rangeIndex);
  if (const char *symbols = TextInputSymbolFont(fontList()); m_rangeIndex == 0 && symbols) UseFont(symbols);
}

void CTextInputPalette::OnRangeChosen(int index) {
  const char *symbols = TextInputSymbolFont(fontList());
  // Any range but 0 goes back to the remembered font. Moving between two ordinary ranges changes
  // nothing visible, since a font picked on the button is remembered too.
  if (index != 0) {
    if (!rememberedFont().IsEmpty()) UseFont(rememberedFont());
  } else if (symbols && m_fontButton.GetFontName() != symbols) {
    // Saved before UseFont, which overwrites the button's name. If the button already shows the
    // symbol font this branch is skipped, so the symbol font is not remembered as the one to go
    // back to.
    rememberedFont() = m_fontButton.GetFontName();
    UseFont(symbols);
  }
  if (m_view) m_view->SelectRange(index);
}

void CTextInputPalette::OnDestroy() {
  if (m_view) {
    // Read here because the table's own OnDestroy resets its range to 0 and its font to the
    // default; later the destructor would save those instead.
    m_rangeIndex = m_view->GetRangeIndex();
    m_fontName = m_view->GetFontName();
  }
  CPaletteWindow::OnDestroy();
}

int CTextInputPalette::DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  if (msg == WM_DRAWITEM) {
    // The font button draws itself from the reflected message.
    BOOL handled = FALSE;
    result = ucwReflectNotifications(m_hWnd, nullptr, msg, wParam, lParam, handled);
    // An unhandled draw message falls through to the base class by the next test.
    if (handled) return 1;
  }
  if (msg != WM_COMMAND) return CPaletteWindow::DefProc(msg, wParam, lParam, result);
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  result = 0;
  if (id == kRangeList && code == CBN_SELCHANGE) {
    OnRangeChosen(m_ranges.GetCurSel());
    return 1;
  }
  if (id == kFontButton && code == BN_CLICKED) {
    m_fontButton.CreatePopup();
    return 1;
  }
  if (id == kFontButton && code == CWFontListButton::kNotifyChosen) {
    // Picking a font also replaces the remembered one, so leaving the symbol range does not undo
    // the user's choice.
    rememberedFont() = m_fontButton.GetFontName();
    if (m_view) m_view->SetFontName(m_fontButton.GetFontName());
    return 1;
  }
  if (id == TEXTINPUT_VIEW_ID && m_view) {
    // Code 1 is a click on a cell; without a target it only marks the cell.
    if (code == 1 && m_target) m_target->InsertCharacter(m_view->GetSelectedCode(), m_view->GetFontName());
    // Code 2 means scrolling reached another range. Setting the combo box's selection from code
    // sends no CBN_SELCHANGE, so this does not scroll the table back to the range's start.
    if (code == 2) m_ranges.SetCurSel(m_view->GetRangeIndex());
    return 1;
  }
  return CPaletteWindow::DefProc(msg, wParam, lParam, result);
}
