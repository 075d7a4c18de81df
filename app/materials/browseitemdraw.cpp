// How items are drawn into a cell of a list, a tree or a preview: a thumbnail or the tone, the tone
// folder's own picture, or an icon; ghosted items at half strength over what the cell showed.
#include <algorithm>

#include "app/materials/browseitem.h"
#include "app/materials/materialfolderinfo.h"
#include "app/materials/materialpictures.h"
#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreen.h"
#include "common/window/ucgdi.h"
#include "core/render/qvbitmap.h"
#include "core/tones/qvtone.h"
#include "platform/win/winshell.h"

namespace {

// Number of the lock picture given to MaterialBitmap; DrawTone puts it on tones whose folder is
// locked.
constexpr int kLockMark = 716;
// Number of the frame that surrounds a layer kind's picture at the large size.
constexpr int kLargeKindFrame = 833;

// The cell's pixels, kept to be blended back over the drawing.
class SavedCell {
 public:
  // Copies the cell as it looks now, so the object has to be made before anything is drawn into
  // the cell.
  SavedCell(HDC dc, const RECT &cell) : m_cell(cell) {
    m_dc = CreateCompatibleDC(dc);
    m_bitmap = CreateCompatibleBitmap(dc, Width(), Height());
    m_old = SelectObject(m_dc, m_bitmap);
    BitBlt(m_dc, 0, 0, Width(), Height(), dc, cell.left, cell.top, SRCCOPY);
  }
  ~SavedCell() {
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a device context.
    SelectObject(m_dc, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
  }
  // A copy would release the same handles a second time.
  SavedCell(const SavedCell &) = delete;
  SavedCell &operator=(const SavedCell &) = delete;
  // Half of the kept pixels over half of the drawing.
  void BlendBack(HDC dc) const {
    // The constant alpha of 128 out of 255 weighs the kept pixels at about one half. A channel
    // that was 255 and is drawn as 0 ends at about 128. Both sizes are equal, so nothing is
    // stretched.
    AlphaBlend(dc, m_cell.left, m_cell.top, Width(), Height(), m_dc, 0, 0, Width(), Height(),
               BLENDFUNCTION{AC_SRC_OVER, 0, 128, 0});
  }

 private:
  // An empty or inverted cell counts as one pixel, so the bitmap and the blend get a positive
  // size: left 10 and right 10 give width 1.
  int Width() const { return std::max(1, static_cast<int>(m_cell.right - m_cell.left)); }
  int Height() const { return std::max(1, static_cast<int>(m_cell.bottom - m_cell.top)); }
  RECT m_cell;
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
};

// The source is the whole image and the target size comes from the rectangle, so a rectangle from
// Centred draws it at its own size and one from Fitted may scale it.
void DrawImage(HDC dc, const RECT &at, UCVOffscreen *image) {
  UCGdi gdi(dc);
  QVBitmap::DrawOffscreenToGDI(&gdi, at.left, at.top, at.right - at.left, at.bottom - at.top, image, 0, 0,
                               image->GetWidth(), image->GetHeight(), 1);
}

RECT Fitted(const RECT &cell, int width, int height) {
  UCRect fit;
  fit.CalcDestRect(tagRECT{0, 0, width, height}, cell);
  return RECT{fit.left, fit.top, fit.right, fit.bottom};
}

// Keeps the given size: 40 x 30 in a cell of 64 x 48 gives (12, 9) to (52, 39). A picture larger
// than the cell sticks out on both sides, as nothing here clips it; width 100 in that cell starts
// at -18.
RECT Centred(const RECT &cell, int width, int height) {
  const int x = cell.left + (cell.right - cell.left - width) / 2, y = cell.top + (cell.bottom - cell.top - height) / 2;
  return RECT{x, y, x + width, y + height};
}

// Leaves the bitmap to the caller, which matters for the framed picture below that its maker
// deletes afterwards.
void DrawBitmapCentred(HDC dc, const RECT &cell, HBITMAP bitmap) {
  const SIZE s = MaterialBitmapSize(bitmap);
  const RECT at = Centred(cell, s.cx, s.cy);
  DrawMaskedBitmap(dc, bitmap, at.left, at.top);
}

// The lock mark on the picture's lower left corner.
void DrawLockMark(HDC dc, const RECT &picture) {
  HBITMAP lock = MaterialBitmap(kLockMark);
  const SIZE s = MaterialBitmapSize(lock);
  // The mark's lower edge meets the picture's: with the bottom at 70 and a mark 12 high it starts
  // at 58.
  DrawMaskedBitmap(dc, lock, picture.left, picture.bottom - s.cy);
}

}  // namespace

// Returns 1 in every case, even without a device context, so the result does not tell whether a
// picture appeared. The thumbnail flag takes precedence over the icon flag; with neither, nothing
// new is drawn.
int CBrowseItem::Draw(HDC dc, const RECT &cell, uint32_t flags) {
  if (!dc) return 1;
  std::unique_ptr<SavedCell> saved;
  if (flags & BROWSEITEM_DRAW_GHOST) saved = std::make_unique<SavedCell>(dc, cell);
  if (flags & BROWSEITEM_DRAW_THUMBNAIL) {
    int drawn = 0;
    // The picture is used only when the caller allows it and one has been set; otherwise the kinds
    // below fall back to another form.
    const bool image = (flags & BROWSEITEM_DRAW_IMAGE) && m_thumbnail;
    switch (GetItemKind()) {
      case ITEMKIND_PLUGIN_IMAGE:
        if (image) {
          // A plug-in image is fitted to the cell, while a material's or icon folder's thumbnail
          // further down keeps its size and is centred.
          DrawImage(dc, Fitted(cell, m_thumbnail->GetWidth(), m_thumbnail->GetHeight()), m_thumbnail.get());
          drawn = 1;
        }
        break;
      case ITEMKIND_TONE: drawn = DrawTone(dc, cell, flags); break;
      case ITEMKIND_TONE_FOLDER:
        if (CToneFolder *folder = GetToneFolder()) {
          folder->Draw(dc, cell);
          drawn = 1;
        }
        break;
      case ITEMKIND_MATERIAL:
      case ITEMKIND_ICON_FOLDER:
        if (image) {
          DrawImage(dc, Centred(cell, m_thumbnail->GetWidth(), m_thumbnail->GetHeight()), m_thumbnail.get());
          drawn = 1;
        }
        break;
      default: break;
    }
    // Catches the other kinds as well as a missing thumbnail, tone or tone folder. The flags still
    // contain the thumbnail bit, so DrawIcon takes its large form.
    if (!drawn) DrawIcon(dc, cell, flags);
  } else if (flags & BROWSEITEM_DRAW_ICON) {
    DrawIcon(dc, cell, flags);
  }
  // Has to come last: the kept pixels go over the finished drawing, marks included.
  if (saved) saved->BlendBack(dc);
  return 1;
}

// Draws the set thumbnail or, without one, a bitmap the tone makes itself, then the lock mark. A
// result of 0 means nothing was drawn, and Draw then shows the icon.
int CBrowseItem::DrawTone(HDC dc, const RECT &cell, uint32_t flags) {
  QVTone *tone = GetTone();
  if (!tone) return 0;
  RECT picture{};
  if ((flags & BROWSEITEM_DRAW_IMAGE) && m_thumbnail) {
    picture = Fitted(cell, m_thumbnail->GetWidth(), m_thumbnail->GetHeight());
    DrawImage(dc, picture, m_thumbnail.get());
    // From here the rectangle serves only to place the lock mark, which moves one pixel inside the
    // thumbnail's edge.
    InflateRect(&picture, -1, -1);
  } else {
    // The new bitmap belongs to this method. It is deselected and deleted as soon as its pixels
    // have been copied.
    HBITMAP own = tone->CreateThumbnailBitmap(0, 0, nullptr);
    if (!own) return 0;
    const SIZE s = MaterialBitmapSize(own);
    picture = Centred(cell, s.cx, s.cy);
    HDC from = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(from, own);
    BitBlt(dc, picture.left, picture.top, s.cx, s.cy, from, 0, 0, SRCCOPY);
    SelectObject(from, old);
    DeleteDC(from);
    DeleteObject(own);
  }
  if (CToneFolder *folder = GetToneFolder(); folder && folder->IsLocked()) DrawLockMark(dc, picture);
  return 1;
}

// Asks the system for the item's icon number. A failure gives -1, the same value DrawIcon reads as
// "not known yet", so a failed item is asked again at its next drawing.
int CBrowseItem::GetSystemIconIndex(uint32_t flags) {
  if (IsVirtual()) return 0;
  UINT asked = SHGFI_SYSICONINDEX;
  if (flags & BROWSEITEM_DRAW_ICON) asked |= SHGFI_SMALLICON;
  if (flags & BROWSEITEM_DRAW_OPEN_ICON) asked |= SHGFI_OPENICON;
  SHFILEINFOA info{};
  if (IsShellItem()) {
    // With SHGFI_PIDL the first argument is an item list and not text, hence the cast.
    if (!SHGetFileInfoA(reinterpret_cast<LPCSTR>(m_absoluteList), 0, &info, sizeof info, asked | SHGFI_PIDL)) return -1;
  } else if (!SHGetFileInfoA(m_path, 0, &info, sizeof info, asked)) {
    return -1;
  }
  return info.iIcon;
}

// Virtual folders use the program's own pictures, materials draw themselves, and the rest take the
// system icon. A result of 0 comes only from a virtual folder without a picture; Draw does not
// look at it.
int CBrowseItem::DrawIcon(HDC dc, const RECT &cell, uint32_t flags) {
  if (IsVirtual()) {
    if (flags & BROWSEITEM_DRAW_THUMBNAIL) {
      // Number 0 means that the kind has no icon, so it is tested before a picture is asked for.
      HBITMAP icon = VirtualFolderIconID(m_virtualKind) ? MaterialIcon(VirtualFolderIconID(m_virtualKind)) : nullptr;
      if (!icon) return 0;
      const SIZE s = MaterialBitmapSize(icon);
      const RECT at = Centred(cell, s.cx, s.cy);
      BlendMaterialIcon(dc, icon, at.left, at.top);
      return 1;
    }
    HBITMAP bitmap = VirtualFolderBitmapID(m_virtualKind) ? MaterialBitmap(VirtualFolderBitmapID(m_virtualKind)) : nullptr;
    if (!bitmap) return 0;
    DrawBitmapCentred(dc, cell, bitmap);
    return 1;
  }
  const bool large = (flags & BROWSEITEM_DRAW_THUMBNAIL) != 0;
  const int w = GetSystemMetrics(large ? SM_CXICON : SM_CXSMICON), h = GetSystemMetrics(large ? SM_CYICON : SM_CYSMICON);
  // Without the centre flag the icon sits at the cell's upper left corner, as a row in a list or
  // tree needs.
  RECT box{cell.left, cell.top, cell.left + w, cell.top + h};
  if (flags & BROWSEITEM_DRAW_CENTRE) box = Centred(cell, w, h);
  // Only the flags that can change the icon number are remembered with it, so ghosting or centring
  // an item does not cause another query to the shell.
  const uint32_t iconFlags = flags & (BROWSEITEM_DRAW_THUMBNAIL | BROWSEITEM_DRAW_ICON | BROWSEITEM_DRAW_OPEN_ICON);
  if (m_iconIndex == -1 || m_iconFlags != iconFlags) {
    m_iconIndex = GetSystemIconIndex(iconFlags);
    m_iconFlags = iconFlags;
  }
  // A material whose information cannot be had goes on to the system icon below.
  if (MATERIALFOLDERINFO *material = IsMaterial() ? GetMaterialInfo() : nullptr) {
    material->DrawIcon(dc, box, !large);
    return 1;
  }
  if (m_iconIndex < 0) return 1;
  SHFILEINFOA info{};
  // The call is made for its return value, the system's image list, which belongs to the system
  // and is not destroyed here. The icon number comes from m_iconIndex, not from info.
  auto *list = reinterpret_cast<HIMAGELIST>(SHGetFileInfoA("/", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  if (!list) return 1;
  IMAGELISTDRAWPARAMS pass{};
  pass.cbSize = sizeof pass;
  pass.himl = list;
  pass.i = m_iconIndex;
  pass.hdcDst = dc;
  pass.x = box.left;
  pass.y = box.top;
  // Each mark is a pass of its own, so that a shared shortcut shows both.
  const int shared = IsShared(), shortcut = IsShortcut();
  pass.fStyle = ILD_TRANSPARENT | (shared ? INDEXTOOVERLAYMASK(1) : 0u);
  ImageList_DrawIndirect(&pass);
  if (shortcut) {
    // The style has room for one overlay number: joining 1 and 2 in one pass would select overlay
    // 3.
    pass.fStyle = ILD_TRANSPARENT | INDEXTOOVERLAYMASK(2);
    ImageList_DrawIndirect(&pass);
  }
  return 1;
}

// Layer materials show the picture of their layer kind, bare when small and framed when large.
// Other materials, and kinds without a picture, show the system icon of their main file.
void MATERIALFOLDERINFO::DrawIcon(HDC dc, const RECT &cell, int small) const {
  const int id = materialKind == MATERIAL_KIND_LAYER || materialKind == MATERIAL_KIND_LAYER_SET ? LayerKindBitmapID(layerKind) : 0;
  if (HBITMAP kind = id ? MaterialBitmap(id) : nullptr) {
    if (small) {
      DrawBitmapCentred(dc, cell, kind);
      return;
    }
    HBITMAP frame = MaterialBitmap(kLargeKindFrame);
    const SIZE f = MaterialBitmapSize(frame);
    // Without a usable frame the bare picture is drawn, so a large cell does not stay empty.
    if (!frame || !f.cx || !f.cy) {
      DrawBitmapCentred(dc, cell, kind);
      return;
    }
    // The kind's picture is drawn into a copy of the frame, which then goes into the cell.
    HDC copy = CreateCompatibleDC(dc);
    // Made from dc and not from copy: a new memory context holds a monochrome bitmap, and one
    // compatible with it would lose the colours.
    HBITMAP framed = CreateCompatibleBitmap(dc, f.cx, f.cy);
    HGDIOBJ old = SelectObject(copy, framed);
    HDC from = CreateCompatibleDC(dc);
    HGDIOBJ oldFrom = SelectObject(from, frame);
    BitBlt(copy, 0, 0, f.cx, f.cy, from, 0, 0, SRCCOPY);
    SelectObject(from, oldFrom);
    DeleteDC(from);
    DrawBitmapCentred(copy, RECT{0, 0, f.cx, f.cy}, kind);
    // The picture has to leave this context before it is drawn, as a bitmap can be selected into
    // just one at a time.
    SelectObject(copy, old);
    DeleteDC(copy);
    DrawBitmapCentred(dc, cell, framed);
    DeleteObject(framed);
    return;
  }
  SHFILEINFOA info{};
  auto *list = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoA(mainFilePath, 0, &info, sizeof info, SHGFI_SYSICONINDEX | (small ? UINT(SHGFI_SMALLICON) : 0u)));
  // Unlike the pictures above, this icon goes to the cell's upper left corner without centring;
  // CBrowseItem::DrawIcon passes a box that is already placed.
  if (list) ImageList_Draw(list, info.iIcon, dc, cell.left, cell.top, ILD_TRANSPARENT);
}
