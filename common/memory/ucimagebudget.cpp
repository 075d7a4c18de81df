/*
 * Limits image sizes by the physical memory available, capped at 1 GiB, and replaces unusable
 * resolutions.
 */
#include "common/memory/ucimagebudget.h"

#include <algorithm>
#include <cmath>

#include "platform/win/winbase.h"

namespace {

constexpr uint64_t kLargestImage = uint64_t{1} << 30;
constexpr double kLowestDpi = 1, kHighestDpi = 100000;

uint64_t &BudgetOverride() {
  static uint64_t budget = 0;
  return budget;
}

}  // namespace

uint64_t ucImageMemoryBudget() {
  // An override of 0 means none is set, so passing 0 to the setter restores the measured budget.
  if (BudgetOverride()) return BudgetOverride();
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  const uint64_t available = GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : kLargestImage;
  return std::min<uint64_t>(available, kLargestImage);
}

void ucSetImageMemoryBudget(uint64_t bytes) { BudgetOverride() = bytes; }

bool ucImageFitsBudget(int64_t width, int64_t height, int bitCount) {
  if (width < 0 || height < 0 || bitCount < 1) return false;
  // Rows round up to whole bytes: 10 pixels of 1 bit take 2. Working in double keeps huge
  // dimensions from overflowing an integer product.
  const double bytes = std::ceil(double(width) * std::max(bitCount, 1) / 8) * double(height);
  return bytes <= double(ucImageMemoryBudget());
}

double ucUsableResolution(double dpi, double fallback) {
  return std::isfinite(dpi) && dpi >= kLowestDpi && dpi <= kHighestDpi ? dpi : fallback;
}
