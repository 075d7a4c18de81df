// Line art between the older vector layer (packets in 1/4800 inch) and the current vector layer
// (strokes in 1/16 of a layer pixel): one stroke per packet, one packet per stroke.
#pragma once

#include "common/geometry/ucpoint.h"
#include "core/layers/qvlayer.h"
#include "core/legacy/qvvectordata.h"

class QVVectorLayer;
class QVVectorV4Layer;
struct QVVStroke;

class QVVec4Convert2to4 {
 public:
  virtual ~QVVec4Convert2to4() = default;
  // Appends one stroke per packet of the older layer to the current one.
  void Convert(QVVectorLayer *from, QVVectorV4Layer *to);

 protected:
  void ConvertPacket(const QVVectorPacket &table, int packet);

 private:
  QVVectorLayer *m_from = nullptr;
  QVVectorV4Layer *m_to = nullptr;
  double m_scale = 1.0;  // current units per older unit
};

class QVVec4Convert4to2 {
 public:
  virtual ~QVVec4Convert4to2() { ClearDataBase(); }
  // Fills the older layer, and further layers in the list when it fills up. 0 when it filled up and
  // there was no list.
  int Convert(QVVectorV4Layer *from, QVVectorLayer *to, QVLayerPtrArray *more);

 protected:
  void ConvertStroke(QVVStroke *stroke);
  // Draws the older layers' images from their packets, block by block.
  void RenderOffscreen(QVLayer *layer, QVLayerPtrArray *more);
  QVVectorDataBase *GetNotFullDB();
  void ClearDataBase();

 private:
  UCTArray<QVVectorDataBase *> m_dataBases;
  double m_scale = 1.0;  // older units per current unit
  UCPoint m_offset;
};
