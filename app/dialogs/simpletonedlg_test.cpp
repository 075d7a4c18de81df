#include "app/dialogs/simpletonedlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/dialogs/testsupport/menuchoice.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/view/pageeditview.h"
#include "app/windows/palettewindow.h"

#include "common/file/testsupport/uctestfolder.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/pref/ucregkey.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/tones/qvtonelayer.h"
#include "platform/win/menu/winmenu.h"
#include "platform/win/windriver.h"

namespace simpletonedlg_test {

// A tone layer that counts how often its drawing data is dropped, the first step of every change.
class CountingToneLayer : public QVToneLayer {
 public:
  void DisposeWorkData() override {
    ++disposed;
    QVToneLayer::DisposeWorkData();
  }
  int disposed = 0;
};

void Command(HWND d, int id, int code) {
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}

// Typing into an edit: the text, then the change notice the window system leaves to the typist.
void Type(HWND d, int id, const char *text) {
  SetDlgItemTextA(d, id, text);
  Command(d, id, EN_CHANGE);
}

void ChooseShape(HWND d, int shape) {
  HWND list = GetDlgItem(d, CWSimpleToneDlg::kDotShape);
  const int count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == shape) SendMessageA(list, CB_SETCURSEL, i, 0);
  Command(d, CWSimpleToneDlg::kDotShape, CBN_SELCHANGE);
}

int Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) ? 1 : 0; }

class SimpleTone : public ::testing::Test {
 protected:
  void TearDown() override { winDriverClearDialogScripts(); }

  // Makes and runs a dialog on the layer; the script answers it.
  INT_PTR Run(CountingToneLayer &layer, int mergeAllowed, int load, const std::function<void(HWND)> &script,
              int32_t *merge = nullptr) {
    winDriverOnDialog("#926", script);
    CWSimpleToneDlg::s_openAt = POINT{-1, -1};
    INT_PTR answer;
    {
      CWSimpleToneDlg dialog(nullptr, &layer, mergeAllowed, 0);
      // The settings folder is given first, then the settings load as the constructor would load them.
      dialog.SetSettingsFolder(&rootPath);
      if (load) dialog.LoadSettings();
      answer = dialog.DoModalLoop(0);
      if (merge) *merge = dialog.m_merge;
    }
    return answer;
  }

  void SetUp() override {
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(16u << 20, static_cast<const char *>(nullptr), 0);
  }

  QVTestMain main;
  UCTestFolder folder;
  UCFilePath rootPath = folder.PathOf();
};

TEST_F(SimpleTone, OkStoresTheSevenValuesAndAMissingValueLeavesTheTone) {
  {
    UCRegKey reg;
    ASSERT_TRUE(reg.Open(rootPath, "Data\\UserSimpleTone", UCRegKey::kWrite));
    reg.SetValue(int32_t(45), "UserSimpleToneDensity");
    reg.SetValue(int32_t(0), "UserSimpleToneMerge");
  }
  CountingToneLayer layer;
  layer.GetTone().SetLine(42.5);
  char density[32] = "", line[32] = "";
  int32_t merge = -1;
  EXPECT_EQ(Run(layer, 1, 1,
                [&](HWND d) {
                  GetDlgItemTextA(d, CWSimpleToneDlg::kDensity, density, sizeof density);
                  GetDlgItemTextA(d, CWSimpleToneDlg::kLine, line, sizeof line);
                  Type(d, CWSimpleToneDlg::kAngle, "30");
                  PostMessageA(d, WM_COMMAND, IDOK, 0);
                },
                &merge),
            IDOK);
  EXPECT_STREQ(density, "45 %");       // stored
  EXPECT_STREQ(line, "42.5");          // not stored: the tone's own
  EXPECT_EQ(merge, 0);                 // stored
  EXPECT_EQ(layer.GetTone().GetScreeningAngle(), 30);
  EXPECT_EQ(layer.disposed, 1);        // one change, one refresh
  EXPECT_FALSE(UCString(layer.GetName()).IsEmpty());

  // Opened without loading, OK still stores every value.
  CountingToneLayer other;
  other.GetTone().SetDensity(70);
  EXPECT_EQ(Run(other, 0, 0, [](HWND d) { PostMessageA(d, WM_COMMAND, IDOK, 0); }), IDOK);
  UCRegKey reg;
  ASSERT_TRUE(reg.Open(rootPath, "Data\\UserSimpleTone", UCRegKey::kRead));
  int32_t storedDensity = 0, storedType = 0, storedNoise = 0;
  double storedLine = 0;
  EXPECT_TRUE(reg.GetValue(storedDensity, "UserSimpleToneDensity"));
  EXPECT_TRUE(reg.GetValue(storedLine, "UserSimpleToneLine"));
  EXPECT_TRUE(reg.GetValue(storedType, "UserSimpleToneType"));
  EXPECT_TRUE(reg.GetValue(storedNoise, "UserSimpleToneNoiseSize"));
  EXPECT_EQ(storedDensity, 70);
  EXPECT_DOUBLE_EQ(storedLine, other.GetTone().GetLine());
  EXPECT_EQ(storedType, other.GetTone().GetScreeningType());
}

