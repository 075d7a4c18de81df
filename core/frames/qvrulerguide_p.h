// What the guide rulers share: the area a new guide is centred in, the opacity that fades guides not
// snapped to, and the conversions between ruler space and the view.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"

class QVPageView;
class QVRuler;
class QVRulerObject;

namespace qvguide {

constexpr double kRulerResolution = 9600;

// The middle of the view's target area, or of its page, in ruler space (integer halves); with q the
// quarter of the area's height. False without a page.
bool AreaCentre(QVPageView *view, UCPointD &centre, int *quarter = nullptr);

// The alpha, halved while the view snaps to another ruler of the kind.
uint32_t Opacity(QVPageView *view, uint32_t alpha, uint32_t snapBit, int targetKind, const QVRulerObject &ruler);

inline uint32_t Word(uint32_t opacity, uint32_t colour) { return (opacity << 24) | (colour & 0xFFFFFFu); }

UCPointD RulerToView(QVPageView *view, QVRuler *ruler, const UCPointD &p);
UCPointD ViewToRuler(QVPageView *view, QVRuler *ruler, const UCPointD &p);

// Degrees into [0, 360).
double Normalised(double degrees);

}  // namespace qvguide
