// The program's command vocabulary: the main menu bar, the material palette's menu and the commands that
// exist only as shortcuts. Each names its commands persistently; shortcut files store those names.
#pragma once

#include "app/controls/menumap.h"

// The string id of the material menu's title when it is shown beside the menu bar.
inline constexpr int32_t MATERIAL_MENU_TITLE_ID = 4700;

// A map whose tree is fixed data, built whole by the constructor and deleted with the map.
class CFixedMenuMap : public CMenuMap {
 public:
  ~CFixedMenuMap() override;

 protected:
  CFixedMenuMap() = default;
};

class CAppMenuMap : public CFixedMenuMap {
 public:
  CAppMenuMap();
};

class CMaterialMenuMap : public CFixedMenuMap {
 public:
  CMaterialMenuMap();
};

class CShortcutMenuMap : public CFixedMenuMap {
 public:
  CShortcutMenuMap();
};
