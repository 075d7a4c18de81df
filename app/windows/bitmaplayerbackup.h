// The page handler's copy of a raster layer as it was before the running edit: its image and its real
// offset, which the raster undo records read their before pixels from.
#pragma once

#include "core/layers/qvbitmaplayerbackup.h"

class QVLayer;

class CBitmapLayerBackup {
 public:
  // A fresh copy of the layer; a layer without pixels of its own leaves nothing saved. On a failure
  // nothing stays saved and the error passes on.
  void Backup(QVLayer *layer);
  // The layer's current pixels of r (layer image coordinates) go into the copy; an empty rectangle does
  // nothing. 0 when nothing was copied.
  int UpdateRect(QVLayer *layer, const RECT &r);
  void Clear();

  UCVOffscreenBackup *GetImage() { return m_data.GetBackup().image; }
  POINT GetOffset() const { return m_data.GetBackupOffset(); }
  void SetOffset(POINT offset) { m_data.SetBackupOffset(offset); }
  // The layer last backed up, none after Clear.
  QVLayer *GetLayer() const { return m_layer; }

 private:
  QVBitmapLayerBackup m_data;
  QVLayer *m_layer = nullptr;
};
