/*
 * Sets up, fills and releases the pooled records, and keeps their ownership straight. A stroke
 * owns its curves, and a curve owns its width samples and at most one corner; pen heads are shared
 * and only pointed at. The pool calls Init on a new record, after which Setup must bind it to its
 * owner or store before anything can be added to it. Release runs the other way, from stroke to
 * curves to samples and corners, each going back to the pool it came from.
 */
#include "core/vector/qvvrecords.h"

#include <type_traits>

#include "core/vector/qvvec4database.h"

// The pool frees whole blocks without running destructors, so a member that needs one would leak
// or break here.
static_assert(std::is_trivially_copyable_v<QVVStroke> && std::is_trivially_copyable_v<QVVCurve> &&
                  std::is_trivially_copyable_v<QVVPenHead> && std::is_trivially_copyable_v<QVVCorner> &&
                  std::is_trivially_copyable_v<QVVLineScale>,
              "pooled records are raw storage");

// --- pen heads ---------------------------------------------------------------------------------

void QVVPenHead::Init() {
  next = prev = nullptr;
  ratio = 1.0f;
  angle = 0;
  kind = 0;
  // points stays unset: it is read only for kind 2, and then only up to pointCount.
  pointCount = 0;
}

void QVVPenHead::Setup(const PEN_HEAD_STRUCT *src) {
  ratio = src->ratio;
  angle = src->angle;
  kind = static_cast<int32_t>(src->kind);
  if (kind == 2) {
    // The count comes from the caller and is clamped to the array: 40 becomes 32 and -5 becomes 0.
    pointCount = src->pointCount < 0 ? 0 : (src->pointCount > 32 ? 32 : src->pointCount);
    for (int i = 0; i < pointCount; ++i) points[i] = src->points[i];
  }
}

void QVVPenHead::Setup(const QVVPenHead *src) {
  ratio = src->ratio;
  angle = src->angle;
  kind = src->kind;
  if (kind == 2) {
    // No clamp here: the source record must already hold a count of 0 to 32.
    pointCount = src->pointCount;
    for (int i = 0; i < pointCount; ++i) points[i] = src->points[i];
  }
}

namespace {
// A template because the two structs store kind with different signedness; the casts bring both to
// int32_t. Points count only for polygons, so leftovers in other kinds do not spoil a match.
template <class A, class B>
int SameTip(const A &a, const B &b) {
  if (a.ratio != b.ratio || a.angle != b.angle || static_cast<int32_t>(a.kind) != static_cast<int32_t>(b.kind))
    return 0;
  if (static_cast<int32_t>(a.kind) != 2) return 1;
  if (a.pointCount != b.pointCount) return 0;
  for (int i = 0; i < a.pointCount && i < 32; ++i)
    if (a.points[i] != b.points[i]) return 0;
  return 1;
}
}  // namespace

int QVVPenHead::IsEqual(const PEN_HEAD_STRUCT *o) const { return SameTip(*this, *o); }
int QVVPenHead::IsEqual(const QVVPenHead *o) const { return SameTip(*this, *o); }

// --- width samples and corners -------------------------------------------------------------------

void QVVLineScale::Init() {
  next = nullptr;
  // The defaults are neutral: factors of 1 and no added angle. SetPressure relies on them, since
  // it leaves angle and ratio alone.
  scale = 1.0f;
  t = 0;
  angle = 0;
  ratio = 1.0f;
}

void QVVLineScale::Setup(float s, float at, float a, float r) {
  scale = s;
  t = at;
  angle = a;
  ratio = r;
}

void QVVLineScale::SetPressure(float s, float at) {
  scale = s;
  t = at;
}

// The link is not copied, so the target may already sit in a list.
void QVVLineScale::Copy(const QVVLineScale *src) { Setup(src->scale, src->t, src->angle, src->ratio); }

void QVVCorner::Init() {
  kind = 0;
  first = second = tip = UCPointF(0, 0);
  firstLength = secondLength = tipLength = 0;
}

void QVVCorner::Copy(const QVVCorner *src) {
  kind = src->kind;
  // Without geometry only kind is taken over; the target's other fields keep their old values and
  // must not be read.
  if (!src->HasGeometry()) return;
  first = src->first;
  firstLength = src->firstLength;
  second = src->second;
  secondLength = src->secondLength;
  tip = src->tip;
  tipLength = src->tipLength;
}

// --- curves --------------------------------------------------------------------------------------

void QVVCurve::Init() {
  next = prev = nullptr;
  vertex = control = UCPoint(0, 0);
  corner = nullptr;
  stroke = nullptr;
  // No constructor runs on pool storage, so this is what gives the list its empty state. The null
  // pool also tells Release that Setup never ran.
  lineScales.Bind(nullptr);
}

void QVVCurve::Setup(QVVStroke *owner, const UCPoint &v, const UCPoint &c) {
  stroke = owner;
  vertex = v;
  control = c;
  // Bind empties the list without freeing, so Setup belongs on a curve that has no samples yet.
  // The owner must already have its dataBase.
  lineScales.Bind(&owner->dataBase->GetMemLineScale());
}

UCPoint QVVCurve::GetNextPoint() const { return next ? next->vertex : stroke->tailPoint; }

