/*
 * Holds the vanishing points of a perspective ruler, each with a list of three-point guides, and
 * handles their selection, editing, locking and storage. Only the first m_vanishCount slots of
 * m_points are in use. A single running index covers the vanishing points and their guide points,
 * and Locate splits it for the vertex methods. Adding or deleting a point or guide therefore
 * shifts the indices behind it, and an index must not be kept across such a change.
 */
#include "core/frames/qvrulervanish.h"

#include <cmath>
#include <numbers>

#include "common/archive/ucarchive.h"
#include "common/base/ucalert.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "core/documents/qvmain.h"

namespace {
constexpr double kRad = std::numbers::pi / 180.0;
constexpr unsigned kAlertTooFewGuides = 0x408001FBu;

void ShowTooFewGuides() {
  UCAlert alert;
  alert.SetAlertID(kAlertTooFewGuides, 0);
  QVMain *main = QVMain::GetMain();
  alert.doAlert(nullptr, main ? main->GetStringResource() : nullptr);
}

bool AnySelected(const QVRulerVanishV3::_GUIDE &g) {
  return g.pointSelected[0] == 1 || g.pointSelected[1] == 1 || g.pointSelected[2] == 1;
}
}  // namespace

QVRulerVanishV3::QVRulerVanishV3(RulerObjectType type) : QVRulerSpecialObject(type) {
  for (int i = 0; i < kMaxPoints; ++i) {
    ResetVanishPoint(i);
    // ResetVanishPoint empties the guide list, so the two starting guides are added after it.
    m_points[i].guides.resize(2);
  }
  m_centre.point = UCPointD(0, 0);
  m_centre.selected = 0;
}

// Needs all points in use to be selected; a ruler without vanishing points also gives 1.
int QVRulerVanishV3::IsSelected() const {
  for (int i = 0; i < m_vanishCount; ++i)
    if (m_points[i].selected != 1) return 0;
  return 1;
}

void QVRulerVanishV3::CopyMembers(const QVRulerObject &src) {
  if (&src == this) return;
  Vertices().clear();
  QVRulerSpecialObject::CopyMembers(src);
  const auto *from = dynamic_cast<const QVRulerVanishV3 *>(&src);
  if (!from) return;
  m_showHorzLine = from->m_showHorzLine;
  m_vanishCount = from->m_vanishCount;
  m_eyeLevelLock = from->m_eyeLevelLock;
  m_pointStab = from->m_pointStab;
  m_stabOffset = from->m_stabOffset;
  // Copies the unused slots too. A source of another kind never gets here and gives only its base
  // part.
  for (int i = 0; i < kMaxPoints; ++i) m_points[i] = from->m_points[i];
}

// Takes over only the assist line settings; positions, guides and locks stay as they are.
void QVRulerVanishV3::CopyAssistLineInfo(const QVRulerObject &src) {
  const auto *from = dynamic_cast<const QVRulerVanishV3 *>(&src);
  if (!from || from == this) return;
  for (int i = 0; i < kMaxPoints; ++i) {
    _POINT &to = m_points[i];
    const _POINT &p = from->m_points[i];
    to.assistVisible = p.assistVisible;
    to.assistHidden = p.assistHidden;
    to.assistApplyAll = p.assistApplyAll;
    to.assistStep = p.assistStep;
    to.assistColor = p.assistColor;
  }
}

// Vertices.

int QVRulerVanishV3::GetVertexCount() const {
  int n = 0;
  // One index for the vanishing point and three for each guide, so two points with two guides each
  // make 14.
  for (int i = 0; i < m_vanishCount; ++i) n += 1 + 3 * static_cast<int>(m_points[i].guides.size());
  return n;
}

// With two guides, point 0 takes indices 0 to 6: index 5 is guide 1, point 1, and index 7 is the
// next vanishing point, reported with guide -1. On false the three outputs are not set.
bool QVRulerVanishV3::Locate(int index, int &point, int &guide, int &which) const {
  if (index < 0) return false;
  for (int i = 0; i < m_vanishCount; ++i) {
    const int size = 1 + 3 * static_cast<int>(m_points[i].guides.size());
    if (index < size) {
      point = i;
      guide = index == 0 ? -1 : (index - 1) / 3;
      which = index == 0 ? 0 : (index - 1) % 3;
      return true;
    }
    index -= size;
  }
  return false;
}

