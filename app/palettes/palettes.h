// The palettes of the main program that are still empty palettes of their kinds with the client size
// each wants, and the headers of those that have their content. Each palette's own content replaces its
// class here.
#pragma once

#include "app/materials/materialpalette.h"
#include "app/palettes/colorpalette.h"
#include "app/palettes/historypalette.h"
#include "app/palettes/layerpalette.h"
#include "app/palettes/propertyfilterview.h"
#include "app/palettes/propertytextview.h"
#include "app/palettes/propertypalette.h"
#include "app/palettes/tooloptionpalette.h"
#include "app/palettes/toolpalette.h"
#include "app/palettes/navigator.h"
#include "app/windows/palettewindow.h"
#include "common/memory/uctarray.h"
#include "common/path/ucfilepath.h"

// The palettes that answer commands join the application's command handlers while they live.
class CCommandPalette {
 protected:
  explicit CCommandPalette(CAppCommand *self);
  ~CCommandPalette();
  CCommandPalette(const CCommandPalette &) = delete;
  CCommandPalette &operator=(const CCommandPalette &) = delete;

 private:
  CAppCommand *m_self;
};


