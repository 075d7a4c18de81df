// The placeholder for a layer whose kind word has no class here: it keeps the kind it stands for and
// the file it was read from, reads the common header and leaves the class section unread.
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

 private:
  uint32_t m_orgKind = 0;
};
