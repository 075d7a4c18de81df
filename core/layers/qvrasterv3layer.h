// The third-generation raster layer (kind word 5, "qra") as far as pages ask about it: a raster layer
// under that kind word with its mono trace type and threshold, and its tone type when it works as a
// gray tone. It is no bitmap folder yet, so it gets no lower ruler. The full class replaces it.
#pragma once

#include "core/layers/qvbitmaplayer.h"

class QVRasterV3Layer : public QVBitmapLayer {
 public:
  QVRasterV3Layer() = default;

  int IsBitmapFolderLayer() const override { return 0; }
  int IsFolderLayer() const override { return 0; }
  int IsToneFunction() const override { return m_toneType == 7; }
  int GetToneType() const override { return m_toneType; }
  void SetToneType(int type) override { m_toneType = type; }
  // An 8-bit image of the same size in place of one of another depth; a gray tone.
  void CreateGrayTone() override;
  void GetMonoTraceType(int &type, int &threshold) const override {
    type = m_monoTraceType;
    threshold = m_threshold;
  }
  // Only an 8-bit layer has a trace type; type 3 makes it a gray tone, threshold -1 keeps the old one.
  void SetMonoTraceType(int type, int threshold) override;
  int GetThreshold() const { return m_threshold; }
  void SetThreshold(int threshold) { m_threshold = threshold; }
  // Takes over the gray tone's image, size, name and placement; the tone is left without an image.
  void ConvertFromGrayTone(QVLayer &tone);
  // The 0x200 form: a copy under the oldest raster kind word, whose class section is the same.
  QVLayer *ConvertV2Layer() override;

 private:
  int m_monoTraceType = 0;
  int m_threshold = 127;
  int m_toneType = 0;
};
