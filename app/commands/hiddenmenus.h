// The menu trees of the commands that no menu bar shows: the four submenus of the layer-creation
// commands, and the commands that only palettes, shortcuts and other code send.
#pragma once

#include "app/shell/appmenumap.h"

class CLayerNewBitmapMenuMap : public CFixedMenuMap {
 public:
  CLayerNewBitmapMenuMap();
};

class CLayerNewSelectMenuMap : public CFixedMenuMap {
 public:
  CLayerNewSelectMenuMap();
};

class CLayerNewRulerMenuMap : public CFixedMenuMap {
 public:
  CLayerNewRulerMenuMap();
};

class CLayerNewGuideMenuMap : public CFixedMenuMap {
 public:
  CLayerNewGuideMenuMap();
};

class CDummyMenuMap : public CFixedMenuMap {
 public:
  CDummyMenuMap();
};
