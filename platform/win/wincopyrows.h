#pragma once
// Ours, beside the blits: the rows of the large unscaled copies the calling thread makes may be shared
// out. share(count, piece) calls piece(i) once for every i below count, from any threads, and returns
// when all have run; an empty function copies on the calling thread again.
#include <functional>

void winShareCopyRows(std::function<void(int, const std::function<void(int)> &)> share);
