// A page filter drawn over a layer: focus lines (1), vanishing point (2) or speed lines (3). Until the
// filter kit gives the kinds their settings, a filter keeps its data section as it was read and writes
// it back unchanged.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"
#include "core/layers/qvstoredsection.h"

class UCArchive;

enum : uint32_t {
  QVFILTER_NONE = 0,
  QVFILTER_FOCUS_LINE = 1,
  QVFILTER_VANISHING_POINT = 2,
  QVFILTER_SPEED_LINE = 3,
};

class QVFilter {
 public:
  // Null for any type but the three filters.
  static QVFilter *CreateFilter(uint32_t type);
  virtual ~QVFilter() = default;

  virtual uint32_t GetType() const { return m_type; }
  // Reads or writes the filter's data section by the archive's direction.
  virtual void Serialize(UCArchive &ar);
  // The settings of the source; working images are made again on first use.
  virtual void Copy(const QVFilter &source);

  UCRect m_pageRect;
  double m_pageResolution = 600.0;
  int m_clearLayer = 0;
  int m_renderLevel = 0;
  int m_initialOpen = 1;

 protected:
  explicit QVFilter(uint32_t type) : m_type(type) {}
  QVFilter(const QVFilter &) = default;
  QVFilter &operator=(const QVFilter &) = default;

 private:
  uint32_t m_type;
  QVStoredSection m_data;
};
