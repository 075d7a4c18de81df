/*
 * Picks out the page entries with a nonzero error code and, separately, shows a list of names in
 * one alert, shortened by bytes to fit its text argument.
 */
#include "app/view/unreadlayers.h"

#include "common/base/ucalert.h"
#include "core/documents/qvpagedocument.h"

std::string JoinUnreadLayerNames(const std::vector<std::string> &names) {
  constexpr size_t kRoom = UC_ALERT_TEXT_SIZE - 1;
  static const std::string kSeparator = ", ", kMore = "...";
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string next = (out.empty() ? "" : kSeparator) + names[i];
    // Whole names only, so that a double-byte character is never cut.
    const size_t tail = i + 1 < names.size() ? kSeparator.size() + kMore.size() : 0;
    // Each name accepted before the last leaves five bytes free, so the ", ..." added below always
    // fits. With room for 20 and three 8-byte names, the second needs 8 + 10 + 5 = 23, so the list
    // ends after the first.
    if (out.size() + next.size() + tail > kRoom) {
      out += (out.empty() ? "" : kSeparator) + kMore;
      break;
    }
    out += next;
  }
  return out;
}

void AlertUnreadLayers(HWND owner, const std::vector<std::string> &names) {
  if (names.empty()) return;
  UCAlert alert;
  alert.SetAlertID(PAGE_ALERT_UNREAD_LAYERS, 0, JoinUnreadLayerNames(names).c_str());
  alert.doAlert(owner);
}

std::vector<std::string> UnreadEntryNames(const QVPageDocument &page) {
  std::vector<std::string> names;
  for (const QVPageDocument::KeptEntry &k : page.GetKeptEntries())
    if (k.error != 0) names.emplace_back(k.fileName.GetStr());
  return names;
}
