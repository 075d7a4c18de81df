// The placeholder for a layer whose kind the page does not take over directly: older generations and
// kinds without a class here. It keeps the kind it stands for and the file it was read from, reads the
// common header only, and shows the layer through a copy loaded as its own older class when there is
// one.
#pragma once

#include "core/layers/qvlayer.h"

class QVUnknownLayer : public QVLayer {
 public:
  QVUnknownLayer();
  ~QVUnknownLayer() override;

  uint32_t GetOrgLayerType() const { return m_orgKind; }
  void SetOrgLayerType(uint32_t kind) { m_orgKind = kind; }
  // The extension of the file it keeps.
  void GetExtension(UCString &out) const override;
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;

  // Loads the kept file as its own class, for the kinds that convert; 1 when a layer was loaded.
  int ReadOrgLayer();
  QVLayer *GetOrgLayer() const { return m_orgLayer; }
  // Takes the layer over as the kept layer, in place of any loaded one.
  void SetOrgLayer(QVLayer *layer) {
    if (layer == m_orgLayer) return;
    delete m_orgLayer;
    m_orgLayer = layer;
  }
  int IsConvertable() const { return IsConvertableKind(m_orgKind); }
  static int IsConvertableKind(uint32_t kind);
  // The user-visible name of the kind it stands for.
  void GetOrgLayerTypeName(UCString &out) const;
  uint32_t GetLayerCategory() const override;

  void Render(UCVOffscreen *target, QVPageView *view, const _RENDERLAYERINFO &info) override;
  void RenderWithDummy(QVDummyLayerManager *dummy, UCVOffscreen *target, QVPageView *view,
                       const _RENDERLAYERINFO &info) override;
  void BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &rect) override;
  void BitmapBlendRender(QVBitmap &bitmap, QVPageView *view, const UCRect &rect, const QVBitmap &under) override;
  void RenderThumbnail(UCVOffscreen *target, int flag) override;

  int IsOwnLayerFile(UCFilePath &path) const override;
  // Copies the kept files (the layer's own, and a group's member files) into the folder.
  void CopyOrgLayerFile(const UCFilePath &folder) const;
  // An explicit save copies the kept file to the path: the class section is not known here, so a
  // file written from this layer would lose the layer's own data.
  int OnSaveDocument(UCFilePath *path) override;
  // Appends the current-kind layers made from the kept layer: all of them, or none when a step fails
  // (the error passes on). This layer stays as it was.
  void ConvertCurrentlyLayer(QVLayerPtrArray &out);

 private:
  int ShowsSource() const { return m_orgLayer && IsVisibility() && GetTransparency() != 0; }

  uint32_t m_orgKind = 0;
  QVLayer *m_orgLayer = nullptr;
};
