/*
 * Turns tools, colour slots and commands into a list of items, gives each item a rectangle and
 * puts a control on it. Rebuild drives the whole path: clear, fill the items, lay them out, create
 * the controls, then fit the owner window to the result. Buttons and items are tied by number,
 * since a control id is a base plus the item's position among items of its kind, and FindItem
 * turns that number back into the item. Clicks go out to the tool manager or the colour set, and
 * OnEvent brings changes back as highlights, colours and tooltips.
 */
#include "app/palettes/toolview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/controls/colorchip.h"
#include "app/controls/dropdownbox.h"
#include "app/controls/shareduiresources.h"
#include "app/palettes/tooloptionpalette.h"
#include "app/palettes/toolsettingfile.h"
#include "app/shell/appcolorset.h"
#include "app/shell/baseapp.h"
#include "app/shell/toolmanager.h"
#include "app/windows/pagewindow.h"
#include "app/windows/palettewindow.h"
#include "common/base/ucexception.h"
#include "common/window/ucgdi.h"

namespace {

constexpr int kSettingListId = 1000;
constexpr int kMenuButtonId = 1002;
// Colour ids are this base plus the slot, so slots 0 to 3 take 1003 to 1006. Commands count up
// from 1007 and must stay below 2000, where the tool buttons start. OnControlNotify relies on
// these ranges not overlapping.
constexpr int kColorFirstId = 1003;
constexpr int kCommandFirstId = 1007;
constexpr int kToolFirstId = 2000;
constexpr int kSharedMenuImage = 6;
constexpr COLORREF kMask = RGB(255, 0, 255);

// The pixels left free after an item in a row. A 24-pixel item is followed by 2 and a 16-pixel
// colour chip by 1, so two buttons take 24 + 2 + 24 = 50, and three chips take 16 + 1 + 16 + 1 +
// 16 = 50 as well. LayoutItems and the widths in FitSize both depend on this.
int gapAfter(int width) { return width == 24 ? 2 : 1; }

// A picture for an entry without one of its own: the text in up to two lines on the mask colour.
HBITMAP makeLabelImage(const char *line1, const char *line2, int width, int height) {
  UCBitmap image;
  image.Create(nullptr, width, height, 32, 1);
  if (!image.IsValid()) return nullptr;
  {
    // The inner block ends the drawing context before the bitmap handle is handed over, because
    // GDI does not let a bitmap be deleted or selected elsewhere while it is still selected into a
    // DC.
    UCAutoGDI gdi(nullptr, image);
    if (!gdi) return nullptr;
    HDC dc = *gdi;
    HBRUSH mask = CreateSolidBrush(kMask);
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, mask);
    DeleteObject(mask);
    HGDIOBJ font = SelectObject(dc, GetSharedUIFont(0));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const char *lines[2] = {line1, line2};
    // A null or empty second line counts as one line, so the single line is centred vertically.
    // With height 19 and a text height of 13, y becomes (19 - 13) / 2 = 3.
    const int count = line2 && *line2 ? 2 : 1;
    SIZE size{};
    GetTextExtentPoint32A(dc, "Ag", 2, &size);
    int y = (height - size.cy * count) / 2;
    for (int i = 0; i < count; ++i) {
      // Characters are dropped from the end until the text fits the width, but at least one is
      // kept, even if it is too wide and gets clipped.
      int n = static_cast<int>(std::strlen(lines[i]));
      SIZE s{};
      GetTextExtentPoint32A(dc, lines[i], n, &s);
      while (n > 1 && s.cx > width) GetTextExtentPoint32A(dc, lines[i], --n, &s);
      TextOutA(dc, (width - s.cx) / 2, y, lines[i], n);
      y += size.cy;
    }
    // The font is shared, so it is put back out of the DC and not deleted here.
    SelectObject(dc, font);
  }
  // Detach gives up the bitmap object's hold on the handle, so the caller owns the result. Both
  // callers delete it after SetBitmap.
  HBITMAP out = image;
  image.Detach();
  return out;
}

// The tool's icon, or as much of its four-character id as fits when its icon does not load.
void loadToolImage(CBitmapButtonRes &set, CTool *tool, int width, int height) {
  CResourceID icon;
  tool->GetIconID(icon);
  if (icon.GetID() && set.Load(icon)) return;
  // The id holds its characters with the first one in the highest byte. 0x50454E20 gives "PEN ",
  // and the loop below turns trailing spaces into terminators, leaving "PEN".
  const uint32_t id = tool->GetKindId();
  char text[5] = {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
                  static_cast<char>(id), 0};
  for (int n = 4; n > 0 && text[n - 1] == ' '; --n) text[n - 1] = 0;
  if (HBITMAP image = makeLabelImage(text, nullptr, width, height)) {
    set.SetBitmap(image);
    DeleteObject(image);
  }
}

bool hasVariants(CToolParam *param) { return param && param->HasVariantData(); }

}  // namespace

// ---- CToolPopupListButton

