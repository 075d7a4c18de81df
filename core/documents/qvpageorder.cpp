// The reading order of a page's panels.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/documents/qvpagedocument.h"

// A greedy walk: it starts at the panel nearest the starting corner, then from each chosen panel
// weighs one candidate beside it against one further down. Indices go to the end of out, which is
// not cleared, and an empty rectangle leaves none.
void QVPageDocument::OrderFramePosition(const UCTArray<UCRect> &rects, UCTArray<unsigned char> &out,
                                        int32_t mode) const {
  const int count = rects.GetSize();
  // Indices are stored as bytes: beyond 256 rectangles they would alias.
  if (count == 0 || count > 256) return;
  if (mode < 0 || mode > 3) mode = 0;
  const bool rightToLeft = mode <= 1;
  const bool preferNextRow = mode == 1 || mode == 3;
  const int32_t W = GetWidthAsPixel();

  std::vector<int> order;
  for (int i = 0; i < count; ++i)
    if (!rects[i].IsRectEmpty()) order.push_back(i);
  if (order.empty()) return;
  // Distance from the page's top right corner, or top left when reading left to right. With W at
  // 620, UCRect(310, 0, 610, 300) scores 0 + 620 - 610 = 10. The stable sort keeps equal scores in
  // index order.
  const auto key = [&](int i) {
    const UCRect &r = rects[i];
    return rightToLeft ? r.top + W - r.right : r.top + r.left;
  };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });

  // Membership looks only at what this call appended, as ints.
  std::vector<bool> taken(count, false);
  const auto append = [&](int i) {
    taken[i] = true;
    out.Add(static_cast<unsigned char>(i));
  };
  int r = order[0];
  append(r);
  for (size_t done = 1, pass = 0; done < order.size(); ++done, ++pass) {
    const UCRect &R = rects[r];
    int e = -1, n = -1;
    int32_t eScore = 0, nScore = 0;
    for (int c : order) {
      if (taken[c]) continue;
      const UCRect &C = rects[c];
      // A panel counts as beside R if it starts above R's bottom and ends less than 300 below it.
      if (C.bottom < R.bottom + 300 && C.top < R.bottom) {
        const int32_t s = (rightToLeft ? std::abs(R.left - C.right) : std::abs(R.right - C.left)) + (C.top - R.top);
        if (e < 0 || s < eScore) {
          e = c;
          eScore = s;
        }
      }
      if (rightToLeft ? C.right > R.left : C.left < R.right) {
        const int32_t s = std::abs(R.bottom - C.top) + C.bottom +
                          (rightToLeft ? 2 * W - C.left - C.right : C.left + C.right);
        if (n < 0 || s < nScore) {
          n = c;
          nScore = s;
        }
      }
    }
    int next = -1;
    if (e >= 0 && n >= 0 && e != n) {
      const UCRect &E = rects[e], &N = rects[n];
      const int32_t bottom = pass == 0 || r == 0 ? 0 : R.bottom;
      const int32_t d = std::max(bottom - N.top, 0);
      // In a 2 by 2 grid, mode 0 starts top right with e top left and n bottom right: 300 >= 310
      // fails, so the row is finished first.
      const bool bottomTest = E.bottom >= N.top - d;
      if (preferNextRow) {
        next = n;
      } else if (mode == 0 && E.right >= N.left && R.right + 300 <= N.right) {
        next = e;
      } else if (mode == 2 && E.left <= N.right && R.left - 300 >= N.left) {
        next = e;
      } else {
        next = bottomTest ? n : e;
      }
    } else if (e >= 0 || n >= 0) {
      next = e >= 0 ? e : n;
    } else {
      // A panel wholly past R and far below fits neither search. Taking the first one left in
      // sorted order keeps each pass appending one index.
      for (int c : order)
        if (!taken[c]) {
          next = c;
          break;
        }
    }
    append(next);
    r = next;
  }
}
