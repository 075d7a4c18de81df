/*
 * Checks ulwDoubleValueCheck against a fake dialog item: ItemText serves g_itemText and WriteItem
 * records into g_written, so each case sets the text, makes one call and compares answer, value
 * and written text together.
 */
#include "platform/ulw/uldialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

namespace {

std::string g_itemText, g_written;

int ItemText(HWND, int, char *buffer, int size) {
  std::strncpy(buffer, g_itemText.c_str(), static_cast<size_t>(size));
  return static_cast<int>(g_itemText.size());
}
void WriteItem(HWND, int, const char *text) { g_written = text; }

TEST(UlDialog, AnItemIsReadInItsRangeAndWrittenBackCorrected) {
  ulSetDialogTextProcs(ItemText, WriteItem);
  struct Case {
    const char *typed;
    int valid;
    double value;
    const char *written;
  } cases[] = {
      {"350", 1, 350, "350.0"}, {" 72.26dpi", 1, 72.26, "72.3"}, {"5000", 1, 2400, "2400.0"},
      {"10", 1, 72, "72.0"},    {"", 0, -1, "untouched"},         {"dpi", 0, -1, "untouched"},
      {"nan", 0, -1, "untouched"},
  };
  for (const Case &c : cases) {
    g_itemText = c.typed;
    g_written = "untouched";
    double value = -1;
    // make_tuple takes its arguments by reference and copies them once inside, so value and
    // g_written are read after the call has changed them, whatever order the arguments are
    // evaluated in.
    EXPECT_EQ(std::make_tuple(ulwDoubleValueCheck(nullptr, 1082, 72, 2400, "%.1f", &value), value, g_written),
              std::make_tuple(c.valid, c.value, std::string(c.written)))
        << c.typed;
  }
  ulSetDialogTextProcs(nullptr, nullptr);
  g_itemText = "300";
  double value = -1;
  EXPECT_EQ(ulwDoubleValueCheck(nullptr, 1082, 72, 2400, "%.1f", &value), 0) << "no window system: nothing to read";
}

}  // namespace
