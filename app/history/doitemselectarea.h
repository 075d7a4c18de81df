// The undo records of the selection: a change of the mask, and an arrow-key move. They keep what their
// answers need; the restoring side comes with the rest of the history.
#pragma once

#include "app/history/doitem.h"
#include "common/geometry/ucpoint.h"

class CSelectArea;

class CDoItemSelectArea : public CDoItem {
 public:
  explicit CDoItemSelectArea(CPageDocHandler *owner);
  ~CDoItemSelectArea() override;

  // The selection hands every area it is about to overwrite to the record until End.
  void Begin(CSelectArea *area);
  void SaveArea(const UCRect &rect);
  void End();

  const UCTArray<UCRect> &GetSavedAreas() const { return m_saved; }

 private:
  CSelectArea *m_area = nullptr;
  UCTArray<UCRect> m_saved;
};

class CDoItemMoveSelectArea : public CDoItem {
 public:
  explicit CDoItemMoveSelectArea(CPageDocHandler *owner);

  void Begin(CSelectArea *area);
  void Move(const UCPoint &offset);
  // 0 when the moves add up to nothing.
  int End(CSelectArea *area);

  const UCPoint &GetTotal() const { return m_total; }
  const UCRect &GetStartBounds() const { return m_bounds; }

 private:
  UCPoint m_total;
  UCRect m_bounds;
};
