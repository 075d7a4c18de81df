// The list of the font popup: one row per font, shown as names, as each name in its own face, or as a
// sample text in each face, chosen from its context menu.
#pragma once

#include <cstdint>
#include <vector>

#include "app/controls/menumap.h"
#include "app/controls/thumbnaillist.h"
#include "common/string/ucwidestring.h"

class CMenu;

// View modes of the font list.
enum : int { FONTLIST_NAMES = 1, FONTLIST_NAMES_IN_FONT = 2, FONTLIST_TEXT_IN_FONT = 3 };

class CFontListMenuMap : public CMenuMap {
 public:
  CFontListMenuMap();
  ~CFontListMenuMap() override;
};

class CFontListCtrl : public CThumbnailListCtrl {
 public:
  static constexpr const char *kClassName = "CFontListCtrl";
  struct FONTINFO {
    UCString name;
    UCWideString text;
  };
  struct PatternListItem {
    UCString name;
    UCWideString text;
    int32_t type = 0;
  };

  CFontListCtrl() = default;

  int GetCount() override { return static_cast<int>(m_rows.size()) + (m_hasLead ? 1 : 0); }
  bool GetItemHelp(UCString &text, int index) override;
  void GetLayout(LAYOUTINFO &layout, const RECT *listRect, const RECT *clientRect) override;
  void Draw(UCGdi *gdi, const RECT *rect) override;
  void DrawItemImage(UCGdi *, const RECT &, int) override {}
  void OnContextMenu(int sx, int sy, int flags) override;

  virtual int OnCommand(int id);
  virtual const PatternListItem *GetItem(int index) const;

  void SetFonts(const std::vector<FONTINFO> &fonts);
  void SelectFont(const char *name);
  int GetSelectedFont(FONTINFO &record) const;
  // The context menu with the current view's item checked; the caller tracks it.
  int MakeContextMenu(CMenu &menu) const;

  PatternListItem m_lead;
  int32_t m_hasLead = 0;

 protected:
  std::vector<PatternListItem> m_rows;
};
