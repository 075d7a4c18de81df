#include "app/controls/fontlistctrl.h"

#include <cstdio>

#include "app/controls/menu.h"
#include "app/controls/shareduiresources.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "common/window/ucfont.h"
#include "common/window/ucgdi.h"
#include "common/window/ucwfontlist.h"
#include "core/documents/qvmain.h"

namespace {
constexpr int kViewCommands[] = {45120, 45121, 45122};

int RowWidth(int mode) { return mode == FONTLIST_NAMES ? 160 : 300; }

// A face at 24 points for 72 dpi, regular and horizontal, from the program's font catalogue; the caller
// deletes it. Without a catalogue (no program running) the window system makes it.
HFONT MakeFace(const char *face) {
  if (const QVMain *main = QVMain::GetMain())
    if (main->m_fontList) return main->m_fontList->CreateFont(face ? face : "", 24, 0, 0, 0, 0, 0, 72);
  LOGFONTA lf{};
  lf.lfHeight = -24;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", face ? face : "");
  return CreateFontIndirectA(&lf);
}
}  // namespace

CFontListMenuMap::CFontListMenuMap() {
  m_root = new CMenuItem;
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 45120, 31033, 0, 0, "LIST_VIEW_NAME_ON_FONT");
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 45121, 31034, 0, 0, "LIST_VIEW_FONT_ON_FONT");
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 45122, 31035, 0, 0, "LIST_VIEW_TEXT_ON_FONT");
}

CFontListMenuMap::~CFontListMenuMap() {
  delete m_root;
  m_root = nullptr;
}

void CFontListCtrl::SetFonts(const std::vector<FONTINFO> &fonts) {
  m_rows.clear();
  for (const FONTINFO &f : fonts) m_rows.push_back(PatternListItem{f.name, f.text, 0});
}

void CFontListCtrl::SelectFont(const char *name) {
  m_lead = PatternListItem{};
  for (size_t i = 0; i < m_rows.size(); ++i) {
    if (m_rows[i].name == name) {
      m_selected = static_cast<int>(i) + (m_hasLead ? 1 : 0);
      return;
    }
  }
}

const CFontListCtrl::PatternListItem *CFontListCtrl::GetItem(int index) const {
  if (m_hasLead) {
    if (index == 0) return &m_lead;
    --index;
  }
  return index >= 0 && index < static_cast<int>(m_rows.size()) ? &m_rows[static_cast<size_t>(index)] : nullptr;
}

int CFontListCtrl::GetSelectedFont(FONTINFO &record) const {
  const PatternListItem *item = GetItem(m_selected);
  if (!item) return 0;
  record.name = item->name;
  record.text = item->text;
  return 1;
}

bool CFontListCtrl::GetItemHelp(UCString &text, int index) {
  if (index < 0 || (m_hasLead && index == 0)) return false;
  const PatternListItem *item = GetItem(index);
  if (!item) return false;
  text += "  ";
  text += item->name;
  return true;
}

int CFontListCtrl::OnCommand(int id) {
  for (int i = 0; i < 3; ++i) {
    if (kViewCommands[i] == id) {
      SetViewMode(i + 1, 1);
      return 1;
    }
  }
  return 0;
}

int CFontListCtrl::MakeContextMenu(CMenu &menu) const {
  CFontListMenuMap map;
  if (!menu.CreateFromMenuMap(map)) return 0;
  menu.EnableMenu(1);
  for (int i = 0; i < 3; ++i) menu.CheckMenuItem(static_cast<unsigned>(kViewCommands[i]), 1, m_viewMode == i + 1);
  return 1;
}

void CFontListCtrl::OnContextMenu(int sx, int sy, int) {
  CMenu menu;
  if (!MakeContextMenu(menu)) return;
  OnCommand(menu.TrackPopupMenu(POINT{sx, sy}, GetHandle(), 2, 1, 0));
}

