// The select-area layer (kind word 0x1000001, "qsa"): its image is a selection area, drawn as a half-
// opaque overlay on the page display and never in output, with a list of seed positions beside it.
// Quick mask mode is stored as normal; exclusion mode hides the layer from the page display.
#pragma once

#include <cstdint>
#include <vector>

#include "core/layers/qvbitmapfolderlayer.h"

class QVSelectAreaLayer : public QVBitmapFolderLayer {
 public:
  struct _SEEDPOSINFO {
    int32_t x = 0, y = 0;  // pixels at the page's base resolution
    int32_t selected = 0;
    int32_t value = 0;  // kept for the main program
  };
  enum : uint32_t { kNormal = 0, kQuickMask = 1, kExclusion = 2 };

  QVSelectAreaLayer();
  ~QVSelectAreaLayer() override;

  void SetNormalMode() { m_selectMode = kNormal; }
  void SetQuickMaskMode() { m_selectMode = kQuickMask; }
  void SetExclusionMode() { m_selectMode = kExclusion; }
  void SetSelectMode(uint32_t mode) { m_selectMode = mode; }
  uint32_t GetSelectMode() const { return m_selectMode; }
  int IsNormalMode() const { return m_selectMode == kNormal; }
  int IsQuickMaskMode() const { return m_selectMode == kQuickMask; }
  int IsExclusionMode() const { return m_selectMode == kExclusion; }

  // Moves the selected seeds by a point in offset-resolution pixels.
  virtual void SelectOffset(const UCPoint &delta);
  virtual void ClearSeedInfo() { m_seeds.clear(); }
  virtual void AddSeedInfo(const _SEEDPOSINFO &seed);
  virtual void GetSeedInfo(_SEEDPOSINFO &out, int index) const { out = m_seeds.at(static_cast<size_t>(index)); }
  virtual void SetSeedInfo(const _SEEDPOSINFO &seed, int index) { m_seeds.at(static_cast<size_t>(index)) = seed; }
  virtual void SelectSeedInfo(int index, int selected) { m_seeds.at(static_cast<size_t>(index)).selected = selected; }
  virtual void ChangeSeedIndex(int, int) {}
  virtual int GetSelectedSeedInfoCount() const;
  virtual int GetSeedInfoCount() const { return static_cast<int>(m_seeds.size()); }
  virtual void DeleteSeedInfo(int index);
  virtual void DeleteSeedInfo();

  // mode 0 new, 1 add, 2 remove; 1 when any seed changed.
  int SelectRect(const UCRect &rect, int mode);
  int SelectRectAdd(const UCRect &rect);
  int SelectRectDel(const UCRect &rect);
  int SelectRectNew(const UCRect &rect);
  // 0 when a selected seed lies inside the rectangle (anywhere, for an empty rectangle).
  int SelectCheck(const UCRect &rect) const;

  void OffsetOffset(const UCPoint &delta) override;
  void Create(int width, int height, int bitCount, double resolution, UCString name) override;
  void Destroy() override;
  QVLayer *CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) override;
  void Render(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info) override;
  void BitmapRender(QVBitmap *, QVPageView *, const UCRect &) override {}
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;

 private:
  UCPoint ToBase(const UCPoint &delta) const;
  void ReadSeeds(UCArchive &ar);
  void WriteSeeds(UCArchive &ar) const;

  std::vector<_SEEDPOSINFO> m_seeds;
  uint32_t m_selectMode = kNormal;
};
