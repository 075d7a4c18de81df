// The layer's thumbnail and the test whether its mip levels are to be made again.
#include "common/image/ucvoffscreen.h"
#include "common/window/ucgdi.h"
#include "core/layers/qvlayer.h"
#include "core/render/qvbitmap.h"
#include "platform/win/windows.h"

// Does nothing while m_haveThumbnail is zero. The old thumbnail goes first and the member takes
// the new one only once Create has returned, so a throw leaves the layer with a null m_thumbnail.
void QVLayer::CreateThumbnail(int width, int height) {
  if (!m_haveThumbnail) return;
  DestroyThumbnail();
  auto *thumbnail = new QVLayerThumbnail;
  try {
    thumbnail->Create(width, height);
  } catch (...) {
    // The layer does not own the object yet, so nobody else would delete it.
    delete thumbnail;
    throw;
  }
  m_thumbnail = thumbnail;
}

QVLayerThumbnail *QVLayer::UpdateTumbnail(SIZE size, int checkModified, int force) {
  if (!m_haveThumbnail) return nullptr;
  if (m_thumbnail && m_thumbnail->GetWidth() == size.cx && m_thumbnail->GetHeight() == size.cy) {
    // At an unchanged size the image is redrawn only on force, or when checkModified is 1 and the
    // modify count has moved on. Otherwise the stored image is returned as it is, even if stale.
    if ((checkModified == 1 && m_thumbnail->IsModified(GetModifyCount())) || force) RenderThumbnail();
    return m_thumbnail;
  }
  DestroyThumbnail();
  CreateThumbnail(size.cx, size.cy);
  if (!m_thumbnail) return nullptr;
  m_thumbnail->Render(this);
  // The stored count is what the next IsModified test compares with, so it follows the drawing.
  m_thumbnail->SetModified(GetModifyCount());
  return m_thumbnail;
}

void QVLayer::RenderThumbnail() {
  if (!m_thumbnail) return;
  m_thumbnail->Render(this);
  m_thumbnail->SetModified(GetModifyCount());
}

void QVLayer::DrawThumbnail(UCGdi *gdi, UCRect rect, SIZE size) {
  if (!gdi) return;
  gdi->LockPort();
  try {
    if (QVLayerThumbnail *thumbnail = UpdateTumbnail(size, 0, 0)) thumbnail->DrawGDI(gdi, rect.left, rect.top);
  } catch (...) {
    // The port must be released on the throwing path too.
    gdi->UnlockPort();
    throw;
  }
  // The frame is drawn even when no thumbnail came back.
  HBRUSH frame = CreateSolidBrush(0);
  const RECT box = rect;
  FrameRect(*gdi, &box, frame);
  DeleteObject(frame);
  gdi->UnlockPort();
}

void QVLayer::DestroyThumbnail() {
  delete m_thumbnail;
  m_thumbnail = nullptr;
}

int QVLayer::NeedRefreshMipmap() {
  if (IsNewDocument() || m_mipLevels.GetCount() == 0) return 1;
  return IsModified() && m_image && m_image->GetEditLockChecker() == 1;
}

void QVLayerThumbnail::DrawGDI(UCGdi *gdi, int x, int y) {
  if (!gdi || !m_image) return;
  QVBitmap::DrawOffscreenToGDI(gdi, x, y, m_width, m_height, m_image, 0, 0, m_image->GetWidth(), m_image->GetHeight(),
                               1);
}
