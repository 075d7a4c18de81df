// The page's context menus: with a selection, without one, and while text is typed into the page.
#pragma once

#include "app/controls/menumap.h"

class CPageMenuMap : public CMenuMap {
 public:
  CPageMenuMap();
  ~CPageMenuMap() override;
};

class CPageNoSelectMenuMap : public CMenuMap {
 public:
  CPageNoSelectMenuMap();
  ~CPageNoSelectMenuMap() override;
};

class CPageInlineTextMenuMap : public CMenuMap {
 public:
  CPageInlineTextMenuMap();
  ~CPageInlineTextMenuMap() override;
};
