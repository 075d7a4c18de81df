// Frame lines: single and double lines along polygons and curves, as strokes of the vector sampler or
// rendered from such strokes into an image.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/frames/qvrulercubicbezier.h"
#include "core/frames/qvrulerfunction.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4draw.h"
#include "core/vector/qvvec4search.h"
#include "core/vector/qvvectorizev4.h"
#include "platform/ulw/ulmath.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A stroke store the size of an image, standing in for a vector layer while one line is drawn.
struct StrokeTarget {
  // The order of these members matters: search is built from the address of store, and layer keeps
  // pointers to both. A copied StrokeTarget would still point into the one it was copied from, so
  // use it in place.
  QVVec4DataBase store{nullptr};
  QVVec4Search search{&store};
  QVVectorizeLayer layer;
  explicit StrokeTarget(const UCVOffscreen *image) {
    store.InitList();
    // Strokes are measured in sixteenths of a pixel, so the search area is sixteen times the image
    // size.
    search.Init(image->GetWidth() * 16, image->GetHeight() * 16);
    layer = QVVectorizeLayer{&store, &search, image->GetResolution(), 2};
  }
  // The touched rectangle is in stroke units, sixteen to the pixel.
  void RenderInto(UCVOffscreen *image, const UCRect &touched) {
    if (touched.IsRectEmpty()) return;
    // Division drops the fraction, so the rectangle is widened to keep partly covered pixels and a
    // margin. Touched columns 160 to 176 become pixels 9 to 13, around pixel 10 which they really
    // cover.
    const UCRect rect(touched.left / 16 - 1, touched.top / 16 - 1, touched.right / 16 + 2, touched.bottom / 16 + 2);
    QVVec4Draw draw(&search);
    draw.Initialize(image, 0);
    // Finalize must follow Initialize on the error path too, so the exception is held just long
    // enough for that.
    try {
      draw.RenderNormal(rect, 0, image->GetBitCount());
    } catch (...) {
      draw.Finalize();
      throw;
    }
    draw.Finalize();
  }
};

// The casts cut towards zero: 10.9 becomes 10 and -0.5 becomes 0. A negative count gives an empty
// list; without the max it would turn into a huge size in reserve.
std::vector<UCPoint> Truncated(const UCPointD *points, int count) {
  std::vector<UCPoint> out;
  out.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i)
    out.emplace_back(static_cast<int32_t>(points[i].x), static_cast<int32_t>(points[i].y));
  return out;
}

// Fewer than three points enclose no area and are passed over, so callers may hand in empty or
// short lists.
void Fill(UCVOffscreen *image, const std::vector<UCPoint> &points, uint32_t colour, int mode) {
  if (points.size() < 3) return;
  image->FillPolygon(points.data(), static_cast<int>(points.size()), nullptr, colour, mode, 255);
}

// The units differ: width is in pixels, while in and out are in sixteenths of a pixel.
struct Tapers {
  double width;
  float in, out;
};

// Closed objects keep both tapers at 0, since they have no free ends. For an open one at 600 dpi,
// an in length of a tenth of an inch is 60 pixels and gives 960.
Tapers TapersOf(const QVRulerObject *object, double resolution) {
  Tapers t{object->GetLineWidth().GetAsPixelD(resolution), 0, 0};
  if (!object->IsClosed()) {
    if (object->IsIn()) t.in = static_cast<float>(object->GetInLength().GetAsPixelD(resolution * 16));
    if (object->IsOut()) t.out = static_cast<float>(object->GetOutLength().GetAsPixelD(resolution * 16));
  }
  return t;
}

// A kind-1 curve through the points with the object's closed flag: its samples, the first piece from
// t = 0, at most 65 a piece.
std::vector<UCPointD> CurveSamples(const QVRulerObject *object, const UCPointD *points, int count) {
  QVRulerObject temp(1);
  for (int i = 0; i < count; ++i) temp.AddVertex(points[i]);
  temp.SetClosed(object->IsClosed());
  std::vector<UCPointD> out;
  const int pieces = temp.GetSplineCount();
  out.reserve(static_cast<size_t>(pieces) * 65);
  for (int j = 0; j < pieces; ++j) {
    UCPointD p[3];
    temp.GetSplinePoints(p, j);
    const int d = QVRulerObject::GetSplineDivideCount(p, 128, 8, 64);
    // Later pieces start at k = 1, which leaves out the sample where they join the piece before.
    // Three pieces divided by 8 give 9 + 8 + 8 = 25 samples.
    for (int k = j == 0 ? 0 : 1; k <= d; ++k) {
      UCPointD s;
      QVRulerObject::SplineCalc(s, p, double(k) / d);
      out.push_back(s);
    }
  }
  return out;
}

