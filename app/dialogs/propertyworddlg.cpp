/*
 * Edits the looks of the text that m_view offers, from fonts and sizes to spacing, edge, colour
 * mode and direction. UpdateControls and RefreshWordControls carry the text's values into the
 * fields. In the other direction ProcessWindowMessage calls a handler, which reads its control,
 * changes the text or a range from TargetWords or TargetLines, and asks the view to refresh. While
 * m_settingControls is set, the handlers of the number fields ignore changes, so filling them does
 * not write back. CTextSettingInfo carries the settings over to the next text, and InitWord gives
 * a new character its looks from the same controls.
 */
#include "app/dialogs/propertyworddlg.h"

#include <algorithm>
#include <cmath>

#include "app/dialogs/editfocus.h"
#include "app/dialogs/texteditview.h"
#include "app/dialogs/textstyledlg.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/textsetting.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "common/window/ucwfontlist.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtext.h"
#include "core/text/qvtextlayer.h"
#include "core/text/qvtextstyle.h"
#include "platform/res/qvres.h"

namespace {

constexpr int kPoints = 5, kMillimetres = 2;
// These bits exclude one another, so setting one clears the rest of the mask.
constexpr uint32_t kColorModes = 0x200 | 0x400 | 0x800;

// In points and shared by all instances of the dialog. It holds the size last shown or applied and
// stands in where the size field cannot be read.
double g_lastFontSize = 12;

CAppPreference *prefs() {
  CBaseApp *app = GetApp();
  return app ? app->GetPreferences() : nullptr;
}

// Points are used without preferences and also when the stored unit is negative.
int textUnit() {
  CAppPreference *p = prefs();
  return p && p->m_otherTextUnit >= 0 ? p->m_otherTextUnit : kPoints;
}

UCString programString(int id) {
  UCString s;
  s.LoadStringA(id);
  return s;
}

// The controls after whose click RestoreFocus may send the keyboard back to the page.
bool isWordStyleControl(int id) {
  static constexpr int ids[] = {1199, 1198, 1009, 1044, 1006, 1010, 545, 2565, 2566, 1007, 1008,
                                1026, 1027, 1002, 1001, 1052, 1004, 1003, 1005, 1031, 1029};
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// The first matching bit wins, so a string with both kana and digits counts as kana. kClasses
// stands for no match, and InitWord then leaves font and size as they are.
QVTextStyle::Class classOf(uint16_t bits) {
  if (bits & QVTEXTCLASS_KANA) return QVTextStyle::kKana;
  if (bits & QVTEXTCLASS_KANJI) return QVTextStyle::kKanji;
  if (bits & QVTEXTCLASS_SYMBOL) return QVTextStyle::kKigou;
  if (bits & QVTEXTCLASS_GAIJI) return QVTextStyle::kGaiji;
  if (bits & QVTEXTCLASS_NUMBER) return QVTextStyle::kHalfNumber;
  if (bits & QVTEXTCLASS_ALPHABET) return QVTextStyle::kAlphabet;
  if (bits & QVTEXTCLASS_PUNCTUATION) return QVTextStyle::kFullPunctuation;
  return QVTextStyle::kClasses;
}

}  // namespace

CWPropertyWordDlg::CWPropertyWordDlg() {
  SetModule(qvResGetModule());
  m_edit.SetOwner(this);
}

CWPropertyWordDlg::~CWPropertyWordDlg() {
  // The edit loses its owner before the windows go, so it has no way back into a dialog that is
  // being taken down. Destroy runs here because the member controls are destroyed right after this
  // body.
  m_edit.SetOwner(nullptr);
  m_edit.SetCaretBlink(0);
  if (m_colorIcons) ImageList_Destroy(m_colorIcons);
  Destroy();
}

double CWPropertyWordDlg::GetLastFontSize() { return g_lastFontSize; }

// The bare numbers are the slider buttons beside the fields: 1116 for the line gap, 1053 for the
// word gap, 1118 for the edge and 1120 for the percentage. The same numbers recur wherever the
// fields are shown, hidden or enabled.
void CWPropertyWordDlg::AttachControls() {
  AttachControl(kTextGuide, m_textGuide);
  AttachControl(kFrameGuide, m_frameGuide);
  m_fontSize = FindDlgItem(kFontSize);
  AttachControl(kLineGap, m_lineGap);
  AttachControl(kWordGap, m_wordGap);
  AttachControl(1116, m_lineGapButton);
  AttachControl(1053, m_wordGapButton);
  AttachControl(kEdgeWidth, m_edgeWidth);
  AttachControl(1118, m_edgeButton);
  AttachControl(kLinePercent, m_linePercent);
  AttachControl(1120, m_linePercentButton);
  AttachControl(kFont, m_font);
  AttachControl(kPreviousFont, m_previousFont);
  AttachControl(kNextFont, m_nextFont);
  m_edit.Attach(FindDlgItem(kInputEdit));
}

// Sets up what does not depend on the text: icons, units, limits, sliders and list entries. The
// values follow in UpdateControls.
int CWPropertyWordDlg::DataToControls() {
  m_previousFont.LoadBitmap(1756, 0, 0, 0x00FF00FF, qvResGetModuleHandle("qvwRes"));
  m_nextFont.LoadBitmap(1757, 0, 0, 0x00FF00FF, qvResGetModuleHandle("qvwRes"));
  m_textGuide.LoadIcon(20399, 0, qvResGetModuleHandle("qvwRes"));
  m_textGuide.SetToolTip(programString(11224), 0);
  m_frameGuide.LoadIcon(20400, 0, qvResGetModuleHandle("qvwRes"));
  m_frameGuide.SetToolTip(programString(11225), 0);
  const int unit = textUnit();
  m_font.SetToolTip(programString(11154), 0);
  m_fontSize.SetUnit(unit, 0, 0);
  // The limits are given in points, so they stay the same whichever unit the field shows.
  m_lineGap.Init(unit, UCLength(99, kPoints), UCLength(-99, kPoints), UCLength(0, kPoints), &m_lineGapSlider, 600, 0);
  m_lineGapButton.SetPopup(&m_lineGapSlider);
  m_linePercent.SetNumberRange(0, 1000, 25, 100, 0);
  m_linePercent.SetUnitText("%");
  m_linePercentButton.SetPopup(&m_linePercentSlider);
  m_linePercentSlider.AttachEdit(&m_linePercent, 1);
  m_wordGap.Init(unit, UCLength(99, kPoints), UCLength(-99, kPoints), UCLength(0, kPoints), &m_wordGapSlider, 600, 0);
  m_wordGapButton.SetPopup(&m_wordGapSlider);
  m_edgeWidth.Init(kMillimetres, UCLength(1, kMillimetres), UCLength(0.1, kMillimetres), UCLength(0.1, kMillimetres),
                   &m_edgeSlider, 600, 0);
  m_edgeButton.SetPopup(&m_edgeSlider);

  HWND modes = FindDlgItem(kColorMode);
  ::SendMessageA(modes, CB_RESETCONTENT, 0, 0);
  // The pictures are made once and kept until the destructor, while the list is emptied and filled
  // again on each call.
  if (!m_colorIcons) {
    m_colorIcons = ImageList_Create(32, 16, ILC_COLOR24 | ILC_MASK, 4, 0);
    // The order fixes the picture numbers: entry i below uses picture i, and OnColorMode turns the
    // same entry numbers back into 0, 0x200, 0x400 and 0x800.
    for (uint32_t mode : {0u, 0x200u, 0x400u, 0x800u}) AddColorModeIcon(mode);
  }
  ::SendMessageA(modes, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_colorIcons));
  for (int i = 0; i < 4; ++i) {
    // Held in a variable because the item just points at its characters, which must stay alive
    // until the message has been handled.
    const UCString text = programString(11150 + i);
    COMBOBOXEXITEMA item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iItem = i;
    item.pszText = const_cast<char *>(static_cast<const char *>(text));
    item.iImage = item.iSelectedImage = i;
    ::SendMessageA(modes, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  for (int i = 0; i < 3; ++i) ::SendDlgItemMessageA(m_hWnd, kAlignment, CB_ADDSTRING, 0,
                                                    reinterpret_cast<LPARAM>(static_cast<const char *>(programString(11140 + i))));
  return 0;
}

// The swatches of a colour mode: the text's colour on the left, its edge's on the right, a checkerboard
// where there is none.
void CWPropertyWordDlg::AddColorModeIcon(uint32_t mode) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // Made from the screen's context: a new memory context still holds a monochrome bitmap, and one
  // compatible with it would have no colours.
  HBITMAP image = ::CreateCompatibleBitmap(screen, 32, 16);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, image);
  const RECT all{0, 0, 32, 16};
  HBRUSH white = ::CreateSolidBrush(0xFFFFFF);
  ::FillRect(dc, &all, white);
  const auto frame = [&](const RECT &r) {
    HBRUSH shadow = ::CreateSolidBrush(::GetSysColor(COLOR_BTNSHADOW));
    ::FrameRect(dc, &r, shadow);
    ::DeleteObject(shadow);
  };
  const auto swatch = [&](const RECT &r, COLORREF c) {
    HBRUSH b = ::CreateSolidBrush(c);
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
    frame(r);
  };
  const auto checker = [&](const RECT &r) {
    for (int y = r.top; y < r.bottom; y += 4)
      for (int x = r.left; x < r.right; x += 4) {
        // A swatch is 13 pixels wide, so its fourth cell starts at 12 and is cut to one pixel.
        const RECT cell{x, y, std::min<LONG>(x + 4, r.right), std::min<LONG>(y + 4, r.bottom)};
        // Column and row are counted from the swatch's corner and the parity of their sum picks
        // the colour: cell 0, 0 is white and its neighbour grey.
        HBRUSH b = ::CreateSolidBrush((((x - r.left) / 4 + (y - r.top) / 4) & 1) ? 0xC0C0C0 : 0xFFFFFF);
        ::FillRect(dc, &cell, b);
        ::DeleteObject(b);
      }
    frame(r);
  };
  const RECT left{2, 2, 15, 14}, right{17, 2, 30, 14};
  switch (mode) {
    case 0x200: swatch(left, 0xFFFFFF), checker(right); break;
    case 0x400: checker(left), swatch(right, 0x000000); break;
    case 0x800: checker(left), swatch(right, 0xFFFFFF); break;
    default: swatch(left, 0x000000), checker(right); break;
  }
  ::SelectObject(dc, old);
  ::DeleteObject(white);
  ::DeleteDC(dc);
  // By now the bitmap is out of the device context, so the image list can use it. White becomes
  // transparent, which lets the list's background through around the swatches and in their white
  // parts.
  ImageList_AddMasked(m_colorIcons, image, 0xFFFFFF);
  ::DeleteObject(image);
}

