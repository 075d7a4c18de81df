/*
 * Loads and copies icons and bitmaps for buttons, shows the colour dialog, and keeps one icon
 * handle with a note of whether it is owned or borrowed. Attach always goes through Cleanup first,
 * which destroys an owned icon and merely forgets a borrowed one. Sizes and bit depth are not
 * stored but read from the icon's colour bitmap at each call.
 */
#include "common/window/ucbuttonicon.h"

#include "platform/ulw/ultext.h"

namespace {

// The colour bitmap's description; the icon's bitmaps are released on every path.
bool colourBitmap(HICON icon, BITMAP &bm) {
  ICONINFO ii{};
  if (!icon || !GetIconInfo(icon, &ii)) return false;
  // A black-and-white icon has no colour bitmap, so this fails and the callers report a size and
  // bit count of 0.
  bool ok = ii.hbmColor && GetObjectA(ii.hbmColor, sizeof bm, &bm) == static_cast<int>(sizeof bm);
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  if (ii.hbmMask) DeleteObject(ii.hbmMask);
  return ok;
}

}  // namespace

HICON ulLoadButtonIconResource(HINSTANCE instance, int id) {
  return static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(static_cast<uintptr_t>(id)), IMAGE_ICON, 0, 0,
                                       LR_DEFAULTCOLOR));
}

HBITMAP ulwCopyBitmapRect(HWND owner, HBITMAP source, int x, int y, int width, int height) {
  if (!source || width <= 0 || height <= 0) return nullptr;
  HDC screen = GetDC(owner);
  HBITMAP made = CreateCompatibleBitmap(screen, width, height);
  if (made) {
    HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
    HGDIOBJ oldFrom = SelectObject(from, source), oldTo = SelectObject(to, made);
    BitBlt(to, 0, 0, width, height, from, x, y, SRCCOPY);
    // The old objects go back in before the contexts are deleted, because a bitmap still selected
    // into one context cannot be selected into another by the caller.
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
  }
  ReleaseDC(owner, screen);
  return made;
}

HBITMAP ulwOpenResourceDDB(HWND owner, HINSTANCE instance, int id) {
  HBITMAP loaded = static_cast<HBITMAP>(
      LoadImageA(instance, MAKEINTRESOURCEA(static_cast<uintptr_t>(id)), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  BITMAP bm{};
  HBITMAP made = nullptr;
  if (loaded && GetObjectA(loaded, sizeof bm, &bm)) made = ulwCopyBitmapRect(owner, loaded, 0, 0, bm.bmWidth, bm.bmHeight);
  if (loaded) DeleteObject(loaded);
  return made;
}

int ulwColorDialog(HWND owner, HWND mainWnd, COLORREF &colour) {
  // The custom colours stay for the session, as the system dialog keeps them while it runs.
  static COLORREF custom[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = owner ? owner : mainWnd;
  // Keeps the three colour bytes only: 0x01FF8040 becomes 0xFF8040.
  cc.rgbResult = colour & 0xFFFFFF;
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  if (!ChooseColorA(&cc)) return 0;
  colour = cc.rgbResult;
  return 1;
}

// Borrows the icon, so other still decides when it is destroyed and has to outlive its use here.
UCButtonIcon UCButtonIcon::operator=(const UCButtonIcon &other) {
  Attach(other.m_hIcon, 0);
  return *this;
}

void UCButtonIcon::Attach(HICON icon, int own) {
  Cleanup();
  m_hIcon = icon;
  if (own)
    m_owned = 1;
  else
    m_attached = 1;
}

void UCButtonIcon::Cleanup() {
  if (m_owned)
    Destroy();
  else if (m_attached)
    Detach();
}

void UCButtonIcon::Destroy() {
  if (m_hIcon) DestroyIcon(m_hIcon);
  m_owned = 0;
  m_hIcon = nullptr;
}

void UCButtonIcon::Detach() {
  m_attached = 0;
  m_hIcon = nullptr;
}

int UCButtonIcon::LoadIconA(int id, HINSTANCE instance) {
  // Loading comes before Attach, so a failed load leaves the current icon in place.
  HICON icon = ulLoadButtonIconResource(instance ? instance : ulGetModuleHandle(nullptr), id);
  if (!icon) return 0;
  Attach(icon, 1);
  return 1;
}

void UCButtonIcon::GetSize(UCRect &size) const {
  BITMAP bm{};
  size = colourBitmap(m_hIcon, bm) ? UCRect(0, 0, bm.bmWidth, bm.bmHeight) : UCRect(0, 0, 0, 0);
}

int UCButtonIcon::GetWidth() const {
  UCRect r;
  GetSize(r);
  return r.right - r.left;
}

int UCButtonIcon::GetHeight() const {
  UCRect r;
  GetSize(r);
  return r.bottom - r.top;
}

int UCButtonIcon::GetBitCount() const {
  BITMAP bm{};
  return colourBitmap(m_hIcon, bm) ? bm.bmBitsPixel : 0;
}