void CFontListCtrl::GetLayout(LAYOUTINFO &layout, const RECT *listRect, const RECT *clientRect) {
  layout = LAYOUTINFO{};
  layout.flags = m_viewMode;
  layout.cellWidth = RowWidth(m_viewMode);
  layout.cellHeight = m_viewMode == FONTLIST_NAMES ? 16 : 38;
  FinishLayout(layout, listRect, clientRect);
}

void CFontListCtrl::Draw(UCGdi *gdi, const RECT *) {
  if (!m_layoutValid) UpdateScrollBar();
  LAYOUTINFO layout;
  GetLayout(layout, nullptr, nullptr);
  const UCRect area = layout.listRect;
  UCGdi *own = nullptr;
  if (!gdi) {
    gdi = own = GetWindowGdi();
    if (!gdi) return;
  }
  gdi->LockPort();
  CBaseApp *app = GetApp();
  CSharedUIResources *shared = app ? app->GetSharedUIResources() : nullptr;
  UCFont *uiFont = shared ? shared->GetFont(0) : nullptr;
  const HFONT ui = uiFont ? static_cast<HFONT>(*uiFont) : nullptr;
  if (ui) gdi->PushFont(ui);
  const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
  gdi->RectFill(area, GetSysColor(COLOR_BTNFACE));
  int first, dx, dy;
  if (FindFirstVisible(layout, first, dx, dy)) {
    const int ox = area.left + dx, oy = area.top + dy;
    gdi->DrawLine(area.left, oy - 1, area.right, oy - 1, 1, dark);
    CAppPreference *pref = app ? app->GetPreferences() : nullptr;
    const COLORREF selectedColour = pref ? pref->m_otherSelectedItemColor : RGB(0x96, 0x96, 0xFF);
    const int count = GetCount();
    for (int i = first; i < count; ++i) {
      const int k = i - first;
      const int left = ox + k % layout.columns * layout.cellWidth, top = oy + k / layout.columns * layout.cellHeight;
      const UCRect cell(left, top, left + layout.cellWidth, top + layout.cellHeight);
      if (!cell.IsIntersectRect(&area)) break;
      const UCRect item(cell.left, cell.top, cell.left + RowWidth(m_viewMode), cell.top + layout.cellHeight - 1);
      const COLORREF fill = i == m_selected ? selectedColour : i == m_hover ? RGB(192, 192, 192) : RGB(255, 255, 255);
      gdi->RectFill(item, fill);
      const PatternListItem *row = GetItem(i);
      const int middle = (item.top + item.bottom) / 2;
      if (row && m_viewMode == FONTLIST_NAMES) {
        const SIZE s = gdi->GetTextSize(row->name);
        gdi->DrawStringEx(item.left + 5, middle - s.cy / 2, item.right, row->name, RGB(0, 0, 0), 0, 0, 0);
      } else if (row) {
        // A face that cannot be made is shown in the current font.
        HFONT face = MakeFace(row->name);
        if (face) gdi->PushFont(face);
        UCRect band = item;
        if (m_viewMode == FONTLIST_TEXT_IN_FONT) {
          const SIZE s = gdi->GetTextSize(reinterpret_cast<const WCHAR *>(row->text.GetStr()));
          band.top = middle - s.cy / 2;
          band.bottom = band.top + s.cy;
          gdi->DrawStringEx(band, reinterpret_cast<const WCHAR *>(row->text.GetStr()), RGB(0, 0, 0), 0);
        } else {
          const SIZE s = gdi->GetTextSize(row->name);
          band.top = middle - s.cy / 2;
          band.bottom = band.top + s.cy;
          gdi->DrawStringEx(band, row->name, RGB(0, 0, 0), 0);
        }
        if (face) {
          gdi->PopFont();
          DeleteObject(face);
        }
      }
      gdi->FrameRect(item.left - 1, item.top - 1, item.right + 1, item.bottom + 1, 1, dark);
    }
  }
  if (m_style & TLS_BORDER) gdi->FrameRect(area.left, area.top, area.right, area.bottom, 1, dark);
  if (ui) gdi->PopFont();
  gdi->UnlockPort();
  if (own) ReleaseWindowGdi(own);
}
