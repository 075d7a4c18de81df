#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/controls/basecontrol.h"
#include "app/materials/browseitem.h"
#include "app/materials/materialimageview.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/tools/qvfpimanager.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/tones/qvtone.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace materialimageview_test {

LRESULT HostProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// A pane of 200 x 172 (a picture area of 200 x 150) in a window of its own, over a small tree with a
// halftone, an image and an image material.
struct Pane {
  QVTestMain main;
  MaterialTree tree;
  QVFPIManager plugins;
  HWND host = nullptr;
  CMaterialImageView view;

  Pane() {
    plugins.AddModule(new QVFPITestModule(QVFPI_TYPE_READ, {"png"}, 60, 40));
    main->m_fpiManager = &plugins;
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "QvTestPreviewHost";
    RegisterClassA(&wc);
    host = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 10, 10, 240, 200, nullptr, nullptr,
                           nullptr, nullptr);
    const RECT r{0, 0, 200, 172};
    view.Create(host, &r);
    ShowWindow(view, SW_SHOW);
    QVTone tone;
    tone.SetName("Half");
    tone.SetDensity(50);
    tone.SetScreeningType(1);
    std::filesystem::create_directories(tree.Native("User/Tone"));
    UCFilePath path = tree.Path("User/Tone/half.tne");
    tone.OnSaveDocument(&path);
    tree.File("pictures/a.png");
    tree.Material("User/Material/pic", MATERIAL_KIND_IMAGE, "Pic", "pic.png");
    tree.File("User/Material/pic/pic.png");
  }
  ~Pane() {
    view.StopPreview();
    DestroyWindow(view);
    DestroyWindow(host);
    main->m_fpiManager = nullptr;
  }
  // Waits for the worker's end (two seconds at most), then takes what it posted.
  void Settle() {
    for (int i = 0; i < 400 && view.GetWorker().IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int i = 0; i < 3; ++i) {
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    }
  }
  int Enabled(int id) {
    // Without the application the buttons have no pictures, so they are not attached: their style tells.
    CBaseControl *c = view.FindControl(id);
    return c && (c->GetStyle() & CONTROL_STYLE_ENABLED) != 0;
  }
  void Click(int id) { view.OnControlNotify(view.FindControl(id), 0, 0, nullptr); }
  // The green channel of the pane bitmap's pixels.
  std::vector<int> Pixels() {
    const UCBitmap &b = view.GetPaneBitmap();
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, static_cast<HBITMAP>(b));
    std::vector<int> out;
    for (int y = 0; y < b.GetHeight(); ++y)
      for (int x = 0; x < b.GetWidth(); ++x) out.push_back(GetGValue(GetPixel(dc, x, y)));
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return out;
  }
};

TEST(MaterialPreview, TheScaleKeepsToItsRangeAndTheButtonsStepThroughThePresets) {
  Pane p;
  p.view.SetScale(4.9);
  EXPECT_DOUBLE_EQ(p.view.GetScale(), 25.0);
  p.view.SetScale(100.1);
  EXPECT_DOUBLE_EQ(p.view.GetScale(), 25.0);
  p.view.SetScale(100.0);
  EXPECT_DOUBLE_EQ(p.view.GetScale(), 100.0);
  p.Click(CMaterialImageView::kLarger);
  EXPECT_DOUBLE_EQ(p.view.GetScale(), 100.0);
  p.view.SetScale(5.0);
  p.Click(CMaterialImageView::kSmaller);
  EXPECT_DOUBLE_EQ(p.view.GetScale(), 5.0);
  p.view.SetScale(30.0);
  p.Click(CMaterialImageView::kLarger);
  EXPECT_DOUBLE_EQ(p.view.GetScale(), 33.3);
  p.view.SetScale(30.0);
  p.Click(CMaterialImageView::kSmaller);
  EXPECT_DOUBLE_EQ(p.view.GetScale(), 25.0);
  UCString shown;
  p.view.GetScaleEdit().GetText(shown);
  EXPECT_STREQ(shown.GetStr(), "25.0");
}

