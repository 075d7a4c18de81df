// Undo records of moves: a layer moved by an offset, a tone pattern moved, rotated or zoomed, and the
// ruler manipulator's place. Each merges with the next record of its kind for the same layer, so the
// steps of one drag are one history step.
#pragma once

#include <cstdint>

#include "app/history/doitem.h"
#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"

class CRulerManipulator;
class QVToneLayer;

class CDoItemMoveLayer : public CDoItem {
 public:
  struct _MOVESTATE {
    UCPoint offset;
    int32_t visible = 1;
    UCRect extent;  // vector layers only
    UCPoint origin;
  };
  CDoItemMoveLayer(CPageDocHandler *owner, QVLayer *layer);
  void Begin(QVLayer *layer);
  void AddMove(const UCPoint &offset) { m_move.Offset(offset.x, offset.y); }
  // 1 when the layer moved; the creator adds the record only then.
  int32_t End(QVLayer *layer);
  int32_t CanMerge(CDoItem *next) override;
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;
  const _MOVESTATE &GetUndoState() const { return m_undo; }

 private:
  void Apply(QVLayer *layer, UNDO_REPORT &report, const _MOVESTATE &state);

  int32_t m_layerId;
  UCPoint m_move;
  _MOVESTATE m_undo, m_redo;
};

class CDoItemMoveToneLayer : public CDoItem {
 public:
  CDoItemMoveToneLayer(CPageDocHandler *owner, QVToneLayer *layer);
  void SetMove(const UCPointD &offset) { m_move = offset; }
  int32_t End(QVLayer *layer);
  int32_t CanMerge(CDoItem *next) override;
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;

 private:
  void Apply(UNDO_REPORT &report, const UCPointD &delta);

  int32_t m_layerId;
  UCPointD m_move;
  int32_t m_visible = 1;
};

// The shared part of the rotate and zoom records: the pattern offset and angle point on both sides.
class CDoItemRotateToneLayer : public CDoItem {
 public:
  CDoItemRotateToneLayer(CPageDocHandler *owner, QVToneLayer *layer);
  void SetBefore(const UCPointD &offset, const UCPointD &anglePoint);
  int32_t SetAfter(QVLayer *layer, const UCPointD &offset, const UCPointD &anglePoint, int32_t degrees);
  int32_t CanMerge(CDoItem *next) override;
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;

 protected:
  // The tone layer the record is for, or null; sets the placement, then the change is the caller's.
  QVToneLayer *Place(const UCPointD &offset, const UCPointD &anglePoint);
  void Finish(QVToneLayer *tone, UNDO_REPORT &report);

  int32_t m_layerId;
  int32_t m_visible = 1;
  UCPointD m_undoOffset, m_redoOffset;
  UCPointD m_undoAnglePoint, m_redoAnglePoint;

 private:
  void Apply(UNDO_REPORT &report, const UCPointD &offset, const UCPointD &anglePoint, int32_t degrees);

  int32_t m_degrees = 0;
};

class CDoItemZoomToneLayer : public CDoItemRotateToneLayer {
 public:
  CDoItemZoomToneLayer(CPageDocHandler *owner, QVToneLayer *layer);
  int32_t SetAfter(QVLayer *layer, const UCPointD &offset, const UCPointD &anglePoint, double zoom);
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;

 private:
  void Apply(UNDO_REPORT &report, const UCPointD &offset, const UCPointD &anglePoint, double zoom);

  double m_zoom = 0;
};

class CDoItemManipulator : public CDoItem {
 public:
  explicit CDoItemManipulator(CPageDocHandler *owner);
  void SetBefore(const CRulerManipulator *manipulator);
  void SetAfter(const CRulerManipulator *manipulator);
  int32_t IsChanged() const;
  void SetKey(int32_t key) { m_key = key; }
  int32_t CanMerge(CDoItem *next) override;
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;

 private:
  // The manipulator's body and its rotation centre, both in offset pixels.
  struct Place {
    UCPoint body;
    UCPoint offset;
  };
  void Apply(UNDO_REPORT &report, const Place &place);

  int32_t m_key = 0;
  Place m_before, m_after;
};