// Exact comparison without tolerance: it finds repeated vertices, not merely close ones.
bool Same(const UCPointD &a, const UCPointD &b) { return a.x == b.x && a.y == b.y; }

// Moves each vertex along the bisector of its two sides. Take the square (0,0), (100,0),
// (100,100), (0,100) with d = 10 and mode 1: at (100,0) a1 is 0 and a2 is -90, raised to 270, so g
// is 135 and the vertex goes to (110,-10), outside the square. The same vertices listed in the
// opposite order give (90,10), so the vertex order decides the side. With a count of 0, out and
// box stay untouched.
template <class P, class Make>
void OffsetPolygon(const P *points, int count, double d, int mode, P *out, UCRect &box, Make make) {
  for (int b = 0; b < count; ++b) {
    const P &pa = points[(b + count - 1) % count], &pb = points[b], &pc = points[(b + 1) % count];
    const double a1 = std::atan2(double(pb.y) - pa.y, double(pb.x) - pa.x) * 180 / kPi;
    double a2 = std::atan2(double(pb.y) - pc.y, double(pb.x) - pc.x) * 180 / kPi;
    // Keeps a2 at or above a1, so the bisector falls on the same side of the outline at every
    // vertex. Without it some corners would move inwards and others outwards.
    if (a1 > a2) a2 += 360;
    const double g = (a1 + a2) / 2, h = g * kPi / 180;
    double ox = d * std::cos(h), oy = d * std::sin(h);
    // Moving by d along the bisector brings the sides less than d apart, about 7.07 for d = 10 at
    // a right angle. Dividing by the sine of the half angle makes that distance the full d.
    if (mode == 1) {
      const double delta = std::fabs(g - a2);
      // Near 0 or 180 degrees, where the outline folds back on itself, the sine nears 0 and the
      // corner would shoot far away. The fixed factor 20 caps it, close to the 19.1 that the
      // division gives at 3 degrees.
      if (delta < 3 || delta > 177) {
        ox *= 20;
        oy *= 20;
      } else {
        const double s = std::sin(delta * kPi / 180);
        ox /= s;
        oy /= s;
      }
    }
    // out must not be the same array as points: the next vertex still reads this one in its old
    // place, and the last vertex reads the first.
    out[b] = make(pb.x - ox, pb.y - oy);
    const int x = ulDouble2Int(double(out[b].x)), y = ulDouble2Int(double(out[b].y));
    if (b == 0) {
      // The first vertex starts the box afresh, so what the caller had in it is lost. Right and
      // bottom lie one past the outermost point.
      box = UCRect(x, y, x + 1, y + 1);
    } else {
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
}

}  // namespace

void QVRulerFunction::GetDoubleLinePoint(const UCPointD *points, int count, double distance, int mode, UCPointD *out,
                                         UCRect &box) {
  OffsetPolygon(points, count, distance, mode, out, box, [](double x, double y) { return UCPointD(x, y); });
}

void QVRulerFunction::GetDoubleLinePoint(const UCPoint *points, int count, double distance, int mode, UCPoint *out,
                                         UCRect &box) {
  OffsetPolygon(points, count, distance, mode, out, box,
                [](double x, double y) { return UCPoint(ulDouble2Int(x), ulDouble2Int(y)); });
}

// A kind-1 object with two points or fewer has no curve to follow and is drawn as a straight line.
void QVRulerFunction::DrawSingleLine(const QVRulerObject *object, const UCPointD *points, int count, int unused,
                                     QVVectorizeV4 *sampler, UCRect &touched) const {
  if (object->GetType() == 1 && count > 2) DrawSingleLineCurve(object, points, count, unused, sampler, touched);
  else DrawPolygonLine(object, points, count, unused, sampler, touched, 1);
}

// Runs one whole sampling: Init, the points in order, then End, or Cancel when something throws,
// so the sampler is not left with a half-recorded stroke. A single point starts and ends the
// stroke in the same place.
void QVRulerFunction::DrawPolygonLine(const QVRulerObject *object, const UCPointD *points, int count, int,
                                      QVVectorizeV4 *sampler, UCRect &touched, int edge) const {
  if (!sampler || count < 1) return;
  const Tapers t = TapersOf(object, sampler->GetDstLayer()->resolution);
  sampler->InitSamplingForRuler(t.width, t.in, t.out, edge, edge ? 1 : 0, points[0]);
  try {
    if (count == 2) {
      // A lone segment is fed in a hundred equal steps. From (0,0) to (1000,0) the sampler gets x
      // = 10, 20 and so on up to 1000.
      for (int k = 1; k <= 100; ++k) {
        const double f = k / 100.0;
        sampler->DoSamplingForRuler(
            UCPointD(points[0].x + (points[1].x - points[0].x) * f, points[0].y + (points[1].y - points[0].y) * f), 0);
      }
    } else {
      // The second argument marks a vertex that coincides with the one before it.
      for (int i = 1; i < count; ++i) sampler->DoSamplingForRuler(points[i], Same(points[i], points[i - 1]));
    }
    // Ending at the first point draws the closing side of a closed outline; an open one ends where
    // its last point was sampled.
    if (object->IsClosed()) sampler->EndSamplingForRuler(points[0], t.in, t.out, edge ? 1 : 0, touched);
    else sampler->EndSamplingForRuler(points[count - 1], t.in, t.out, 0, touched);
  } catch (...) {
    sampler->CancelSamplingForRuler();
    throw;
  }
}

// The points may differ from the object's own vertices, as the offset line of a double line does.
// A temporary object of the same type therefore carries them, with the closed flag and line
// settings copied over.
void QVRulerFunction::DrawSingleLineCurve(const QVRulerObject *object, const UCPointD *points, int count, int,
                                          QVVectorizeV4 *sampler, UCRect &touched) const {
  if (!sampler) return;
  std::unique_ptr<QVRulerObject> temp(QVRuler::CreateRulerObject(object->GetType()));
  if (!temp) return;
  for (int i = 0; i < count; ++i) temp->AddVertex(points[i]);
  temp->SetClosed(object->IsClosed());
  temp->CopyLineInfo(*object);
  const int pieces = temp->GetSplineCount();
  // Must come before GetSplinePoints below, which asks for piece 0.
  if (pieces <= 0) return;
  const Tapers t = TapersOf(object, sampler->GetDstLayer()->resolution);
  UCPointD p[3];
  temp->GetSplinePoints(p, 0);
  sampler->InitSamplingForRuler(t.width, t.in, t.out, 0, IsTextFrameRuler() ? 1 : 0,
                                UCPointD((p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2));
  try {
    // Holds the latest sample, because the stroke has to end where the sampling stopped. Closed
    // curves end there too, unlike closed polygons, which go back to their first point.
    UCPointD last = p[0];
    for (int j = 0; j < pieces; ++j) {
      temp->GetSplinePoints(p, j);
      const int d = QVRulerObject::GetSplineDivideCount(p, 128, 8, 64);
      for (int k = 1; k <= d; ++k) {
        QVRulerObject::SplineCalc(last, p, double(k) / d);
        // The flag is raised on the first sample of a piece whose first two control points
        // coincide.
        sampler->DoSamplingForRuler(last, k == 1 && Same(p[0], p[1]));
      }
    }
    sampler->EndSamplingForRuler(last, t.in, t.out, 0, touched);
  } catch (...) {
    sampler->CancelSamplingForRuler();
    throw;
  }
}

// Records the line as a stroke in a store of its own and renders just the touched part into the
// image. Callers here already hold a lock on the same image, so the lock has to allow nesting.
void QVRulerFunction::DrawPolygonLine(QVPageDocument *, const QVRulerObject *object, const UCPointD *points, int count,
                                      UCVOffscreen *image, int, uint32_t lineColour, int edge) const {
  if (!image || count < 1) return;
  UCVOffscreenAutoLock lock(image, 1);
  // Declared before the sampler, which is given a pointer to its layer, so that it is destroyed
  // after it.
  StrokeTarget target(image);
  QVVectorizeV4 sampler;
  sampler.InitDrawRuler(&target.layer, lineColour);
  UCRect touched;
  DrawPolygonLine(object, points, count, 0, &sampler, touched, edge);
  target.RenderInto(image, touched);
}

// The fill comes first so that the line lies on top of it. lineSwitch merely turns the line on;
// its thickness comes from the object's line width.
void QVRulerFunction::DrawSingleLine(QVPageDocument *page, const QVRulerObject *object, const UCPointD *points,
                                     int count, UCVOffscreen *image, int lineSwitch, uint32_t lineColour,
                                     uint32_t fillColour, int fill) const {
  if (!image) return;
  UCVOffscreenAutoLock lock(image, 1);
  if (object->GetType() == 1) {
    DrawSingleLineCurve(page, object, points, count, image, lineSwitch, lineColour, fillColour, fill);
    return;
  }
  // Either condition is enough: a colour with a non-zero top byte fills even when fill is 0, and
  // fill == 1 fills whatever the colour.
  if ((fillColour >> 24) != 0 || fill == 1) Fill(image, Truncated(points, count), fillColour, 1);
  if (lineSwitch > 0) DrawPolygonLine(page, object, points, count, image, lineSwitch, lineColour, 1);
}

void QVRulerFunction::DrawSingleLineCurve(QVPageDocument *page, const QVRulerObject *object, const UCPointD *points,
                                          int count, UCVOffscreen *image, int lineSwitch, uint32_t lineColour,
                                          uint32_t fillColour, int fill) const {
  if (!image) return;
  UCVOffscreenAutoLock lock(image, 1);
  const std::vector<UCPointD> samples = CurveSamples(object, points, count);
  if (samples.empty()) return;
  const int n = static_cast<int>(samples.size());
  // Unlike the straight case, a curve is filled on request alone; the top byte of the colour plays
  // no part.
  if (fill == 1) Fill(image, Truncated(samples.data(), n), fillColour, 1);
  if (lineSwitch > 0) DrawPolygonLine(page, object, samples.data(), n, image, lineSwitch, lineColour, 0);
}

void QVRulerFunction::DrawDoubleLine(QVPageDocument *page, const QVRulerObject *object, const UCPointD *frame,
                                     const UCPointD *offset, int count, UCVOffscreen *image, int lineSwitch,
                                     uint32_t lineColour, uint32_t fillColour) const {
  if (!image) return;
  UCVOffscreenAutoLock lock(image, 1);
  if (object->GetType() == 1)
    DrawDoubleLineCurve(page, object, frame, offset, count, image, lineSwitch, lineColour, fillColour);
  else
    DrawDoubleLineStraight(page, object, frame, offset, count, image, lineSwitch, lineColour, fillColour);
}

// The order builds the band: the offset shape in white, the frame's shape in the fill colour over
// it, then the line along the offset. The frame's own line is left to the caller.
void QVRulerFunction::DrawDoubleLineStraight(QVPageDocument *page, const QVRulerObject *object, const UCPointD *frame,
                                             const UCPointD *offset, int count, UCVOffscreen *image, int lineSwitch,
                                             uint32_t lineColour, uint32_t fillColour) const {
  Fill(image, Truncated(offset, count), 0xFFFFFFFFu, 0);
  Fill(image, Truncated(frame, count), fillColour, 0);
  DrawPolygonLine(page, object, offset, count, image, lineSwitch, lineColour, 1);
}

// Same layering as the straight version, but on sampled curves. If a curve has no pieces its
// sample list is empty, and both Fill and DrawPolygonLine pass over it.
void QVRulerFunction::DrawDoubleLineCurve(QVPageDocument *page, const QVRulerObject *object, const UCPointD *frame,
                                          const UCPointD *offset, int count, UCVOffscreen *image, int lineSwitch,
                                          uint32_t lineColour, uint32_t fillColour) const {
  const std::vector<UCPointD> inner = CurveSamples(object, frame, count);
  const std::vector<UCPointD> outer = CurveSamples(object, offset, count);
  Fill(image, Truncated(outer.data(), static_cast<int>(outer.size())), 0xFFFFFFFFu, 0);
  Fill(image, Truncated(inner.data(), static_cast<int>(inner.size())), fillColour, 0);
  DrawPolygonLine(page, object, outer.data(), static_cast<int>(outer.size()), image, lineSwitch, lineColour, 1);
}

// With an image the drawing goes there, and sampler and touched stay unused even if given. Without
// one, frame and offset are recorded as two strokes. A count below 1 must be turned away first, as
// the offset step would leave box unset.
void QVRulerFunction::DrawDoubleLine(QVPageDocument *page, const QVRulerObject *object, const UCPointD *frame,
                                     int count, UCVOffscreen *image, int lineSwitch, uint32_t lineColour,
                                     uint32_t fillColour, QVVectorizeV4 *sampler, UCRect &touched) const {
  if (count < 1 || (!image && !sampler)) return;
  const double resolution = image ? image->GetResolution() : sampler->GetDstLayer()->resolution;
  const int d = object->GetLineDitch().GetAsPixel(resolution);
  std::vector<UCPointD> offset(static_cast<size_t>(count));
  UCRect box;
  GetDoubleLinePoint(frame, count, d, 1, offset.data(), box);
  if (!image) {
    DrawSingleLine(object, frame, count, 0, sampler, touched);
    DrawSingleLine(object, offset.data(), count, 0, sampler, touched);
    return;
  }
  // The line reaches beyond the offset points, so the box grows by lineSwitch: 100 to 201 with 3
  // becomes 97 to 204. Clipping to the image then keeps the pixel loops within valid coordinates.
  box.InflateRect(lineSwitch, lineSwitch);
  box.IntersectRect(box, UCRect(0, 0, image->GetWidth(), image->GetHeight()));
  // The band is drawn on a separate image so that it can be merged pixel by pixel. This method
  // owns that image and must delete it on the error path as well.
  UCVOffscreen *temp = image->CreateSameSizeOffscr();
  try {
    DrawDoubleLine(page, object, frame, offset.data(), count, temp, lineSwitch, lineColour, fillColour);
    if (!box.IsRectEmpty()) {
      UCVOffscreenAutoLock src(temp, 0), dst(image, 1);
      if (image->GetBitCount() == 2) {
        // Four pixels a byte: what is white stays, transparent pixels of the band change nothing.
        const int left = box.left & ~3;
        for (int y = box.top; y < box.bottom; ++y) {
          for (int x = left; x < box.right;) {
            if (!temp->GetBlockExist(x, y)) {
              // Jumps to the start of the next block, which works for a block size that is a power
              // of two. With blocks of 64, x = 70 gives 127 + 1 = 128.
              x = (x | (UCVOffscreen::kBlockSize - 1)) + 1;
              continue;
            }
            int n = 0, m = 0;
            const unsigned char *from = temp->GetSpan(x, y, n);
            unsigned char *to = image->GetSpan(x, y, m);
            // The two spans can differ in length, so only the stretch covered by both and by the
            // box is merged.
            n = std::min({n, m, box.right - x});
            if (!from || !to || n <= 0) {
              x = (x | (UCVOffscreen::kBlockSize - 1)) + 1;
              continue;
            }
            for (int i = 0; i < n; i += 4) {
              const unsigned char s = from[i >> 2];
              unsigned char t = to[i >> 2];
              for (int k = 0; k < 4 && i + k < n; ++k) {
                // The leftmost pixel sits in the top two bits: k = 0 to 3 gives shifts 6, 4, 2 and
                // 0. For k = 1 the mask clears 0x30 and leaves the other three pixels alone.
                const int shift = 6 - 2 * k;
                const int sp = (s >> shift) & 3, tp = (t >> shift) & 3;
                if (tp == UCVOffscreen::cbWhite2Bit || sp == UCVOffscreen::cbTransmit2Bit) continue;
                t = static_cast<unsigned char>((t & ~(3 << shift)) | (sp << shift));
              }
              to[i >> 2] = t;
            }
            x += n;
          }
        }
      } else if (image->GetBitCount() >= 8 && temp->GetBitCount() == image->GetBitCount()) {
        const int bytes = image->GetBitCount() / 8;
        for (int y = box.top; y < box.bottom; ++y) {
          for (int x = box.left; x < box.right;) {
            // Both lengths start at 0, so a block absent from the source makes the minimum 0 and
            // is skipped.
            int n = 0, m = 0;
            const unsigned char *from = temp->GetBlockExist(x, y) ? temp->GetSpan(x, y, n) : nullptr;
            unsigned char *to = from ? image->GetSpan(x, y, m) : nullptr;
            n = std::min({n, m, box.right - x});
            if (!from || !to || n <= 0) {
              x = (x | (UCVOffscreen::kBlockSize - 1)) + 1;
              continue;
            }
            // A source pixel whose bytes are all zero counts as empty and leaves the image as it
            // is; otherwise its bytes are copied together.
            for (int i = 0; i < n * bytes; i += bytes)
              if (std::any_of(from + i, from + i + bytes, [](unsigned char b) { return b != 0; }))
                std::copy(from + i, from + i + bytes, to + i);
            x += n;
          }
        }
      }
    }
    // Comes after the merge so that the frame's own fill and line lie over the band. It also runs
    // when the box is empty, that is, when the band falls outside the image.
    DrawSingleLine(page, object, frame, count, image, lineSwitch, lineColour, fillColour, 1);
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(temp);
    throw;
  }
  UCVOffscreen::DeleteOffscreen(temp);
}

// Fills the shape without drawing its line, hence the 0 for lineSwitch at the end. A fill colour
// with a zero top byte means there is nothing to do.
void QVRulerFunction::FillRulerObject(QVPageDocument *page, const QVRulerObject *object, UCVOffscreen *image,
                                      const UCPoint &origin, uint32_t lineColour, uint32_t fillColour) const {
  if (!image || (fillColour >> 24) == 0 || object->GetVertexCount() < 2) return;
  UCVOffscreenAutoLock lock(image, 1);
  const double resolution = image->GetResolution();
  const int width = object->GetLineWidth().GetAsPixel(resolution);
  if (object->GetType() == 10) {
    // The cast is unchecked and relies on type 10 being used for QVRulerCubicBezier objects alone.
    // This branch passes the line width as lineSwitch, so the line can be drawn as well.
    static_cast<const QVRulerCubicBezier *>(object)->DrawSingleLine(page, origin, resolution, image, width, lineColour,
                                                                    fillColour, 1);
    return;
  }
  std::vector<UCPointD> points;
  const int n = object->GetSkipPoints(width, origin, resolution, points);
  DrawSingleLine(page, object, points.data(), n, image, 0, lineColour, fillColour, 1);
}

// One pass of the sampler overload yields both the stroke and, when fill is set, the outline
// points for the polygon.
void QVRulerCubicBezier::DrawSingleLine(QVPageDocument *, const UCPoint &origin, double resolution, UCVOffscreen *image,
                                        int lineSwitch, uint32_t lineColour, uint32_t fillColour, int fill) const {
  if (!image) return;
  UCVOffscreenAutoLock lock(image, 1);
  StrokeTarget target(image);
  QVVectorizeV4 sampler;
  sampler.InitDrawRuler(&target.layer, lineColour);
  UCRect touched;
  std::vector<UCPoint> points;
  if ((lineColour >> 24) != 0) {
    DrawSingleLine(origin, resolution, 0, &sampler, touched, fill ? &points : nullptr);
  } else if (fill) {
    // Only the outline's points are wanted: a stroke of no width.
    auto *self = const_cast<QVRulerCubicBezier *>(this);
    const UCLength width = GetLineWidth();
    self->SetLineWidth(UCLength(0, width.GetUnit(), width.GetResolution()));
    try {
      DrawSingleLine(origin, resolution, 0, &sampler, touched, &points);
    } catch (...) {
      self->SetLineWidth(width);
      throw;
    }
    self->SetLineWidth(width);
  }
  // The stroke was recorded above but is rendered after the fill, so the line ends up on top.
  if (fill) Fill(image, points, fillColour, 1);
  if (lineSwitch > 0) target.RenderInto(image, touched);
}
