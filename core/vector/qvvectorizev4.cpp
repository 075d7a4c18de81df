/*
 * Turns matching pixels of an image into strokes, and builds strokes from points a caller feeds
 * in. Vectorize thins the matched pixels to lines, samples them into the work layer, joins, prunes
 * and smooths the strokes there, and copies them to the destination at the end. The ruler methods
 * share the sampler and the stroke settings but write straight to the destination: InitDrawRuler
 * comes first, then for each stroke InitSamplingForRuler, DoSamplingForRuler and either
 * EndSamplingForRuler or CancelSamplingForRuler. Both paths hand a finished stroke to the index
 * and protect it before clearing the sampler.
 */
#include "core/vector/qvvectorizev4.h"

#include <cfloat>
#include <cmath>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/thread/ucprogressbar.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvlayer.h"
#include "core/vector/qvvec4operation.h"
#include "core/vector/qvvec4smooth.h"

namespace {

constexpr int kAbortCode = 0x20010004;
// The eight neighbour directions, starting at the right and turning towards smaller y. The
// opposite of d is four places on: 1 is (1, -1) and 5 is (-1, 1).
constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};

double Dist2(const UCPoint &a, const UCPoint &b) {
  const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
  return dx * dx + dy * dy;
}

UCPointF Unit(const UCPoint &from, const UCPoint &to) {
  const float dx = float(to.x - from.x), dy = float(to.y - from.y);
  const float len = std::sqrt(dx * dx + dy * dy);
  return len > 0 ? UCPointF(dx / len, dy / len) : UCPointF(0, 0);
}

void Step(UCProgressBar *bar) {
  if (bar) bar->Step();
}

}  // namespace

void QVVectorizeLayer::DeleteAllData() {
  if (!store) return;
  while (QVVStroke *s = store->GetStroke().GetHead()) {
    // The index lets go of the stroke first; otherwise it would still refer to one the store has
    // deleted.
    if (search) search->DeleteStrokeDirect(s);
    store->DeleteStroke(s);
  }
}

// A round tip: ratio 1 and all else zero. It is static, so the pointer stays valid after the call.
const PEN_HEAD_STRUCT *QVVectorizeV4::DefaultTip() {
  static const PEN_HEAD_STRUCT tip = [] {
    PEN_HEAD_STRUCT t{};
    t.ratio = 1.0f;
    return t;
  }();
  return &tip;
}

QVVectorizeV4::QVVectorizeV4() : m_sampler(std::make_unique<QVVec4Sampling>(1)) {}

QVVectorizeV4::QVVectorizeV4(const QVVectorizeV4 &other)
    : QVFilterThining(other), m_sampler(std::make_unique<QVVec4Sampling>(1)) {
  *this = other;
}

// Copies the settings and refers to the same source, destination and work layers. The sampler is
// left out, so a stroke in progress stays with its own object.
QVVectorizeV4 &QVVectorizeV4::operator=(const QVVectorizeV4 &other) {
  if (this == &other) return *this;
  QVFilterThining::operator=(other);
  m_source = other.m_source;
  m_dst = other.m_dst;
  m_work = other.m_work;
  m_areaTopLeft = other.m_areaTopLeft;
  m_fixedWidth = other.m_fixedWidth;
  m_thicknessFromImage = other.m_thicknessFromImage;
  m_minDistance = other.m_minDistance;
  m_cornerTolerance = other.m_cornerTolerance;
  m_penRadius = other.m_penRadius;
  m_strokeType = other.m_strokeType;
  m_strokeColor = other.m_strokeColor;
  m_offset = other.m_offset;
  m_scale = other.m_scale;
  m_penScaleStep = other.m_penScaleStep;
  m_imageResolution = other.m_imageResolution;
  m_straightRuler = other.m_straightRuler;
  return *this;
}

QVVectorizeV4::~QVVectorizeV4() = default;