UCPointD QVRulerVanishV3::GetPoint(int index) const {
  int i, g, w;
  if (!Locate(index, i, g, w)) return m_centre.point;
  return g < 0 ? m_points[i].position : m_points[i].guides[static_cast<size_t>(g)].points[w];
}

UCPointD *QVRulerVanishV3::GetPointDirect(int index) {
  int i, g, w;
  // An index out of range gives the centre and not null, and a write through the pointer leaves
  // the bounding box as it was.
  if (!Locate(index, i, g, w)) return &m_centre.point;
  return g < 0 ? &m_points[i].position : &m_points[i].guides[static_cast<size_t>(g)].points[w];
}

void QVRulerVanishV3::SetPoint(int index, const UCPointD &p) {
  int i, g, w;
  // Checked here because GetPointDirect would hand out the centre, and a bad index would then move
  // it.
  if (!Locate(index, i, g, w)) return;
  *GetPointDirect(index) = p;
  if (!IsChanging()) UpdateBoundingBox();
}

int QVRulerVanishV3::IsVertexSelected(int index) const {
  int i, g, w;
  if (!Locate(index, i, g, w)) return m_centre.selected;
  return g < 0 ? m_points[i].selected : m_points[i].guides[static_cast<size_t>(g)].pointSelected[w];
}

int QVRulerVanishV3::IsLineSelected(int index) const {
  int i, g, w;
  // The vanishing point itself has no line.
  if (!Locate(index, i, g, w) || g < 0) return 0;
  return m_points[i].guides[static_cast<size_t>(g)].pointSelected[w];
}

void QVRulerVanishV3::SelectVertex(int index, int on) {
  int i, g, w;
  if (!Locate(index, i, g, w)) return;
  _POINT &p = m_points[i];
  if (g < 0) {
    // A locked vanishing point ignores both selecting and deselecting.
    if (p.lock == 0) p.selected = on;
    return;
  }
  _GUIDE &guide = p.guides[static_cast<size_t>(g)];
  if (w == 0) {
    guide.pointSelected[0] = on;
    // For vanishType 1 the middle point of the first guide also carries the selection of the
    // vanishing point.
    if (p.vanishType == 1 && g == 0) p.selected = on;
  } else if (on == 1 && p.lock) {
    // The end points of a locked point's guides cannot be picked, so the guide's middle point is
    // selected instead.
    guide.pointSelected[0] = 1;
  } else {
    guide.pointSelected[w] = on;
  }
}

// Points and guides.

int QVRulerVanishV3::GetPerspective() const {
  int n = 0;
  for (int i = 0; i < m_vanishCount; ++i) n += !m_points[i].guides.empty();
  return n;
}

int QVRulerVanishV3::GetSnapPointCount() const {
  int n = 0;
  for (int i = 0; i < m_vanishCount; ++i) n += m_points[i].snap == 1;
  return n;
}

void QVRulerVanishV3::ResetVanishPoint(int i) {
  _POINT &p = m_points[i];
  p.position = UCPointD(0, 0);
  p.assistStep = 5.0;
  p.vanishType = 0;
  p.selected = 0;
  p.snap = 1;
  p.lock = 0;
  p.onEyeLevel = p.assistVisible = p.assistHidden = p.assistApplyAll = 0;
  p.assistColor = 0xFFC0C0C0u;
  p.guides.clear();
}

// Places only the middle point of each guide, in pairs to either side of the given direction: 10
// degrees off for the first pair, 20 for the second. From (0,0) with 0 degrees and length 100, the
// first two land near (98.5,-17.4) and (98.5,17.4). There are at least two guides afterwards.
void QVRulerVanishV3::ResetGuidePosition(_POINT &point, const UCPointD &through, double degrees, double length) {
  (void)through;
  while (point.guides.size() < 2) point.guides.emplace_back();
  for (size_t j = 0; j < point.guides.size(); ++j) {
    const int k = static_cast<int>(j / 2) + 1;
    const double a = (degrees + 180 + k * (j % 2 == 0 ? 10 : -10)) * kRad;
    point.guides[j].points[0] =
        UCPointD(point.position.x - length * std::cos(a), point.position.y + length * std::sin(a));
  }
}

