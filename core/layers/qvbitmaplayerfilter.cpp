// Attaching, replacing and detaching the raster layer's page filter and filter plug-in.
#include "core/layers/qvbitmaplayer.h"
#include "core/plugins/qvfilter.h"

void QVBitmapLayer::ClearFilter(int deleteFilter) {
  if (deleteFilter) delete m_filter;
  m_filter = nullptr;
  m_lpiModule = nullptr;
  m_lpiSettingParam.Free();
  ClearFilterOffset();
}

void QVBitmapLayer::SetFilter(QVFilter *filter) {
  ClearFilter(1);
  m_filter = filter;
}

void QVBitmapLayer::SetLPIFilter(QVLPIModule *module) {
  ClearFilter(1);
  m_lpiModule = module;
}

void QVBitmapLayer::SetLPIFilter(QVLPIModule *module, UCHandle &settings) {
  ClearFilter(1);
  m_lpiModule = module;
  settings.SetPurgeFlag(0);
  m_lpiSettingParam.Attach(settings.GetHandle(), settings.GetMemSize(), 1);
}

void QVBitmapLayer::SetLPISettingParam(UCHandle &settings) {
  // The layer's own block, as GetLPISettingParam hands it out, stays as it is.
  if (&settings == &m_lpiSettingParam || settings.GetHandle() == m_lpiSettingParam.GetHandle()) return;
  settings.SetPurgeFlag(0);
  m_lpiSettingParam.Free();
  m_lpiSettingParam.Attach(settings.GetHandle(), settings.GetMemSize(), 1);
}