// Fills info.offset and info.area, and returns 0 when nothing is left to vectorize. The offset is
// set even then.
int QVVectorizeV4::SetupBoundAndOffset(VECTORIZE_INFO &info, QVLayer *source, QVLayer *destination, UCRect *area) {
  const double R = source->GetResolution();
  double Ro = source->GetOffsetResolution();
  if (Ro == 0) Ro = source->GetDocumentOffsetResolution();
  const UCPoint d = source->GetOffset() - destination->GetOffset();
  // Layer offsets are converted to source pixels: at a resolution of 600 with offsets counted at
  // 1200, a difference of 100 becomes 50. If no offset resolution is known, the difference is used
  // as it is.
  info.offset = Ro != 0 ? UCPoint(static_cast<int32_t>(R / Ro * d.x), static_cast<int32_t>(R / Ro * d.y)) : d;
  UCRect candidate;
  if (area) {
    candidate = *area;
  } else {
    UCVOffscreen *image = source->GetOffscreenImage();
    tagRECT extent{};
    if (!image || !image->GetExtentRect(extent, nullptr) || UCRect(extent).IsRectEmpty()) return 0;
    candidate = UCRect(extent);
    candidate.InflateRect(1, 1);
  }
  const UCPoint real = source->GetRealOffset();
  const QVPageInfo *page = source->GetPageInfo();
  const int W = page ? page->GetWidth().GetAsPixel(R) : source->GetWidth();
  const int H = page ? page->GetHeight().GetAsPixel(R) : source->GetHeight();
  // The page rectangle is shifted into the layer's own coordinates, so pixels off the page are
  // left out, also for an area given by the caller.
  info.area = candidate & UCRect(-real.x, -real.y, W - real.x, H - real.y);
  return info.area.IsRectEmpty() ? 0 : 1;
}

// Adds the distinct colours of a 32 bit image to the array and returns 0 once one more would pass
// the limit. Colours already in the array count towards it. Other bit depths return 1 and add
// nothing.
int QVVectorizeV4::CollectUsedColor(UCVOffscreen *image, UCTArray<uint32_t, 0> &colours, int limit) {
  if (image->GetBitCount() != 32) return 1;
  UCVOffscreenAutoLock lock(image, 0);
  UCTArray<tagRECT> pieces;
  image->GetBlockArea(image->GetRect(), pieces, 1);
  for (int p = 0; p < pieces.GetSize(); ++p) {
    const UCRect piece(pieces[p]);
    for (int y = piece.top; y < piece.bottom; ++y) {
      image->MoveCursor(piece.left, y);
      const unsigned char *row = image->GetCurrentAddress();
      if (!row) break;
      for (int i = 0; i < piece.Width(); ++i) {
        const unsigned char *px = row + 4 * i;
        if (px[3] == 0) continue;
        // Alpha is left out, so pixels differing only in opacity count as one colour. Bytes 10,
        // 20, 30 give 0x0A141E.
        const uint32_t c = uint32_t(px[2]) | uint32_t(px[1]) << 8 | uint32_t(px[0]) << 16;
        bool known = false;
        for (int k = 0; k < colours.GetSize() && !known; ++k) known = colours[k] == c;
        if (known) continue;
        if (colours.GetSize() >= limit) return 0;
        colours.Add(c);
      }
    }
  }
  return 1;
}

