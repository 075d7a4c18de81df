/*
 * Holds one bitmap handle with its size and a flag telling whether Clear may delete it. Assignment
 * and Load both go through Attach, which lets go of the previous bitmap first; ReplaceColor
 * recolours the held bitmap in place.
 */
#include "common/window/ucpict.h"

#include "common/dialog/ucwtheme.h"
#include "common/window/ucwenv.h"

// The bitmap is only borrowed; deleting it stays with the caller.
HBITMAP UCPict::operator=(const HBITMAP &picture) {
  Attach(picture, 0);
  return picture;
}

// Deletes a borrowed bitmap too; Clear is the call that respects ownership.
void UCPict::Destroy() {
  if (m_hPict) DeleteObject(m_hPict);
  Detach();
}

void UCPict::Detach() {
  m_hPict = nullptr;
  m_owned = 0;
  m_width = m_height = 0;
}

void UCPict::Clear() {
  if (m_owned)
    Destroy();
  else
    Detach();
}

void UCPict::Attach(HBITMAP picture, int own) {
  Clear();
  m_hPict = picture;
  m_owned = own ? 1 : 0;
  BITMAP bm{};
  // For a null or unreadable handle the size stays 0, which makes ReplaceColor return early.
  if (picture && GetObjectA(picture, sizeof bm, &bm)) {
    m_width = bm.bmWidth;
    m_height = bm.bmHeight;
  }
}

HBITMAP ulLoadPictResource(HINSTANCE module, int id) {
  return static_cast<HBITMAP>(
      LoadImageA(module, MAKEINTRESOURCEA(static_cast<uintptr_t>(id)), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

int UCPict::Load(int id, HINSTANCE module) {
  Clear();
  if (!module) module = ucwGetInstanceHandle();
  HBITMAP picture = ulLoadPictResource(module, id);
  if (!picture) return 0;
  Attach(picture, 1);
  return 1;
}

void UCPict::ReplaceColor(uint32_t newColour, uint32_t oldColour) {
  if (!m_hPict || m_width <= 0 || m_height <= 0) return;
  HDC screen = GetDC(nullptr);
  HDC picture = CreateCompatibleDC(screen), work = CreateCompatibleDC(screen);
  HGDIOBJ oldPicture = SelectObject(picture, m_hPict);
  // Made compatible with `picture`, which has the bitmap selected; a fresh memory context would
  // yield a monochrome one.
  HBITMAP result = CreateCompatibleBitmap(picture, m_width, m_height);
  if (result) {
    // The new colour everywhere, then every pixel but the old colour's over it, then back.
    HGDIOBJ oldWork = SelectObject(work, result);
    RECT all{0, 0, m_width, m_height};
    SetBkColor(work, static_cast<COLORREF>(newColour & 0xFFFFFF));
    // With no text, the opaque rectangle is a plain fill in the background colour.
    ExtTextOutA(work, 0, 0, ETO_OPAQUE, &all, "", 0, nullptr);
    ucwTransparentBlt(work, 0, 0, m_width, m_height, picture, 0, 0, m_width, m_height,
                      static_cast<DWORD>(oldColour & 0xFFFFFF));
    BitBlt(picture, 0, 0, m_width, m_height, work, 0, 0, SRCCOPY);
    SelectObject(work, oldWork);
    DeleteObject(result);
  }
  SelectObject(picture, oldPicture);
  DeleteDC(work);
  DeleteDC(picture);
  ReleaseDC(nullptr, screen);
}
