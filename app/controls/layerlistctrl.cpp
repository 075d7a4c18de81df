/*
 * Holds the rows of a layer list and gives the base list their texts, order, context menu and
 * pictures. Indexes from the base pass through GetEntry, which puts the optional m_lead before
 * m_rows. Dates and thumbnails are fetched when first needed and stay with their row, so sorting
 * moves them along.
 */
#include "app/controls/layerlistctrl.h"

#include <algorithm>
#include <utility>

#include "app/controls/menu.h"
#include "app/controls/offscreenbitmap.h"
#include "app/tools/qvfpimanager.h"
#include "app/tools/toolparam.h"
#include "common/bitmap/ucbitmap.h"
#include "common/image/ucvoffscreen.h"
#include "common/window/ucgdi.h"


CLayerListMenuMap::CLayerListMenuMap() {
  m_root = new CMenuItem;
  AddListSortAndViewItems(m_root);
}

CLayerListMenuMap::~CLayerListMenuMap() {
  delete m_root;
  // The base destructor runs next and must not find the deleted root.
  m_root = nullptr;
}

CLayerListCtrl::PatternListItem::PatternListItem() { date.Clear(); }

CLayerListCtrl::PatternListItem::~PatternListItem() {
  if (ownsImage) delete image;
}

// The image of the lead entry belongs to someone else and is not deleted with the list.
CLayerListCtrl::CLayerListCtrl() { m_lead.ownsImage = false; }

CLayerListCtrl::~CLayerListCtrl() { ClearItems(); }

void CLayerListCtrl::ClearItems() { m_rows.clear(); }

void CLayerListCtrl::SetItems(const std::vector<LAYERFILEINFO> &records) {
  ClearItems();
  for (const LAYERFILEINFO &r : records) {
    auto row = std::make_unique<PatternListItem>();
    row->name = r.name;
    row->path = r.path;
    row->secondPath = r.secondPath;
    // The row deletes this image when it goes, so the caller must not delete it or pass the same
    // one in two records.
    row->image = r.image;
    m_rows.push_back(std::move(row));
  }
}

CLayerListCtrl::PatternListItem *CLayerListCtrl::GetEntry(int index) const {
  // With a lead, index 0 is the lead and index 3 is m_rows[2]; without one, index 3 is m_rows[3].
  // An index outside the list gives null.
  if (m_hasLead) {
    if (index == 0) return const_cast<PatternListItem *>(&m_lead);
    --index;
  }
  return index >= 0 && index < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(index)].get() : nullptr;
}

int CLayerListCtrl::GetSelectedInfo(LAYERFILEINFO &record) const {
  const PatternListItem *e = GetEntry(m_selected);
  if (!e) return 0;
  record.name = e->name;
  record.path = e->path;
  record.secondPath = e->secondPath;
  // The image still belongs to the list; the pointer is good until the rows are cleared or set
  // anew.
  record.image = e->image;
  return 1;
}

bool CLayerListCtrl::GetItemText(UCString &text, int index) {
  const PatternListItem *e = GetEntry(index);
  if (e) text = e->name;
  return true;
}

bool CLayerListCtrl::GetItemHelp(UCString &text, int index) {
  if (index < 0 || (m_hasLead && index == 0)) return false;
  PatternListItem *e = GetEntry(index);
  if (!e) return false;
  // Read from the file at the first request and then kept in the row.
  if (!e->date.IsValid()) GetFileCreationTime(e->date, e->path);
  UCTime::GetTimeFormatedString(e->date, text);
  text += "  ";
  text += e->name;
  return true;
}

void CLayerListCtrl::Sort() {
  if ((m_sortKind & 0xFFFF) == LIST_SORT_DATE)
    for (auto &row : m_rows)
      if (!row->date.IsValid()) GetFileCreationTime(row->date, row->path);
  using Row = std::unique_ptr<PatternListItem>;
  // Dates must be filled in before this point, as the comparison reads them as they are. The lead
  // is not in m_rows and so stays first.
  SortListRows(
      m_rows, m_sortKind, [](const Row &r) { return static_cast<const char *>(r->name); },
      [](const Row &r) -> const UCTime & { return r->date; });
}

int CLayerListCtrl::OnCommand(int id) { return ListSortViewCommand(*this, id); }

int CLayerListCtrl::MakeContextMenu(CMenu &menu) const {
  CLayerListMenuMap map;
  if (!menu.CreateFromMenuMap(map)) return 0;
  menu.EnableMenu(1);
  CheckListSortAndView(menu, m_viewMode, m_sortKind);
  return 1;
}

void CLayerListCtrl::OnContextMenu(int sx, int sy, int) {
  CMenu menu;
  if (!MakeContextMenu(menu)) return;
  OnCommand(menu.TrackPopupMenu(POINT{sx, sy}, GetHandle(), 2, 1, 0));
}

int CLayerListCtrl::MakeThumbnail(PatternListItem &entry, const RECT &area) {
  // A thumbnail is kept for the view mode it was made in; another mode makes a new one.
  if (entry.thumbnail && entry.thumbnailMode == m_viewMode) return 1;
  const int width = area.right - area.left, height = area.bottom - area.top;
  entry.thumbnail.reset();
  entry.thumbnailMode = m_viewMode;
  // Success without a thumbnail, which is why DrawItemImage tests the pointer as well.
  if (width <= 0 || height <= 0) return 1;
  auto thumbnail = std::make_unique<UCBitmap>();
  m_imagePending = 1;
  UCVOffscreen *read = nullptr;
  try {
    thumbnail->Create(GetHandle(), width, height, 24, 1);
    UCVOffscreen *source = entry.image;
    // read holds just a picture loaded here, so deleting it below never touches the entry's own
    // image.
    if (!source) source = read = ReadPreviewJPEG(entry.path);
    // The throw leads into the same cleanup as a failure of Create or the reading.
    if (source && !CopyResampledToBitmap(*thumbnail, source, width, height)) throw 0;
  } catch (...) {
    delete read;
    entry.thumbnailMode = 0;  // tried again at the next paint
    return 0;
  }
  delete read;
  entry.thumbnail = std::move(thumbnail);
  return 1;
}

void CLayerListCtrl::DrawItemImage(UCGdi *gdi, const RECT &rect, int index) {
  RECT area = rect;
  // Large and medium views leave a 3 pixel margin, so a 70 by 70 cell gets a 64 by 64 picture.
  const int inset = (m_viewMode & (TLV_LARGE | TLV_MEDIUM)) ? 3 : (m_viewMode & TLV_SMALL) ? 1 : 0;
  InflateRect(&area, -inset, -inset);
  PatternListItem *entry = GetEntry(index);
  if (!entry || !MakeThumbnail(*entry, area) || !entry->thumbnail) return;
  UCGdi *picture = entry->thumbnail->GetGDI(GetHandle());
  if (!picture) return;
  // Copied without scaling, so the thumbnail has to be made at the size of this area.
  BitBlt(*gdi, area.left, area.top, area.right - area.left, area.bottom - area.top, *picture, 0, 0, SRCCOPY);
  entry->thumbnail->ReleaseGDI(picture);
}