int QVRulerVanishV3::AddVanishPoint(const UCPointD &position, const UCPointD &through, int assistVisible,
                                    double assistStep, uint32_t assistColor) {
  if (m_vanishCount >= kMaxPoints) return 0;
  _POINT &p = m_points[m_vanishCount];
  p.position = position;
  p.vanishType = 0;
  p.selected = 1;
  p.snap = 1;
  const _POINT &first = m_points[0];
  // When the first point's settings apply to all, they win over the arguments.
  if (first.assistApplyAll == 1) {
    p.assistVisible = first.assistVisible;
    p.assistHidden = first.assistHidden;
    p.assistApplyAll = first.assistApplyAll;
    p.assistStep = first.assistStep;
    p.assistColor = first.assistColor;
  } else {
    p.assistVisible = assistVisible;
    p.assistHidden = 0;
    p.assistApplyAll = 0;
    p.assistStep = assistStep;
    p.assistColor = assistColor;
  }
  const double length = std::hypot(through.x - position.x, through.y - position.y);
  // y grows downwards, so its sign is turned: a through point straight above the position gives 90
  // degrees.
  const double angle = std::atan2(-(through.y - position.y), through.x - position.x) / kRad;
  // Reads p.position, which must already be set.
  ResetGuidePosition(p, through, angle, length);
  // The horizon line comes on with the third point; DeleteVanishPoint turns it off again below
  // three.
  if (++m_vanishCount >= 3) m_showHorzLine = 1;
  return 1;
}

int QVRulerVanishV3::DeleteVanishPoint(int i) {
  const int last = m_vanishCount - 1;
  if (i < 0 || last < 0 || i > last) return 0;
  // The last point fills the gap, so numbers change: after deleting point 0 of three, the former
  // point 2 is point 0.
  if (i != last) m_points[i] = m_points[last];
  // AddVanishPoint sets neither lock nor onEyeLevel and keeps guides it finds, so a freed slot
  // must be reset before it is used again.
  ResetVanishPoint(last);
  if (--m_vanishCount < 3) m_showHorzLine = 0;
  return 1;
}

// The point number is not checked, so the caller must pass a valid one.
int QVRulerVanishV3::AddVanishGuide(int i, const UCPointD &middle) {
  _GUIDE g;
  g.points[0] = middle;
  m_points[i].guides.push_back(g);
  return 1;
}

int QVRulerVanishV3::AddVanishGuide(int i) {
  const auto &guides = m_points[i].guides;
  UCPointD middle(0, 0);
  // Halfway between the middle points of the first two guides, or (0,0) when there are fewer.
  if (guides.size() >= 2)
    middle = UCPointD((guides[0].points[0].x + guides[1].points[0].x) / 2,
                      (guides[0].points[0].y + guides[1].points[0].y) / 2);
  return AddVanishGuide(i, middle);
}

int QVRulerVanishV3::DeleteVanishGuide2(int i, int j, int alert) {
  auto &guides = m_points[i].guides;
  // At least two guides must remain. With more than two, the result is 1 even if j is out of range
  // and nothing is erased.
  if (guides.size() > 2) {
    if (j >= 0 && j < static_cast<int>(guides.size())) guides.erase(guides.begin() + j);
    return 1;
  }
  if (alert == 1) ShowTooFewGuides();
  return 0;
}

int QVRulerVanishV3::DeleteVanishGuide(int i, int alert) {
  auto &guides = m_points[i].guides;
  if (guides.empty()) return 1;
  int unselected = 0;
  for (const _GUIDE &g : guides) unselected += !AnySelected(g);
  // Either all selected guides go or none: of three guides with two selected only one would
  // remain, so the call is refused with 0.
  if (unselected >= 2) {
    // Runs backwards so that erasing does not shift the guides still to be looked at.
    for (int k = static_cast<int>(guides.size()) - 1; k >= 0; --k)
      if (AnySelected(guides[static_cast<size_t>(k)])) guides.erase(guides.begin() + k);
    return 1;
  }
  // With all guides selected nothing is erased here, yet the result is 1, as for an empty list.
  if (unselected == 0) return 1;
  if (alert == 1) ShowTooFewGuides();
  return 0;
}

// Flags.

void QVRulerVanishV3::SetVanishLock(int on, int i) {
  _POINT &p = m_points[i];
  p.lock = on;
  if (on != 1) return;
  p.selected = 0;
  // Locking drops what SelectVertex refuses on a locked point; the middle points stay selected.
  for (_GUIDE &g : p.guides) g.pointSelected[1] = g.pointSelected[2] = 0;
}

