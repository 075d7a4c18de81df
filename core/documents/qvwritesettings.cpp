#include "core/documents/qvwritesettings.h"

#include "common/archive/ucarchive.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvpageinfo.h"

QVWriteSettings::~QVWriteSettings() = default;

void QVWriteSettings::InitStruct() {
  m_srcKind = m_singlePage = 0;
  m_selection = 0;
  m_hostWord4 = 0;
  m_globalUnit = 0;
  m_zoom = 0;
  m_sizeBase = 0;
  const UCLength zero(0, 2, 600);
  m_dstWidth = m_dstHeight = zero;
  m_dstResolution = 0;
  m_srcWidth = m_srcHeight = m_srcTombowAreaWidth = m_srcTombowAreaHeight = zero;
  m_srcTombowWidth = m_srcTombowHeight = m_cropWidth = m_cropHeight = zero;
  m_srcResolution = 0;
  m_details.InitStruct();
  m_details.SetDefaultWrite(nullptr);
}

void QVWriteSettings::SetSrcSize(const QVPageInfo *page) {
  if (!page) return;
  m_srcWidth = page->GetWidth();
  m_srcHeight = page->GetHeight();
  const double w = page->GetTombowWidth().GetAs(1), h = page->GetTombowHeight().GetAs(1);
  const double ditch = page->GetTombowDitch().GetAs(1);
  // The centimetre lengths keep the resolutions they had.
  m_srcTombowWidth.Set(w, 1, 0);
  m_srcTombowHeight.Set(h, 1, 0);
  m_srcTombowAreaWidth.Set(w + 2 * ditch, 1, 0);
  m_srcTombowAreaHeight.Set(h + 2 * ditch, 1, 0);
  m_cropWidth.Set(0, 1, 0);
  m_cropHeight.Set(0, 1, 0);
  m_srcResolution = page->GetBaseResolution();
  m_details.m_dimension = page->IsEnableDimension();
}

void QVWriteSettings::RegQueryValueA(UCRegKey &key) {
  if (!key.GetValue(m_globalUnit, "_WriteGlobalUnit")) m_globalUnit = 1;
  if (!key.GetValue(m_zoom, "_WriteZoom")) m_zoom = 100;
  if (!key.GetValue(m_sizeBase, "_WriteSizeBase")) m_sizeBase = 0;
  const int width = key.GetValue(m_dstWidth, "_WriteDstWidth");
  const int height = key.GetValue(m_dstHeight, "_WriteDstHeight");
  const int resolution = key.GetValue(m_dstResolution, "_WriteDstResolution");
  // A destination size is only whole with all three values.
  if (!width || !height || !resolution) {
    m_sizeBase = 0;
    m_zoom = 100;
  }
  m_details.RegQueryValueA(key);
}

void QVWriteSettings::RegSetValueA(UCRegKey &key) const {
  key.SetValue(m_globalUnit, "_WriteGlobalUnit");
  key.SetValue(m_zoom, "_WriteZoom");
  key.SetValue(m_sizeBase, "_WriteSizeBase");
  key.SetValue(m_dstWidth, "_WriteDstWidth");
  key.SetValue(m_dstHeight, "_WriteDstHeight");
  key.SetValue(m_dstResolution, "_WriteDstResolution");
  m_details.RegSetValueA(key);
}

void QVWriteSettings::ReadForSettings(UCArchive &ar) {
  if (!ar.IsLoading()) {
    ar.BeginSection();
    ar.EndSection();
    return;
  }
  QVWriteSettings read(*this);
  qvReadStoredForm([&] {
    auto more = [&] { return ar.GetRemainingSectionSize() > 0; };
    QVOutputDetails &d = read.m_details;
    ar.BeginSection();
    ar >> read.m_selection >> read.m_hostWord4 >> read.m_dstResolution >> read.m_zoom;
    d.ReadBaseInfo(ar);
    if (more()) ar >> d.m_mergeLayer >> d.m_useLayerSet >> d.m_layerClass;
    if (more()) {
      d.ReadSubsetInfo(ar);
    } else {
      d.m_useSubset = 0;
      d.m_subsets.DelAllSubset();
    }
    if (more()) {
      d.ReadLumoraAttributeInfo(ar);
    } else {
      d.m_useLumoraAttribute = 0;
      for (int32_t &f : d.m_lumoraAttribute) f = 1;
    }
    if (more()) d.ReadFPISettingsInfo(ar);
    if (more()) {
      ar >> d.m_paper >> read.m_sizeBase;
    } else {
      d.m_paper = 1;
      read.m_sizeBase = read.m_zoom != 100.0 ? 1 : 0;
    }
    ar.EndSection();
  });
  *this = read;
}

void QVWriteSettings::WriteForSettings(UCArchive &ar) const {
  ar.BeginSection();
  if (ar.IsSaving()) {
    ar << m_selection << m_hostWord4 << m_dstResolution << m_zoom;
    m_details.WriteBaseInfo(ar);
    ar << m_details.m_mergeLayer << m_details.m_useLayerSet << m_details.m_layerClass;
    m_details.WriteSubsetInfo(ar);
    m_details.WriteLumoraAttributeInfo(ar);
    m_details.WriteFPISettingsInfo(ar);
    ar << m_details.m_paper << m_sizeBase;
  }
  ar.EndSection();
}