CToolPopupListButton::CToolPopupListButton(CToolItem *item)
    : CPopupListButton(BB_TOGGLE | BB_RADIO | BB_DOUBLECLICK), m_item(item) {
  // The popup list button takes no toggle; a tool button checks on a click and only the view unchecks it.
  SetButtonFlags(GetButtonFlags() | BB_TOGGLE | BB_RADIO | BB_DOUBLECLICK);
}

// A button without any entry does not count as attached, even when its window side is ready.
int CToolPopupListButton::IsAttached() const {
  return CBaseControl::IsAttached() && GetResourceCount() > 0 ? 1 : 0;
}

// Sets or clears the list mark from the present entries. A single entry gets the mark when its
// item has no fixed variant and its parameter has variant data, which is the same condition under
// which OnLongPress opens something. Render calls this before each drawing, so the mark follows
// changes without a notification.
void CToolPopupListButton::UpdateState() {
  const int count = GetResourceCount();
  const bool list = count >= 2 || (count == 1 && m_item && !m_item->fixedVariant && hasVariants(m_item->GetParam(0)));
  if (list)
    m_flags |= BB_MARKER;
  else
    m_flags &= ~BB_MARKER;
}

void CToolPopupListButton::Render() {
  UpdateState();
  CBitmapButton::Render();
}

// Answers 0 when there is nothing to choose from: one entry whose variant is fixed or which has no
// variants. Otherwise it opens the list and answers 1.
int CToolPopupListButton::OnLongPress() {
  if (GetResourceCount() == 1 && (!m_item || m_item->fixedVariant || !hasVariants(m_item->GetParam(0)))) return 0;
  OpenPopup();
  return 1;
}

void CToolPopupListButton::OpenPopup() {
  // With several entries, or none, the base class shows its own list. The call names the base
  // class because ShowPopup is overridden to call OpenPopup, and an unqualified call would recurse
  // without end.
  if (GetResourceCount() != 1) {
    CPopupListButton::ShowPopup();
    return;
  }
  // One tool's variant list belongs to the tool option palette.
  CToolParam *variant = m_item && !m_item->fixedVariant ? m_item->GetParam(0) : nullptr;
  if (!hasVariants(variant) || !GetOwner() || !static_cast<HWND>(*GetOwner())) return;
  CBaseApp *app = GetApp();
  auto *options = dynamic_cast<CToolOptionPalette *>(app ? app->FindPalette(PALETTE_TOOLOPTION) : nullptr);
  if (!options) return;
  // The variant list is placed at the middle of the button's bottom edge, converted from the
  // owner's client coordinates to screen coordinates.
  const UCRect &r = GetRect();
  POINT at{(r.left + r.right) / 2, r.bottom};
  ::ClientToScreen(*GetOwner(), &at);
  options->ShowVariantList(*GetOwner(), at.x, at.y, variant);
}

// ---- CToolView

CToolView::CToolView() {
  if (CBaseApp *app = GetApp()) app->AddEventHandler(this);
}

CToolView::~CToolView() {
  m_items.AllDelete();
  m_settings.AllDelete();
  if (CBaseApp *app = GetApp()) app->RemoveEventHandler(this);
}

// A manager given through SetToolManager wins over the application's. The result is null when
// there is neither, and the callers in the view check for that.
CToolManager *CToolView::GetToolManager() const {
  if (m_tools) return m_tools;
  CBaseApp *app = GetApp();
  return app ? app->GetToolManager() : nullptr;
}

// The owner is stored before Create because Rebuild measures and resizes it. An owner whose client
// area has no width yet leads to a null rectangle.
void CToolView::CreateView(HWND owner) {
  m_ownerWindow = owner;
  // Over the palette's client, so that the first layout has the palette's width.
  RECT client{};
  if (owner) ::GetClientRect(owner, &client);
  Create(owner, client.right > 0 ? &client : nullptr);
}

// In setting mode the setting files are listed again and the first one is taken. The record passed
// on is then never null, so the items come from the reader and not from the tool manager, even
// when no setting exists.
void CToolView::ResetControls() {
  if (m_flags & TOOLVIEW_SETTING_MODE) {
    SelectToolSetting(nullptr);
    Rebuild(&m_setting);
  } else {
    Rebuild(nullptr);
  }
  CBaseWindow::ResetControls();
}

// The counters go back to zero along with the controls, since they supply the next control ids.
// The highlight is a button number and means nothing once the buttons are gone.
void CToolView::Clear() {
  m_items.AllDelete();
  DeleteAllControls();
  m_toolButtons = m_commandButtons = 0;
  m_highlighted = -1;
}

// Puts the setting list, the menu button and a separator at the head of the items. The fixed mark
// matters most for the separator: CopyItems can leave it out by this mark, while it drops the
// other two by their kind anyway.
void CToolView::AddFixedItems() {
  auto *list = new CToolItem(TOOLITEM_SETTINGLIST);
  list->fixed = 1;
  m_items.Add(list);
  auto *menu = new CToolItem(TOOLITEM_MENU);
  menu->fixed = 1;
  m_items.Add(menu);
  auto *separator = new CToolItem(TOOLITEM_SEPARATOR);
  separator->fixed = 1;
  m_items.Add(separator);
}

