// The program's command vocabulary: the main menu bar, the material palette's menu and the commands that
// exist only as shortcuts. Each names its commands persistently; shortcut files store those names.
#pragma once

#include "app/controls/menumap.h"

// The string id of the material menu's title when it is shown beside the menu bar.
inline constexpr int32_t MATERIAL_MENU_TITLE_ID = 4700;

class CAppMenuMap : public CMenuMap {
 public:
  CAppMenuMap();
  ~CAppMenuMap() override;
};

class CMaterialMenuMap : public CMenuMap {
 public:
  CMaterialMenuMap();
  ~CMaterialMenuMap() override;
};

class CShortcutMenuMap : public CMenuMap {
 public:
  CShortcutMenuMap();
  ~CShortcutMenuMap() override;
};