int CWPropertyWordDlg::ControlsToData() {
  if (m_view) m_view->OnDialogOK();
  return 0;
}

int CWPropertyWordDlg::OnCancel() {
  if (m_view) m_view->OnDialogCancel();
  return 0;
}

// ---- helpers

int CWPropertyWordDlg::Checked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }
void CWPropertyWordDlg::Check(int id, int on) { ::CheckDlgButton(m_hWnd, id, on ? BST_CHECKED : BST_UNCHECKED); }
void CWPropertyWordDlg::Enable(int id, int on) { ::EnableWindow(FindDlgItem(id), on ? TRUE : FALSE); }
void CWPropertyWordDlg::Show(int id, int on) { ::ShowWindow(FindDlgItem(id), on ? SW_SHOW : SW_HIDE); }

// A combo box keeps the focus in an edit inside it, so a child window counts as well.
int CWPropertyWordDlg::Focused(int id) const {
  HWND focus = ::GetFocus();
  HWND item = FindDlgItem(id);
  return focus && item && (focus == item || ::IsChild(item, focus));
}

int CWPropertyWordDlg::IsEditFocused() const {
  return Focused(kLineGap) || Focused(kWordGap) || Focused(kEdgeWidth) || Focused(kLinePercent) || Focused(kFontSize);
}

// Return or Tab in the size field applies the size and sends the keyboard to the page. The result
// 1 means that the key is used up.
int CWPropertyWordDlg::TakeSizeFieldKey(const MSG &msg) {
  if (msg.message != WM_KEYDOWN || (msg.wParam != VK_RETURN && msg.wParam != VK_TAB)) return 0;
  HWND box = FindDlgItem(kFontSize);
  if (!box || !(msg.hwnd == box || ::IsChild(box, msg.hwnd))) return 0;
  // Return in the open list chooses its item first; the choice then hands the keys back itself.
  if (::SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0)) return 0;
  // Must run before the focus moves, because OnFontSize does nothing unless the size field has it.
  OnFontSize();
  if (GetText()) m_edit.FocusPageView();
  return 1;
}

// Gap and percentage exclude each other, so one field is shown with its slider button and the
// other pair is hidden.
void CWPropertyWordDlg::ShowLineFields(int percent) {
  Show(kLineGap, !percent), Show(1116, !percent);
  Show(kLinePercent, percent), Show(1120, percent);
}

QVTextStyle *CWPropertyWordDlg::CurrentStyle() const {
  CTextStyleList *styles = m_view ? m_view->GetTextStyles() : nullptr;
  if (!styles) return nullptr;
  const int index = static_cast<int>(::SendDlgItemMessageA(m_hWnd, kStyleList, CB_GETCURSEL, 0, 0));
  // An empty selection gives -1, and the style list may have become shorter than the box; both end
  // in null.
  return index >= 0 && index < styles->GetCount() ? styles->GetAt(index) : nullptr;
}

