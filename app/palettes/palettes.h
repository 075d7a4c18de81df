// The palettes of the main program that are still empty palettes of their kinds with the client size
// each wants, and the headers of those that have their content. Each palette's own content replaces its
// class here.
#pragma once

#include "app/palettes/colorpalette.h"
#include "app/palettes/historypalette.h"
#include "app/palettes/layerpalette.h"
#include "app/palettes/propertyfilterview.h"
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

class CMaterialPalette : public CPaletteWindow, private CCommandPalette {
 public:
  CMaterialPalette() : CPaletteWindow(PALETTE_MATERIAL), CCommandPalette(this) {}
  SIZE GetPreferredSize() const override { return SIZE{320, 260}; }
  // The page file (with its layer folder) kept as the material `name` in the library's page backup
  // folder; nothing when the file is missing. Needs nothing of an open palette.
  static void StorePageBackup(const UCFilePath &pagePath, const char *name);
  // The material folders changed on disk: the tree is read again at its selected item.
  void RefreshTree() {
    ++m_treeRefreshes;
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  }
  int32_t GetTreeRefreshCount() const { return m_treeRefreshes; }

 private:
  int32_t m_treeRefreshes = 0;
};

