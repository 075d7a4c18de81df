#include "core/layers/qvfilter.h"

#include <initializer_list>

#include "common/archive/ucarchive.h"
#include "common/image/ucvoffscreen.h"
#include "common/pref/ucregkey.h"

QVFilter *QVFilter::CreateFilter(uint32_t type) {
  if (type < QVFILTER_FOCUS_LINE || type > QVFILTER_SPEED_LINE) return nullptr;
  return new QVFilter(type);
}

void QVFilter::Serialize(UCArchive &ar) {
  if (ar.IsLoading())
    m_data.Read(ar);
  else
    m_data.Write(ar);
}

void QVFilter::Copy(const QVFilter &source) { *this = source; }

QVFilter::~QVFilter() { DeleteImages(); }

void QVFilter::DeleteImages() {
  for (UCVOffscreen **image : {&m_initImage, &m_workImage, &m_workImage2}) {
    if (*image) UCVOffscreen::DeleteOffscreen(*image);
    *image = nullptr;
  }
}

QVFilter::QVFilter(const QVFilter &source)
    : m_layer(source.m_layer),
      m_currentLayer(source.m_currentLayer),
      m_newFilter(source.m_newFilter),
      m_pageRect(source.m_pageRect),
      m_pageResolution(source.m_pageResolution),
      m_secondResolution(source.m_secondResolution),
      m_clearLayer(source.m_clearLayer),
      m_renderLevel(source.m_renderLevel),
      m_initOffset(source.m_initOffset),
      m_initialOpen(source.m_initialOpen),
      m_modified(source.m_modified),
      m_type(source.m_type),
      m_data(source.m_data) {}

QVFilter &QVFilter::operator=(const QVFilter &source) {
  if (this == &source) return *this;
  DeleteImages();
  m_layer = source.m_layer;
  m_currentLayer = source.m_currentLayer;
  m_newFilter = source.m_newFilter;
  m_pageRect = source.m_pageRect;
  m_pageResolution = source.m_pageResolution;
  m_secondResolution = source.m_secondResolution;
  m_clearLayer = source.m_clearLayer;
  m_renderLevel = source.m_renderLevel;
  m_initOffset = source.m_initOffset;
  m_initialOpen = source.m_initialOpen;
  m_modified = source.m_modified;
  m_type = source.m_type;
  m_data = source.m_data;
  return *this;
}

int QVFilterParam::RegQueryValueA(UCRegKey &key) { return key.GetValue(m_name, "Name"); }

void QVFilterParam::RegSetValueA(UCRegKey &key) const { key.SetValue(m_name.GetStr(), "Name"); }