void CToolView::Rebuild(const ToolSettingFileInfo *record) {
  if (m_hWnd) ::ShowWindow(m_hWnd, SW_HIDE);
  Clear();
  const bool settingMode = (m_flags & TOOLVIEW_SETTING_MODE) != 0;
  if (settingMode) AddFixedItems();
  if (record) {
    // The reader gets a copy, so the caller's record, which can be m_setting itself, stays
    // unchanged.
    ToolSettingFileInfo read = *record;
    ReadToolSettingFile(record->path, read, m_items, GetToolManager());
  } else {
    BuildItemsFromTools();
  }
  RECT client{0, 0, 0, 0};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  // This first layout gives the items rectangles for their controls to be created with. The final
  // positions come later, because CreateToolButton still sets each tool item's size from the icon
  // size.
  LayoutItems(client);
  if (m_hWnd) {
    if (settingMode) {
      for (int i = 0; i < m_items.GetSize(); ++i) {
        CToolItem *item = m_items[i];
        // The list and the menu button are made here, as CreateControls passes over their kinds.
        // The list shows m_settings and m_currentSetting, so both must be up to date before
        // Rebuild is called.
        if (item->kind == TOOLITEM_SETTINGLIST) {
          auto *box = new CDropDownBox(0);
          box->Create(this, kSettingListId, item->rect);
          box->SetBoxStyle(DROPDOWN_NO_ARROWS, 0);
          for (int k = 0; k < m_settings.GetSize(); ++k) box->AddString(m_settings[k]->name);
          box->SetCurSel(m_currentSetting, 0);
          AddControl(box);
          item->control = box;
        } else if (item->kind == TOOLITEM_MENU) {
          CSharedUIResources *shared = GetApp() ? GetApp()->GetSharedUIResources() : nullptr;
          BUTTONRESINFO image;
          image.flags = BBR_SHARED;
          image.shared = shared ? shared->GetButtonImage(kSharedMenuImage) : nullptr;
          item->control = AddBitmapButton(kMenuButtonId, item->rect.left, item->rect.top, item->width, item->height,
                                          4100, image, 0);
        }
      }
    }
    CreateControls();
  }
  RECT window{}, inner{};
  // Must follow CreateControls, which has just set the tool items' widths and heights. It lays
  // everything out again and answers the client size the items need.
  const SIZE fitted = FitSize(SIZE{client.right, client.bottom});
  if (m_ownerWindow) {
    ::GetWindowRect(m_ownerWindow, &window);
    ::GetClientRect(m_ownerWindow, &inner);
    // The owner's frame is the difference between its window and client sizes. A window 70 wide
    // with a client 54 wide has a frame of 16, so a fitted width of 54 asks for 70 and nothing
    // changes.
    const int w = fitted.cx + (window.right - window.left - inner.right);
    const int h = fitted.cy + (window.bottom - window.top - inner.bottom);
    // Setting a window to the size it already has brings no size message, so the controls are
    // placed directly here. In the other case placing them is left to OnSize.
    if (w == window.right - window.left && h == window.bottom - window.top) {
      PlaceControls();
      if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
    } else {
      ::SetWindowPos(m_ownerWindow, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  if (m_hWnd) ::ShowWindow(m_hWnd, SW_SHOW);
}

void CToolView::BuildItemsFromTools() {
  CToolManager *tools = GetToolManager();
  if (tools) {
    // The breaks are one-based: a value of 3 puts a separator after the group with index 2.
    // Positions count all the manager's groups, including those skipped below, so leaving out a
    // group does not shift later breaks.
    const std::vector<int> &breaks = tools->GetBreaks();
    for (int i = 0; i < tools->GetGroupCount(); ++i) {
      CToolGroup *group = tools->GetGroup(i);
      if (group->GetCount() == 0) continue;
      // A lone internal tool has no button, and its separator goes with it.
      if (group->GetCount() == 1 && group->GetAt(0)->IsHidden()) continue;
      auto *item = new CToolItem(TOOLITEM_TOOL);
      for (int k = 0; k < group->GetCount(); ++k) item->AddTool(group->GetAt(k), nullptr);
      // The selected index is forced into the group's range. Empty groups were skipped above, so
      // the upper limit is never below zero.
      item->current = std::clamp(group->GetSelected(), 0, group->GetCount() - 1);
      m_items.Add(item);
      if (std::find(breaks.begin(), breaks.end(), i + 1) != breaks.end()) m_items.Add(new CToolItem(TOOLITEM_SEPARATOR));
    }
  }
  m_items.Add(new CToolItem(TOOLITEM_SEPARATOR));
  for (uint32_t code : {TOOLCOLOR_MAIN, TOOLCOLOR_SUB, TOOLCOLOR_TRANS}) {
    auto *item = new CToolItem(TOOLITEM_COLOR);
    item->colorCode = code;
    m_items.Add(item);
  }
}

// Fills rows from left to right. The state is the pen position x and y, the height H of the
// tallest item in the row, and whether the row has wrapped since the last separator. For bounds
// from 2 to 52 and 24-pixel tools, the first goes to x = 2 and the second to 28, ending exactly at
// 52; the third would end at 78, so it moves down by 24 + 1. The bottom of the bounds is not read,
// so the height may overflow it.
void CToolView::LayoutItems(const RECT &bounds) {
  const int L = bounds.left, R = bounds.right;
  int x = L, y = bounds.top, H = 0;
  bool wrapped = false;
  const int count = m_items.GetSize();
  for (int i = 0; i < count; ++i) {
    CToolItem *item = m_items[i];
    const int w = item->width, h = item->height;
    if (!item->IsSeparator()) {
      if (x + w > R) {
        y += H + 1;
        x = L;
        wrapped = true;
      }
      item->rect = UCRect(x, y, x + w, y + h);
      x += w + gapAfter(w);
      H = std::max(H, h);
      continue;
    }
    // Measures the separator plus everything up to the next separator, to see whether the next
    // group fits on the rest of this row.
    int run = x + w;
    for (int k = i + 1; k < count && !m_items[k]->IsSeparator(); ++k) run += m_items[k]->width + gapAfter(m_items[k]->width);
    // After a wrap, or when the next group does not fit, the separator becomes a horizontal line
    // across the full width and the next group starts a new row below it. Otherwise it stays in
    // the row as a vertical bar.
    if (wrapped || run > R) {
      const int top = y + H + 1;
      item->rect = UCRect(L, top, R, top + h);
      x = L;
      y = top + h + 1;
      H = 0;
      wrapped = false;
    } else {
      // The bar must be as high as the tallest item on either side, so the items that follow it
      // are looked at before they are placed.
      int tall = H, start = x + w + 2;
      for (int k = i + 1; k < count && !m_items[k]->IsSeparator() && start <= R; ++k) {
        tall = std::max(tall, static_cast<int>(m_items[k]->height));
        start += m_items[k]->width + 2;
      }
      item->rect = UCRect(x, y, x + w, y + tall);
      x += w + 2;
    }
  }
}

void CToolView::GetItemsBounds(RECT &out) const {
  bool first = true;
  out = RECT{0, 0, 0, 0};
  for (int i = 0; i < m_items.GetSize(); ++i) {
    const CToolItem *item = m_items[i];
    // A horizontal separator reaches across the full layout width. Counting it would keep the
    // palette from shrinking to its buttons.
    if (item->IsSeparator()) continue;
    if (first) {
      out = item->rect;
      first = false;
    } else {
      UnionRect(&out, &out, &item->rect);
    }
  }
}

// Rounds the width up to a column step and sets item widths to match. The steps 28, 54, 80 and 106
// hold one to four 24-pixel buttons, with 2 pixels between them and at each side: 2 + 24 + 2 + 24
// + 2 = 54. A width of 60 is thus laid out as 80, and anything above 106 is kept as it is. This
// rewrites the items' widths and rectangles but moves no control, so PlaceControls has to follow.
SIZE CToolView::FitSize(SIZE size) {
  int layout, color, tone, list, command;
  if (size.cx <= 28) {
    layout = 28, color = tone = list = command = 24;
  } else if (size.cx <= 54) {
    layout = 54, color = 16, tone = list = command = 50;
  } else if (size.cx <= 80) {
    layout = 80, color = 16, tone = 50, list = command = 76;
  } else {
    layout = std::max(static_cast<int>(size.cx), 106), color = 16, tone = 50, list = 76, command = 102;
  }
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CToolItem *item = m_items[i];
    switch (item->kind) {
      case TOOLITEM_COLOR: item->width = color; break;
      case TOOLITEM_TONE: item->width = tone; break;
      case TOOLITEM_SETTINGLIST: item->width = list; break;
      case TOOLITEM_COMMAND: item->width = command; break;
      default: break;
    }
  }
  LayoutItems(RECT{2, 2, layout - 2, size.cy - 2});
  RECT bounds;
  GetItemsBounds(bounds);
  // Gives back the 2-pixel margin taken off for the layout. A single 24-pixel tool covers 2 to 26
  // and yields a width of 28; without any items the result is 4 by 4.
  InflateRect(&bounds, 2, 2);
  return SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top};
}

// Only the width has an effect, as LayoutItems ignores the bottom edge. Like FitSize, this changes
// the items' rectangles.
SIZE CToolView::GetPreferredSize() {
  return FitSize((m_flags & TOOLVIEW_SETTING_MODE) ? SIZE{106, 200} : SIZE{54, 200});
}

void CToolView::PlaceControls() {
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CToolItem *item = m_items[i];
    if (item->IsSeparator() || !item->control) continue;
    item->control->SetRect(item->rect, 1);
  }
}

