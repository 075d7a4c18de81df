// The alert that tells the person which layers of a page could not be read.
#pragma once

#include <string>
#include <vector>

#include "platform/ulw/ulwtypes.h"

class QVPageDocument;

// One argument: the names of the layers, as many as the alert's argument holds.
inline constexpr unsigned PAGE_ALERT_UNREAD_LAYERS = 0x828001F0u;

// Names (CP932) joined for the alert's argument; names that no longer fit end the list with "...".
std::string JoinUnreadLayerNames(const std::vector<std::string> &names);
void AlertUnreadLayers(HWND owner, const std::vector<std::string> &names);
// The file names of the page's entries that could not be read; none when all were.
std::vector<std::string> UnreadEntryNames(const QVPageDocument &page);
