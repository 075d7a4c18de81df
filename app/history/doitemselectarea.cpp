/*
 * Collects what the selection is about to overwrite, and adds up the steps of a selection move.
 * Begin ties the area record to the selection and End unties it.
 */
#include "app/history/doitemselectarea.h"

#include "app/view/selectarea.h"

CDoItemSelectArea::CDoItemSelectArea(CPageDocHandler *owner) : CDoItem(owner) { m_kind = DOITEM_KIND_SELECTAREA; }

CDoItemSelectArea::~CDoItemSelectArea() { End(); }

void CDoItemSelectArea::Begin(CSelectArea *area) {
  m_area = area;
  if (area) area->SetRecord(this);
}

void CDoItemSelectArea::SaveArea(const UCRect &rect) {
  // Empty rectangles are dropped, so the saved list holds only real areas.
  if (!rect.IsRectEmpty()) m_saved.Add(rect);
}

void CDoItemSelectArea::End() {
  // Clearing the pointer afterwards makes a second End, such as the destructor's, harmless.
  if (m_area) m_area->EndRecord();
  m_area = nullptr;
}

CDoItemMoveSelectArea::CDoItemMoveSelectArea(CPageDocHandler *owner) : CDoItem(owner) {
  m_kind = DOITEM_KIND_MOVESELECT;
  SetNameById(5213);
}

void CDoItemMoveSelectArea::Begin(CSelectArea *area) {
  if (area) area->GetRect(m_bounds, 0);
}

void CDoItemMoveSelectArea::Move(const UCPoint &offset) {
  m_total.x += offset.x;
  m_total.y += offset.y;
}

int CDoItemMoveSelectArea::End(CSelectArea *) { return m_total.x != 0 || m_total.y != 0; }
