#include <gtest/gtest.h>

#include "platform/win/core/testsupport/msglog.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

TEST(Keyboard, LayoutMapsCharactersToKeys) {
  EXPECT_EQ(VkKeyScanA('a'), 'A');
  EXPECT_EQ(VkKeyScanA('A'), 0x100 | 'A');
  EXPECT_EQ(VkKeyScanA('!'), 0x100 | '1');
  // Only the low byte is kept by callers: '<' and ',' share a key.
  EXPECT_EQ(VkKeyScanA('<') & 0xFF, VkKeyScanA(',') & 0xFF);
  EXPECT_EQ(MapVirtualKeyA(VK_OEM_2, MAPVK_VK_TO_CHAR), static_cast<UINT>('/'));
}

TEST(Keyboard, AcceleratorsBecomeCommands) {
  MsgLog log;
  HWND w = log.create("w", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  ACCEL accels[] = {{FVIRTKEY | FCONTROL, 'Z', 101}, {FVIRTKEY, VK_F5, 102}};
  HACCEL table = CreateAcceleratorTableA(accels, 2);
  ASSERT_TRUE(table);
  SetFocus(w);
  winInjectKey(VK_CONTROL, true);
  winInjectKey('Z', true);
  winInjectKey('Z', false);
  winInjectKey(VK_CONTROL, false);
  winInjectKey('Z', true);
  winInjectKey('Z', false);
  log.clear();
  MSG m;
  std::vector<WPARAM> commands;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (TranslateAcceleratorA(w, table, &m)) continue;
    DispatchMessageA(&m);
  }
  for (auto &lm : log.messages)
    if (lm.msg == WM_COMMAND) commands.push_back(lm.wParam);
  EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(101, 1)}));  // plain Z is no command
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  EXPECT_FALSE(DestroyAcceleratorTable(table));
}

}  // namespace
