// A layer that shows another layer of its page, found by that layer's identity on every draw.
#pragma once

#include "core/layers/qvlayer.h"

class QVAliasLayer : public QVLayer {
 public:
  QVAliasLayer();
  ~QVAliasLayer() override;

  // Binds the alias to source (giving it an identity when it has none); with rename the alias is named
  // after it.
  void SetOrgLayer(QVLayer *source, int rename);
  // The source found in the page again, or null.
  QVLayer *RefreshOrgLayer();
  const QVAliasID &GetOrgLayerID() const { return m_sourceID; }
  void SetOrgLayerID(const QVAliasID &id) { m_sourceID = id; }
  // Whether the layer may be the source of an alias.
  static int CanDropAlias(const QVLayer *layer);
  // The one selected layer of the list that may be aliased, or null.
  static QVLayer *CanDropAlias(QVLayerArray *array, const QVLayerPtrArray &layers);

  // An alias not yet bound answers the ordinary category.
  uint32_t GetLayerCategory() const override { return m_sourceCategory; }
  // The source and the layers inside it, without aliases.
  void ExpandAliasLayer(QVLayerPtrArray &out);
  void Render(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info) override;
  void RenderWithDummy(QVDummyLayerManager *dummy, UCVOffscreen *target, QVPageView *view,
                       const _RENDERLAYERINFO &info) override;
  void BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &rect) override;
  void BitmapBlendRender(QVBitmap &bitmap, QVPageView *view, const UCRect &rect, const QVBitmap &under) override;
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;

 private:
  template <class Draw>
  void DrawExpanded(Draw &&draw, bool balloonDirect);

  QVAliasID m_sourceID;
  uint32_t m_sourceCategory = QVCATEGORY_ORDINARY;
};
