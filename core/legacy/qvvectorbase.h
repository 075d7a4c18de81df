// The common base of the older vector engine's classes: the vector unit (1/4800 inch, absolute on the
// page, y downwards) and the conversions between inches, vector units and the pixels of the layer the
// base is given. Integer results truncate toward zero.
#pragma once

#include <cstdint>

#include "core/legacy/qvvectormath.h"

class QVLayer;

inline constexpr int QVVECTOR_UNITS_PER_INCH = 4800;

class QVVectorBase : public QVVectorMath {
 public:
  QVVectorBase() = default;
  QVVectorBase(const QVVectorBase &) = default;
  QVVectorBase &operator=(const QVVectorBase &) = default;
  ~QVVectorBase() override = default;

  // Not owned. The layer conversions expect it set.
  void SetLayerObject(QVLayer *layer) { m_layer = layer; }
  QVLayer *GetLayerObject() const { return m_layer; }

  static void PosInchToVector(const tagPOINTD &in, tagPOINT &out);
  static void PosInchToVector(const tagPOINTD &in, tagPOINTD &out);
  static void PosVectorToInch(const tagPOINT &in, tagPOINTD &out);
  static void PosVectorToInch(const tagPOINTF &in, tagPOINTD &out);
  static void RectInchToVector(const tagRECTD &in, tagRECT &out);
  static void RectVectorToInch(const tagRECT &in, tagRECTD &out);
  static int ScalarInchToVector(double v);
  static double ScalarVectorToInch(int v);

  void PosVectorToLayer(const tagPOINT &in, tagPOINT &out) const;
  void PosVectorToLayer(const tagPOINT &in, tagPOINTD &out) const;
  void PosVectorToLayer(const tagPOINT *in, int n, tagPOINT *out) const;
  void PosVectorToLayer(const tagPOINTF *in, int n, tagPOINTF *out) const;
  int ScalarVectorToLayer(int v) const;
  void RectVectorToLayer(const tagRECT &in, tagRECT &out) const;
  void PosLayerToVector(const tagPOINT &in, tagPOINT &out) const;
  void PosLayerToVector(const tagPOINTD &in, tagPOINTD &out) const;
  void RectLayerToVector(const tagRECT &in, tagRECT &out) const;

 protected:
  QVLayer *m_layer = nullptr;

 private:
  double OffsetResolution() const;
  // The layer's offset in vector units, each axis truncated on its own.
  tagPOINT VectorOffset() const;
};