// Returns 1 when the run completes, also when no pixel matches, in which case changed is not
// written. Returns 0 for unusable arguments or an abort by the user. Other exceptions pass on to
// the caller after the cleanup.
int QVVectorizeV4::Vectorize(UCVOffscreen *image, QVVectorizeLayer *destination, VECTORIZE_INFO &info,
                             UCRect &changed, UCProgressBar *bar) {
  // A line width of 0 has no pen scale step and no thinning.
  if (info.lineWidth <= 0 || !destination || !m_work || !m_work->store) return 0;
  UCWaitCursor wait;
  EnableEscAbort(1);
  m_source = image;
  m_dst = destination;
  m_areaTopLeft = UCPoint(info.area.left, info.area.top);
  m_offset = info.offset;
  m_fixedWidth = info.fixedWidth;
  m_thicknessFromImage = info.thicknessFromImage;
  m_imageResolution = image->GetResolution();
  // Stroke units per source pixel, 16 to a destination pixel: from 600 to 1200 this is 32. The
  // result is cut to a whole number.
  m_scale = static_cast<int32_t>(destination->resolution * 16 / m_imageResolution);
  m_minDistance = float(info.tolerance) * float(info.tolerance);
  // Grows with the square of the tolerance: 2 gives a minimum distance of 4 and a corner tolerance
  // of 34.
  m_cornerTolerance = m_minDistance * 6 + 10;
  m_penRadius = static_cast<float>(m_scale * info.lineWidth * 0.5);
  // Turns measured thickness into pen scale: for a line width of 12 the step is 0.1, so a
  // thickness of 11 gives scale 1.
  m_penScaleStep = 1.2f / float(info.lineWidth);
  const int iterations = info.fixedWidth ? 1 : info.lineWidth >> 1;
  const int cornerWindow = static_cast<int>(m_imageResolution / 24);
  m_strokeColor = info.strokeColor;
  m_strokeType = QVV_SCALE_RADIUS;
  if (destination->bitCount <= 16)
    m_strokeType |= m_strokeColor == UCVOffscreen::ccrWhite32Bit ? QVV_WHITE_2BIT : QVV_BLACK_2BIT;
  try {
    if (!SetupImage(image, info.targetColor, info.area, info.thicknessFromImage, info.invertMatch)) {
      ClearImage();
      return 1;
    }
    Remove1DotHole();
    // Corners are marked while the full outline is still there, because thinning eats it away.
    if (info.detectCorners) TraceAllOutlineToMarkCorner(cornerWindow);
    Step(bar);
    Thinning(iterations, !info.thicknessFromImage, 1);
    // Edges and crosses can be told apart only on thinned lines, and SamplePoint depends on these
    // marks.
    MarkEdgeAndCross();
    SetupNearCrossStatus();
    Step(bar);
    SamplePoint();
    ClearImage();
    Step(bar);
    // Joining comes before pruning, so a short piece that continues a longer line is judged by the
    // joined length.
    ConnectLineAtCross();
    DeleteTooShortStroke();
    Step(bar);
    // With equal resolutions a tolerance of 4 gives level 2, while anything below 2 gives 0 and
    // skips the smoothing.
    int level = static_cast<int>(info.tolerance * 0.5 * m_work->resolution / m_imageResolution);
    if (level != 0) {
      level = level > 20 ? 20 : level;
      QVVec4Smooth smooth;
      smooth.SmoothLineForVectorize(m_work->store, m_work->search, level, info.thicknessFromImage ? 4 : 1);
    }
    // The destination gets its strokes only here, so an abort during sampling or joining adds
    // nothing to it.
    CopyToDstLayer(changed);
    m_work->DeleteAllData();
    Step(bar);
    return 1;
  } catch (UCException &e) {
    // The sampler is bound to the work store, so it drops any unfinished stroke before that store
    // is emptied.
    m_sampler->Clear();
    ClearImage();
    m_work->DeleteAllData();
    if (e.GetErrorCode() != kAbortCode) throw;
    return 0;
  } catch (...) {
    m_sampler->Clear();
    ClearImage();
    m_work->DeleteAllData();
    throw;
  }
}

// Maps a pixel of the area to stroke units and its thickness to a pen scale. A fixed width gives 1
// everywhere. Otherwise a scale of 1 falls to 0.75 on a cross and 0.9 next to one.
void QVVectorizeV4::CalcPositionAndPenScale(const UCPoint &p, UCPoint &position, float &scale) const {
  if (m_fixedWidth) {
    scale = 1.0f;
  } else {
    scale = float(GetThickness(p.x, p.y) - 1) * m_penScaleStep;
    const unsigned char s = GetStatus(p.x, p.y);
    if (s == kCross) scale *= 0.75f;
    if (s == kNearCross) scale *= 0.9f;
  }
  position = UCPoint((p.x + m_areaTopLeft.x + 1 + m_offset.x) * m_scale, (p.y + m_areaTopLeft.y + m_offset.y) * m_scale);
}

