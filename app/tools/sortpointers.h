// The selection sort the tool lists use over arrays of pointers.
#pragma once

#include <vector>

// keep (best so far, candidate): non-zero keeps the best so far in front of the candidate.
using SortPointersCompare = int (*)(const void *best, const void *candidate);
void SortPointers(std::vector<void *> &items, SortPointersCompare keep);
