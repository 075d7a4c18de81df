// The current vector layer (kind word 0x80001) as far as saving down asks about it: its bit count and
// the conversion of its strokes. The full vector layer replaces this class.
#pragma once

#include "core/layers/qvlayer.h"
#include "core/layers/qvstoredsection.h"

class QVVectorV4Layer : public QVLayer {
 public:
  QVVectorV4Layer() = default;
  void Create(int width, int height, int bitCount, double resolution, UCString name) override {
    SetWidth(width);
    SetHeight(height);
    SetBitCount(bitCount);
    SetResolution(resolution);
    SetName(name);
  }
  // The class section stays as stored until the full class reads it.
  void ReadSelf(UCArchive &ar) override { m_stored.Read(ar); }
  void WriteSelf(UCArchive &ar) override { m_stored.Write(ar); }

 private:
  QVStoredSection m_stored;
};
