#include "app/controls/toollistctrl.h"

#include <algorithm>

#include "app/controls/menu.h"
#include "app/controls/offscreenbitmap.h"
#include "app/controls/shareduiresources.h"
#include "app/shell/baseapp.h"
#include "app/tools/parampreview.h"
#include "app/tools/qvfpimanager.h"
#include "app/tools/tool.h"
#include "app/tools/toolparam.h"
#include "common/bitmap/ucbitmap.h"
#include "common/image/ucvoffscreen.h"
#include "common/window/ucfont.h"
#include "common/window/ucgdi.h"

namespace {
constexpr int kStrokeLeft = 48;
constexpr int kNameBand = 13;

}  // namespace

CToolListMenuMap::CToolListMenuMap() {
  m_root = new CMenuItem;
  AddListSortAndViewItems(m_root);
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 45107, 31030, 0, 0, "LIST_VIEW_STROKE");
  m_root->AddItem(CMenuItem::SEPARATOR, nullptr, 0, 0);
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 45106, 31031, 0, 0, "LIST_VIEW_PATTERN");
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 45105, 31032, 0, 0, "LIST_VIEW_ICON");
}

CToolListMenuMap::~CToolListMenuMap() {
  delete m_root;
  m_root = nullptr;
}

CToolListCtrl::~CToolListCtrl() { Clear(); }

void CToolListCtrl::Clear() { m_items.clear(); }

void CToolListCtrl::SetTools(const CToolParamGroup &group) {
  Clear();
  m_owner = group.m_owner;
  for (int i = 0; i < group.GetCount(); ++i) {
    ToolListItem item;
    item.param = group.GetAt(i);
    item.created.Clear();
    m_items.push_back(std::move(item));
  }
  m_selected = group.m_current;
}

void CToolListCtrl::SetDisplayKind(int kind, int redraw) {
  if (kind == m_displayKind) return;
  m_displayKind = kind;
  if (redraw) {
    Invalidate();
    UpdateScrollBar();
  }
}

bool CToolListCtrl::GetItemText(UCString &text, int index) {
  if (index < 0 || index >= GetCount() || !m_items[static_cast<size_t>(index)].param) return false;
  text = m_items[static_cast<size_t>(index)].param->m_name;
  return true;
}

void CToolListCtrl::FillCreated(ToolListItem &item) {
  if (item.created.IsValid() || !item.param) return;
  UCFilePath file = item.param->m_path;
  file.ChangeExtension("itp");
  GetFileCreationTime(item.created, file);
}

bool CToolListCtrl::GetItemHelp(UCString &text, int index) {
  if (index < 0 || index >= GetCount()) return false;
  ToolListItem &item = m_items[static_cast<size_t>(index)];
  if (!item.param) return false;
  FillCreated(item);
  UCTime::GetTimeFormatedString(item.created, text);
  text += "  ";
  text += item.param->m_name;
  return true;
}

void CToolListCtrl::GetLayout(LAYOUTINFO &layout, const RECT *listRect, const RECT *clientRect) {
  if (m_viewMode != TOOLLIST_STROKE_VIEW) {
    CThumbnailListCtrl::GetLayout(layout, listRect, clientRect);
    return;
  }
  layout = LAYOUTINFO{};
  layout.flags = TOOLLIST_STROKE_VIEW;
  layout.frameCell = 1;
  layout.cellWidth = 260;
  layout.cellHeight = 52;
  layout.imageRect.SetRect(0, 0, 260, 52);
  FinishLayout(layout, listRect, clientRect);
}

void CToolListCtrl::Sort() {
  if ((m_sortKind & 0xFFFF) == LIST_SORT_DATE)
    for (ToolListItem &item : m_items) FillCreated(item);
  CToolParam *selected = m_selected >= 0 && m_selected < GetCount() ? m_items[static_cast<size_t>(m_selected)].param
                                                                     : nullptr;
  SortListRows(
      m_items, m_sortKind,
      [](const ToolListItem &i) { return i.param ? static_cast<const char *>(i.param->m_name) : nullptr; },
      [](const ToolListItem &i) -> const UCTime & { return i.created; });
  if (!selected) return;
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].param == selected) m_selected = static_cast<int>(i);
}

int CToolListCtrl::OnCommand(int id) {
  if (ListSortViewCommand(*this, id)) return 1;
  switch (id) {
    case 45107: SetViewMode(TOOLLIST_STROKE_VIEW, 1); return 1;
    case 45105: SetDisplayKind(TOOLLIST_ICONS, 1); return 1;
    case 45106: SetDisplayKind(TOOLLIST_PREVIEWS, 1); return 1;
    default: return 0;
  }
}

int CToolListCtrl::MakeContextMenu(CMenu &menu) const {
  CToolListMenuMap map;
  if (!menu.CreateFromMenuMap(map)) return 0;
  menu.EnableMenu(1);
  CheckListSortAndView(menu, m_viewMode, m_sortKind);
  menu.CheckMenuItem(45107, 1, m_viewMode == TOOLLIST_STROKE_VIEW);
  if (!(m_options & TOOLLIST_OFFER_STROKE)) menu.RemoveMenuItem(45107, 1);
  if (m_options & TOOLLIST_OFFER_KINDS) {
    menu.CheckMenuItem(45106, 1, m_displayKind == TOOLLIST_PREVIEWS);
    menu.CheckMenuItem(45105, 1, m_displayKind == TOOLLIST_ICONS);
  } else {
    // The separator before the kinds, wherever the stroke item's removal left it.
    menu.RemoveMenuItem((m_options & TOOLLIST_OFFER_STROKE) ? 8 : 7, 0);
    menu.RemoveMenuItem(45106, 1);
    menu.RemoveMenuItem(45105, 1);
  }
  return 1;
}

