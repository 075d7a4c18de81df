// The grid layer (kind word 0x800, "qgr") as far as pages ask about it: its origin, spacing and
// division count. The display classes replace it.
#pragma once

#include "common/length/uclength.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvstoredsection.h"

class QVGridLayer : public QVLayer {
 public:
  QVGridLayer() = default;

  using QVLayer::Create;
  void Create(const UCLength &originX, const UCLength &originY, const UCLength &spacing, int divisions,
              UCString name);
  const UCLength &GetOriginX() const { return m_originX; }
  const UCLength &GetOriginY() const { return m_originY; }
  const UCLength &GetSpacing() const { return m_spacing; }
  int GetDivisions() const { return m_divisions; }

  // The class section stays as stored until the full class reads it.
  void ReadSelf(UCArchive &ar) override { m_stored.Read(ar); }
  void WriteSelf(UCArchive &ar) override { m_stored.Write(ar); }

 private:
  UCLength m_originX, m_originY, m_spacing;
  int m_divisions = 0;
  QVStoredSection m_stored;
};
