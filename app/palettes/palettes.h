// The palettes of the main program that are still empty palettes of their kinds with the client size
// each wants, and the headers of those that have their content. Each palette's own content replaces its
// class here.
#pragma once

#include "app/palettes/colorpalette.h"
#include "app/palettes/historypalette.h"
#include "app/palettes/layerpalette.h"
#include "app/palettes/propertyfilterview.h"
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

class CPropertyPalette : public CPaletteWindow, private CCommandPalette {
 public:
  CPropertyPalette() : CPaletteWindow(PALETTE_PROPERTY), CCommandPalette(this) {}
  SIZE GetPreferredSize() const override { return SIZE{200, 180}; }

  // Until the property views come, the palette keeps only which views it offers for the current layer
  // and which one it shows.
  const UCTArray<int32_t> &GetViewKinds() const { return m_viewKinds; }
  void SetViewKinds(const UCTArray<int32_t> &kinds) { m_viewKinds = kinds; }
  int32_t GetCurrentViewKind() const { return m_currentKind; }
  void SelectViewByKind(int32_t kind) { m_currentKind = kind; }
  void Show() { ++m_shown; }
  int32_t GetShownCount() const { return m_shown; }
  void Update(int hint, void *param) override {
    ++m_updates;
    CPaletteWindow::Update(hint, param);
  }
  int32_t GetUpdateCount() const { return m_updates; }
  // The material view's item until that view comes: its path, and whether it came installed.
  void SetMaterialItem(const UCFilePath &path, int installed) {
    m_materialPath = path;
    m_materialInstalled = installed;
  }
  const UCFilePath &GetMaterialItemPath() const { return m_materialPath; }
  int IsMaterialItemInstalled() const { return m_materialInstalled; }
  // The view shown: the filter view on the filter kinds, none on the others until their views come.
  CPropertyView *GetCurrentView() {
    if (!CPropertyFilterView::IsFilterKind(m_currentKind)) return nullptr;
    m_filterView.SetKind(m_currentKind);
    return &m_filterView;
  }

 private:
  CPropertyFilterView m_filterView;
  UCTArray<int32_t> m_viewKinds;
  int32_t m_currentKind = 0;
  int32_t m_shown = 0;
  int32_t m_updates = 0;
  UCFilePath m_materialPath;
  int32_t m_materialInstalled = 0;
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