// Type 1 starts a stroke, 0 continues it and 2 ends it; the ruler also passes 5 for a corner.
void QVVectorizeV4::Sample(const UCPoint &c, float s, int type) {
  UCRect curve, feedback;
  m_sampler->Sampling(c.x, c.y, s, 0.0f, 1.0f, type, 0, curve, feedback, nullptr);
}

// Binding and StartSampling must precede the first point. That point skips FlickerReduction, so
// the stroke begins exactly at p.
void QVVectorizeV4::InitSampling(const UCPoint &p) {
  m_sampler->BindStore(m_work->store, 0, 1);
  m_sampler->InitFlicker(2);
  m_sampler->StartSampling(m_minDistance, 0, 0, 0.02f, m_cornerTolerance, m_strokeType, DefaultTip(), m_penRadius,
                           m_strokeColor, 0, 0, 0);
  UCPoint c;
  float s;
  CalcPositionAndPenScale(p, c, s);
  Sample(c, s, 1);
}

void QVVectorizeV4::DoSampling(const UCPoint &p) {
  UCPoint c;
  float s;
  CalcPositionAndPenScale(p, c, s);
  m_sampler->FlickerReduction(c, s);
  Sample(c, s, 0);
}

// The last pixel goes in twice: once through FlickerReduction like the others, then unreduced as
// the end point, so the stroke ends exactly at p. On failure the sampler is already cleared; on
// success the caller must protect the stroke before clearing.
QVVStroke *QVVectorizeV4::EndSampling(const UCPoint &p) {
  DoSampling(p);
  UCPoint c;
  float s;
  CalcPositionAndPenScale(p, c, s);
  Sample(c, s, 2);
  UCRect rect;
  if (m_sampler->EndSampling(rect)) return m_sampler->GetSampledStroke();
  m_sampler->Clear();
  return nullptr;
}

// Scans row by row and marks pixels as consumed along the way, so a line already sampled is not
// started again from a later pixel.
void QVVectorizeV4::SamplePoint() {
  UCVOffscreenAutoLock lock(m_source, 0);
  for (int y = 0; y < GetHeight(); ++y) {
    for (int x = 0; x < GetWidth(); ++x) {
      const unsigned char s = GetStatus(x, y);
      if (s == kCore || s == kNearCross) {
        UCPoint start(x, y), end;
        int back = 0;
        // This pixel may lie in the middle of a line, so sampling starts from the end that was
        // found; otherwise the line would split here.
        if (FindStrokeEdge(start, end, back)) SamplePointForOneCurve(end, back);
      } else if (s == kEdge || s == kCross) {
        unsigned char n[8];
        GetSurroundingStatus(x, y, n);
        for (int d = 0; d < 8; ++d)
          if (n[d] == kCore || n[d] == kEdge || n[d] == kNearCross) SamplePointForOneCurve(UCPoint(x, y), d);
        // Consumed even if no neighbour led anywhere, so a lone pixel gives no stroke.
        SetStatus(x, y, kConsumed);
      } else {
        continue;
      }
      PollAbort();
    }
  }
  m_sampler->Clear();
}

