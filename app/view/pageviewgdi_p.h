// A device context for the page view's drawing steps.
#pragma once

#include "common/window/ucgdi.h"
#include "platform/win/windows.h"

// The window's own device context for the span of a call that was given none.
class CPageViewGdi {
 public:
  CPageViewGdi(HWND hwnd, UCGdi *given) : m_hwnd(given ? nullptr : hwnd) {
    if (given) {
      m_use = given;
      return;
    }
    if (!hwnd) return;
    m_dc = ::GetDC(hwnd);
    if (!m_dc) return;
    m_own.Attach(m_dc);
    m_use = &m_own;
  }
  ~CPageViewGdi() {
    if (!m_dc) return;
    m_own.Detach();
    ::ReleaseDC(m_hwnd, m_dc);
  }
  CPageViewGdi(const CPageViewGdi &) = delete;
  CPageViewGdi &operator=(const CPageViewGdi &) = delete;
  UCGdi *Get() const { return m_use; }

 private:
  HWND m_hwnd;
  HDC m_dc = nullptr;
  UCGdi m_own;
  UCGdi *m_use = nullptr;
};