void CToolListCtrl::OnContextMenu(int sx, int sy, int) {
  CMenu menu;
  if (!MakeContextMenu(menu)) return;
  OnCommand(menu.TrackPopupMenu(POINT{sx, sy}, GetHandle(), 2, 1, 0));
}

void CToolListCtrl::DrawItemImage(UCGdi *gdi, const RECT &rect, int index) {
  if (index < 0 || index >= GetCount()) return;
  ToolListItem &item = m_items[static_cast<size_t>(index)];
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;
  if (!item.image || item.imageMode != m_viewMode || item.imageKind != m_displayKind) {
    item.image.reset();
    auto image = std::make_unique<UCBitmap>();
    try {
      image->Create(GetHandle(), w, h, 24, 1);
    } catch (...) {
      return;
    }
    UCGdi *cell = image->GetGDI(GetHandle());
    if (!cell) return;
    DrawItem(cell, RECT{0, 0, w, h}, item.param);
    image->ReleaseGDI(cell);
    item.image = std::move(image);
    item.imageMode = m_viewMode;
    item.imageKind = m_displayKind;
    ++m_picturesMade;
  }
  UCGdi *cached = item.image->GetGDI(GetHandle());
  if (!cached) return;
  BitBlt(*gdi, rect.left, rect.top, w, h, *cached, 0, 0, SRCCOPY);
  item.image->ReleaseGDI(cached);
}

void CToolListCtrl::DrawItem(UCGdi *gdi, const RECT &cell, CToolParam *param) {
  gdi->RectFill(cell, m_imageBackColor);
  RECT area = cell;
  if (m_viewMode == TOOLLIST_STROKE_VIEW) {
    const RECT stroke{cell.left + kStrokeLeft, cell.top, cell.right, cell.bottom};
    PARAMPREVIEWREQUEST request;
    request.width = stroke.right - stroke.left;
    request.height = stroke.bottom - stroke.top;
    if (UCVOffscreen *preview = param ? MakeParamPreview(request, param, 1) : nullptr) {
      DrawOffscreenScaled(gdi, GetHandle(), preview, stroke);
      UCVOffscreen::DeleteOffscreen(preview);
    }
    gdi->DrawLine(cell.left + kStrokeLeft, cell.top, cell.left + kStrokeLeft, cell.bottom, 1, GetGridColor());
    area.right = cell.left + kStrokeLeft;
  }
  if (!param) return;
  // The set's own short description (a shape set's width) follows its name, its picture (what a shape
  // set makes) stands in the cell's corner over the rest.
  UCString label;
  CResourceID labelIcon;
  param->GetSummaryText(label, labelIcon);
  if (!(m_viewMode & TLV_SMALL)) {
    const RECT band{area.left, area.bottom - kNameBand, area.right, area.bottom};
    CBaseApp *app = GetApp();
    CSharedUIResources *shared = app ? app->GetSharedUIResources() : nullptr;
    UCFont *font = shared ? shared->GetFont(0) : nullptr;
    if (font) gdi->PushFont(*font);
    UCString text = param->m_name;
    if (!label.IsEmpty()) {
      text += " ";
      text += label;
    }
    const SIZE s = gdi->GetTextSize(text);
    gdi->DrawString(std::max<int>(band.left, (band.left + band.right - s.cx) / 2),
                    band.top + (kNameBand - s.cy) / 2, text, RGB(0, 0, 0));
    if (font) gdi->PopFont();
    area.bottom = band.top;
  }
  struct Badge {
    UCGdi *gdi;
    const RECT &cell;
    const CResourceID &icon;
    ~Badge() {
      if (!icon.IsValid()) return;
      if (HICON handle = LoadIconA(icon.GetModuleHandle(), icon.GetName()))
        gdi->DrawIcon(cell.left + 1, cell.top + 1, 16, 16, handle);
    }
  } badge{gdi, cell, labelIcon};
  if (m_displayKind == TOOLLIST_PREVIEWS) {
    PARAMPREVIEWREQUEST request;
    request.width = area.right - area.left;
    request.height = area.bottom - area.top;
    request.scale1 = 0.85;
    request.scale2 = 1.0;
    if (UCVOffscreen *preview = MakeParamPreview(request, param, 0)) {
      DrawOffscreenScaled(gdi, GetHandle(), preview, area);
      UCVOffscreen::DeleteOffscreen(preview);
    }
    return;
  }
  const int h = area.bottom - area.top;
  if (UCVOffscreen *thumb = ReadPreviewJPEG(param->m_thumbnailPath)) {
    if (thumb->GetHeight() > 0) {
      const int w = thumb->GetWidth() * h / thumb->GetHeight();
      const int left = (area.left + area.right - w) / 2;
      DrawOffscreenScaled(gdi, GetHandle(), thumb, RECT{left, area.top, left + w, area.bottom});
      UCVOffscreen::DeleteOffscreen(thumb);
      return;
    }
    UCVOffscreen::DeleteOffscreen(thumb);
  }
  CResourceID icon;
  if (param->m_tool)
    icon = param->m_tool->GetIconID();
  else if (m_owner)
    m_owner->GetIconID(icon);
  else
    return;
  HICON handle = LoadIconA(icon.GetModuleHandle(), icon.GetName());
  if (!handle) return;
  const int side = std::min(GetSystemMetrics(SM_CXICON), std::min(area.right - area.left, h));
  const int x = (area.left + area.right - side) / 2, y = (area.top + area.bottom - side) / 2;
  if (param->m_iconColor) gdi->RectFill(x, y, x + side, y + side, param->m_iconColor & 0xFFFFFF);
  gdi->DrawIcon(x, y, side, side, handle);
}