// The number n counts only items of the given kind, from zero. It matches the number in a button's
// id because buttons are created in item order.
CToolItem *CToolView::FindItem(int kind, int n) const {
  for (int i = 0; i < m_items.GetSize(); ++i)
    if (m_items[i]->kind == kind && n-- == 0) return m_items[i];
  return nullptr;
}

void CToolView::OnSize(int width, int height) {
  CBaseWindow::OnSize(width, height);
  // Uses the rectangles of the last layout and does not lay out again for the new width. Whoever
  // changes the width calls FitSize first.
  PlaceControls();
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CToolView::OnPaint() {
  // Separators are items without controls, so they are drawn here, after the base painting, to end
  // up on top of it.
  CBaseWindow::OnPaint();
  HDC dc = ::GetDC(m_hWnd);
  DrawSeparators(dc);
  ::ReleaseDC(m_hWnd, dc);
}

void CToolView::DrawSeparators(HDC dc) {
  for (int i = 0; i < m_items.GetSize(); ++i) {
    const CToolItem *item = m_items[i];
    if (!item->IsSeparator()) continue;
    const UCRect &r = item->rect;
    // The shape tells the direction: LayoutItems makes a separator either a wide line or an
    // upright bar. The etched edge sits 2 pixels inside it.
    if (r.Width() > r.Height()) {
      RECT line{r.left, r.top + 2, r.right, r.top + 4};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    } else {
      RECT line{r.left + 2, r.top, r.left + 4, r.bottom};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
    }
  }
}

// ---- controls

void CToolView::CreateControls() {
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CToolItem *item = m_items[i];
    switch (item->kind) {
      case TOOLITEM_COLOR:
      case TOOLITEM_TONE: CreateColorItem(item); break;
      case TOOLITEM_TOOL: CreateToolButton(item); break;
      case TOOLITEM_COMMAND: CreateCommandButton(item); break;
      default: break;
    }
  }
}