TEST(MaterialPreview, AToneIsShownPannedByTheMouseAndANewItemStartsAgain) {
  Pane p;
  CBrowseItem tone(p.tree.Path("User/Tone/half.tne"));
  ASSERT_EQ(p.view.SetItem(&tone), 1);
  p.Settle();
  ASSERT_TRUE(p.view.HasTone());
  EXPECT_TRUE(p.Enabled(CMaterialImageView::kLarger));
  EXPECT_TRUE(p.Enabled(CMaterialImageView::kScaleSlider));
  EXPECT_TRUE(IsWindowEnabled(p.view.GetScaleEdit()));
  // A 50 % screen: about half the light, dots seen at 100 %.
  std::vector<int> before = p.Pixels();
  double sum = 0;
  for (int v : before) sum += v;
  EXPECT_NEAR(sum / before.size(), 128, 40);
  p.view.SetScale(100.0);
  before = p.Pixels();
  int dark = 0;
  for (int v : before) dark += v < 64;
  EXPECT_GT(dark, static_cast<int>(before.size() / 5));

  // Pressed in the picture, moved by (7, -3), released.
  POINT at{60, 60};
  ClientToScreen(p.view, &at);
  SetCursorPos(at.x, at.y);
  winDriverQueuePolledInput([&] { winInjectMouseButton(VK_LBUTTON, true, at); });
  winDriverQueuePolledInput([&] { SetCursorPos(at.x + 7, at.y - 3); });
  winDriverQueuePolledInput([&] { winInjectMouseButton(VK_LBUTTON, false, POINT{at.x + 7, at.y - 3}); });
  SendMessageA(p.view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 60));
  winDriverClearPolledInput();
  EXPECT_EQ(p.view.GetPanOffset().x, 7);
  EXPECT_EQ(p.view.GetPanOffset().y, -3);
  // The screen moved with the mouse: inside the frame each pixel is the one 7 left and 3 down before.
  const std::vector<int> after = p.Pixels();
  int same = 0, all = 0;
  for (int y = 10; y < 140; ++y)
    for (int x = 20; x < 180; ++x, ++all) same += after[y * 200 + x] == before[(y + 3) * 200 + x - 7];
  EXPECT_GT(same, all * 95 / 100);
  int unmoved = 0;
  for (int y = 10; y < 140; ++y)
    for (int x = 20; x < 180; ++x) unmoved += after[y * 200 + x] == before[y * 200 + x];
  EXPECT_LT(unmoved, all * 9 / 10);

  // An ordinary folder empties the pane and turns the scale off; the pan starts again.
  p.tree.Folder("plain");
  CBrowseItem folder(p.tree.Path("plain"));
  EXPECT_EQ(p.view.SetItem(&folder), 0);
  EXPECT_FALSE(p.view.HasTone());
  EXPECT_FALSE(p.Enabled(CMaterialImageView::kLarger));
  EXPECT_FALSE(IsWindowEnabled(p.view.GetScaleEdit()));
  EXPECT_EQ(p.view.GetPanOffset().x, 0);
  EXPECT_EQ(p.view.GetPanOffset().y, 0);
  EXPECT_EQ(p.view.SetItem(nullptr), 0);
}

TEST(MaterialPreview, PicturesOfImagesAndMaterialsAreFittedAndAReplacedItemsResultIsNeverShown) {
  Pane p;
  struct Case {
    const char *path;
  } cases[] = {{"pictures/a.png"}, {"User/Material/pic"}};
  for (const Case &c : cases) {
    CBrowseItem item(p.tree.Path(c.path));
    ASSERT_EQ(p.view.SetItem(&item), 1) << c.path;
    // The pane keeps drawing while the worker loads (the thread checker watches the two).
    while (p.view.GetWorker().IsRunning()) p.view.Update(0, nullptr);
    p.Settle();
    EXPECT_TRUE(p.view.HasPicture()) << c.path;
    EXPECT_FALSE(p.view.HasTone()) << c.path;
    EXPECT_FALSE(p.Enabled(CMaterialImageView::kLarger)) << c.path;
  }
  // A tone asked for and replaced at once by a folder: whatever the worker made is dropped.
  CBrowseItem tone(p.tree.Path("User/Tone/half.tne"));
  p.tree.Folder("plain");
  CBrowseItem folder(p.tree.Path("plain"));
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(p.view.SetItem(&tone), 1);
    std::this_thread::sleep_for(std::chrono::microseconds(200 * i));
    p.view.SetItem(&folder);
    p.Settle();
    EXPECT_FALSE(p.view.HasTone()) << i;
    EXPECT_FALSE(p.view.HasPicture()) << i;
  }
  // A tone replaced by an image shows the image only.
  CBrowseItem image(p.tree.Path("pictures/a.png"));
  p.view.SetItem(&tone);
  p.view.SetItem(&image);
  p.Settle();
  EXPECT_FALSE(p.view.HasTone());
  EXPECT_TRUE(p.view.HasPicture());
}

}  // namespace materialimageview_test