void CWPropertyWordDlg::Refresh() {
  if (m_view) m_view->RefreshText(1);
}

// ---- what the text input edit asks

QVText *CWPropertyWordDlg::GetText() { return m_view ? m_view->GetWorkingText() : nullptr; }

QVLayer *CWPropertyWordDlg::GetWorkingLayer() { return m_view ? m_view->GetWorkingLayer() : nullptr; }

QVTextLayer *CWPropertyWordDlg::GetTextLayer() {
  QVLayer *layer = GetWorkingLayer();
  if (!layer) return nullptr;
  // A layer that is not a text itself is asked for the text layer it carries.
  if (layer->GetLayerType() == QVKIND_TEXT) return dynamic_cast<QVTextLayer *>(layer);
  return dynamic_cast<QVTextLayer *>(layer->GetTextLayer());
}

// The wide string decides the character's class when both are given; with neither the class is
// unknown. A style in use wins over the page's fields and ends the function early.
void CWPropertyWordDlg::InitWord(QVTextWord &word, const char *ansi, const char16_t *wide) {
  const uint16_t bits = wide ? QVText::GetStringClassification(wide) : ansi ? QVText::GetStringClassification(ansi) : 0;
  // Without a style in range a new character takes the page's own settings.
  QVTextStyle *style = Checked(kUseStyle) ? CurrentStyle() : nullptr;
  if (style) {
    const QVTextStyle::Class c = classOf(bits);
    if (c != QVTextStyle::kClasses) {
      word.SetFontName(style->GetFontName(c));
      // Asked after the name is set, because the answer concerns the font the word has at that
      // moment.
      word.SetUseUnknownFont(word.IsInstalledFont() ? 0 : 1);
      // In a percentage style the class takes its share of the base size: 20 points at 80 percent
      // give 16.
      word.SetFontSize(style->IsFontPercent() ? style->GetPercentFontSize() * style->GetFontPercent(c) / 100
                                              : style->GetFontSize(c));
    }
    // The edge belongs to the whole text, not to a word, so its bit is left out. Vertical text
    // takes no underline or strikeout here, and the same holds for the boxes further down.
    uint32_t s = style->GetStyle() & ~QVTEXT_EDGE;
    if (Checked(kVertical)) s &= ~(QVTEXTWORD_UNDERLINE | QVTEXTWORD_STRIKEOUT);
    word.SetStyle(s);
    word.SetWordGap(style->GetWordGap());
    return;
  }
  word.SetFontName(m_font.GetFontName().IsEmpty() ? QVText::GetDefaultFontName() : m_font.GetFontName());
  word.SetUseUnknownFont(word.IsInstalledFont() ? 0 : 1);
  double size = 12;
  // A field that cannot be read gives way to the last size used.
  if (m_fontSize.IsValid() && m_fontSize.GetFontSize(kPoints, size, 0)) word.SetFontSize(size);
  else word.SetFontSize(g_lastFontSize);
  double gap = 0;
  // An unreadable gap counts as 0.
  word.SetWordGap(m_wordGap.IsValid() && m_wordGap.GetValueInUnit(kPoints, gap, 0) ? gap : 0);
  uint32_t s = 0;
  if (Checked(kBold)) s |= QVTEXTWORD_BOLD;
  if (Checked(kItalic)) s |= QVTEXTWORD_ITALIC;
  if (Checked(kThinOutline)) s |= QVTEXTWORD_OUTLINE;
  if (Checked(kThickOutline)) s |= QVTEXTWORD_OUTLINE2;
  if (!Checked(kVertical)) {
    if (Checked(kUnderline)) s |= QVTEXTWORD_UNDERLINE;
    if (Checked(kStrikeOut)) s |= QVTEXTWORD_STRIKEOUT;
  }
  word.SetStyle(s);
}

// Without full the view merely redraws and pushSnapshot has no effect.
void CWPropertyWordDlg::RefreshText(int pushSnapshot, int full) {
  if (!m_view) return;
  if (full)
    m_view->RefreshText(pushSnapshot);
  else
    m_view->RedrawText();
}

void CWPropertyWordDlg::PushUndoSnapshot() {
  if (m_view) m_view->PushUndoSnapshot();
}

void CWPropertyWordDlg::SwapUndoSnapshot() {
  if (m_view) m_view->SwapUndoSnapshot();
}

int CWPropertyWordDlg::IsUndoSnapshotUndone() { return m_view ? m_view->IsUndoSnapshotUndone() : 0; }

// In points whatever unit the field shows, and 0 when the field is missing or cannot be read.
double CWPropertyWordDlg::GetLineGapValue() {
  double v = 0;
  return m_lineGap.IsValid() && m_lineGap.GetValueInUnit(kPoints, v, 0) ? v : 0;
}

double CWPropertyWordDlg::GetLinePercentValue() {
  int v = 0;
  return m_linePercent.IsValid() && m_linePercent.GetInt(v, 0) ? v : 0;
}

int CWPropertyWordDlg::EndKeysEnabled() { return m_view ? m_view->endKeysEnabled : 0; }

void CWPropertyWordDlg::EndEditingByKey(int keep) {
  if (!m_view) return;
  if (keep)
    m_view->OnDialogOK();
  else
    m_view->OnDialogCancel();
}

HWND CWPropertyWordDlg::GetPageViewWindow() {
  CPageView *view = m_view ? m_view->GetPageView() : nullptr;
  return view ? static_cast<HWND>(*view) : nullptr;
}

int CWPropertyWordDlg::TextRectToWindow(const RECT &text, RECT &window) {
  CPageView *view = m_view ? m_view->GetPageView() : nullptr;
  QVTextLayer *layer = GetTextLayer();
  // With the result 0, window is left as it was.
  if (!view || !layer) return 0;
  // The words are drawn in the layer's pixels: moved by its offset onto the page, then onto the view.
  UCRect page, out;
  view->LayerPageToWindowRect(page, UCRect(text.left, text.top, text.right, text.bottom), layer);
  view->PageToWindowRect(out, page);
  // The sides are sorted, so the result is a proper rectangle even if the view's mapping swaps
  // left and right or top and bottom.
  window = RECT{std::min(out.left, out.right), std::min(out.top, out.bottom), std::max(out.left, out.right),
                std::max(out.top, out.bottom)};
  return 1;
}

// ---- refreshing from the text

void CWPropertyWordDlg::RefreshGuides() {
  CAppPreference *p = prefs();
  m_textGuide.SetCheck(p && p->m_showTextGuide, 1);
  m_frameGuide.SetCheck(p && p->m_showTextFrameGuide, 1);
}