void CToolView::CreateToolButton(CToolItem *item) {
  static const int kSides[3] = {24, 36, 48};
  // The index is kept between 0 and 2 by SetIconSize. Changing the size here makes the rectangle
  // from the earlier layout outdated until FitSize runs.
  item->width = item->height = kSides[m_iconSize];
  const int n = m_toolButtons;
  auto *button = new CToolPopupListButton(item);
  bool current = false;
  int currentIndex = -1;
  try {
    button->Create(this, kToolFirstId + n, item->rect);
    CToolManager *tools = GetToolManager();
    CTool *currentTool = tools ? tools->GetCurrentTool() : nullptr;
    for (int k = 0; k < item->tools.GetSize(); ++k) {
      auto *set = new CBitmapButtonRes;
      loadToolImage(*set, item->tools[k], item->width - 4, item->height - 5);
      BUTTONRESINFO desc;
      desc.flags = BBR_SHARED | BBR_OWN_SHARED | (k == item->current ? BBR_CURRENT : 0u);
      desc.shared = set;
      // A refused image set has not passed to the button and is still deleted here.
      if (!button->AddResource(desc)) delete set;
    }
    button->SetCurrent(item->current, 0);
    // UpdateToolButtonTexts reaches the button through the item, so this must be set first. The
    // current entry must be set too, since only that one gets the tooltip.
    item->control = button;
    // Every entry of the button's list shows its name, not only the current one.
    for (int k = 0; k < item->tools.GetSize(); ++k) UpdateToolButtonTexts(item, k);
    current = currentTool && item->FindTool(currentTool, currentIndex);
  } catch (...) {
    // Until AddControl the view does not hold the button, so a failure has to clean it up here.
    // The item's pointer is cleared so that nothing places or updates a deleted control.
    button->Destroy();
    delete button;
    item->control = nullptr;
    throw;
  }
  AddControl(button);
  // Has to come after AddControl, because SelectGroupButton looks the button up by id. The count
  // is raised last, so OnControlNotify does not yet accept this id while the first check is being
  // set.
  if (current) SelectGroupButton(n, currentIndex);
  ++m_toolButtons;
}

void CToolView::CreateColorItem(CToolItem *item) {
  const int slot = ToolColorSlot(item->colorCode);
  // An item with an unknown colour code gets no control. PlaceControls and the update methods skip
  // such items.
  if (slot < 0) return;
  CColorIcon *chip = slot == 3 ? new CToneIcon : new CColorIcon;
  chip->Create(this, kColorFirstId + slot, item->rect);
  chip->SetUserFlag(slot < 2 ? 1 : 0);
  AddControl(chip);
  item->control = chip;
  CAppColorSet *colors = GetApp() ? GetApp()->GetColorSlots() : nullptr;
  if (colors) {
    chip->Enable(colors->IsSlotEnabled(slot), 0);
    chip->SetCheck(colors->GetCurrentSlot() == slot, 0);
    chip->SetColor(colors->GetItemColorWithOpacity(slot), 0);
    UCString tip;
    colors->GetSlotText(tip, slot);
    chip->SetToolTipText(tip, 0, nullptr);
  }
}

