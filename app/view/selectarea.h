// The selection of one page, owned by the page handler; the views read its state word.
#pragma once

#include <cstdint>

class CSelectArea {
 public:
  CSelectArea() = default;
  CSelectArea(const CSelectArea &) = delete;
  CSelectArea &operator=(const CSelectArea &) = delete;
  virtual ~CSelectArea();

  // 0 while nothing is selected.
  uint32_t GetState() const { return m_state; }

 protected:
  uint32_t m_state = 0;
};