// Merge not allowed: the box is disabled and unchecked whatever the flag says.
TEST_F(SimpleTone, TheMergeBoxFollowsWhetherJoiningIsAllowed) {
  for (int allowed : {0, 1}) {
    CountingToneLayer layer;
    int enabled = -1, checked = -1;
    Run(layer, allowed, 0, [&](HWND d) {
      enabled = Enabled(d, CWSimpleToneDlg::kMerge);
      checked = IsDlgButtonChecked(d, CWSimpleToneDlg::kMerge) == BST_CHECKED;
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(enabled, allowed);
    EXPECT_EQ(checked, allowed);
  }
}

// The sand screen takes the two noise values instead of the line count; every change drops the layer's
// drawing data and draws the preview anew.
TEST_F(SimpleTone, SandTakesTheNoiseValuesInsteadOfTheLineCount) {
  CountingToneLayer layer;
  layer.GetTone().SetScreeningType(1);
  struct Seen {
    int line, presets, size, dw;
  } round{}, sand{};
  auto seen = [](HWND d) {
    return Seen{Enabled(d, CWSimpleToneDlg::kLine), Enabled(d, CWSimpleToneDlg::kLinePresets),
                Enabled(d, CWSimpleToneDlg::kNoiseSize), Enabled(d, CWSimpleToneDlg::kNoiseDw)};
  };
  Run(layer, 1, 0, [&](HWND d) {
    round = seen(d);
    ChooseShape(d, 7);
    sand = seen(d);
    Type(d, CWSimpleToneDlg::kNoiseSize, "250");
    Type(d, CWSimpleToneDlg::kNoiseSize, "5");  // below the range: the tone keeps 250
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(round.line + round.presets, 2);
  EXPECT_EQ(round.size + round.dw, 0);
  EXPECT_EQ(sand.line + sand.presets, 0);
  EXPECT_EQ(sand.size + sand.dw, 2);
  EXPECT_EQ(layer.GetTone().GetScreeningType(), 7);
  EXPECT_EQ(layer.GetTone().GetNoiseSize(), 250);
  EXPECT_EQ(layer.disposed, 2);
}

// The preset menu checks the tone's count when it is one of the ten, and a choice reaches the tone
// through the line-count edit.
TEST_F(SimpleTone, ThePresetMenuChecksTheCurrentCountAndAChoiceReachesTheTone) {
  struct Case {
    double line;
    int checked;  // menu position checked, -1 none
    int choose;   // command chosen
    double after;
  } cases[] = {{42.5, 3, 8, 65.0}, {61.0, -1, 0, 61.0}};
  for (const Case &c : cases) {
    CountingToneLayer layer;
    layer.GetTone().SetLine(c.line);
    QvMenuChoice menu(static_cast<UINT>(c.choose));
    Run(layer, 1, 0, [](HWND d) {
      Command(d, CWSimpleToneDlg::kLinePresets, BN_CLICKED);
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(menu.items, 10);
    EXPECT_EQ(menu.checked, c.checked) << c.line;
    EXPECT_DOUBLE_EQ(layer.GetTone().GetLine(), c.after) << c.line;
  }
}

// Each dialog opens where the pointer was when it was made; opening consumes that place.
TEST_F(SimpleTone, TwoDialogsInARowOpenWhereEachWasMade) {
  const POINT places[2] = {{120, 90}, {300, 200}};
  for (const POINT &at : places) {
    SetCursorPos(at.x, at.y);
    CountingToneLayer layer;
    CWSimpleToneDlg dialog(nullptr, &layer, 1, 0);
    dialog.SetSettingsFolder(&rootPath);
    RECT r{};
    winDriverOnDialog("#926", [&](HWND d) {
      GetWindowRect(d, &r);
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    dialog.DoModalLoop(0);
    EXPECT_EQ(r.left, at.x);
    EXPECT_EQ(r.top, at.y);
    EXPECT_EQ(CWSimpleToneDlg::s_openAt.x, -1);
  }
}

// The preview shows the tone: a 50 % round screen darkens about half of it, and a drag moves the screen.
TEST_F(SimpleTone, ThePreviewDrawsTheToneAndADragMovesIt) {
  CountingToneLayer layer;
  layer.GetTone().SetDensity(50);
  layer.GetTone().SetScreeningType(1);
  double dark = -1;
  UCPoint moved;
  CWSimpleToneDlg dialog(nullptr, &layer, 1, 0);
  dialog.SetSettingsFolder(&rootPath);
  winDriverOnDialog("#926", [&](HWND d) {
    auto *image = const_cast<UCVOffscreen *>(dialog.GetPreviewImage());
    ASSERT_TRUE(image);
    int black = 0, all = 0;
    {
      UCVOffscreenAutoLock lock(image, 0);
      for (int y = 0; y < image->GetHeight(); y += 3)
        for (int x = 0; x < image->GetWidth(); x += 3, ++all) {
          image->MoveCursor(x, y);
          if ((image->Get24BitColor() & 0xFF) < 128) ++black;
        }
    }
    dark = double(black) / all;
    // Pressed on the preview, moved by (7, -3), released.
    HWND preview = GetDlgItem(d, CWSimpleToneDlg::kPreview);
    RECT r;
    GetWindowRect(preview, &r);
    SetCursorPos(r.left + 20, r.top + 20);
    winDriverQueuePolledInput([&] { winInjectMouseButton(VK_LBUTTON, true, POINT{r.left + 20, r.top + 20}); });
    winDriverQueuePolledInput([&] { SetCursorPos(r.left + 27, r.top + 17); });
    winDriverQueuePolledInput([&] { winInjectMouseButton(VK_LBUTTON, false, POINT{r.left + 27, r.top + 17}); });
    Command(d, CWSimpleToneDlg::kPreview, STN_CLICKED);
    moved = dialog.GetPreviewOffset();
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  dialog.DoModalLoop(0);
  EXPECT_GT(dark, 0.35);
  EXPECT_LT(dark, 0.65);
  EXPECT_EQ(moved.x, 7);
  EXPECT_EQ(moved.y, -3);
}

}  // namespace simpletonedlg_test

namespace simpletonedlg_refresh_test {

class CountingView : public CPageEditView {
 public:
  void Update(int hint, void *param) override {
    codes.push_back(hint);
    CPageEditView::Update(hint, param);
  }
  std::vector<int> codes;
};

class CountingWindow : public CPageWindowObject {
 public:
  CountingView *View() const { return static_cast<CountingView *>(GetPageView()); }

 protected:
  CPageEditView *CreatePageView() override { return new CountingView; }
};

class CountingPalette : public CPaletteWindow {
 public:
  explicit CountingPalette(uint32_t kind) : CPaletteWindow(kind) {}
  void GetWndClassName(UCString &name) override { name = "QvSimpleToneCountingPalette"; }
  void Update(int hint, void *param) override {
    ++updates;
    CPaletteWindow::Update(hint, param);
  }
  int updates = 0;
};

// Every change the dialog makes redraws the page's views and the layer palette with 0x30000; the
// property palette, which shows the dialog's own values, is spared.
TEST(SimpleToneRefresh, EachChangeRedrawsThePageViewsButNotThePropertyPalette) {
  ShellHome home;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  HostApp app;
  bool ran = false;
  app.body = [&](HostApp &) {
    ran = true;
    NEWPAGEINFO info;
    info.pageInfo.SetBaseResolution(600);
    info.pageInfo.SetUnit(0);
    info.pageInfo.SetPageSize(UCLength(300, 0, 600), UCLength(200, 0, 600));
    auto *window = new CountingWindow;
    ASSERT_EQ(window->New(&info), 1);
    auto *layers = new CountingPalette(PALETTE_LAYER);
    auto *property = new CountingPalette(PALETTE_PROPERTY);
    for (CountingPalette *p : {layers, property}) {
      app.AddPalette(p);
      const RECT r{0, 0, 100, 100};
      p->Create(app.frame, &r);
    }
    UCTestFolder folder;
    UCFilePath root = folder.PathOf();
    simpletonedlg_test::CountingToneLayer layer;
    std::vector<int> seen;
    winDriverOnDialog("#926", [&](HWND d) {
      window->View()->codes.clear();
      layers->updates = property->updates = 0;
      simpletonedlg_test::Type(d, CWSimpleToneDlg::kDensity, "55");
      simpletonedlg_test::Type(d, CWSimpleToneDlg::kLine, "30");
      simpletonedlg_test::ChooseShape(d, 3);
      seen = window->View()->codes;
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    CWSimpleToneDlg::s_openAt = POINT{-1, -1};
    {
      CWSimpleToneDlg dialog(window->GetPageDocHandler(), &layer, 1, 0);
      dialog.SetSettingsFolder(&root);
      dialog.DoModalLoop(0);
    }
    winDriverClearDialogScripts();
    EXPECT_EQ(seen, (std::vector<int>{0x30000, 0x30000, 0x30000}));
    EXPECT_EQ(layer.disposed, 3);
    EXPECT_EQ(layers->updates, 3);
    EXPECT_EQ(property->updates, 0);
    window->DeleteWindow();
  };
  RunApplication(app);
  EXPECT_TRUE(ran);
}

}  // namespace simpletonedlg_refresh_test
