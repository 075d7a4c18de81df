#include "app/dialogs/controlresize.h"

#include <gtest/gtest.h>

namespace controlresize_test {

RECT inParent(HWND child, HWND parent) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
  return r;
}

TEST(ControlResize, GrowingChildrenAndCentredChildren) {
  HWND pane = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  HWND box = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 100, 50, pane, nullptr, nullptr, nullptr);
  HWND label = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 120, 60, 40, 20, pane, nullptr, nullptr, nullptr);
  CWControlResize resize(pane);
  resize.Add(box, CWControlResize::MODE_GROW);
  resize.Add(label, CWControlResize::MODE_CENTRED);
  SetWindowPos(pane, nullptr, 0, 0, 260, 140, SWP_NOMOVE | SWP_NOZORDER);
  resize.Layout();
  RECT b = inParent(box, pane), l = inParent(label, pane);
  EXPECT_EQ(b.left, 10);
  EXPECT_EQ(b.right - b.left, 160);  // the whole window grew by the change, its frame included
  EXPECT_EQ(b.bottom - b.top, 90);
  EXPECT_EQ(l.left, 120 + 30);       // the centre moved by half the change
  EXPECT_EQ(l.top, 60 + 20);
  EXPECT_EQ(l.right - l.left, 40);
  // A second layout without a change moves nothing.
  resize.Layout();
  b = inParent(box, pane);
  EXPECT_EQ(b.right - b.left, 160);
  DestroyWindow(pane);
}

}  // namespace controlresize_test
