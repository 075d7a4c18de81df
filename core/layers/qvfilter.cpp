#include "core/layers/qvfilter.h"

#include "common/archive/ucarchive.h"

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
