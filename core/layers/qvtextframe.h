// The text group (kind word 0x4001) and the balloon layer (kind word 0x800001) as far as the page views
// ask about them: the area a text group's frames cover and the extent of a balloon's frame. The text
// model replaces both; until then they answer from what was set on them.
#pragma once

#include "core/layers/qvgrouplayer.h"
#include "core/layers/qvlayer.h"

class QVTextGroupLayer : public QVGroupLayer {
 public:
  QVTextGroupLayer() { SetLayerType(QVKIND_TEXT_GROUP); }
  // In layer pixels; the group's own frame area until its texts carry frames of their own.
  UCRect GetUnionFrameArea() const { return GetFrameArea(); }
};

class QVTextFrameV4Layer : public QVLayer {
 public:
  QVTextFrameV4Layer() { SetLayerType(QVKIND_TEXT_FRAME_V4); }
  int IsBalloonLayer() const override { return 1; }
  // In page pixels.
  void GetFrameExtent(RECT &out) const { out = m_frameExtent; }
  void SetFrameExtent(const RECT &r) { m_frameExtent = r; }
  void GetExtentRect(RECT &out) override { out = m_extent; }
  void SetExtentRect(const RECT &r) { m_extent = r; }
  // Whether the balloon follows its text's size.
  int GetAutoFit() const { return m_autoFit; }
  void SetAutoFit(int on) { m_autoFit = on; }

 private:
  int32_t m_autoFit = 0;
  RECT m_frameExtent{0, 0, 0, 0};
  RECT m_extent{0, 0, 0, 0};
};
