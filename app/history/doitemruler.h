// Undo records of the rulers of a ruler-carrying layer and of a balloon layer. Both keep full copies
// of the layer's ruler data and find their layer by id, so they stay valid while other records take
// layers out and put them back.
#pragma once

#include <cstdint>

#include "app/history/doitem.h"
#include "common/geometry/ucrect.h"
#include "core/layers/qvlayer.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"

class QVRulerDataBase;

class CDoItemRuler : public CDoItem {
 public:
  struct _RULERSTATE {
    QVRulerDataBase *data = nullptr;
    int32_t fillWhite = 0;
    UCRect frameArea;  // page pixels
  };
  CDoItemRuler(CPageDocHandler *owner, QVLayer *layer);
  ~CDoItemRuler() override;

  void SaveAfter();
  // The creator adds the record only when something changed.
  int32_t IsChanged();
  // The geometry alone, selection ignored.
  int32_t IsPointChanged();
  int32_t IsObjectCountChanged();
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;
  int32_t GetLayerId() const { return m_layerId; }

 private:
  void Capture(QVLayer *layer, _RULERSTATE &state);
  int Restore(UNDO_REPORT &report, const _RULERSTATE &state);

  uint32_t m_dataKind = 0;
  int32_t m_layerId = -1;
  int32_t m_afterTaken = 0;
  _RULERSTATE m_before, m_after;
};

class CDoItemTextFrame : public CDoItem {
 public:
  struct _FRAMESTATE {
    QVRulerDataBase *data = nullptr;
    UCPoint offset;
    uint32_t lineColor = 0, insideColor = 0;
    UCLength lineWidth;  // the balloon's own, which its file keeps for every frame line
    QVText text;
    UCPoint textOffset;
    uint32_t textColor = 0;
    UCRectD fitRect;
    int32_t useFit = 0, userFit = 0, useRasterFrame = 0, useTone = 0;
    QVTone tone;
    QVLayerPtrArray rasterFrames;
    QVLayerPtrArray rasterFrameCopies;
  };
  CDoItemTextFrame(CPageDocHandler *owner, QVLayer *layer);
  ~CDoItemTextFrame() override;

  int32_t SaveAfter();
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;

 private:
  void Capture(QVLayer *layer, _FRAMESTATE &state);
  int Restore(UNDO_REPORT &report, const _FRAMESTATE &state);
  static void Clear(_FRAMESTATE &state);

  int32_t m_layerId = -1;
  int32_t m_beforeTaken = 0;
  int32_t m_afterTaken = 0;
  _FRAMESTATE m_before, m_after;
};
