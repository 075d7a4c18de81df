/*
 * Gives the on-canvas controls their common base: an inert layer setup, cursors for resize
 * handles, and pixel tests that tell a click from a drag and a near hit from a miss.
 * StillOnPressPixel compares points that a derived control has to store at the press and during
 * the drag. The lightning control keeps a table of points whose getters send an index out of range
 * to one shared blank entry, so callers get a value for any index.
 */
#include "app/canvas/bitmapcontrol.h"

#include <utility>

#include "app/controls/resourceid.h"
#include "app/view/pageview.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"
#include "platform/ulw/ulhooks.h"

CBitmapControl::CBitmapControl(QVPageDocument *page) {
  QVLayer::SetPageDocument(page);
  SetLayerType(0);
  SetDrawable(0);
  SetVisibility(1);
  SetPrintability(3);
  SetModifiable(1);
  m_canLock = 0;
  m_canColorize = 0;
  m_haveThumbnail = 0;
  m_haveSetting = 0;
}

CBitmapControl::~CBitmapControl() { CBitmapControl::Destroy(); }

void CBitmapControl::Destroy() { QVLayer::Destroy(); }

int CBitmapControl::SetResizeCursors(CResourceID *cursors, int angle, int mirrorH, int mirrorV) {
  // One correction each way is enough only for angles from -360 to 719. For example, -10 becomes
  // 350, and (350 + 22) / 45 = 8 gives turn 0 again.
  if (angle < 0) angle += 360;
  if (angle >= 360) angle -= 360;
  // Cursors of handles 0/4, 1/5, 2/6 and 3/7 for the view turned a quarter at a time by 45 degrees.
  static const int32_t kTurns[4][4] = {
      {QVCURSOR_SIZE_NWSE, QVCURSOR_SIZE_WE, QVCURSOR_SIZE_NESW, QVCURSOR_SIZE_NS},
      {QVCURSOR_SIZE_NS, QVCURSOR_SIZE_NWSE, QVCURSOR_SIZE_WE, QVCURSOR_SIZE_NESW},
      {QVCURSOR_SIZE_NESW, QVCURSOR_SIZE_NS, QVCURSOR_SIZE_NWSE, QVCURSOR_SIZE_WE},
      {QVCURSOR_SIZE_WE, QVCURSOR_SIZE_NESW, QVCURSOR_SIZE_NS, QVCURSOR_SIZE_NWSE},
  };
  // 0-22 is the first octant, 23-67 the next, and so on; 158-202 is the first again.
  const int turn = ((angle + 22) / 45) % 4;
  for (int i = 0; i < 8; ++i) cursors[i] = CResourceID(kTurns[turn][i % 4], 1);
  // Mirroring left to right trades corner 0 with 6 and 2 with 4; the edge handles 1, 3, 5 and 7
  // keep their cursors.
  if (mirrorH) {
    std::swap(cursors[0], cursors[6]);
    std::swap(cursors[2], cursors[4]);
  }
  if (mirrorV) {
    std::swap(cursors[0], cursors[2]);
    std::swap(cursors[4], cursors[6]);
  }
  return 1;
}

int CBitmapControl::StillOnPressPixel(const UCPoint &pt, CPageView *view) const {
  UCPoint a, b, c;
  view->PageToWindowPoint(a, pt.x, pt.y);
  view->PageToWindowPoint(b, m_pressPoint.x, m_pressPoint.y);
  view->PageToWindowPoint(c, m_lastPoint.x, m_lastPoint.y);
  // The last point counts too, so a drag that went away and came back to the press pixel is no
  // longer taken for a still click.
  return a == b && a == c;
}

int ControlTolerance(CPageView *view, int pixels) {
  // Five window pixels become 10 page pixels at scale 0.5, 2 at scale 2 and 0 at scale 8. Without
  // a view the scale is 1.
  const double scale = view ? view->GetScale() : 1.0;
  return scale > 0 ? static_cast<int>(pixels / scale) : pixels;
}

int SpaceHeld() { return ulGetKeyState(VK_SPACE) == 1; }

int CLightningControl::IsActive(CPageView *view) { return view && view->IsViewFlag9() ? 1 : 0; }

namespace {
bool validPoint(int i) { return i >= 0 && i < CLightningControl::kPointCount; }
}  // namespace

const CLightningControl::ControlPoint &CLightningControl::GetPoint(int i) const {
  static const ControlPoint none;
  return validPoint(i) ? m_points[i] : none;
}

int CLightningControl::IsPointActive(int i) const {
  const ControlPoint &p = GetPoint(i);
  return p.active == 1 && p.secondActive == 1 ? 1 : 0;
}

double CLightningControl::GetPointRadius(int i) const { return GetPoint(i).radius; }

UCPoint CLightningControl::GetPointPosition(int i) const { return GetPoint(i).position; }

void CLightningControl::SetPointPosition(int i, const UCPoint &position) {
  if (!validPoint(i)) return;
  m_points[i].position = position;
  // An inactive entry stores the position but stays inactive.
  if (m_points[i].active) m_points[i].secondActive = 1;
}

void CLightningControl::SetPointRecord(int i, int further, double radius, const UCPoint &position) {
  if (!validPoint(i)) return;
  ControlPoint &p = m_points[i];
  p.further = further;
  p.radius = radius;
  p.position = position;
  p.active = p.secondActive = 1;
}

int CLightningControl::SetPointCount(int n) {
  // A count above 10 turns on the whole table, zero or less none of it; positions and radii stay
  // as they were.
  for (int i = 0; i < kPointCount; ++i) m_points[i].active = m_points[i].secondActive = i < n ? 1 : 0;
  return 0;
}