void CWPropertyWordDlg::UpdateControls() {
  if (!IsValid()) return;
  // Writing into a field can send the same notification as typing; the flag keeps the number
  // fields from passing it on to the text.
  m_settingControls = 1;
  RefreshGuides();
  CTextSettingInfo t;
  t.Load();
  bool save = false;
  HWND list = FindDlgItem(kStyleList);
  ::SendMessageA(list, CB_RESETCONTENT, 0, 0);
  CTextStyleList *styles = m_view ? m_view->GetTextStyles() : nullptr;
  const int count = styles ? styles->GetCount() : 0;
  for (int i = 0; i < count; ++i)
    ::SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char *>(styles->GetAt(i)->GetName())));
  // The saved choice may come from a longer list: with index 5 and three styles it goes back to 0,
  // and that is saved.
  if (t.m_styleIndex >= count) t.m_styleIndex = 0, save = true;
  QVText *text = GetText();
  QVTextLayer *layer = GetTextLayer();
  // The text supplies the values once its layer is no longer new and it has at least one word.
  // Until then the saved settings fill the fields.
  const bool fromText = text && layer && layer->IsNewLayer() != 1 && text->GetWordCount() > 0;
  if (fromText) {
    t.m_style = text->GetStyle();
    t.m_whiteEdgeWidth = text->GetEdgeWidth();
    if (styles) {
      // A style name that is not in the list leaves the saved choice in place.
      const int found = styles->FindByName(text->GetStyleName());
      if (found >= 0) t.m_styleIndex = found;
    }
    t.m_autoAssignFont = text->IsAutoAssignQVFont();
    t.m_whiteEdgePreview = text->IsEdgePreview();
    // What was read from this text becomes the starting point for the next one.
    save = true;
  }
  ::SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(t.m_styleIndex), 0);
  Enable(kUseStyle, 1), Show(kUseStyle, 1), Enable(kStyleList, 1), Show(kStyleList, 1);
  Show(kStyleSettings, 1), Enable(kStyleSettings, 1);
  Check(kUseStyle, 0);
  Show(kAutoFont, 0), Enable(kAutoFont, 0);
  Check(kWhiteEdge, (t.m_style & QVTEXT_EDGE) != 0);
  Check(kEdgePreview, t.m_whiteEdgePreview != 0);
  if (text) {
    text->SetEdgePreview(t.m_whiteEdgePreview ? 1 : 0);
    if (!t.m_whiteEdgePreview && layer) layer->RefreshTextBitmap();
    text->SetEdgeWidth(t.m_whiteEdgeWidth);
  }
  m_edgeWidth.SetValue(kMillimetres, t.m_whiteEdgeWidth);
  const uint32_t textStyle = text ? text->GetStyle() : t.m_style;
  // The edge can be switched in modes 0 and 0x200; its width and preview also need the edge to be
  // on. OnColorMode applies the same rule after a change.
  const bool w = (textStyle & (0x400 | 0x800)) == 0;
  Enable(kWhiteEdge, w);
  const bool edge = w && (textStyle & QVTEXT_EDGE);
  Enable(kEdgePreview, edge), Enable(kEdgeWidth, edge), Enable(1118, edge);
  // Turns the mode bit into its list entry, so 0x400 selects entry 2. EndEditing goes the other
  // way.
  const int mode = (textStyle & 0x200) ? 1 : (textStyle & 0x400) ? 2 : (textStyle & 0x800) ? 3 : 0;
  ::SendDlgItemMessageA(m_hWnd, kColorMode, CB_SETCURSEL, static_cast<WPARAM>(mode), 0);
  const int align = (textStyle & QVTEXT_CENTER) ? 1 : (textStyle & QVTEXT_END) ? 2 : 0;
  ::SendDlgItemMessageA(m_hWnd, kAlignment, CB_SETCURSEL, static_cast<WPARAM>(align), 0);
  const bool vertical = (textStyle & QVTEXT_VERTICAL) != 0;
  Check(kVertical, vertical);
  // Underline and strikeout belong to horizontal text and the special word to vertical text;
  // OnVertical keeps the same split.
  Enable(kUnderline, !vertical), Enable(kStrikeOut, !vertical), Enable(kSpecialWord, vertical);
  Show(1007, 0), Enable(1007, 0), Show(1008, 0), Enable(1008, 0);
  Check(kLinePercentMode, (t.m_style & QVTEXT_LINE_PERCENT) != 0);
  if (fromText) {
    m_settingControls = 0;
    RefreshWordControls();
    // RefreshWordControls has lowered the flag on its way out, so it is raised again for the rest
    // of the filling.
    m_settingControls = 1;
  } else {
    // Settings without usable values fall back on the default font, 12 points and, below, 100
    // percent.
    m_font.SetFontName(t.m_fontName.IsEmpty() ? QVText::GetDefaultFontName() : t.m_fontName);
    m_fontSize.SetFontSize(kPoints, t.m_fontSize > 0 ? t.m_fontSize : 12);
    g_lastFontSize = t.m_fontSize > 0 ? t.m_fontSize : 12;
    m_lineGap.SetValue(kPoints, t.m_lineGap);
    m_linePercent.SetInt(static_cast<int>(t.m_linePercent > 0 ? t.m_linePercent : 100));
    m_wordGap.SetValue(kPoints, t.m_wordGap);
    ShowLineFields((textStyle & QVTEXT_LINE_PERCENT) != 0);
    Check(kBold, t.m_style & QVTEXTWORD_BOLD), Check(kItalic, t.m_style & QVTEXTWORD_ITALIC);
    Check(kUnderline, t.m_style & QVTEXTWORD_UNDERLINE), Check(kStrikeOut, t.m_style & QVTEXTWORD_STRIKEOUT);
    Check(kThinOutline, t.m_style & QVTEXTWORD_OUTLINE), Check(kThickOutline, t.m_style & QVTEXTWORD_OUTLINE2);
    Check(kSpecialWord, t.m_style & QVTEXTWORD_SPECIAL);
  }
  // A pasted text or a page's own text (its title, number, folio) keeps its words, fonts and spacing:
  // only the style boxes, which act on every word, stay. The next text gets the controls back.
  const int normal = !layer || layer->GetTextAttribute() == 0;
  static const int kWordsOwn[] = {kInputEdit, kStyleList, kFont,  kPreviousFont, kNextFont,
                                  kFontSize,  kLineGap,   kLinePercentMode, kWordGap, 1116,
                                  1053,       kLinePercent, 1120,  kUseStyle,     kStyleSettings};
  for (int id : kWordsOwn) Enable(id, normal);
  if (save) t.Save();
  // Inline input stays on unless the preference turns it off, so it is on without preferences too.
  m_edit.SetInlineIme(!(prefs() && prefs()->m_otherIMEInlineOFF));
  m_edit.SetCaretBlink(1);
  m_edit.FocusPageView();
  // Choosing the text tab brings the palette forward with the keyboard after this; a composition begun
  // there would move with its first character to the page, and the desktop's input method, which keeps
  // one state per top-level window, would commit the reading and go off.
  ::PostMessageA(m_hWnd, kFocusPageLater, 0, 0);
  m_settingControls = 0;
}

