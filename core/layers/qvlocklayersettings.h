// Scope objects that record a layer's display settings and give them back at their end, also when an
// exception leaves the scope.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"
#include "core/layers/qvlayer.h"

class QVLockLayerSettings {
 public:
  QVLockLayerSettings() = default;
  QVLockLayerSettings(QVLayer *layer, int keepSize, int keepSelection, int keepIndent) {
    Lock(layer, keepSize, keepSelection, keepIndent);
  }
  QVLockLayerSettings(const QVLockLayerSettings &) = default;
  QVLockLayerSettings &operator=(const QVLockLayerSettings &) = default;
  virtual ~QVLockLayerSettings() { Unlock(); }

  // A null layer changes nothing (an earlier lock stays).
  void Lock(QVLayer *layer, int keepSize, int keepSelection, int keepIndent);
  void Unlock();
  QVLayer *GetLayer() const { return m_layer; }

 private:
  QVLayer *m_layer = nullptr;
  int m_keepSize = 0;
  int m_width = 0;
  int m_height = 0;
  double m_resolution = 0;
  int m_bitCount = 0;
  int m_opacity = 256;
  int m_maskOpacity = 256;
  int m_visibility = 1;
  int m_upperVisibility = 1;
  int m_colorize = 0;
  uint32_t m_mainColor = 0;
  uint32_t m_subColor = 0;
  uint32_t m_maskColor = 0;
  int m_useMainColor = 1;
  int m_useSubColor = 1;
  int m_hasTone = 0;
  QVLayerToneSettings m_tone;
  int m_simpleRender = 0;
  int m_monoTraceType = 0;
  int m_monoThreshold = 0;
  UCRect m_renderClipArea;
  QVLayer *m_renderMask = nullptr;
  int m_printRender = 0;
  int m_keepSelection = 0;
  int m_selected = 0;
  int m_upperSelected = 0;
  int m_keepIndent = 0;
  int m_paletteIndent = 0;
  uint32_t m_blendMode = 0;
};

class QVLockLayerSettingsArray {
 public:
  QVLockLayerSettingsArray(const QVLayerPtrArray &layers, int keepSize, int keepSelection, int keepIndent);
  QVLockLayerSettingsArray(const QVLockLayerSettingsArray &) = delete;
  QVLockLayerSettingsArray &operator=(const QVLockLayerSettingsArray &) = delete;
  // The layers get their settings back in list order.
  virtual ~QVLockLayerSettingsArray();

  int GetCount() const { return m_settings.GetSize(); }
  // Set on every locked layer; the recorded areas come back at the end.
  void SetRenderClipArea(const UCRect &area);

 private:
  UCTArray<QVLockLayerSettings *> m_settings;
};
