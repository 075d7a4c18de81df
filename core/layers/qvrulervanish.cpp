/*
 * Edits the perspective ruler's vanishing points: removes one, spreads them round the page centre,
 * and locks the eye level, which runs through points 1 and 2.
 */
#include "core/layers/qvrulervanish.h"

#include <cmath>
#include <numbers>

#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageview.h"

int QVRulerVanishV3::DeleteVanishPoint(int index) {
  if (index < 0 || index >= GetVanishCount()) return 0;
  m_points.erase(m_points.begin() + index);
  return 1;
}

void QVRulerVanishV3::ResetPosition(QVPageView *view, int /*kind*/) {
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  if (!page) return;
  constexpr double kRulerResolution = 9600;
  const int w = page->GetWidth().GetAsPixel(kRulerResolution), h = page->GetHeight().GetAsPixel(kRulerResolution);
  const int halfW = w / 2, halfH = h / 2;
  const double radius = halfW > halfH ? halfW : halfH;
  const double cx = halfW, cy = halfH;
  const int count = GetVanishCount();
  for (int i = 0; i < count; ++i) {
    // With y growing downwards, -90 degrees puts point 0 at cy - radius. Up to three points, -210
    // and -330 put points 1 and 2 both at cy + radius / 2, so the eye level starts horizontal.
    int degrees = -90;
    if (i > 0) degrees = count > 3 ? -90 - (360 * i) / count : (i == 1 ? -210 : -330);
    const double a = degrees * std::numbers::pi / 180.0;
    m_points[static_cast<size_t>(i)].x = cx - radius * std::cos(a);
    m_points[static_cast<size_t>(i)].y = cy + radius * std::sin(a);
  }
}

void QVRulerVanishV3::SetEyeLevelLock(int on) {
  if (!on) {
    m_eyeLevelLock = 0;
    return;
  }
  // A lock already set returns here without levelling the points again.
  if (GetVanishCount() < 3 || m_showHorzLine != 1 || m_eyeLevelLock == 1) return;
  m_eyeLevelLock = 1;
  // Heights of 100 and 300 both become 200.
  const double level = (m_points[1].y + m_points[2].y) / 2;
  m_points[1].y = level;
  m_points[2].y = level;
}