// The controls show the word at the caret, or the last character before it at the end of the text.
void CWPropertyWordDlg::RefreshWordControls() {
  QVText *text = GetText();
  if (!IsValid() || !text) return;
  m_settingControls = 1;
  const int n = text->GetWordCount();
  // A selection shows its first word: the caret of a selection made rightwards stands after it.
  int first = 0, last = 0;
  // With five words and the caret behind the last one, first is 5 and index becomes 4. Without a
  // range, or in an empty text, it is -1. The loop then steps back over line breaks to a character
  // with looks to show.
  int index = m_edit.GetEditRange(first, last, 0, 0) || m_edit.GetEditRange(first, last, 1, 1)
                  ? std::min(first, n - 1)
                  : -1;
  while (index >= 0 && text->GetWord(index)->IsReturnCode()) --index;
  // At -1 there is no word to show; the font, size and word gap stay, while the line fields below
  // are still refreshed.
  if (index >= 0) {
    const QVTextWord *w = text->GetWord(index);
    const uint32_t s = w->GetStyle();
    Check(kBold, s & QVTEXTWORD_BOLD), Check(kItalic, s & QVTEXTWORD_ITALIC);
    Check(kUnderline, s & QVTEXTWORD_UNDERLINE), Check(kStrikeOut, s & QVTEXTWORD_STRIKEOUT);
    Check(kThinOutline, s & QVTEXTWORD_OUTLINE), Check(kThickOutline, s & QVTEXTWORD_OUTLINE2);
    Check(kSpecialWord, s & QVTEXTWORD_SPECIAL);
    m_font.SetFontName(w->GetFontName());
    m_fontSize.SetFontSize(kPoints, w->GetFontSize());
    // Compared first, so moving the caret among words of one size does not rewrite the settings.
    if (w->GetFontSize() != g_lastFontSize) {
      g_lastFontSize = w->GetFontSize();
      CTextSettingInfo t;
      t.Load();
      t.m_fontSize = g_lastFontSize;
      t.Save();
    }
    m_wordGap.SetValue(kPoints, w->GetWordGap());
  }
  m_edgeWidth.SetValue(kMillimetres, text->GetEdgeWidth());
  ShowLineFields((text->GetStyle() & QVTEXT_LINE_PERCENT) != 0);
  // Kept between 0 and QVTEXT_MAX_LINES - 1, so that the line can be used to ask for its spacing.
  const int line = std::min(std::max(text->GetCaretLine(), 0), QVTEXT_MAX_LINES - 1);
  m_lineGap.SetValue(kPoints, text->GetLineGap(line));
  m_linePercent.SetInt(static_cast<int>(text->GetLinePercent(line)));
  Show(1007, 0), Enable(1007, 0), Show(1008, 0), Enable(1008, 0);
  SetCaretSize();
  m_settingControls = 0;
}

// A style in use decides over the field here, as it does for a new character in InitWord.
UCLength CWPropertyWordDlg::GetLineGapLength() {
  QVTextStyle *style = Checked(kUseStyle) ? CurrentStyle() : nullptr;
  if (style) return UCLength(style->GetLineGap(), kPoints);
  return UCLength(GetLineGapValue(), kPoints);
}

UCLength CWPropertyWordDlg::GetFontSizeLength() {
  QVTextStyle *style = Checked(kUseStyle) ? CurrentStyle() : nullptr;
  // A percentage style gives its base size; for other styles the kana size stands for the text as
  // a whole.
  if (style) return UCLength(style->IsFontPercent() ? style->GetPercentFontSize() : style->GetKanaFontSize(), kPoints);
  // The last size serves as long as the size field has no window.
  double size = g_lastFontSize;
  if (m_fontSize.IsValid()) m_fontSize.GetFontSize(kPoints, size, 0);
  return UCLength(size, kPoints);
}

// Reads the gap and size afresh through the two functions above, so callers change the field or
// the last size first.
void CWPropertyWordDlg::SetCaretSize() {
  if (QVTextLayer *layer = GetTextLayer()) layer->SetCaretSize(GetLineGapLength(), GetFontSizeLength());
}

// ---- targets

int CWPropertyWordDlg::TargetWords(int &first, int &last, int everyWordWhenSpecial) {
  QVText *text = GetText();
  if (!text || text->GetWordCount() == 0) return 0;
  QVTextLayer *layer = GetTextLayer();
  const bool special = everyWordWhenSpecial && layer && layer->GetTextAttribute() != 0;
  if (!special && m_edit.HasSelection()) return m_edit.GetEditRange(first, last, 0, 0);
  first = 0, last = text->GetWordCount() - 1;
  return 1;
}

// Without a selection lines 1 to N, and N + 1 as well past one line: a line a later break makes gets the
// same spacing.
int CWPropertyWordDlg::TargetLines(int &first, int &last) {
  QVText *text = GetText();
  if (!text) return 0;
  if (m_edit.HasSelection()) {
    if (!m_edit.GetEditLineRange(first, last, 0)) return 0;
    if (first < last) ++last;
    return 1;
  }
  const int n = text->GetLineCount();
  first = 1;
  last = n > 1 ? n + 1 : n;
  return 1;
}

// ---- the handlers

void CWPropertyWordDlg::OnStyleBit(int id, uint32_t bit) {
  QVText *text = GetText();
  int first = 0, last = 0;
  if (!text || !TargetWords(first, last, 1)) return;
  const int on = Checked(id);
  // ModifyStyle takes the bits to clear and then the bits to set, so one call serves both
  // directions.
  for (int i = first; i <= last; ++i) text->GetWord(i)->ModifyStyle(on ? 0 : bit, on ? bit : 0);
  Refresh();
}

void CWPropertyWordDlg::OnOutline(int id) {
  const int other = id == kThinOutline ? kThickOutline : kThinOutline;
  const uint32_t bit = id == kThinOutline ? QVTEXTWORD_OUTLINE : QVTEXTWORD_OUTLINE2;
  const uint32_t otherBit = id == kThinOutline ? QVTEXTWORD_OUTLINE2 : QVTEXTWORD_OUTLINE;
  const int on = Checked(id);
  // Thin and thick outline exclude each other. The other box is cleared here and the other bit
  // goes in the same ModifyStyle call below; switching off clears just the button's own bit.
  if (on) Check(other, 0);
  QVText *text = GetText();
  int first = 0, last = 0;
  if (!text || !TargetWords(first, last, 1)) return;
  for (int i = first; i <= last; ++i) text->GetWord(i)->ModifyStyle(on ? otherBit : bit, on ? bit : 0);
  Refresh();
}

