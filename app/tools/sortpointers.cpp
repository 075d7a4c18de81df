/*
 * Sorts pointers in place by selection.
 */
#include "app/tools/sortpointers.h"

#include <cstddef>
#include <utility>

void SortPointers(std::vector<void *> &items, SortPointersCompare keep) {
  // Adding to i rather than subtracting from size() keeps an empty vector from wrapping round.
  for (size_t i = 0; i + 1 < items.size(); ++i) {
    size_t best = i;
    for (size_t j = i + 1; j < items.size(); ++j)
      if (!keep(items[best], items[j])) best = j;
    if (best != i) std::swap(items[i], items[best]);
  }
}
