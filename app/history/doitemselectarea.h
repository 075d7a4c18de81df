// Undo records of the selection: a change of the mask, for which the selection reports every rectangle
// it is about to overwrite, and a move of the selection. Consecutive moves merge into one step.
#pragma once

#include <cstdint>

#include "app/history/doitem.h"
#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"

class CSelectArea;
class UCVOffscreen;

class CDoItemSelectArea : public CDoItem {
 public:
  struct _SELECTSTATE {
    UCVOffscreen *image = nullptr;  // owned; null until content is saved
    UCPoint offset;                 // the mask layer's real offset when taken
    UCRect bounds;
    int32_t state = 0;
  };
  explicit CDoItemSelectArea(CPageDocHandler *owner);
  ~CDoItemSelectArea() override;

  // Registers with the selection and takes the before state; answers the selection's state.
  int32_t Begin(CSelectArea *area);
  // Called by the selection before it changes the mask inside rect.
  void SaveArea(const UCRect &rect);
  // 1 when something was recorded; the creator then adds the record, else deletes it.
  int32_t End(CSelectArea *area = nullptr);
  uint64_t GetUsedMemory(int flag) override;
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;

  const UCRect &GetArea() const { return m_area; }
  const _SELECTSTATE &GetBefore() const { return m_before; }

 private:
  void SaveAfter(CSelectArea *area);
  void Restore(CSelectArea *area, UNDO_REPORT &report, const _SELECTSTATE &state);

  CSelectArea *m_recording = nullptr;
  UCRect m_area;
  _SELECTSTATE m_before, m_after;
};

class CDoItemMoveSelectArea : public CDoItem {
 public:
  explicit CDoItemMoveSelectArea(CPageDocHandler *owner);

  void Begin(CSelectArea *area);
  void Move(const UCPoint &offset);
  // 0 when the moves add up to nothing.
  int32_t End(CSelectArea *area);
  int32_t CanMerge(CDoItem *next) override;
  void Undo(UNDO_REPORT &report) override;
  void Redo(UNDO_REPORT &report) override;

  UCPoint GetTotal() const { return m_redo; }

 private:
  void Apply(UNDO_REPORT &report, const UCPoint &offset);

  UCPoint m_undo;
  UCPoint m_redo;
};

// The report flags of a selection step: 0x40, and 0x2 while the selection shows as a coloured area.
uint32_t DoSelectionReportFlags();
