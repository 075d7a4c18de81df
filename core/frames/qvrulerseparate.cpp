// Separating a panel into a grid of smaller panels with gutters, by cuts along infinite lines.
#include <memory>
#include <vector>

#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/frames/qvrulerfunction.h"

namespace {
// A gap of zero or less becomes 0.01 mm, about 4 units, so a gutter never has zero or negative
// width.
double Positive(double mm) { return mm <= 0 ? 0.01 : mm; }
// At 9600 units to the inch, 3 mm come to about 1134 units.
double Units(double mm) { return UCLength(Positive(mm), 2, 9600).GetAsPixel(9600); }
}  // namespace

// Selected frames take precedence. Without a selection the choice must be plain: the only frame,
// or both of two on a page whose structure is not 1. Otherwise the list is empty and nothing is
// separated. A null page counts as a single one.
std::vector<QVRulerObject *> QVRulerFunction::ChosenFrames(QVPageDocument *page) const {
  std::vector<QVRulerObject *> frames;
  const int n = GetRulerCount();
  for (int i = 0; i < n; ++i)
    if (GetRulerObject(i)->IsSelected() == 1) frames.push_back(GetRulerObject(i));
  if (!frames.empty()) return frames;
  const bool spread = page && page->GetPageInfo()->GetStructure() != 1;
  if (n == 1 || (n == 2 && spread))
    for (int i = 0; i < n; ++i) frames.push_back(GetRulerObject(i));
  return frames;
}

// Applies the lines one after another to the growing set of pieces. pieces holds the current
// parts, made owns the new ones until the end, and cut lists those that were divided. The frame
// stays in the database throughout, so if no line cuts it, 0 is returned and nothing has changed.
int QVRulerFunction::ApplyCuts(QVRulerObject *frame, const std::vector<std::pair<UCPointD, UCPointD>> &lines) {
  std::vector<QVRulerObject *> pieces{frame};
  std::vector<std::unique_ptr<QVRulerObject>> made;
  std::vector<QVRulerObject *> cut;
  pieces.reserve(256);
  for (const auto &[from, to] : lines) {
    UCTArray<UCPointD> line;
    line.Add(from);
    line.Add(to);
    // After a cut i stays put, because erase moves the next piece into its place. The two halves
    // join the end and meet the same line again, so the loop ends only once CutRulerMain reports
    // no further cut.
    for (size_t i = 0; i < pieces.size();) {
      QVRulerObject *a = nullptr, *b = nullptr;
      const int done = CutRulerMain(pieces[i], line, &a, &b, 0, nullptr);
      // Taking ownership at once frees whatever a failed cut may have handed back.
      std::unique_ptr<QVRulerObject> first(a), second(b);
      if (done != 1) {
        ++i;
        continue;
      }
      pieces.push_back(first.get());
      pieces.push_back(second.get());
      made.push_back(std::move(first));
      made.push_back(std::move(second));
      // This must come before the erase, after which pieces[i] is a different piece.
      cut.push_back(pieces[i]);
      pieces.erase(pieces.begin() + static_cast<long>(i));
    }
  }
  if (cut.empty()) return 0;
  for (auto &piece : made) {
    // Only final pieces reach the database. In a 2 x 2 grid one cut gives two halves and the next
    // gives four quarters: the quarters are added, the halves deleted.
    QVRulerObject *p = piece.release();
    bool kept = false;
    for (QVRulerObject *q : pieces) kept = kept || q == p;
    if (kept)
      AddRulerObject(p);
    else
      delete p;
  }
  QVRulerDataBase *db = m_ruler->GetDataBase();
  for (QVRulerObject *c : cut) {
    // Pointers to deleted pieces are still in cut, so they may be compared here but not followed.
    if (c != frame) continue;  // made pieces were freed above
    if (db->IndexOf(c) >= 0) {
      // The frame leaves the database before it is deleted, and the extent is worked out again
      // without it.
      db->RemoveObject(db->IndexOf(c));
      CalcRulerExtent();
    }
    delete c;
  }
  return 1;
}