// Follows one line from p in direction d and keeps the result only if it is long enough or free at
// both ends. The start status is read first because p is marked consumed before the trace.
void QVVectorizeV4::SamplePointForOneCurve(const UCPoint &p, int d) {
  const unsigned char startStatus = GetStatus(p.x, p.y);
  unsigned char endStatus = 0;
  InitSampling(p);
  SetStatus(p.x, p.y, kConsumed);
  UCPoint q(p.x + kDx[d], p.y + kDy[d]);
  if (!IsInImage(q.x, q.y)) {
    m_sampler->Clear();
    return;
  }
  if (GetStatus(q.x, q.y) == kEdge) {
    // A line that reaches its edge after one step from something other than an edge is a one pixel
    // spur and is dropped. Two edges side by side are a dot and go on without tracing.
    if (startStatus != kEdge) {
      m_sampler->Clear();
      SetStatus(q.x, q.y, kConsumed);
      return;
    }
    endStatus = kEdge;
  }
  SetStatus(q.x, q.y, kConsumed);
  DoSampling(q);
  if (endStatus != kEdge) {
    // The direction back to where the trace came from: 6 gives 2, 1 gives 5.
    int back = d + 4 >= 8 ? d - 4 : d + 4;
    int stop = 0;
    while (TraceOnePixel(q, back, stop, endStatus, p, 1)) {
      DoSampling(q);
      // A cross keeps its status so that other lines can still end on it.
      if (GetStatus(q.x, q.y) != kCross) SetStatus(q.x, q.y, kConsumed);
      if (stop) break;
    }
  }
  QVVStroke *stroke = EndSampling(q);
  if (!stroke) return;
  QVVCurve *first = stroke->GetCurve().GetHead(), *last = stroke->GetCurve().GetTail();
  if (!first) {
    m_sampler->Clear();
    return;
  }
  const bool freeStart = startStatus == kEdge, freeEnd = endStatus == kEdge;
  // 1024 is 32 squared, two destination pixels. A single curve that short is thrown away unless
  // both its ends are free.
  if (first == last && Dist2(first->GetVertexPoint(), stroke->GetTailPoint()) <= 1024) {
    if (!(freeStart && freeEnd)) {
      m_sampler->Clear();
      return;
    }
    // A dot keeps its width at both ends: tapered there it would draw nothing.
    stroke->SetTypeFlag(QVV_VECTORIZE_MARK, 1);
  } else {
    // Free ends taper to width 0. The mark set for them also keeps DeleteTooShortStroke from
    // removing the stroke.
    if (freeStart && first->GetLineScale().GetHead()) first->GetLineScale().GetHead()->scale = 0;
    if (freeEnd && last->GetLineScale().GetTail()) last->GetLineScale().GetTail()->scale = 0;
    if (freeStart || freeEnd) stroke->SetTypeFlag(QVV_VECTORIZE_MARK, 1);
  }
  if (startStatus == kCross) StraightenStrokeEdge(stroke, 1);
  if (endStatus == kCross) StraightenStrokeEdge(stroke, 0);
  // Straightening may have moved an end, so the bound is renewed before the stroke enters the
  // index.
  stroke->RecalcRect();
  m_work->search->AddStrokeDirect(stroke);
  // Must come before Clear, which would otherwise discard the stroke just added to the index.
  m_sampler->ProtectSampledStroke();
  m_sampler->Clear();
}

// Takes out the bend of a short end curve at a cross by laying it along the line of the curve
// before it, at the same length. With C (0, 0), B (100, 0) and end A (130, 40), L is 50 and the
// end moves to (150, 0). Needs at least two curves.
void QVVectorizeV4::StraightenStrokeEdge(QVVStroke *stroke, int atHead) {
  QVVCurve *first = stroke->GetCurve().GetHead(), *last = stroke->GetCurve().GetTail();
  if (!first || first == last) return;
  QVVCurve *end = atHead ? first : last;
  const UCPoint A = atHead ? first->GetVertexPoint() : stroke->GetTailPoint();
  const UCPoint B = atHead ? first->Next()->GetVertexPoint() : last->GetVertexPoint();
  const UCPoint C = atHead ? first->Next()->GetNextPoint() : last->Prev()->GetVertexPoint();
  const QVVLineScale *sample = atHead ? end->GetLineScale().GetTail() : end->GetLineScale().GetHead();
  const float w = sample ? sample->scale : 1.0f;
  const float L = std::sqrt(float(Dist2(A, B)));
  // Only ends up to four pen radii long are straightened, measured with the width at the inner
  // junction. If C equals B there is no direction to follow.
  if (!(L <= 4 * stroke->GetPenRadius() * w) || C == B) return;
  const UCPointF u = Unit(C, B);
  const UCPoint moved(static_cast<int32_t>(B.x + u.x * L), static_cast<int32_t>(B.y + u.y * L));
  if (atHead)
    first->SetVertexPoint(moved);
  else
    stroke->SetTailPoint(moved);
  end->SetControlPoint(UCPoint((moved.x + B.x) >> 1, (moved.y + B.y) >> 1));
}

