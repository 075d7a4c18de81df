// What a reader may ask for before it builds an image from a file: the memory one image may take, and
// a resolution that places the picture at a sensible size.
#pragma once

#include <cstdint>

// The most bytes one image may take: the free physical memory, at most 1 GiB.
uint64_t ucImageMemoryBudget();
// Another budget (for tests); 0 goes back to the free memory.
void ucSetImageMemoryBudget(uint64_t bytes);
// True when width x height pixels of bitCount bits fit the budget.
bool ucImageFitsBudget(int64_t width, int64_t height, int bitCount);

// A resolution in pixels per inch, or fallback when it is not one: below 1 or above 100,000 a picture
// would come in as a dot or as a wall.
double ucUsableResolution(double dpi, double fallback);