int QVRulerFunction::SeparateRuler(QVPageDocument *page, int columns, int rows, int parallel) {
  if (!m_ruler) return 0;
  // The list is collected before the first cut, because cutting adds and removes rulers in the
  // database.
  const std::vector<QVRulerObject *> frames = ChosenFrames(page);
  const QVMain *main = QVMain::GetMain();
  // Both gaps are in millimetres, 3 and 5 when there is no QVMain. They must be set before the
  // loop, since the separating methods read them.
  m_horzGap = main ? main->m_horzFrameGap.GetAs(2) : 3;
  m_vertGap = main ? main->m_vertFrameGap.GetAs(2) : 5;
  int result = 0;
  for (QVRulerObject *frame : frames) {
    if (parallel == 1) {
      if (SeparateRulerParallel(frame, columns, rows) == 1) result = 1;
    } else {
      SeparateRulerRightAngle(page, frame, columns, rows);
      result = 1;
    }
  }
  return result;
}

int QVRulerFunction::SeparateRulerParallel(QVRulerObject *frame, int columns, int rows) {
  if (!frame || frame->GetVertexCount() != 4 || !IsRulerConvex(frame, nullptr)) return 0;
  const double gx = Units(m_horzGap), gy = Units(m_vertGap);
  const UCPointD v0 = frame->GetPoint(0), v1 = frame->GetPoint(1), v2 = frame->GetPoint(2), v3 = frame->GetPoint(3);
  // For three parts of 9600 with a gap of 1134, a part is (9600 - 2268) / 3 = 2444 and the step is
  // 2444 + 567 = 3011. For two parts the gap cancels out, and the cut joins the middles of the
  // sides.
  auto step = [&](const UCPointD &d, int n) {
    return UCPointD(gx / 2 + (d.x - gx * (n - 1)) / n, gy / 2 + (d.y - gy * (n - 1)) / n);
  };
  std::vector<std::pair<UCPointD, UCPointD>> lines;
  auto cuts = [&](const UCPointD &a, const UCPointD &b, const UCPointD &s1, const UCPointD &s2, int n) {
    for (int k = 1; k < n; ++k) {
      // Each further line adds half a gap to its steps: the second lies at 2 x 3011 + 567 = 6589,
      // the middle of the second gutter.
      const double ox = (k - 1) * gx / 2, oy = (k - 1) * gy / 2;
      lines.emplace_back(UCPointD(a.x + ox + k * s1.x, a.y + oy + k * s1.y),
                         UCPointD(b.x + ox + k * s2.x, b.y + oy + k * s2.y));
    }
  };
  if (rows >= 2)
    cuts(v0, v1, step(UCPointD(v3.x - v0.x, v3.y - v0.y), rows), step(UCPointD(v2.x - v1.x, v2.y - v1.y), rows), rows);
  cuts(v0, v3, step(UCPointD(v1.x - v0.x, v1.y - v0.y), columns), step(UCPointD(v2.x - v3.x, v2.y - v3.y), columns),
       columns);
  return ApplyCuts(frame, lines);
}

int QVRulerFunction::SeparateRulerRightAngle(QVPageDocument *page, QVRulerObject *frame, int columns, int rows) {
  if (!frame) return 0;
  const double gx = Units(m_horzGap), gy = Units(m_vertGap);
  const UCRectD r = frame->GetBoundingBox();
  // The lines run across the whole page, or to the far edge of the box when there is no page, so
  // they reach past slanted sides.
  const double w = page ? page->GetWidth().GetAsPixel(9600) : r.right, h = page ? page->GetHeight().GetAsPixel(9600) : r.bottom;
  std::vector<std::pair<UCPointD, UCPointD>> lines;
  if (rows >= 2) {
    const double v = (r.Height() - gy * (rows - 1)) / rows + gy / 2;
    for (int k = 1; k <= rows; ++k) {
      // The last line, k = rows, comes out half a gap below the box, so it leaves the last row
      // whole: for two rows the lines lie at half the height and at the height plus gy / 2.
      const double y = r.top + k * v + (k - 1) * gy / 2;
      lines.emplace_back(UCPointD(0, y), UCPointD(w, y));
    }
  }
  if (rows < 2 || columns > 1) {
    const double u = (r.Width() - gx * (columns - 1)) / columns + gx / 2;
    for (int k = 1; k <= columns; ++k) {
      const double x = r.left + k * u + (k - 1) * gx / 2;
      lines.emplace_back(UCPointD(x, 0), UCPointD(x, h));
    }
  }
  return ApplyCuts(frame, lines);
}