void CToolView::CreateCommandButton(CToolItem *item) {
  auto *button = new CPopupListButton(BB_DOUBLECLICK);
  button->Create(this, kCommandFirstId + m_commandButtons, item->rect);
  auto *set = new CBitmapButtonRes;
  // The lower limit of 1 keeps the image size positive for items no more than 4 pixels wide or
  // high.
  if (HBITMAP image = makeLabelImage(item->text, nullptr, std::max(1, item->width - 4), std::max(1, item->height - 4))) {
    set->SetBitmap(image);
    DeleteObject(image);
  }
  BUTTONRESINFO desc;
  desc.flags = BBR_SHARED | BBR_OWN_SHARED;
  desc.shared = set;
  if (!button->AddResource(desc)) delete set;
  button->SetToolTipText(item->text, 0, nullptr);
  AddControl(button);
  item->control = button;
  ++m_commandButtons;
}

// Takes the name from the string resource, or the kind's own name when there is none or it is
// empty, and adds the key if one is set. A tool named "Pen" with the key P gives "Pen(P)".
void CToolView::GetToolEntryText(CTool *tool, UCString &out) {
  out.Empty();
  if (!tool) return;
  if (tool->GetNameID()) out.LoadStringA(static_cast<unsigned>(tool->GetNameID()));
  if (out.IsEmpty()) out = tool->GetKindInfo().kindName;
  const char key = static_cast<char>(tool->GetSingleKey() & 0xFF);
  if (key) {
    char text[8];
    std::snprintf(text, sizeof text, "(%c)", key);
    out += text;
  }
}

void CToolView::UpdateToolButtonTexts(CToolItem *item, int index) {
  auto *button = dynamic_cast<CToolPopupListButton *>(item ? item->control : nullptr);
  CTool *tool = item ? item->GetTool(index) : nullptr;
  if (!button || !tool || index >= button->GetResourceCount()) return;
  UCString text;
  GetToolEntryText(tool, text);
  // The label is stored before the variant is added, so the list shows "Pen(P)" while the tooltip
  // of the current entry can read "Pen(P) [Thick]".
  button->GetResource(index)->m_label = text;
  if (index != button->GetCurrent()) return;
  CToolParam *variant = item->GetParam(index);
  if (variant && variant->HasVariantData() && !variant->m_name.IsEmpty()) {
    text += " [";
    text += variant->m_name;
    text += "]";
  }
  button->SetToolTipText(text, 0, nullptr);
}

void CToolView::RefreshToolNames() {
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CToolItem *item = m_items[i];
    if (item->kind != TOOLITEM_TOOL) continue;
    for (int k = 0; k < item->tools.GetSize(); ++k) UpdateToolButtonTexts(item, k);
  }
}

// Moves the highlight to one button. The old one is unchecked here because a click only ever
// checks a tool button. A group of -1 just clears the highlight, for a current tool that has no
// button. The item's current entry is kept in step with the button's.
void CToolView::SelectGroupButton(int group, int toolIndex) {
  if (m_highlighted >= 0 && m_highlighted != group) {
    auto *old = dynamic_cast<CBitmapButton *>(FindControl(kToolFirstId + m_highlighted));
    if (old && old->IsChecked()) old->SetCheck(0, 1);
  }
  if (group >= 0) {
    auto *button = dynamic_cast<CToolPopupListButton *>(FindControl(kToolFirstId + group));
    if (button) {
      if (!button->IsChecked()) button->SetCheck(1, 1);
      if (button->GetCurrent() != toolIndex) button->SetCurrent(toolIndex, 1);
      if (CToolItem *item = button->GetItem()) {
        item->current = toolIndex;
        UpdateToolButtonTexts(item, toolIndex);
      }
      button->Invalidate();
    }
  }
  m_highlighted = group;
}

void CToolView::UpdateColorItems() {
  CAppColorSet *colors = GetApp() ? GetApp()->GetColorSlots() : nullptr;
  if (!colors) return;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CToolItem *item = m_items[i];
    // Items of other kinds yield null here and are skipped; tone chips are handled by
    // UpdateToneItems at the end.
    auto *chip = dynamic_cast<CColorIcon *>(item->kind == TOOLITEM_COLOR ? item->control : nullptr);
    const int slot = ToolColorSlot(item->colorCode);
    if (!chip || slot < 0) continue;
    chip->Enable(colors->IsSlotEnabled(slot), 1);
    chip->SetCheck(colors->GetCurrentSlot() == slot, 1);
    chip->SetColor(colors->GetItemColorWithOpacity(slot), 1);
    UCString tip;
    colors->GetSlotText(tip, slot);
    chip->SetToolTipText(tip, 0, nullptr);
  }
  UpdateToneItems();
}

