// The material view's painting: its rows, cells and column header.
#include "app/materials/materialview.h"

#include <algorithm>

#include "app/materials/materialview_p.h"

using namespace materialview;

namespace {

// Loads a string resource on each call, so labels follow the resources the module carries and
// nothing is cached here.
UCString Text(UINT id) {
  UCString s;
  s.LoadStringA(id);
  return s;
}

// The size in whole kilobytes, dividing by 1024 and adding one, so an empty file reads 1 KB. From
// 1000 on, a dot parts the thousands: 1,500,000 bytes give 1464 + 1 = 1465, written as 1.465 KB.
// When the size cannot be had the text stays empty, and DrawItem then leaves the size out.
UCString SizeText(CBrowseItem &item) {
  uint64_t size = 0;
  UCString out;
  if (!item.GetFileSize(size)) return out;
  const uint64_t kb = size / 1024 + 1;
  if (kb < 1000) out.Format("%d KB", static_cast<int>(kb));
  else out.Format("%d.%03d KB", static_cast<int>(kb / 1000), static_cast<int>(kb % 1000));
  return out;
}

// The order of year, month and day is fixed, while %X writes the time in the form of the current C
// locale.
UCString DateText(const UCTime &time) {
  const tm local = time;
  char buffer[64] = {};
  strftime(buffer, sizeof buffer, "%Y/%m/%d %X", &local);
  return UCString(buffer);
}

}  // namespace

// ---------------------------------------------------------------- drawing

void CMaterialView::Render() {
  // Render paints the whole view into m_back and never touches the window. The result reaches the
  // screen only when Present invalidates the window and OnPaint copies the bitmap, so callers
  // follow Render with Present or an invalidation of their own.
  if (!m_hWnd) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  // The bitmap is kept between calls and made anew only when the client size differs from it. An
  // empty client area returned above, so a minimised window keeps its last bitmap.
  if (!m_back.IsValid() || m_back.GetWidth() != client.right || m_back.GetHeight() != client.bottom) {
    m_back.Destroy();
    m_back.Create(m_hWnd, client.right, client.bottom, 32, 1);
    if (!m_back.IsValid()) return;
  }
  UCAutoGDI gdi(this, m_back);
  if (!gdi) return;
  HDC dc = *gdi;
  const Colours &c = colours();
  const RECT list = GetListRect();
  Fill(dc, client, c.face);
  // The clip keeps cells that are partly scrolled out of the list from painting over its
  // surroundings. SelectClipRgn works on a copy of the region, so this one still has to be deleted
  // at the end.
  HRGN clip = CreateRectRgn(list.left, list.top, list.right, list.bottom);
  SelectClipRgn(dc, clip);
  HGDIOBJ oldFont = SelectObject(dc, InterfaceFont());
  SetBkMode(dc, TRANSPARENT);
  // The early break relies on cells coming in order from top to bottom: the first one that starts
  // below the list ends the loop. Cells wholly above it are merely skipped.
  for (int i = 0; i < GetItemCount(); ++i) {
    const RECT cell = GetItemRects(i).cell;
    if (cell.bottom < list.top) continue;
    if (cell.top > list.bottom) break;
    DrawItem(dc, i);
  }
  // The header is drawn after the rows so that it covers those that have scrolled up beneath it.
  if (m_mode == 3) DrawHeader(dc);
  SelectObject(dc, oldFont);
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
  // The edge lies one pixel outside the list, so it can only be drawn once the clip has been
  // removed.
  RECT edge = list;
  InflateRect(&edge, 1, 1);
  DrawEdge(dc, &edge, BDR_SUNKENINNER, BF_TOP | BF_LEFT);
  DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_BOTTOM | BF_RIGHT);
  if (m_dropHighlight) Frame(dc, list, RGB(255, 0, 0), 2);
}