QVVLineScale *QVVCurve::AddLineScale(float scale, float t) {
  QVVLineScale *last = lineScales.GetTail();
  // With a last sample at 0.5, a call with t = 0.5 or 0.3 drops the new values, so the returned
  // sample need not carry the scale passed in.
  if (last && last->t >= t) return last;
  QVVLineScale *s = lineScales.AddTail();
  s->SetPressure(scale, t);
  return s;
}

QVVLineScale *QVVCurve::AddLineScale(float scale, float t, float angle, float ratio) {
  QVVLineScale *last = lineScales.GetTail();
  if (last && last->t >= t) return last;
  QVVLineScale *s = lineScales.AddTail();
  s->Setup(scale, t, angle, ratio);
  return s;
}

QVVCorner *QVVCurve::AddCorner() {
  // An existing corner is reset and reused, so the curve never holds two pool slots. Otherwise the
  // curve needs its stroke set to reach the pool.
  if (corner) {
    corner->Init();
    return corner;
  }
  corner = stroke->dataBase->GetMemCorner().New();
  return corner;
}

void QVVCurve::DeleteCorner() {
  if (!corner) return;
  stroke->dataBase->GetMemCorner().Delete(corner);
  // Clearing the pointer makes a second call do nothing.
  corner = nullptr;
}

void QVVCurve::Release() {
  // A curve that was never set up has no pool and no samples to give back.
  if (lineScales.GetPool()) lineScales.RemoveAll();
  DeleteCorner();
}

int QVVCurve::IsStraight() const { return stroke->GetTypeFlag(QVV_STRAIGHT); }

// --- strokes -------------------------------------------------------------------------------------

void QVVStroke::Init() {
  next = prev = nullptr;
  type = 0;
  dataBase = nullptr;
  curves.Bind(nullptr);
  penHead = nullptr;
  penRadius = 0;
  color = 0;
  bound.SetRectEmpty();
  maxHalfLineWidth = 0;
  tailPoint = UCPoint(0, 0);
  headCutPoints[0] = headCutPoints[1] = UCPoint(0, 0);
  tailCutPoints[0] = tailCutPoints[1] = UCPoint(0, 0);
}

void QVVStroke::Setup(QVVec4DataBase *store, unsigned int t, QVVPenHead *head, float radius, uint32_t c) {
  SetDataBase(store);
  type = t;
  penHead = head;
  penRadius = radius;
  color = static_cast<uint32_t>(c);
}

void QVVStroke::SetDataBase(QVVec4DataBase *store) {
  // This also empties the curve list without freeing; curves already linked would keep their pool
  // slots, so call it only on a stroke without curves.
  dataBase = store;
  curves.Bind(&store->GetMemCurve());
}

int QVVStroke::Get2BitColor() const {
  // Black wins if both flags are set; 0 means the stroke has neither.
  if (type & QVV_BLACK_2BIT) return 3;
  if (type & QVV_WHITE_2BIT) return 2;
  return 0;
}

void QVVStroke::Set2BitColor(int c) {
  // Any value but 2 means black. The 32-bit colour is overwritten too, and the two flags exclude
  // each other.
  if (c == 2) {
    color = 0xFFFFFFFFu;
    type = (type | QVV_WHITE_2BIT) & ~QVV_BLACK_2BIT;
  } else {
    color = 0xFF000000u;
    type = (type | QVV_BLACK_2BIT) & ~QVV_WHITE_2BIT;
  }
}

int QVVStroke::GetHeadCutPoint(UCPoint &a, UCPoint &b) const {
  // Without the flag a and b are left untouched.
  if (!(type & QVV_HEAD_CUT)) return 0;
  a = headCutPoints[0];
  b = headCutPoints[1];
  return 1;
}

int QVVStroke::GetTailCutPoint(UCPoint &a, UCPoint &b) const {
  if (!(type & QVV_TAIL_CUT)) return 0;
  a = tailCutPoints[0];
  b = tailCutPoints[1];
  return 1;
}

void QVVStroke::SetHeadCutPoint(const UCPoint &a, const UCPoint &b) {
  headCutPoints[0] = a;
  headCutPoints[1] = b;
  // The flag is what makes the points count in bounds, moves and copies. bound itself is not
  // updated here.
  type |= QVV_HEAD_CUT;
}

void QVVStroke::SetTailCutPoint(const UCPoint &a, const UCPoint &b) {
  tailCutPoints[0] = a;
  tailCutPoints[1] = b;
  type |= QVV_TAIL_CUT;
}

QVVCurve *QVVStroke::AddCurve(const UCPoint &vertex, const UCPoint &control) {
  // AddTail has already run Init and linked the curve; Setup leaves those links alone. The new
  // curve ends at tailPoint, which the caller must move, along with bound.
  QVVCurve *c = curves.AddTail();
  c->Setup(this, vertex, control);
  return c;
}

void QVVStroke::Release() {
  // Each curve deleted from the pool releases its own samples and corner in turn. The shared pen
  // head is not freed.
  if (curves.GetPool()) curves.RemoveAll();
}

void QVVStroke::DeleteAllCurve() {
  // The list stays bound to its pool, so curves can be added again at once.
  Release();
  bound.SetRectEmpty();
  maxHalfLineWidth = 0;
}
