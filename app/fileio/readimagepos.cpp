/*
 * Keeps four corner points for each of two placements, image and template, in the settings folder,
 * and moves the placement under way to given corners. The public load and save calls differ only
 * in the section name, which also begins each value's name, as in ReadImageImagePos0 to
 * ReadImageImagePos3.
 */
#include "app/fileio/readimagepos.h"

#include <string>

#include "app/shell/baseapp.h"
#include "app/view/readimageinfo.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/pref/ucregkey.h"

namespace {

void LoadPoints(const char *section, UCPointD points[4]) {
  // Zeroed first, so a missing folder, section or single value leaves zeros there and not whatever
  // the caller's array held.
  for (int i = 0; i < 4; ++i) points[i] = UCPointD(0, 0);
  const UCFilePath *root = GetAppSettingsFolder();
  UCRegKey reg;
  if (!root || !reg.Open(*root, (std::string("Data\\") + section).c_str(), UCRegKey::kRead)) return;
  for (int i = 0; i < 4; ++i) {
    tagPOINTD p{};
    if (reg.GetValue(p, (std::string(section) + std::to_string(i)).c_str())) points[i] = UCPointD(p.x, p.y);
  }
}

void SavePoints(const char *section, const UCPointD points[4]) {
  const UCFilePath *root = GetAppSettingsFolder();
  UCRegKey reg;
  if (!root || !reg.Open(*root, (std::string("Data\\") + section).c_str(), UCRegKey::kWrite)) return;
  for (int i = 0; i < 4; ++i)
    reg.SetValue(tagPOINTD{points[i].x, points[i].y}, (std::string(section) + std::to_string(i)).c_str());
  reg.Close();
}

}  // namespace

void LoadReadImageImagePos(UCPointD points[4]) { LoadPoints("ReadImageImagePos", points); }

void LoadReadImageTemplatePos(UCPointD points[4]) { LoadPoints("ReadImageTemplatePos", points); }

void SaveReadImageImagePos(const UCPointD points[4]) { SavePoints("ReadImageImagePos", points); }

void SaveReadImageTemplatePos(const UCPointD points[4]) { SavePoints("ReadImageTemplatePos", points); }

int SetReadImageCornerPoints(const UCPoint points[4], int redraw) {
  CPageWindow *window = GetActivePageWindow();
  CPageDocHandler *handler = window ? window->GetPageDocHandler() : nullptr;
  CReadImageInfo *info = handler ? handler->GetReadImageInfo() : nullptr;
  // The handler may have an info whose transform is missing; both are needed before the corners
  // can be moved.
  if (!info || !info->Transform()) return 0;
  info->PlaceOnCorners(points, redraw);
  return 1;
}
