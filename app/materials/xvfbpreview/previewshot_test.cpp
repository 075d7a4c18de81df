// The material preview pane on a virtual X server as a real window: a halftone shown at 25 % and
// panned by injected mouse input, then a page material's picture fitted into the pane, each face
// compared with its golden picture; then the folder tree and path box. Runs in its own process, as the
// display is chosen first.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/dialogs/testsupport/dialogshot.h"
#include "app/materials/browseitem.h"
#include "app/materials/materialimageview.h"
#include "app/materials/testsupport/materialtree.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucwenv.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/render/qvimageconvert.h"
#include "core/tones/qvtone.h"
#include "platform/res/qvres.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace materialshots {
void ShootMaterialFolders(MaterialTree &tree);
}

namespace {

LRESULT hostProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

void waitForWorker(HWND host, CMaterialImageView &view) {
  for (int i = 0; i < 400 && view.GetWorker().IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  DialogShotPump(host);
}

TEST(MaterialPreviewOnScreen, ATonePannedAndAMaterialPictureFitted) {
  QvTestXServer x;
  if (!x.Start("800x600x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  WinDriverMonitor screen{{0, 0, 800, 600}, {0, 0, 800, 600}};
  winDriverSetMonitors(&screen, 1);
  const std::string font = std::string(std::getenv("QV_SOURCE_DIR") ? std::getenv("QV_SOURCE_DIR") : ".") +
                           "/platform/win/testdata/DejaVuSansMono.ttf";
  winDriverSubstituteFace("MS UI Gothic", winDriverAddFont(font.c_str()));
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0);
  const HINSTANCE before = ucwSetInstanceHandle(qvResGetModule());
  MaterialTree tree;

  // A coarse halftone, and a page material whose picture is a dark frame round a grey field.
  QVTone tone;
  tone.SetName("Coarse");
  tone.SetLine(20);
  tone.SetDensity(30);
  tone.SetScreeningType(1);
  std::filesystem::create_directories(tree.Native("User/Tone"));
  UCFilePath tonePath = tree.Path("User/Tone/coarse.tne");
  ASSERT_TRUE(tone.OnSaveDocument(&tonePath));
  tree.Material("User/Material/page", MATERIAL_KIND_PAGE, "Page", "page.qpg");
  tree.File("User/Material/page/page.qpg");
  UCVOffscreen *picture = UCVOffscreen::CreateOffscreen(24);
  picture->Create(ucGetVirtualMemory(), 120, 80, 600);
  picture->RectFill(UCRect(0, 0, 120, 80), 0, 0x202020);
  picture->RectFill(UCRect(10, 10, 110, 70), 0, 0xC0C0C0);
  qvOffscreenToJPEG(tree.Path("User/Material/page/page.jpg"), 0, picture, 100);
  UCVOffscreen::DeleteOffscreen(picture);

  WNDCLASSA wc{};
  wc.lpfnWndProc = hostProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = "QvPreviewShotHost";
  RegisterClassA(&wc);
  HWND host = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 20, 20, 260, 230, nullptr, nullptr,
                              nullptr, nullptr);
  CMaterialImageView view;
  const RECT r{8, 8, 248, 208};
  view.Create(host, &r);
  ShowWindow(view, SW_SHOW);
  char className[64] = {};
  GetClassNameA(view, className, sizeof className);
  EXPECT_STREQ(className, "CMaterialImageView");

  CBrowseItem toneItem(tonePath);
  ASSERT_EQ(view.SetItem(&toneItem), 1);
  waitForWorker(host, view);
  ASSERT_TRUE(view.HasTone());
  EXPECT_DOUBLE_EQ(view.GetScale(), 25.0);
  // Pressed in the picture, dragged by (9, 4), released: the screen follows the mouse.
  POINT at{100, 80};
  ClientToScreen(view, &at);
  SetCursorPos(at.x, at.y);
  winDriverQueuePolledInput([&] { winInjectMouseButton(VK_LBUTTON, true, at); });
  winDriverQueuePolledInput([&] { SetCursorPos(at.x + 9, at.y + 4); });
  winDriverQueuePolledInput([&] { winInjectMouseButton(VK_LBUTTON, false, POINT{at.x + 9, at.y + 4}); });
  SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 80));
  winDriverClearPolledInput();
  EXPECT_EQ(view.GetPanOffset().x, 9);
  EXPECT_EQ(view.GetPanOffset().y, 4);
  DialogShotCompare(host, "preview_tone", view);

  CBrowseItem pageItem(tree.Path("User/Material/page"));
  ASSERT_EQ(view.SetItem(&pageItem), 1);
  waitForWorker(host, view);
  ASSERT_TRUE(view.HasPicture());
  DialogShotCompare(host, "preview_material", view);

  DestroyWindow(view);
  DestroyWindow(host);
  // The folder tree and the path box, on the same screen.
  materialshots::ShootMaterialFolders(tree);
  ucwSetInstanceHandle(before);
}

}  // namespace
