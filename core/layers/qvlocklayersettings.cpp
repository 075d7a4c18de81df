/*
 * Lock copies a layer's settings into members, and Unlock, which the destructor also calls, writes
 * them back through the layer's setters. A non-null m_layer means that a record is waiting to be
 * given back. The layer is not owned and must live until then. The array form holds one such lock
 * on the heap for each non-null layer of a list.
 */
#include "core/layers/qvlocklayersettings.h"

void QVLockLayerSettings::Lock(QVLayer *layer, int keepSize, int keepSelection, int keepIndent) {
  if (!layer) return;
  // A new record replaces a waiting one, so call Unlock before locking another layer.
  m_layer = layer;
  m_keepSize = keepSize;
  m_keepSelection = keepSelection;
  m_keepIndent = keepIndent;
  m_opacity = layer->GetTransparency();
  m_visibility = layer->IsVisibility();
  m_upperVisibility = layer->IsUpperVisibility();
  m_colorize = layer->IsColorize();
  m_mainColor = layer->GetMainColor();
  m_subColor = layer->GetSubColor();
  m_maskColor = layer->GetMaskColor();
  m_maskOpacity = layer->GetMaskTransparency();
  m_renderClipArea = layer->GetRenderClipArea();
  // Only the pointer is kept. Unlock asks the mask for its type, so the mask must still exist
  // then.
  m_renderMask = layer->GetRenderMask();
  m_printRender = layer->GetPrintRender();
  m_useMainColor = layer->GetUseMainColor();
  m_useSubColor = layer->GetUseSubColor();
  m_blendMode = layer->GetBlendMode();
  // The size is read only on request; Unlock tests the same stored flag, so it does not write back
  // values that were not recorded.
  if (keepSize) {
    m_width = layer->GetWidth();
    m_height = layer->GetHeight();
    m_resolution = layer->GetResolution();
    m_bitCount = layer->GetBitCount();
  }
  if (keepSelection) {
    m_selected = layer->IsSelected();
    m_upperSelected = layer->IsUpperSelected();
  }
  if (keepIndent) m_paletteIndent = layer->GetPaletteIndent();
  const uint32_t kind = layer->GetLayerType();
  // Keeps the getter's result, so that Unlock does not hand back tone settings that were never
  // filled in.
  m_hasTone = (kind == QVKIND_RASTER_V3 || kind == QVKIND_TONE) ? layer->GetToneSettings(m_tone) : 0;
  if (kind == QVKIND_RASTER_V3) layer->GetMonoTraceType(m_monoTraceType, m_monoThreshold);
  if (kind == QVKIND_VECTOR) m_simpleRender = layer->GetSimpleRender();
}

void QVLockLayerSettings::Unlock() {
  QVLayer *layer = m_layer;
  if (!layer) return;
  layer->SetTransparency(m_opacity);
  layer->SetVisibility(m_visibility);
  layer->SetUpperVisibility(m_upperVisibility);
  layer->Colorize(m_colorize);
  layer->SetMainColor(m_mainColor);
  layer->SetSubColor(m_subColor);
  layer->SetMaskColor(m_maskColor);
  layer->SetMaskTransparency(m_maskOpacity);
  layer->SetRenderClipArea(m_renderClipArea);
  // A recorded mask that is no mask any more is not put back.
  if (!m_renderMask || m_renderMask->GetLayerType() == QVKIND_MASK) layer->SetRenderMask(m_renderMask);
  layer->SetPrintRender(m_printRender);
  layer->SetUseMainColor(m_useMainColor);
  layer->SetUseSubColor(m_useSubColor);
  layer->SetBlendMode(m_blendMode);
  if (m_keepSize) {
    layer->SetWidth(m_width);
    layer->SetHeight(m_height);
    layer->SetResolution(m_resolution);
    layer->SetBitCount(m_bitCount);
  }
  if (m_keepSelection) {
    layer->Select(m_selected);
    layer->UpperSelect(m_upperSelected);
  }
  if (m_keepIndent) layer->SetPaletteIndent(m_paletteIndent);
  const uint32_t kind = layer->GetLayerType();
  if ((kind == QVKIND_RASTER_V3 || kind == QVKIND_TONE) && m_hasTone) layer->SetToneSettings(m_tone);
  if (kind == QVKIND_RASTER_V3) layer->SetMonoTraceType(m_monoTraceType, m_monoThreshold);
  if (kind == QVKIND_VECTOR) layer->SetSimpleRender(m_simpleRender);
  // Ends the record, so a later Unlock or the destructor does not overwrite changes made after
  // this point.
  m_layer = nullptr;
}

QVLockLayerSettingsArray::QVLockLayerSettingsArray(const QVLayerPtrArray &layers, int keepSize, int keepSelection,
                                                   int keepIndent) {
  for (int i = 0; i < layers.GetSize(); ++i)
    if (layers[i]) m_settings.Add(new QVLockLayerSettings(layers[i], keepSize, keepSelection, keepIndent));
}

QVLockLayerSettingsArray::~QVLockLayerSettingsArray() {
  // Deleting a lock runs its Unlock, which is what restores the layer.
  for (int i = 0; i < m_settings.GetSize(); ++i) delete m_settings[i];
}

void QVLockLayerSettingsArray::SetRenderClipArea(const UCRect &area) {
  // GetLayer is not null here, as the constructor adds no lock for a null layer and the locks are
  // not handed out.
  for (int i = 0; i < m_settings.GetSize(); ++i) m_settings[i]->GetLayer()->SetRenderClipArea(area);
}