// Gives the direction pointing out of the stroke at one end, measured from a point up to five
// junctions inside so that small wobbles count less. It stops earlier at a corner, and uses the
// other end when the junctions run out.
void QVVectorizeV4::CalcDirectionOfStrokeEdge(QVVStroke *stroke, int atHead, UCPointF &direction) const {
  QVVCurve *first = stroke->GetCurve().GetHead(), *last = stroke->GetCurve().GetTail();
  const UCPoint a = atHead ? first->GetVertexPoint() : stroke->GetTailPoint();
  const UCPoint otherEnd = atHead ? stroke->GetTailPoint() : first->GetVertexPoint();
  UCPoint b = otherEnd;
  // The junctions inward from this end, each with the curve that starts there.
  QVVCurve *c = atHead ? first->Next() : last;
  for (int j = 1; j <= 5; ++j) {
    if (!c || (!atHead && c == first)) {
      b = otherEnd;
      break;
    }
    b = c->GetVertexPoint();
    if (j == 5 || c->GetCorner()) break;
    c = atHead ? c->Next() : c->Prev();
  }
  direction = Unit(b, a);
}

// Tests one end of s as a partner for an end at e that points along dir. It must lie within 80
// units (6400 is 80 squared), and beyond 32 units also within 60 degrees of dir.
int QVVectorizeV4::IsNearDistanceAndNearDirection(QVVStroke *s, int atHead, const UCPoint &e, const UCPointF &dir,
                                                  float &best) const {
  const UCPoint f = atHead ? s->GetHeadPoint() : s->GetTailPoint();
  const double d2 = Dist2(f, e);
  if (!(d2 < 6400)) return 0;
  if (d2 > 1024) {
    const UCPointF u = Unit(e, f);
    if (u.x * dir.x + u.y * dir.y < 0.5f) return 0;
  }
  UCPointF other;
  CalcDirectionOfStrokeEdge(s, atHead, other);
  // Both directions point outward, so a perfect continuation gives -1 and lower is better.
  // Accepting lowers best, so later candidates must be at least as straight, and a tie goes to the
  // later one.
  const float x = dir.x * other.x + dir.y * other.y;
  if (best >= x) {
    best = x;
    return 1;
  }
  return 0;
}

QVVStroke *QVVectorizeV4::FindStrokeToConnect(QVVStroke *s, int atHead, int &otherAtHead) {
  UCPointF dir;
  CalcDirectionOfStrokeEdge(s, atHead, dir);
  const UCPoint e = atHead ? s->GetHeadPoint() : s->GetTailPoint();
  // Starting at -0.5 refuses joins that bend by more than 60 degrees.
  float best = -0.5f;
  QVVStroke *found = nullptr;
  QVVStrokeIterator it;
  // The square reaches 80 units each way to match the distance limit in
  // IsNearDistanceAndNearDirection.
  if (!it.BeginSearch(m_work->search, UCRect(e.x - 80, e.y - 80, e.x + 80, e.y + 80))) return nullptr;
  do {
    QVVStroke *t = it.GetStroke();
    // A stroke is never its own partner, so its two ends are not joined here.
    if (!t || t == s || !t->GetCurve().GetHead()) continue;
    if (IsNearDistanceAndNearDirection(t, 1, e, dir, best)) found = t, otherAtHead = 1;
    if (IsNearDistanceAndNearDirection(t, 0, e, dir, best)) found = t, otherAtHead = 0;
  } while (it.NextStroke());
  return found;
}