void CToolView::UpdateToneItems() {
  CAppColorSet *colors = GetApp() ? GetApp()->GetColorSlots() : nullptr;
  if (!colors) return;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    CToolItem *item = m_items[i];
    auto *chip = dynamic_cast<CColorIcon *>(item->kind == TOOLITEM_TONE ? item->control : nullptr);
    if (!chip) continue;
    chip->Enable(colors->IsSlotEnabled(3), 0);
    chip->SetCheck(colors->GetCurrentSlot() == 3, 0);
    chip->SetColor(colors->GetItemColorWithOpacity(3), 0);
    UCString tip;
    colors->GetSlotText(tip, 3);
    chip->SetToolTipText(tip, 0, nullptr);
    chip->Update();
  }
}

// The target receives new items that share only the tools with the view. A group of three tools
// becomes three items, and a fixed variant is not carried over. Commands, the setting list and the
// menu are left out.
void CToolView::CopyItems(UCTArray<CToolItem *> &target, int skipFixed) const {
  target.SetSize(0);
  for (int i = 0; i < m_items.GetSize(); ++i) {
    const CToolItem *item = m_items[i];
    if (skipFixed && item->fixed) continue;
    switch (item->kind) {
      case TOOLITEM_SEPARATOR: target.Add(new CToolItem(TOOLITEM_SEPARATOR)); break;
      case TOOLITEM_COLOR:
      case TOOLITEM_TONE: {
        auto *copy = new CToolItem(item->kind);
        copy->colorCode = item->colorCode;
        target.Add(copy);
        break;
      }
      case TOOLITEM_TOOL:
        for (int k = 0; k < item->tools.GetSize(); ++k) {
          auto *copy = new CToolItem(TOOLITEM_TOOL);
          copy->AddTool(item->tools[k], nullptr);
          target.Add(copy);
        }
        break;
      default: break;
    }
  }
}

// ---- notifications and events

void CToolView::OnToolButtonClick(int index, int entry) {
  CToolItem *item = FindItem(TOOLITEM_TOOL, index);
  CToolManager *tools = GetToolManager();
  CTool *tool = item ? item->GetTool(entry) : nullptr;
  if (!tool || !tools) return;
  if (item->fixedVariant)
    tools->SelectToolParam(item->fixedVariant);
  else
    tools->SelectTool(tool);
}

void CToolView::OnToolButtonDoubleClick(int index) {
  CToolItem *item = FindItem(TOOLITEM_TOOL, index);
  auto *button = dynamic_cast<CBitmapButton *>(item ? item->control : nullptr);
  if (CTool *tool = item && button ? item->GetTool(button->GetCurrent()) : nullptr) {
    CPageWindow *page = GetActivePageWindow();
    // The tool is told even when no page is open, and then gets a null view.
    tool->OnKeyDoublePress(page ? reinterpret_cast<CPageView *>(page->GetPageView()) : nullptr);
  }
  CBaseApp *app = GetApp();
  if (CPaletteWindow *options = app ? app->FindPalette(PALETTE_TOOLOPTION) : nullptr) {
    // A double click also switches the tool option palette on or off, and showing it does not take
    // the activation from the current window.
    if (options->IsValid()) ::ShowWindow(*options, ::IsWindowVisible(*options) ? SW_HIDE : SW_SHOWNOACTIVATE);
  }
}

int CToolView::OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) {
  if (!control) return 0;
  const int id = control->GetID();
  // The same code means different things on the two routes. Sent with a record, code 1 is a choice
  // from a button's list and the value is the entry. Otherwise, on a tool button, code 0 is a
  // click and code 1 a double click.
  if (sent) {
    if (code == 1 && record && id >= kToolFirstId && id < kToolFirstId + m_toolButtons) {
      OnToolButtonClick(id - kToolFirstId, record->value);
      return 1;
    }
    return 0;
  }
  if (id == kSettingListId && code == 1) {
    // Leads to Rebuild, which removes the controls, the list among them, so the control is not
    // used after this.
    OnToolSettingSelected();
  } else if (id >= kToolFirstId && id < kToolFirstId + m_toolButtons) {
    auto *button = static_cast<CBitmapButton *>(control);
    if (code == 0) OnToolButtonClick(id - kToolFirstId, button->GetCurrent());
    if (code == 1) OnToolButtonDoubleClick(id - kToolFirstId);
  } else if (id >= kCommandFirstId && id < kCommandFirstId + m_commandButtons && code == 0) {
    // The command is posted, so it runs only after this notification has returned.
    if (CToolItem *item = FindItem(TOOLITEM_COMMAND, id - kCommandFirstId))
      ::PostMessageA(GetApp() ? GetApp()->GetMainWindow() : nullptr, WM_COMMAND, static_cast<WPARAM>(item->commandId), 0);
  } else if (id >= kColorFirstId && id <= kColorFirstId + 3) {
    CAppColorSet *colors = GetApp() ? GetApp()->GetColorSlots() : nullptr;
    if (colors && code == 0) colors->SetCurrentSlot(id - kColorFirstId);
    if (colors && code == 1) colors->EditSlotColor(m_hWnd, id - kColorFirstId);
  } else {
    return 0;
  }
  return 1;
}

