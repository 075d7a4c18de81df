/*
 * Pairs the saved pixels with the layer they came from, replacing or clearing both together.
 */
#include "app/windows/bitmaplayerbackup.h"

#include "core/layers/qvbitmaplayer.h"

void CBitmapLayerBackup::Backup(QVLayer *layer) {
  // Reset first, so a throwing Init leaves no layer named.
  m_layer = nullptr;
  m_data.Init(dynamic_cast<QVBitmapLayer *>(layer));
  m_layer = layer;
}

int CBitmapLayerBackup::UpdateRect(QVLayer *layer, const RECT &r) {
  return m_data.UpdateBackup(dynamic_cast<QVBitmapLayer *>(layer), r);
}

void CBitmapLayerBackup::Clear() {
  m_data.Destroy();
  m_layer = nullptr;
}
