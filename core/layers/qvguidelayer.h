// The guide layer (kind word 0x400, "qgd"): endless horizontal and vertical guide lines at lengths from
// the page's top and left edges, in creation order. Page views draw them over the page, the selected
// ones in red.
#pragma once

#include <vector>

#include "common/length/uclength.h"
#include "core/layers/qvlayer.h"

class QVGuideLayer : public QVLayer {
 public:
  struct _tagGUIDEDATA {
    UCLength position;
    int32_t orientation = 0;  // 1 vertical (a constant x), 0 horizontal
    int32_t selected = 0;
  };

  QVGuideLayer();

  uint32_t GetLayerCategory() const override { return m_category ? m_category : GetLayerClass(); }
  // The categories 1 and 0x100001 are not common layers.
  void SetLayerCategory(uint32_t category) override;
  // Locking also deselects every guide.
  void Lock(int lock) override;
  void UpperLock(int lock) override;
  // Moves the guides by page offset-resolution pixels, kept in millimetres.
  void OffsetOffset(const UCPoint &delta) override;
  void Destroy() override;
  QVLayer *CopyLayer(int copyGuides, QVPageDocument *page, uint32_t a, int b) override;
  void BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &update) override;
  // A damaged section keeps the guides read so far.
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;

  using QVLayer::Create;
  virtual void Create(const _tagGUIDEDATA *guides, int count, UCString name);
  // Mode 0 new, 1 add, 2 remove; 0 for any other mode.
  int SelectRect(const UCRect &rect, int mode);
  virtual int SelectRectNew(const UCRect &rect);
  virtual int SelectRectAdd(const UCRect &rect);
  virtual int SelectRectDel(const UCRect &rect);
  // 0 when a selected guide lies in the rectangle's range (any selected one for an empty rectangle).
  int SelectCheck(const UCRect &rect) const;
  // 0 when any guide lies in the rectangle's range.
  int ExistenceCheck(const UCRect &rect) const;
  int GetSelectedGuideCount() const;
  // grid: the snapping length (null: no snapping); the view is not used.
  virtual void SnapOffset(const UCPoint &delta, int selectedOnly, int snap, const UCLength *grid, QVPageView *view);
  // Side 8 removes vertical guides left of the page pixel, 4 those at or right of it; 1 when none is left.
  int DeleteFlew(int side, int limit);

  int GetGuideCount() const { return static_cast<int>(m_guides.size()); }
  int GetVertGuideCount() const;
  int GetHorzGuideCount() const;
  int AddGuide(const _tagGUIDEDATA &guide);
  void GetGuideData(_tagGUIDEDATA &out, int index) const;
  void SetGuideData(const _tagGUIDEDATA &guide, int index);
  void DeleteGuide(int index);
  // Removes the selected guides.
  void DeleteGuide();
  void DeleteAllGuide() { m_guides.clear(); }

 protected:
  void DrawGuide(QVBitmap *bitmap, QVPageView *view, const UCRect &update);

 private:
  int PixelOf(const _tagGUIDEDATA &g) const;
  int InRange(const _tagGUIDEDATA &g, const UCRect &rect) const;
  void DeselectAll();
  void Move(const UCPoint &delta, int selectedOnly, const UCLength *grid);

  std::vector<_tagGUIDEDATA> m_guides;
};