void QVVectorizeV4::ConnectLineAtCross() {
  QVVec4Search *index = m_work->search;
  // Each join removes a stroke, so a stroke can be examined again at most that often.
  int budget = m_work->store->GetStroke().GetCount();
  for (QVVStroke *s = m_work->store->GetStroke().GetHead(); s;) {
    int tAtHead = 0, sAtHead = 1;
    QVVStroke *t = FindStrokeToConnect(s, 1, tAtHead);
    if (!t) {
      sAtHead = 0;
      t = FindStrokeToConnect(s, 0, tAtHead);
    }
    int back = 0;
    // Joins only when the choice is mutual: the partner's best match must be this same end of s.
    // Otherwise s could take a stroke that fits a third one better.
    if (t && budget > 0 && FindStrokeToConnect(t, tAtHead, back) == s && back == sAtHead) {
      QVVEC4OPERATION::ConnectStrokeEdge(s, t, sAtHead, tAtHead, index);
      UCRect changed;
      index->ApplyEditStroke(changed, 1, 0);
      --budget;
      // Looks at s again, because its joined end now lies elsewhere and may have a new partner.
      continue;
    }
    s = s->Next();
  }
}

// A plain mean over the samples, not weighted by length. Without samples it returns FLT_MAX, so
// that in DeleteTooShortStroke the length limit alone decides.
float QVVectorizeV4::CalcRoughMeanPenRadius(QVVStroke *stroke) const {
  if (stroke->GetTypeFlag(QVV_NO_LINESCALE)) return stroke->GetPenRadius();
  double sum = 0;
  int count = 0;
  for (QVVCurve *c = stroke->GetCurve().GetHead(); c; c = c->Next())
    for (QVVLineScale *l = c->GetLineScale().GetHead(); l; l = l->Next()) sum += l->scale, ++count;
  if (count == 0) return FLT_MAX;
  return static_cast<float>(stroke->GetPenRadius() * (sum / count));
}

// Removes unmarked strokes that are both under the limit, 300 units for an image resolution of
// 600, and shorter than four mean pen radii. Thin short strokes therefore stay.
void QVVectorizeV4::DeleteTooShortStroke() {
  double limit = m_imageResolution * 0.5;
  QVVec4Search *index = m_work->search;
  for (QVVStroke *s = m_work->store->GetStroke().GetHead(); s; s = s->Next()) {
    if (s->GetTypeFlag(QVV_VECTORIZE_MARK)) continue;
    // CalcRoughLength gets a copy, so limit stays the same for the next stroke.
    double l = limit;
    const double length = s->CalcRoughLength(&l);
    // The loop still reads s->Next() after this, so it relies on the stroke staying linked until
    // ApplyEditStroke runs below.
    if (length < limit && length < 4.0 * CalcRoughMeanPenRadius(s)) index->DeleteStroke(s);
  }
  UCRect changed;
  index->ApplyEditStroke(changed, 0, 0);
}

void QVVectorizeV4::CopyToDstLayer(UCRect &changed) {
  QVVec4Search *dest = m_dst->search;
  for (QVVStroke *s = m_work->store->GetStroke().GetHead(); s; s = s->Next()) {
    // Copies are needed because Vectorize empties the work layer right afterwards.
    QVVStroke *copy = dest->AddStroke(nullptr);
    copy->Copy(s, nullptr, 0);
  }
  UCRect r;
  dest->ApplyEditStroke(r, 0, 0);
  // Converts to pixels. Division cuts towards zero, so the margins make up for the lost part: a
  // left of -5 gives -1, a right of 100 gives 8.
  changed = UCRect(r.left / 16 - 1, r.top / 16 - 1, r.right / 16 + 2, r.bottom / 16 + 2);
}

