// The crop-mark layer (kind word 0x100, "qtb") as far as pages ask about it: a named layer that
// draws the page's finish frame. The display classes replace it.
#pragma once

#include "core/layers/qvlayer.h"
#include "core/layers/qvstoredsection.h"

class QVTombowLayer : public QVLayer {
 public:
  QVTombowLayer() = default;

  using QVLayer::Create;
  void Create(UCString name) { SetName(name.GetStr()); }

  // The class section stays as stored until the full class reads it.
  void ReadSelf(UCArchive &ar) override { m_stored.Read(ar); }
  void WriteSelf(UCArchive &ar) override { m_stored.Write(ar); }

 private:
  QVStoredSection m_stored;
};
