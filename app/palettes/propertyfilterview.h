// The property palette's views, as far as the line filters need them: a view has its kind, and a filter
// view holds the program in a loop of its own while a filter on the page is being set up.
#pragma once

#include <cstdint>

class CPropertyView {
 public:
  explicit CPropertyView(int32_t kind = 0) : m_kind(kind) {}
  virtual ~CPropertyView() = default;
  int32_t GetKind() const { return m_kind; }
  void SetKind(int32_t kind) { m_kind = kind; }

 private:
  int32_t m_kind;
};

// Kinds 6 (focus lines), 7 (vanishing point) and 8 (speed lines).
class CPropertyFilterView : public CPropertyView {
 public:
  static int IsFilterKind(int32_t kind) { return kind == 6 || kind == 7 || kind == 8; }
  using CPropertyView::CPropertyView;
  // Marks the view editing and runs the program's loop until EndEdit (or the program quits).
  void WaitForEnd();
  void EndEdit() { m_editing = 0; }
  int IsEditing() const { return m_editing; }

 private:
  volatile int32_t m_editing = 0;
};
