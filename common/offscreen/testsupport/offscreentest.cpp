/*
 * Turns a thrown UCException into its error code and an image into text rows that tests can
 * compare.
 */
#include "common/offscreen/testsupport/offscreentest.h"

#include "common/base/ucexception.h"

int ErrorOf(const std::function<void()> &fn) {
  try {
    // Exceptions of other types pass on to the caller.
    fn();
  } catch (const UCException &e) {
    return e.GetErrorCode();
  }
  return 0;
}

std::vector<std::string> Picture(UCOffscreen &image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.GetHeight(); ++y) {
    std::string row;
    for (int x = 0; x < image.GetWidth(); ++x) row += image.Get1BitPixel(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}
