/*
 * Keeps copies of a raster layer's image and offset and refreshes them by rectangle. Init empties
 * both states and fills only the backup; the later calls work on whatever image a state holds and
 * touch no pixels where it has none.
 */
#include "core/layers/qvbitmaplayerbackup.h"

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreencache.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvbitmaplayer.h"

QVBitmapLayerBackup::~QVBitmapLayerBackup() { Destroy(); }

void QVBitmapLayerBackup::Destroy() {
  for (_BITMAPLAYERBACKUPDATA *data : {&m_backup, &m_finish}) {
    UCVOffscreen::DeleteOffscreenBackup(data->image);
    // Clearing the pointer keeps a second Destroy, from Init or the destructor, from deleting the
    // same image twice.
    data->image = nullptr;
    data->offset = POINT{0, 0};
  }
}

void QVBitmapLayerBackup::Init(QVBitmapLayer *layer) {
  Destroy();
  try {
    InitData(m_backup, layer);
  } catch (...) {
    // InitData stores the new image in m_backup before creating and filling it, so a throw in
    // between leaves a half-made copy to be released here.
    Destroy();
    throw;
  }
}

void QVBitmapLayerBackup::InitData(_BITMAPLAYERBACKUPDATA &data, QVBitmapLayer *layer) {
  // With a null layer Init amounts to Destroy.
  if (!layer) return;
  if (UCVOffscreen *image = layer->GetOffscreenImage()) {
    data.image = UCVOffscreen::CreateOffscreenBackup(image->GetBitCount());
    data.image->Create(ucGetVirtualMemory(), image->GetWidth(), image->GetHeight(), image->GetResolution());
    // A 32-bit block the layer lacks reads 0, not the kind's transparent white: the copy clears to 0 so
    // that where the layer has no block it reads as the layer does.
    if (image->GetBitCount() == 32) data.image->GetThisOffscreen()->SetClearColor(uint32_t{0});
    data.image->GetThisOffscreen()->CopyAll(image);
  }
  // The offset is saved even if the layer has no image.
  const UCPoint offset = layer->GetRealOffset();
  data.offset = POINT{offset.x, offset.y};
}

int QVBitmapLayerBackup::UpdateData(_BITMAPLAYERBACKUPDATA &data, QVBitmapLayer *layer, RECT r) {
  const UCRect rect(r);
  if (rect.IsRectEmpty()) return 0;
  UCVOffscreen *image = layer ? layer->GetOffscreenImage() : nullptr;
  // Having no image on either side counts as success, but an empty rectangle was already answered
  // with 0 above.
  if (!data.image || !image) return 1;
  try {
    data.image->GetThisOffscreen()->Copy(rect.left, rect.top, rect.Width(), rect.Height(), image, rect.left, rect.top,
                                         1);
  } catch (const UCException &) {
    // The saved copy is only partly refreshed; the caller hears of it by the 0.
    return 0;
  }
  return 1;
}

int QVBitmapLayerBackup::AllocateRect(RECT r) {
  AllocateRectData(m_backup, r);
  AllocateRectData(m_finish, r);
  return 1;
}

void QVBitmapLayerBackup::AllocateRectData(_BITMAPLAYERBACKUPDATA &data, RECT r) {
  if (!data.image) return;
  UCRect grown;
  data.image->GetThisOffscreen()->AllocateRect(UCRect(r), &grown);
}

void QVBitmapLayerBackup::SetFinishOffset(POINT p) {
  m_finish.offset = p;
  // The offset is kept even without an image to move.
  if (m_finish.image) m_finish.image->GetThisOffscreen()->SetOffset(UCPoint(p.x, p.y));
}