// Needs a selection, unlike the other word buttons, which fall back on the whole text. Line breaks
// are passed over.
void CWPropertyWordDlg::OnSpecialWord() {
  QVText *text = GetText();
  int first = 0, last = 0;
  if (!text || !m_edit.HasSelection() || !m_edit.GetEditRange(first, last, 0, 0)) return;
  const int on = Checked(kSpecialWord);
  for (int i = first; i <= last; ++i)
    if (!text->GetWord(i)->IsReturnCode())
      text->GetWord(i)->ModifyStyle(on ? 0 : QVTEXTWORD_SPECIAL, on ? QVTEXTWORD_SPECIAL : 0);
  Refresh();
}

void CWPropertyWordDlg::OnWordGap() {
  // A change counts if the user is in this field; what arrives during filling or with the focus
  // elsewhere is dropped. The other number fields have the same guard.
  if (m_settingControls || !Focused(kWordGap)) return;
  double v = 0;
  QVText *text = GetText();
  int first = 0, last = 0;
  if (!text || !m_wordGap.GetValueInUnit(kPoints, v, 0) || !TargetWords(first, last, 0)) return;
  bool changed = false;
  for (int i = first; i <= last; ++i)
    if (text->GetWord(i)->GetWordGap() != v) text->GetWord(i)->SetWordGap(v), changed = true;
  // Refresh asks the view for an undo snapshot, so it is left out when no word has changed.
  if (changed) Refresh();
}

void CWPropertyWordDlg::OnFontSize() {
  if (m_settingControls || !Focused(kFontSize) || !GetText()) return;
  double v = 0;
  if (!m_fontSize.GetFontSize(kPoints, v, 0)) return;
  // Saved before the words are looked at, so the size holds for the next text even if no word here
  // takes it.
  CTextSettingInfo t;
  t.Load();
  t.m_fontSize = v;
  t.Save();
  if (m_view) m_view->RedrawText();
  QVText *text = GetText();
  int first = 0, last = 0;
  // A selection whose range cannot be read changes no word; the size is just remembered.
  if (m_edit.HasSelection() && !m_edit.GetEditRange(first, last, 0, 0)) {
    g_lastFontSize = v;
    return;
  }
  // The same size reported again, for example by Return after typing it, ends here without
  // touching the words.
  if (v == g_lastFontSize) return;
  g_lastFontSize = v;
  // Comes after g_lastFontSize is set, which the caret falls back on.
  SetCaretSize();
  if (!TargetWords(first, last, 0)) return;
  bool changed = false;
  for (int i = first; i <= last; ++i)
    if (!text->GetWord(i)->IsReturnCode() && text->GetWord(i)->GetFontSize() != v)
      text->GetWord(i)->SetFontSize(v), changed = true;
  if (changed) Refresh();
}

void CWPropertyWordDlg::OnFontButton() {
  // The keys that end the editing are off while the font list is open; kNotifyChosen turns them on
  // again in ProcessWindowMessage.
  if (m_view) m_view->endKeysEnabled = 0;
  m_font.CreatePopup();
}

// Words that already have the font are passed over, so choosing it again causes no refresh and no
// snapshot.
void CWPropertyWordDlg::SetFontOfRange(const char *name) {
  QVText *text = GetText();
  int first = 0, last = 0;
  if (!text || !name || !TargetWords(first, last, 0)) return;
  bool changed = false;
  for (int i = first; i <= last; ++i) {
    QVTextWord *w = text->GetWord(i);
    if (std::strcmp(w->GetFontName(), name) == 0) continue;
    w->SetFontName(name);
    // Must follow SetFontName, since it tests the font just set.
    w->SetUseUnknownFont(w->IsInstalledFont() ? 0 : 1);
    changed = true;
  }
  if (changed) Refresh();
}

// Steps to the neighbour of the shown font without wrapping round: at either end nothing happens,
// and neither does it for a font that is not in the list.
void CWPropertyWordDlg::OnFontStep(int id) {
  CBaseApp *app = GetApp();
  UCWFontList *fonts = app ? app->GetFontList() : nullptr;
  if (!fonts) return;
  int found = -1;
  for (int i = 0; i < fonts->GetSize() && found < 0; ++i)
    if (std::strcmp(fonts->GetAt(i).faceName, m_font.GetFontName()) == 0) found = i;
  if (found < 0) return;
  const int next = id == kPreviousFont ? found - 1 : found + 1;
  if (next < 0 || next >= fonts->GetSize()) return;
  m_font.SetFontName(fonts->GetAt(next).faceName);
  SetFontOfRange(fonts->GetAt(next).faceName);
}

void CWPropertyWordDlg::OnLineGap() {
  if (m_settingControls || !Focused(kLineGap)) return;
  double v = 0;
  QVText *text = GetText();
  int first = 0, last = 0;
  if (!text || !m_lineGap.GetValueInUnit(kPoints, v, 0)) return;
  // The field already holds the new value, which the caret takes from there.
  SetCaretSize();
  CTextSettingInfo t;
  t.Load();
  t.m_lineGap = v;
  t.Save();
  if (!TargetLines(first, last)) return;
  bool changed = false;
  // The range may reach one line past the text, so the loop also stops at QVTEXT_MAX_LINES.
  for (int line = first; line <= last && line < QVTEXT_MAX_LINES; ++line) {
    const double want = line == 0 ? 0 : v;
    if (text->GetLineGap(line) != want) text->SetLineGap(line, want), changed = true;
  }
  if (changed) Refresh();
}

void CWPropertyWordDlg::OnLinePercent() {
  if (m_settingControls || !Focused(kLinePercent)) return;
  int v = 0;
  QVText *text = GetText();
  int first = 0, last = 0;
  if (!text || !m_linePercent.GetInt(v, 0)) return;
  SetCaretSize();
  CTextSettingInfo t;
  t.Load();
  t.m_linePercent = v;
  t.Save();
  if (!TargetLines(first, last)) return;
  bool changed = false;
  for (int line = first; line <= last && line < QVTEXT_MAX_LINES; ++line) {
    const double want = line == 0 ? 100 : v;
    if (text->GetLinePercent(line) != want) text->SetLinePercent(line, want), changed = true;
  }
  if (changed) Refresh();
}

void CWPropertyWordDlg::OnLinePercentMode() {
  QVText *text = GetText();
  if (!text) return;
  const int on = Checked(kLinePercentMode);
  // The mode belongs to the whole text, so a selection makes no difference. Afterwards the
  // matching field is shown and the caret measured again.
  text->ModifyStyle(on ? 0 : QVTEXT_LINE_PERCENT, on ? QVTEXT_LINE_PERCENT : 0);
  ShowLineFields(on);
  SetCaretSize();
  Refresh();
}

void CWPropertyWordDlg::OnVertical() {
  QVText *text = GetText();
  if (!text) return;
  const int on = Checked(kVertical);
  text->ModifyStyle(on ? 0 : QVTEXT_VERTICAL, on ? QVTEXT_VERTICAL : 0);
  Enable(kUnderline, !on), Enable(kStrikeOut, !on), Enable(kSpecialWord, on);
  Refresh();
}