// With no image to derive them from, the settings are fixed: 16 units per pixel, minimum distance
// 1 and corner tolerance 10. InitSamplingForRuler reads them, so this must run first.
void QVVectorizeV4::InitDrawRuler(QVVectorizeLayer *layer, uint32_t colour) {
  m_dst = layer;
  m_minDistance = 1.0f;
  m_cornerTolerance = 10.0f;
  m_scale = 16;
  m_strokeColor = static_cast<uint32_t>(colour);
  m_strokeType = QVV_SCALE_RADIUS;
  if (layer && layer->bitCount <= 16)
    m_strokeType |= m_strokeColor == UCVOffscreen::ccrWhite32Bit ? QVV_WHITE_2BIT : QVV_BLACK_2BIT;
}

void QVVectorizeV4::InitSamplingForRuler(double width, float inLength, float outLength, int straight,
                                         int cornerShape, const UCPointD &start) {
  // Both bits are cleared first, so the shape of the previous ruler stroke does not carry over.
  m_strokeType = (m_strokeType & ~(QVV_CORNER_BOUND | QVV_STRAIGHT)) | (cornerShape ? QVV_CORNER_BOUND : 0) |
                 (straight ? QVV_STRAIGHT : 0);
  // Kept for the later points, which must enter the sampler in the same way as the first.
  m_straightRuler = straight;
  m_penRadius = static_cast<float>(m_scale * width * 0.5);
  m_sampler->BindStore(m_dst->store, 0, 1);
  m_sampler->StartSampling(m_minDistance, inLength, outLength, 0.02f, m_cornerTolerance, m_strokeType, DefaultTip(),
                           m_penRadius, m_strokeColor, 0, 0, 0);
  const UCPoint p(static_cast<int32_t>(m_scale * start.x), static_cast<int32_t>(m_scale * start.y));
  UCRect rect;
  if (straight)
    m_sampler->AddDirect(p.x, p.y, 1, 0, 1, 1, rect, 0);
  else
    Sample(p, 1, 1);
}

// The corner argument has no effect on a straight ruler, whose points go in directly.
void QVVectorizeV4::DoSamplingForRuler(const UCPointD &point, int corner) {
  const UCPoint p(static_cast<int32_t>(m_scale * point.x), static_cast<int32_t>(m_scale * point.y));
  UCRect rect;
  if (m_straightRuler)
    m_sampler->AddDirect(p.x, p.y, 1, 0, 1, 0, rect, 0);
  else
    Sample(p, 1, corner ? 5 : 0);
}

void QVVectorizeV4::EndSamplingForRuler(const UCPointD &point, float inLength, float outLength, int closed,
                                        UCRect &changed) {
  const UCPoint p(static_cast<int32_t>(m_scale * point.x), static_cast<int32_t>(m_scale * point.y));
  UCRect rect;
  if (m_straightRuler) {
    m_sampler->AddDirect(p.x, p.y, 1, 0, 1, 2, rect, 0);
    // A straight stroke gets its tapers here, once its full length is known.
    if ((inLength != 0 || outLength != 0) && m_sampler->GetSampledStroke())
      QVVEC4OPERATION::MakeInOutPressure(m_sampler->GetSampledStroke(), inLength, outLength);
  } else {
    Sample(p, 1, 2);
  }
  // Corners depend on the widths at their joints, so they are rebuilt after the tapers.
  if (QVVStroke *s = m_sampler->GetSampledStroke()) QVVEC4OPERATION::RemakeCornerInStroke(s);
  if (m_sampler->EndSampling(rect)) {
    if (QVVStroke *s = m_sampler->GetSampledStroke()) {
      // The seam needs the finished curves, and it must be shaped before the bound is taken.
      if (closed) QVVEC4OPERATION::SharpenClosedStrokeEdge(s);
      s->RecalcRect();
      // Widens the caller's rectangle rather than replacing it, and does not divide by 16 as
      // CopyToDstLayer does.
      changed.UnionRect(changed, s->GetBound());
      m_dst->search->AddStrokeDirect(s);
      m_sampler->ProtectSampledStroke();
    }
  }
  m_sampler->Clear();
}

// The stroke has not entered the index yet, so clearing the sampler is enough.
void QVVectorizeV4::CancelSamplingForRuler() { m_sampler->Clear(); }