// Draws one item into a device context that the caller has prepared: Render and RedrawItem both
// select the font, set the transparent background mode and set the clip first. The index is not
// checked here, so it must be within the list.
void CMaterialView::DrawItem(HDC dc, int index) {
  CBrowseItem &item = *m_items[static_cast<size_t>(index)];
  const ItemRects r = GetItemRects(index);
  const Colours &c = colours();
  const bool selected = m_selected[static_cast<size_t>(index)] != 0;
  uint32_t flags = MetricsOf(m_mode).drawFlags;
  // Cut items are matched with IsSame, not by pointer, so the clipboard may hold other objects for
  // the same item.
  if (m_clipboardCut)
    for (CBrowseItem *cut : m_clipboard)
      if (cut->IsSame(item)) flags |= BROWSEITEM_DRAW_GHOST;
  if (m_mode == 1) Fill(dc, r.cell, Darker(c.face, 3000));
  // In mode 3 the selection is a filled row, which has to go down before the picture and text. The
  // other modes mark it with a black frame at the very end, on top of everything.
  if (m_mode == 3 && selected) {
    RECT row = r.cell;
    InflateRect(&row, -1, -1);
    Fill(dc, row, c.highlight);
  }
  Frame(dc, r.cell, c.light, 1);
  if (m_mode == 1) Fill(dc, r.picture, c.face);
  {
    // The lock covers only the drawing of the picture; the block ends right after it so that the
    // text work below does not hold it.
    UCCriticalSectionAutoLeave hold(&m_lock);
    item.Draw(dc, r.picture, flags);
  }
  if (m_mode == 1) Frame(dc, r.picture, Darker(c.face, 3000), 1);
  const UCString name = item.GetDisplayName();
  const bool darkRed = ToneType(item) == 5;
  // Dark red for tone type 5 wins over the highlight colour, so such a name stays red even in a
  // selected row of mode 3.
  SetTextColor(dc, darkRed ? RGB(192, 0, 0) : (m_mode == 3 && selected ? c.highlightText : c.text));
  RECT nameRect = r.name;
  switch (m_mode) {
    case 0: DrawTextA(dc, name, -1, &nameRect, DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX); break;
    case 2: DrawTextA(dc, name, -1, &nameRect, DT_CENTER | DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX); break;
    case 1: {
      Fill(dc, r.name, c.light);
      RECT at{r.name.left + 2, r.name.top + 2, r.name.right, r.name.bottom};
      DrawTextA(dc, name, -1, &at, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
      SetTextColor(dc, c.text);
      // Each line in its own part: type, date, size and description on the left; the tone's density,
      // lines and angle, or an image's pixel size and resolution, on the right.
      UCString values[7];
      // The index of a value picks both its label and its rectangle in r.info: 0 to 3 take
      // leftLabels, 4 to 6 take rightLabels shifted down by four. A value left empty drops its
      // whole line, label included.
      values[1] = item.GetTypeName();
      UCTime time;
      if (item.GetFileTime(time)) values[2] = DateText(time);
      values[0] = SizeText(item);
      values[3] = Description(item);
      const int toneType = ToneType(item);
      MATERIALFOLDERINFO *material = item.IsMaterial() ? item.GetMaterialInfo() : nullptr;
      const bool image = item.IsPlugInImage() || (material && material->materialKind == MATERIAL_KIND_IMAGE);
      UINT rightLabels[3] = {4710, 4711, 4712};
      if (toneType) {
        // Only tone type 1 has a density to show, and types 4 and 5 have neither lines nor angle,
        // so a tone may fill anything from none to three of the right-hand parts.
        if (toneType == 1) values[4].Format("%d %%", static_cast<int>(ToneValue(item, MATERIALSORT_DENSITY)));
        if (toneType != 4 && toneType != 5) {
          values[5].Format("%.1lfL", ToneValue(item, MATERIALSORT_LINES));
          values[6].Format("%d", static_cast<int>(ToneValue(item, MATERIALSORT_ANGLE)));
        }
      } else if (image) {
        // Images reuse the first two right-hand parts under other labels. The dashes stay when
        // there is no image information, and the second one also when the resolution is zero; the
        // third part stays empty and is not drawn.
        rightLabels[0] = 4713;
        rightLabels[1] = 4714;
        const BROWSEITEM_IMAGEINFO *info = item.GetImageInfo();
        values[4] = "-";
        values[5] = "-";
        if (info) values[4].Format("%d x %d pixel", static_cast<int>(info->width), static_cast<int>(info->height));
        if (info && info->resolution > 0) values[5].Format("%4.1lf dpi", info->resolution);
      }
      static const UINT leftLabels[4] = {4702, 4703, 4704, 4705};
      for (int part = 0; part < 7; ++part) {
        if (!values[part].GetLength()) continue;
        UCString text = Text(part < 4 ? leftLabels[part] : rightLabels[part - 4]);
        text += " : ";
        text += values[part];
        RECT at2 = r.info[part];
        DrawTextA(dc, text, -1, &at2, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
      }
      break;
    }
    case 3: {
      RECT at{r.name.left + 6, r.name.top + 4, r.name.right - 2, r.name.bottom};
      DrawTextA(dc, name, -1, &at, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
      int x = r.name.right;
      const bool tones = IsToneContext();
      for (int col = 1; col < kColumnCount; ++col) {
        // Outside a tone context columns 4 to 6 are skipped without moving x, so the description
        // closes up to the date. DrawHeader skips the same columns; the two tests must agree or
        // headings and cells drift apart.
        if (!tones && col >= 4 && col < 7) continue;
        UCString text;
        UINT format = DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;
        switch (col) {
          case 1:
            text = SizeText(item);
            format |= DT_RIGHT;
            break;
          case 2: text = item.GetTypeName(); break;
          case 3: {
            UCTime time;
            if (item.GetFileTime(time)) text = DateText(time);
            break;
          }
          case 4:
            if (ToneType(item) == 1) text.Format("%d %%", static_cast<int>(ToneValue(item, MATERIALSORT_DENSITY)));
            break;
          case 5:
            if (ToneType(item) && ToneType(item) != 4 && ToneType(item) != 5)
              text.Format("%.1lfL", ToneValue(item, MATERIALSORT_LINES));
            break;
          case 6:
            if (ToneType(item) && ToneType(item) != 4 && ToneType(item) != 5)
              text.Format("%d", static_cast<int>(ToneValue(item, MATERIALSORT_ANGLE)));
            break;
          default: text = Description(item); break;
        }
        // Six pixels stay free on either side: a column 80 wide starting at 200 gets its text
        // between 206 and 274.
        RECT cellText{x + 6, r.cell.top + 4, x + m_columns[col] - 6, r.cell.bottom};
        DrawTextA(dc, text, -1, &cellText, format);
        x += m_columns[col];
      }
      break;
    }
    default: break;
  }
  if (m_mode != 3 && selected) {
    RECT mark = r.cell;
    InflateRect(&mark, -2, -2);
    Frame(dc, mark, RGB(0, 0, 0), 2);
  }
}

void CMaterialView::DrawHeader(HDC dc) {
  const Colours &c = colours();
  const RECT list = GetListRect();
  // The header row moves with the horizontal scroll position but is tied to the top of the list,
  // so it stays put while the rows scroll vertically.
  const RECT row{list.left - m_scrollX, list.top, list.left - m_scrollX + GetRowWidth(), list.top + kHeaderHeight};
  // TRIVERTEX holds 16 bits for each colour channel, hence the shift: a red of 192 becomes 49152.
  // The first vertex gives the colour at the top, the second the one at the bottom.
  TRIVERTEX v[2] = {{row.left, row.top, static_cast<uint16_t>(GetRValue(c.face) << 8),
                     static_cast<uint16_t>(GetGValue(c.face) << 8), static_cast<uint16_t>(GetBValue(c.face) << 8), 0},
                    {row.right, row.bottom, 0, 0, 0, 0}};
  const COLORREF bottom = Darker(c.face, 15000);
  v[1].Red = static_cast<uint16_t>(GetRValue(bottom) << 8);
  v[1].Green = static_cast<uint16_t>(GetGValue(bottom) << 8);
  v[1].Blue = static_cast<uint16_t>(GetBValue(bottom) << 8);
  GRADIENT_RECT mesh{0, 1};
  GradientFill(dc, v, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
  Frame(dc, row, c.shadow, 1);
  const bool tones = IsToneContext();
  // Labels and sort keys are both indexed by column and must keep the order of the column switch
  // in DrawItem.
  static const UINT labels[kColumnCount] = {4701, 4702, 4703, 4704, 4710, 4711, 4712, 4705};
  static const uint16_t keys[kColumnCount] = {MATERIALSORT_NAME,    MATERIALSORT_SIZE,  MATERIALSORT_TYPE,
                                              MATERIALSORT_DATE,    MATERIALSORT_DENSITY, MATERIALSORT_LINES,
                                              MATERIALSORT_ANGLE,   MATERIALSORT_DESCRIPTION};
  int x = row.left + 18;
  SetTextColor(dc, c.text);
  for (int col = 0; col < kColumnCount; ++col) {
    if (!tones && col >= 4 && col < 7) continue;
    const int right = x + m_columns[col];
    HPEN pen = CreatePen(PS_SOLID, 1, c.shadow);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, right - 1, row.top + 2, nullptr);
    LineTo(dc, right - 1, row.bottom - 2);
    SelectObject(dc, old);
    DeleteObject(pen);
    // The sort flags hold the key and the direction together, so the key is masked out before
    // comparing. The sorted column's label ends 18 pixels before the border instead of 4, which
    // leaves room for the triangle that starts at 14.
    const bool sorted = (m_sortFlags & MATERIALSORT_KEYS) == keys[col];
    RECT label{x + 6, row.top + 4, right - (sorted ? 18 : 4), row.bottom};
    DrawTextA(dc, Text(labels[col]), -1, &label,
              DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX | (col == 1 ? DT_RIGHT : 0u));
    if (sorted) {
      const bool down = (m_sortFlags & MATERIALSORT_DESCENDING) != 0;
      const int left = right - 14, top = row.top + 6;
      POINT tri[3];
      if (down) {
        tri[0] = {left, top};
        tri[1] = {left + 8, top};
        tri[2] = {left + 4, top + 7};
      } else {
        tri[0] = {left + 4, top};
        tri[1] = {left + 8, top + 7};
        tri[2] = {left, top + 7};
      }
      HBRUSH b = CreateSolidBrush(c.dark);
      HPEN p = CreatePen(PS_SOLID, 1, c.dark);
      HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, p);
      Polygon(dc, tri, 3);
      // The old brush and pen go back first, because a GDI object must not be deleted while it is
      // selected into a device context.
      SelectObject(dc, ob);
      SelectObject(dc, op);
      DeleteObject(b);
      DeleteObject(p);
    }
    x = right;
  }
}

void CMaterialView::Present(const RECT *rect) {
  // Only marks the area for repainting; a null rectangle means the whole client area. The
  // background is not erased, since OnPaint covers the area from the bitmap and erasing would
  // flicker.
  if (!m_hWnd || !m_back.IsValid()) return;
  ::InvalidateRect(m_hWnd, rect, FALSE);
}

void CMaterialView::OnPaint() {
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint run even without a bitmap, because they validate the update region;
  // otherwise Windows would keep sending paint messages.
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (m_back.IsValid()) {
    HDC from = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(from, static_cast<HBITMAP>(m_back));
    const RECT &r = ps.rcPaint;
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, from, r.left, r.top, SRCCOPY);
    SelectObject(from, old);
    DeleteDC(from);
  }
  ::EndPaint(m_hWnd, &ps);
}

// Repaints a single cell in the existing bitmap, which spares a full Render when one item changes.
// An item outside the visible list needs nothing.
void CMaterialView::RedrawItem(int index) {
  if (index < 0 || index >= GetItemCount() || !m_back.IsValid()) return;
  const RECT list = GetListRect();
  const RECT cell = GetItemRects(index).cell;
  if (!Intersects(cell, list)) return;
  UCAutoGDI gdi(this, m_back);
  if (!gdi) return;
  HDC dc = *gdi;
  // The clip is the visible part of the cell. In mode 3 it starts below the header, since the
  // header is not drawn again here and a half-hidden row would paint over it.
  HRGN clip = CreateRectRgn(list.left, std::max(list.top + (m_mode == 3 ? kHeaderHeight : 0), cell.top), list.right,
                            std::min(list.bottom, cell.bottom));
  SelectClipRgn(dc, clip);
  HGDIOBJ oldFont = SelectObject(dc, InterfaceFont());
  SetBkMode(dc, TRANSPARENT);
  // The cell is cleared first because text is drawn transparently and would otherwise pile up on
  // the old text.
  Fill(dc, cell, colours().face);
  DrawItem(dc, index);
  SelectObject(dc, oldFont);
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
  Present(&cell);
}

void CMaterialView::Update(int hint, void *param) {
  CBaseWindow::Update(hint, param);
  if (m_hWnd) ::KillTimer(m_hWnd, kRenameTimer);
  // The scroll bars are brought up to date before painting, because the drawing depends on the
  // scroll position.
  UpdateScrollBars();
  Render();
  Present(nullptr);
}