void CToolView::OnEvent(int type, intptr_t, void *pointer) {
  switch (type) {
    case 3: UpdateColorItems(); break;
    case TOOLEVENT_TOOL_CHANGED:
    case TOOLEVENT_PARAM_CHANGED: {
      CToolManager *tools = GetToolManager();
      CTool *current = tools ? tools->GetCurrentTool() : nullptr;
      // n counts tool items alone, so it is the button number that SelectGroupButton expects.
      // Without a current tool or a match, group stays -1 and the highlight is cleared.
      int group = -1, index = 0, n = 0;
      for (int i = 0; i < m_items.GetSize() && current; ++i) {
        CToolItem *item = m_items[i];
        if (item->kind != TOOLITEM_TOOL) continue;
        if (item->FindTool(current, index)) {
          group = n;
          break;
        }
        ++n;
      }
      SelectGroupButton(group, group < 0 ? 0 : index);
      break;
    }
    case TOOLEVENT_PARAM_DELETED:
      if (m_flags & TOOLVIEW_SETTING_MODE) OnVariantDeleted(static_cast<CToolParam *>(pointer));
      break;
    case TOOLEVENT_PARAM_REPLACED:
      if ((m_flags & TOOLVIEW_SETTING_MODE) && pointer) {
        // The pointer leads to two parameters, the old one and its replacement. Items that held
        // the old one are switched over in place, without a rebuild.
        auto **pair = static_cast<CToolParam **>(pointer);
        for (int i = 0; i < m_items.GetSize(); ++i)
          if (m_items[i]->fixedVariant && m_items[i]->fixedVariant == pair[0]) m_items[i]->fixedVariant = pair[1];
      }
      break;
    default: break;
  }
}

void CToolView::OnVariantDeleted(CToolParam *variant) {
  if (!variant) return;
  int removed = 0;
  // Goes backwards so that RemoveAt does not shift items still to be visited. The button goes
  // before its item, because it keeps a pointer to it.
  for (int i = m_items.GetSize() - 1; i >= 0; --i) {
    CToolItem *item = m_items[i];
    if (item->kind != TOOLITEM_TOOL || item->fixedVariant != variant) continue;
    if (item->control) {
      CBaseControl *control = item->control;
      RemoveControl(control);
      control->Destroy();
      delete control;
    }
    delete item;
    m_items.RemoveAt(i);
    ++removed;
  }
  if (!removed) return;
  ToolSettingFileInfo current;
  GetCurrentToolSetting(current);
  // The file is written first because Rebuild reads the items from it again. The rebuild also
  // renumbers the buttons: after losing the second of three, the last would still have id 2002,
  // while FindItem would look for a third tool item in vain.
  WriteToolSettingFile(current.path, current, m_items);
  Rebuild(&current);
}

// ---- tool setting mode

void CToolView::SelectToolSetting(const ToolSettingFileInfo *record) {
  m_settings.AllDelete();
  ListToolSettingFiles(m_settings);
  m_currentSetting = 0;
  if (record) {
    int found = -1;
    for (int i = 0; i < m_settings.GetSize() && found < 0; ++i)
      if (m_settings[i]->path == record->path) found = i;
    if (found >= 0) {
      m_currentSetting = found;
      m_setting = *m_settings[found];
      return;
    }
  }
  if (m_settings.GetSize() > 0) {
    m_setting = *m_settings[0];
  } else {
    m_setting.name.Empty();
    m_setting.path.Empty();
  }
}

// Answers an empty name and path when there is no setting at the current index.
void CToolView::GetCurrentToolSetting(ToolSettingFileInfo &out) const {
  if (m_settings.GetSize() > 0 && m_currentSetting >= 0 && m_currentSetting < m_settings.GetSize()) {
    out = *m_settings[m_currentSetting];
  } else {
    out.name.Empty();
    out.path.Empty();
  }
}

void CToolView::OnToolSettingSelected() {
  auto *box = dynamic_cast<CDropDownBox *>(FindControl(kSettingListId));
  const int index = box ? box->GetCurSel() : -1;
  if (index < 0 || index >= m_settings.GetSize()) return;
  // Set before Rebuild, since the new drop-down list takes its selection from this index. A
  // cleared selection or an index outside the list was turned away above.
  m_currentSetting = index;
  m_setting = *m_settings[index];
  const ToolSettingFileInfo chosen = m_setting;
  Rebuild(&chosen);
}

void ApplyToolSetting(CBaseWindow *window, const ToolSettingFileInfo &record) {
  if (!window || window->GetChildWindowCount() == 0) return;
  auto *view = dynamic_cast<CToolView *>(window->GetChildWindow(0));
  if (!view) return;
  view->SelectToolSetting(&record);
  // The setting is read back from the view and not taken from the record, so if the record's file
  // is no longer listed, the rebuild uses the first setting that the view fell back to.
  ToolSettingFileInfo current;
  view->GetCurrentToolSetting(current);
  view->Rebuild(&current);
}