void CWPropertyWordDlg::OnAlignment() {
  QVText *text = GetText();
  if (!text) return;
  const int item = static_cast<int>(::SendDlgItemMessageA(m_hWnd, kAlignment, CB_GETCURSEL, 0, 0));
  const uint32_t set = item == 1 ? QVTEXT_CENTER : item == 2 ? QVTEXT_END : 0;
  // Clears the alignment bit that was not chosen: entry 1 sets centre and clears end, entry 0
  // clears both.
  text->ModifyStyle((QVTEXT_CENTER | QVTEXT_END) & ~set, set);
  Refresh();
}

void CWPropertyWordDlg::OnColorMode() {
  QVText *text = GetText();
  if (!text) return;
  const int item = static_cast<int>(::SendDlgItemMessageA(m_hWnd, kColorMode, CB_GETCURSEL, 0, 0));
  const uint32_t set = item == 0 ? 0 : item == 1 ? 0x200 : item == 2 ? 0x400 : 0x800;
  // Entry 2, for example, sets 0x400 and clears 0x200 and 0x800 in one call.
  text->ModifyStyle(kColorModes & ~set, set);
  const bool w = set == 0 || set == 0x200;
  Enable(kWhiteEdge, w);
  // Changing the mode leaves the edge bit in the text, so the width and preview are enabled again
  // on coming back to mode 0 or 0x200.
  const bool edge = w && (text->GetStyle() & QVTEXT_EDGE);
  Enable(kEdgePreview, edge), Enable(kEdgeWidth, edge), Enable(1118, edge);
  Refresh();
}

void CWPropertyWordDlg::OnWhiteEdge() {
  QVText *text = GetText();
  if (!text) return;
  const int on = Checked(kWhiteEdge);
  text->ModifyStyle(on ? 0 : QVTEXT_EDGE, on ? QVTEXT_EDGE : 0);
  double mm = 0;
  // The width goes along with the switch, so the text's edge matches what the field shows.
  if (m_edgeWidth.GetValueInUnit(kMillimetres, mm, 0)) text->SetEdgeWidth(mm);
  Enable(kEdgeWidth, on), Enable(1118, on), Enable(kEdgePreview, on);
  Refresh();
}

void CWPropertyWordDlg::OnWhiteEdgeWidth() {
  if (m_settingControls || !Focused(kEdgeWidth)) return;
  QVText *text = GetText();
  double mm = 0;
  // An unchanged width ends here, which saves a refresh and its undo snapshot.
  if (!text || !m_edgeWidth.GetValueInUnit(kMillimetres, mm, 0) || text->GetEdgeWidth() == mm) return;
  text->SetEdgeWidth(mm);
  Refresh();
}

void CWPropertyWordDlg::OnWhiteEdgePreview() {
  QVText *text = GetText();
  if (!text) return;
  const int on = Checked(kEdgePreview);
  text->SetEdgePreview(on);
  // Saved as well as set, because UpdateControls gives a text without words the saved preview.
  CTextSettingInfo t;
  t.Load();
  t.m_whiteEdgePreview = on;
  t.Save();
  Refresh();
}

void CWPropertyWordDlg::OnStyleSelected() {
  CTextSettingInfo t;
  t.Load();
  t.m_styleIndex = static_cast<int32_t>(::SendDlgItemMessageA(m_hWnd, kStyleList, CB_GETCURSEL, 0, 0));
  t.Save();
  QVText *text = GetText();
  QVTextStyle *style = CurrentStyle();
  int first = 0, last = 0;
  // With the style box off, a choice restyles the selected words once. With the box on, it acts
  // through InitWord on what is typed next.
  if (!Checked(kUseStyle) && text && style && m_edit.HasSelection() && m_edit.GetEditRange(first, last, 1, 0))
    text->RefreshFromStyle(*style, 1, first, last);
  Refresh();
}

void CWPropertyWordDlg::OnUseStyle() {
  CTextSettingInfo t;
  t.Load();
  t.m_styleIndex = static_cast<int32_t>(::SendDlgItemMessageA(m_hWnd, kStyleList, CB_GETCURSEL, 0, 0));
  t.Save();
  if (Checked(kUseStyle))
    OnStyleSelected();
  else if (QVText *text = GetText())
    text->SetStyleName("");
}

void CWPropertyWordDlg::OnStyleSettings() {
  CTextStyleList *styles = m_view ? m_view->GetTextStyles() : nullptr;
  if (!styles) return;
  CTextSettingInfo t;
  t.Load();
  CWTextStyleDlg dialog(styles, t.m_styleIndex);
  // Leaving the dialog by anything but OK skips the saving and refreshing below.
  if (dialog.DoModal(ucwGetMainWnd()) != IDOK) return;
  // A failed save is reported and the function goes on with the list as it stands in memory.
  try {
    styles->SaveAll(0);
  } catch (UCException &e) {
    e.doAlert(m_hWnd);
  }
  // The list may have shrunk: a current style of 4 with three left becomes 2, and an empty list
  // gives 0. The index is saved before UpdateControls, which loads the settings afresh.
  t.m_styleIndex = std::clamp(dialog.GetCurrent(), 0, std::max(0, styles->GetCount() - 1));
  t.Save();
  UpdateControls();
  Refresh();
}

void CWPropertyWordDlg::OnGuideToggle(int id) {
  UCWFlatButton &button = id == kTextGuide ? m_textGuide : m_frameGuide;
  // The button has turned its check over by itself; the preference holds what it showed before.
  CAppPreference *p = prefs();
  const int on = p ? !(id == kTextGuide ? p->m_showTextGuide : p->m_showTextFrameGuide) : button.GetCheck();
  button.SetCheck(on, 1);
  if (p) (id == kTextGuide ? p->m_showTextGuide : p->m_showTextFrameGuide) = on;
  // The guides are not part of the text, so a redraw without an undo snapshot is enough.
  if (m_view) m_view->RedrawText();
}

void CWPropertyWordDlg::Activate() { RefreshGuides(); }

