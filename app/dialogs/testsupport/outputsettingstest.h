// Export settings of a page of 1000 x 1400 pixels at 600 dpi with crop marks inside it, as the export
// command hands them to its dialogs, in pixels at the page's own size.
#pragma once

#include "core/documents/qvwritesettings.h"

inline QVWriteSettings qvOutputTestSettings() {
  QVWriteSettings s;
  s.m_globalUnit = 0;
  s.m_zoom = 100;
  s.m_sizeBase = 0;
  s.m_srcResolution = s.m_dstResolution = 600;
  s.m_srcWidth.Set(1000, 0, 600);
  s.m_srcHeight.Set(1400, 0, 600);
  s.m_srcTombowAreaWidth.Set(900, 0, 600);
  s.m_srcTombowAreaHeight.Set(1300, 0, 600);
  s.m_srcTombowWidth.Set(800, 0, 600);
  s.m_srcTombowHeight.Set(1200, 0, 600);
  s.m_cropWidth.Set(200, 0, 600);
  s.m_cropHeight.Set(100, 0, 600);
  s.m_dstWidth = s.m_srcWidth;
  s.m_dstHeight = s.m_srcHeight;
  s.m_details.m_area = 2;
  return s;
}
