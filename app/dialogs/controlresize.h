// Keeps the children of a resizable pane in place: a child either grows with the pane or keeps its
// offset from the pane's centre.
#pragma once

#include <cstdint>

#include "common/memory/uctarray.h"
#include "platform/win/windows.h"

class CWControlResize {
 public:
  enum : int32_t { MODE_GROW = 0, MODE_CENTRED = 1 };
  struct RESIZE {
    HWND child;
    RECT rect;      // in the parent's client coordinates when added
    POINT offset;   // of its corner from the parent's client centre then
    int32_t mode;
  };

  explicit CWControlResize(HWND parent = nullptr) : m_parent(parent) {}
  void SetParent(HWND parent) { m_parent = parent; }
  HWND GetParent() const { return m_parent; }
  void Add(HWND child, int32_t mode);
  // Applies the change of the parent's client size since the last layout.
  void Layout();
  int GetCount() const { return m_items.GetSize(); }

 private:
  HWND m_parent;
  RECT m_client{};
  UCTArray<RESIZE> m_items;
};

// A child's window rectangle in its parent's client coordinates; empty for no child.
RECT ucwChildRect(HWND parent, HWND child);
// Moves and sizes a child to the rectangle, in its parent's client coordinates.
void ucwMoveChild(HWND child, const RECT &r);
