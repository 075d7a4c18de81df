// The list of a tool's parameter sets: name, creation date and a picture (the tool's icon, the set's
// thumbnail or a preview), sorted by name or date, in the list's views or a stroke view of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/controls/listcommands.h"
#include "app/controls/menumap.h"
#include "app/controls/thumbnaillist.h"
#include "common/bitmap/ucbitmap.h"
#include "common/time/uctime.h"

class CMenu;
class CTool;
class CToolParam;
class CToolParamGroup;

// The stroke view; display kinds.
enum : int { TOOLLIST_STROKE_VIEW = 4096, TOOLLIST_PREVIEWS = 1, TOOLLIST_ICONS = 2 };
// Options: the display kinds and the stroke view are offered.
enum : int { TOOLLIST_OFFER_KINDS = 0x1, TOOLLIST_OFFER_STROKE = 0x2 };

class CToolListMenuMap : public CMenuMap {
 public:
  CToolListMenuMap();
  ~CToolListMenuMap() override;
};

class CToolListCtrl : public CThumbnailListCtrl {
 public:
  static constexpr const char *kClassName = "CToolListCtrl";
  struct ToolListItem {
    CToolParam *param = nullptr;
    std::unique_ptr<UCBitmap> image;
    int32_t imageMode = 0;
    int32_t imageKind = 0;
    UCTime created;
  };

  CToolListCtrl() = default;
  ~CToolListCtrl() override;

  int GetCount() override { return static_cast<int>(m_items.size()); }
  bool GetItemText(UCString &text, int index) override;
  bool GetItemHelp(UCString &text, int index) override;
  void GetLayout(LAYOUTINFO &layout, const RECT *listRect, const RECT *clientRect) override;
  void Sort() override;
  void DrawItemImage(UCGdi *gdi, const RECT &rect, int index) override;
  void OnContextMenu(int sx, int sy, int flags) override;
  virtual int OnCommand(int id);

  void SetTools(const CToolParamGroup &group);
  void Clear();
  void SetDisplayKind(int kind, int redraw);
  int GetDisplayKind() const { return m_displayKind; }
  int MakeContextMenu(CMenu &menu) const;
  const ToolListItem &GetItem(int index) const { return m_items[static_cast<size_t>(index)]; }
  // How many cell pictures were drawn anew.
  int GetPicturesMade() const { return m_picturesMade; }

  int32_t m_options = 0;

 protected:
  void DrawItem(UCGdi *gdi, const RECT &cell, CToolParam *param);
  void FillCreated(ToolListItem &item);

  std::vector<ToolListItem> m_items;
  CTool *m_owner = nullptr;  // the group's tool, whose icon the variants share
  int32_t m_displayKind = TOOLLIST_ICONS;
  int32_t m_picturesMade = 0;
};