void QVRulerVanishV3::SetEyeLevelLock(int on) {
  if (on == 1 && !EyeLevelUsable()) return;
  const int was = m_eyeLevelLock;
  m_eyeLevelLock = on;
  // Levels the two points only when the lock is switched on: heights of 100 and 300 both become
  // 200.
  if (on == 1 && was != 1) {
    const double level = (m_points[1].position.y + m_points[2].position.y) / 2;
    m_points[1].position.y = m_points[2].position.y = level;
  }
}

void QVRulerVanishV3::SetPointStab(int on) {
  if (on == 1 && !EyeLevelUsable()) return;
  const int was = m_pointStab;
  m_pointStab = on;
  // The offset from point 1 to point 2 is measured when the flag comes on; setting it again keeps
  // the old one.
  if (on == 1 && was != 1) m_stabOffset = m_points[2].position - m_points[1].position;
}

// Record.

void QVRulerVanishV3::Write(UCArchive &ar) const {
  QVRulerSpecialObject::Write(ar);
  ar.BeginSection();
  ar << m_vanishCount;
  // All slots are written, used or not, because Read expects kMaxPoints of them. assistHidden is
  // not stored.
  for (const _POINT &p : m_points) {
    ar << p.position.x << p.position.y << p.vanishType << p.selected << p.snap << p.assistVisible << p.assistApplyAll
       << p.assistStep << p.assistColor << static_cast<int32_t>(p.guides.size());
    for (const _GUIDE &g : p.guides) {
      for (const UCPointD &q : g.points) ar << q.x << q.y;
      for (int32_t s : g.pointSelected) ar << s;
    }
  }
  // Read accepts a record that ends after this value or after the eye level lock, so the order
  // from here on must stay.
  ar << m_showHorzLine;
  for (const _POINT &p : m_points) ar << p.lock;
  ar << m_eyeLevelLock;
  for (const _POINT &p : m_points) ar << p.onEyeLevel;
  ar << m_pointStab << m_stabOffset.x << m_stabOffset.y;
  ar.EndSection();
}

void QVRulerVanishV3::Read(UCArchive &ar) {
  QVRulerSpecialObject::Read(ar);
  Vertices().clear();
  ar.BeginSection();
  // Read into a copy so that a damaged record leaves the ruler as it was.
  int32_t count = 0;
  ar >> count;
  if (count < 0 || count > kMaxPoints) ucThrowError(UC_ERR_FILE_FORMAT);
  _POINT points[kMaxPoints];
  for (int i = 0; i < kMaxPoints; ++i) points[i] = m_points[i];
  constexpr uint32_t kGuideBytes = 6 * 8 + 3 * 4;
  for (_POINT &p : points) {
    int32_t guides = 0;
    ar >> p.position.x >> p.position.y >> p.vanishType >> p.selected >> p.snap >> p.assistVisible >> p.assistApplyAll >>
        p.assistStep >> p.assistColor >> guides;
    p.assistHidden = 0;
    p.guides.clear();
    // Checked before the list is resized, so a damaged count cannot ask for huge memory: 600 bytes
    // left allow at most 10 guides of 60 bytes.
    if (guides < 0 || static_cast<uint32_t>(guides) > BytesLeft(ar) / kGuideBytes) ucThrowError(UC_ERR_FILE_FORMAT);
    p.guides.resize(static_cast<size_t>(guides));
    for (_GUIDE &g : p.guides) {
      for (UCPointD &q : g.points) ar >> q.x >> q.y;
      for (int32_t &s : g.pointSelected) ar >> s;
    }
  }
  int32_t show = 0, eyeLock = 0, stab = 0;
  UCPointD offset;
  ar >> show;
  // A record that stops here has no locks, and the eye level lock then follows the horizon line.
  if (BytesLeft(ar) > 0) {
    for (_POINT &p : points) ar >> p.lock;
    ar >> eyeLock;
  } else {
    for (_POINT &p : points) p.lock = 0;
    eyeLock = show == 1 ? 1 : 0;
  }
  // Without this last group the point stabiliser stays off.
  if (BytesLeft(ar) > 0) {
    for (_POINT &p : points) ar >> p.onEyeLevel;
    ar >> stab >> offset.x >> offset.y;
  } else {
    for (_POINT &p : points) p.onEyeLevel = 0;
  }
  // Members change only after this, when the whole section has been read.
  ar.EndSection();
  m_vanishCount = count;
  for (int i = 0; i < kMaxPoints; ++i) m_points[i] = std::move(points[i]);
  m_showHorzLine = show;
  m_eyeLevelLock = eyeLock;
  m_pointStab = stab;
  m_stabOffset = offset;
  UpdateBoundingBox();
}
