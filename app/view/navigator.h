// The navigator palette: it holds the navigator view and binds it to the page of the active page window.
#pragma once

#include "app/view/pagenavigateview.h"
#include "app/windows/palettewindow.h"

class CNavigator : public CPaletteWindow {
 public:
  CNavigator();
  CNavigator(const CNavigator &) = delete;
  CNavigator &operator=(const CNavigator &) = delete;

  SIZE GetPreferredSize() const override { return SIZE{220, 200}; }
  CPageNavigateView *GetNavigateView() { return &m_view; }
  // Binds the view to the active page window's handler (none: unbinds) and shows it afresh.
  void UpdateInfo();
  // Event 1 (the active document window or its document changed) binds the view anew; event 9 (a
  // view changed) only moves the frame.
  void OnEvent(int type, intptr_t value, void *sender) override;
  // Hint 0x20000000 with a page rectangle: the view draws that part of the page again at once.
  void Update(int hint, void *param) override;
  // A line between two window points of the active page view (a tool's rubber line).
  void ShowLine(const UCPoint &from, const UCPoint &to) { m_view.ShowLine(from, to); }

 protected:
  void OnCreated() override;
  void OnSize(int width, int height) override;
  void OnDestroy() override;

  CPageNavigateView m_view;
};