// Stores the controls as settings for the next text if the edit was kept. Inline input and the
// caret's blinking are switched off in either case.
void CWPropertyWordDlg::EndEditing(int kept) {
  if (kept && IsValid()) {
    CTextSettingInfo t;
    t.Load();
    t.m_fontName = m_font.GetFontName();
    double v = 0;
    // A field that cannot be read leaves its saved value alone; the same goes for the gap,
    // percentage and edge width.
    if (m_fontSize.GetFontSize(kPoints, v, 0)) t.m_fontSize = v;
    // The spacing kind in use is saved and the other one keeps its earlier value.
    if (Checked(kLinePercentMode)) {
      int p = 0;
      if (m_linePercent.GetInt(p, 0)) t.m_linePercent = p;
    } else if (m_lineGap.GetValueInUnit(kPoints, v, 0)) {
      t.m_lineGap = v;
    }
    if (m_wordGap.GetValueInUnit(kPoints, v, 0)) t.m_wordGap = v;
    uint32_t s = 0;
    if (Checked(kBold)) s |= QVTEXTWORD_BOLD;
    if (Checked(kItalic)) s |= QVTEXTWORD_ITALIC;
    // Vertical text saves neither underline nor strikeout, whatever their disabled boxes show.
    if (Checked(kVertical))
      s |= QVTEXT_VERTICAL;
    else
      s |= (Checked(kUnderline) ? QVTEXTWORD_UNDERLINE : 0) | (Checked(kStrikeOut) ? QVTEXTWORD_STRIKEOUT : 0);
    if (Checked(kThinOutline)) s |= QVTEXTWORD_OUTLINE;
    if (Checked(kThickOutline)) s |= QVTEXTWORD_OUTLINE2;
    if (Checked(kSpecialWord)) s |= QVTEXTWORD_SPECIAL;
    if (Checked(kWhiteEdge)) {
      s |= QVTEXT_EDGE;
      if (m_edgeWidth.GetValueInUnit(kMillimetres, v, 0)) t.m_whiteEdgeWidth = v;
    }
    const int mode = static_cast<int>(::SendDlgItemMessageA(m_hWnd, kColorMode, CB_GETCURSEL, 0, 0));
    // Entry 1 gives 0x200, entry 2 gives 0x400 and entry 3 gives 0x800. Entry 0 and a list without
    // a choice add no bit.
    if (mode >= 1 && mode <= 3) s |= 0x100u << mode;
    const int align = static_cast<int>(::SendDlgItemMessageA(m_hWnd, kAlignment, CB_GETCURSEL, 0, 0));
    if (align == 1) s |= QVTEXT_CENTER;
    if (align == 2) s |= QVTEXT_END;
    if (Checked(kLinePercentMode)) s |= QVTEXT_LINE_PERCENT;
    t.m_style = s;
    t.Save();
  }
  m_edit.SetInlineIme(0);
  m_edit.SetCaretBlink(0);
}

// Typing goes on into the text after a click on one of the page's buttons.
void CWPropertyWordDlg::RestoreFocus(int id) {
  if (!isWordStyleControl(id)) return;
  HWND focus = ::GetFocus();
  // The focus moves if the clicked control itself has it, so a field that is being typed in keeps
  // it.
  if (focus && focus == FindDlgItem(id)) m_edit.FocusPageView();
}

BOOL CWPropertyWordDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                             DWORD map) {
  // The owner-drawn buttons draw, click and slide themselves.
  if (msg == WM_DRAWITEM || msg == UCW_POPUPSLIDER_NOTIFY) {
    // The notification goes back to the control that sent it. A handled drawing ends here, while a
    // slider's message goes on to the base class.
    BOOL handled = FALSE;
    result = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    if (handled && msg == WM_DRAWITEM) return TRUE;
  }
  // The low four bits of the style hold the button type. The click is reflected for the button's
  // own use and then also reaches the switch below, where the page acts on it.
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && lParam &&
      (::GetWindowLongA(reinterpret_cast<HWND>(lParam), GWL_STYLE) & 0xF) == BS_OWNERDRAW) {
    BOOL handled = FALSE;
    ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
  }
  if (msg == kFocusPageLater && hwnd == m_hWnd) {
    // By the time the posted message arrives the text may be gone or a composition begun; then the
    // focus stays where it is.
    if (GetText() && !m_edit.IsComposing()) m_edit.FocusPageView();
    result = 0;
    return TRUE;
  }
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED) RestoreFocus(id);
    // The text input takes its keys through the dialog's routing; the other fields keep theirs.
    if (id != kInputEdit) NoteEditFocus(static_cast<WORD>(code), reinterpret_cast<HWND>(lParam));
    result = 0;
    switch (id) {
      case kRuby:
        if (code == BN_CLICKED) m_edit.EditRuby();
        return TRUE;
      case kFont:
        if (code == BN_CLICKED) OnFontButton();
        if (code == CWFontListButton::kNotifyChosen) {
          // The choice has been made, so the keys that end the editing work again before the font
          // is applied.
          if (m_view) m_view->endKeysEnabled = 1;
          SetFontOfRange(m_font.GetFontName());
        }
        return TRUE;
      case kBold: case kItalic: case kUnderline: case kStrikeOut:
        if (code == BN_CLICKED) OnStyleBit(id, id == kBold ? 1u : id == kItalic ? 2u : id == kUnderline ? 4u : 8u);
        return TRUE;
      case kVertical: if (code == BN_CLICKED) OnVertical(); return TRUE;
      case kUseStyle: if (code == BN_CLICKED) OnUseStyle(); return TRUE;
      case kLinePercentMode: if (code == BN_CLICKED) OnLinePercentMode(); return TRUE;
      case kAlignment: if (code == CBN_SELCHANGE) OnAlignment(); return TRUE;
      // The gap, edge and percentage fields leave the switch with break, so the base class gets
      // their notifications too; the other cases end the message here.
      case kLineGap: if (code == EN_CHANGE) OnLineGap(); break;
      case kWordGap: if (code == EN_CHANGE) OnWordGap(); break;
      case kThinOutline: case kThickOutline: if (code == BN_CLICKED) OnOutline(id); return TRUE;
      case kWhiteEdge: if (code == BN_CLICKED) OnWhiteEdge(); return TRUE;
      case kEdgeWidth: if (code == EN_CHANGE) OnWhiteEdgeWidth(); break;
      case kEdgePreview: if (code == BN_CLICKED) OnWhiteEdgePreview(); return TRUE;
      case kLinePercent: if (code == EN_CHANGE) OnLinePercent(); break;
      case kStyleList: if (code == CBN_SELCHANGE) OnStyleSelected(); return TRUE;
      case kStyleSettings: if (code == BN_CLICKED) OnStyleSettings(); return TRUE;
      case kSpecialWord: if (code == BN_CLICKED) OnSpecialWord(); return TRUE;
      case kColorMode: if (code == CBN_SELCHANGE) OnColorMode(); return TRUE;
      case kFontSize: {
        // The box first writes a chosen size with its unit; text set that way reports no edit change, so
        // the choice itself applies the size. An arrow key only steps through the list: its size applies
        // when the list's item is chosen or Return confirms it.
        BOOL reflected = FALSE;
        ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, reflected);
        if (code == CBN_EDITCHANGE || code == CBN_SELENDOK) OnFontSize();
        // Posted because this notification comes before the list has closed; the focus moves once
        // the box is done with it.
        if (code == CBN_SELENDOK && GetText()) ::PostMessageA(m_hWnd, kFocusPageLater, 0, 0);
        return TRUE;
      }
      case kTextGuide: case kFrameGuide: if (code == BN_CLICKED) OnGuideToggle(id); return TRUE;
      case kPreviousFont: case kNextFont: if (code == BN_CLICKED) OnFontStep(id); return TRUE;
      default: break;
    }
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
