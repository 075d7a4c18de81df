// Saved copies of a raster layer's image: the backup and a second state, the finish, each with the layer
// offset that belongs to it. Rectangles of the layer's image can be copied into either again later.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "platform/ulw/ulwtypes.h"

class QVBitmapLayer;
class UCVOffscreenBackup;

struct _BITMAPLAYERBACKUPDATA {
  UCVOffscreenBackup *image = nullptr;  // owned; null when nothing is saved
  POINT offset{0, 0};                   // image pixels
};

class QVBitmapLayerBackup {
 public:
  QVBitmapLayerBackup() = default;
  QVBitmapLayerBackup(const QVBitmapLayerBackup &) = delete;
  QVBitmapLayerBackup &operator=(const QVBitmapLayerBackup &) = delete;
  virtual ~QVBitmapLayerBackup();

  // Saves the layer into the backup; on a failure nothing stays saved and the error passes on.
  void Init(QVBitmapLayer *layer);
  // Copy rectangle r of the layer's image into the saved state; 0 for an empty rectangle or a failed copy.
  int UpdateBackup(QVBitmapLayer *layer, RECT r) { return UpdateData(m_backup, layer, r); }
  int UpdateFinish(QVBitmapLayer *layer, RECT r) { return UpdateData(m_finish, layer, r); }
  // Grows both saved images to hold r.
  int AllocateRect(RECT r);
  void SetBackupOffset(POINT p) { m_backup.offset = p; }
  // Also moves the finish image itself.
  void SetFinishOffset(POINT p);
  POINT GetBackupOffset() const { return m_backup.offset; }
  POINT GetFinishOffset() const { return m_finish.offset; }
  _BITMAPLAYERBACKUPDATA &GetBackup() { return m_backup; }
  _BITMAPLAYERBACKUPDATA &GetFinish() { return m_finish; }
  void Destroy();

 protected:
  void InitData(_BITMAPLAYERBACKUPDATA &data, QVBitmapLayer *layer);
  int UpdateData(_BITMAPLAYERBACKUPDATA &data, QVBitmapLayer *layer, RECT r);
  void AllocateRectData(_BITMAPLAYERBACKUPDATA &data, RECT r);

 private:
  _BITMAPLAYERBACKUPDATA m_backup;
  _BITMAPLAYERBACKUPDATA m_finish;
};
