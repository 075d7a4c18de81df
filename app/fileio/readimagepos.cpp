#include "app/fileio/readimagepos.h"

#include <string>

#include "app/shell/baseapp.h"
#include "common/pref/ucregkey.h"

namespace {

void LoadPoints(const char *section, UCPointD points[4]) {
  for (int i = 0; i < 4; ++i) points[i] = UCPointD(0, 0);
  const UCFilePath *root = GetAppSettingsFolder();
  UCRegKey reg;
  if (!root || !reg.Open(*root, (std::string("Data\\") + section).c_str(), UCRegKey::kRead)) return;
  for (int i = 0; i < 4; ++i) {
    tagPOINTD p{};
    if (reg.GetValue(p, (std::string(section) + std::to_string(i)).c_str())) points[i] = UCPointD(p.x, p.y);
  }
}

}  // namespace

void LoadReadImageImagePos(UCPointD points[4]) { LoadPoints("ReadImageImagePos", points); }

void LoadReadImageTemplatePos(UCPointD points[4]) { LoadPoints("ReadImageTemplatePos", points); }

void SetReadImageCornerPoints(const UCPoint *, int) {}
