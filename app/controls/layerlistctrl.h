// The list of the layer popups: layers or layer materials with a name, a thumbnail and a date, in the
// text, thumbnail or list views, sorted by name or date either way. Thumbnails are made while painting,
// a few per paint, and kept until the view changes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/controls/listcommands.h"
#include "app/controls/menumap.h"
#include "app/controls/thumbnaillist.h"
#include "common/bitmap/ucbitmap.h"
#include "common/path/ucfilepath.h"
#include "common/time/uctime.h"

class CMenu;
class UCVOffscreen;


class CLayerListMenuMap : public CMenuMap {
 public:
  CLayerListMenuMap();
  ~CLayerListMenuMap() override;
};

class CLayerListCtrl : public CThumbnailListCtrl {
 public:
  static constexpr const char *kClassName = "CLayerListCtrl";
  struct LAYERFILEINFO {
    UCString name;
    UCFilePath path;
    UCFilePath secondPath;
    UCVOffscreen *image = nullptr;
  };
  struct PatternListItem {
    PatternListItem();
    ~PatternListItem();
    PatternListItem(const PatternListItem &) = delete;
    PatternListItem &operator=(const PatternListItem &) = delete;
    UCString name;
    UCFilePath path;
    UCFilePath secondPath;
    UCVOffscreen *image = nullptr;
    std::unique_ptr<UCBitmap> thumbnail;
    int32_t thumbnailMode = 0;
    UCTime date;
    bool ownsImage = true;
  };

  CLayerListCtrl();
  ~CLayerListCtrl() override;

  int GetCount() override { return static_cast<int>(m_rows.size()) + (m_hasLead ? 1 : 0); }
  bool GetItemText(UCString &text, int index) override;
  bool GetItemHelp(UCString &text, int index) override;
  void Sort() override;
  void DrawItemImage(UCGdi *gdi, const RECT &rect, int index) override;
  void OnContextMenu(int sx, int sy, int flags) override;
  virtual int OnCommand(int id);

  void ClearItems();
  // The list takes the records' images over.
  void SetItems(const std::vector<LAYERFILEINFO> &records);
  int GetSelectedInfo(LAYERFILEINFO &record) const;
  int MakeContextMenu(CMenu &menu) const;
  PatternListItem *GetEntry(int index) const;
  // 1 when made or kept, 0 when the picture could not be read or resampled.
  int MakeThumbnail(PatternListItem &entry, const RECT &area);

  PatternListItem m_lead;
  int32_t m_hasLead = 0;

 protected:
  std::vector<std::unique_ptr<PatternListItem>> m_rows;
};
