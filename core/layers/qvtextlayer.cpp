#include "core/layers/qvtextlayer.h"

#include <algorithm>
#include <string>

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_TEXT, qvMakeLayer<QVTextLayer>);
}  // namespace

void QVText::SetString(const char *text) {
  string = text ? text : "";
  words.clear();
  const std::string s(string);
  size_t i = 0;
  while (i < s.size()) {
    const size_t start = s.find_first_not_of(" \t\r\n", i);
    if (start == std::string::npos) break;
    const size_t end = std::min(s.find_first_of(" \t\r\n", start), s.size());
    words.emplace_back(UCWideString(s.substr(start, end - start).c_str()), 0);
    i = end;
  }
}
