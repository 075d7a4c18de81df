/*
 * Drives the tablet manager with injected pen samples in screen coordinates and checks what a real
 * window receives. The window procedure records each tablet message, and pump must run before a
 * test looks at the record, because the messages are posted. The last test posts packets directly,
 * without the manager.
 */
#include "platform/digit/qvdigimanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

TEST(QVDigiManager, OpenKeepsTheFirstChoicesAndCloseEndsTheMode) {
  QVDigiManager tablet;
  EXPECT_FALSE(tablet.IsOpen());
  EXPECT_EQ(tablet.Open(DIGI_OPEN_DESCRIPT{1, 0, 1, 0, 0}), 1);
  // Opening twice still answers 1; that the first choices were kept shows only in GetDescript.
  EXPECT_EQ(tablet.Open(DIGI_OPEN_DESCRIPT{0, 1, 0, 0, 0}), 1);
  EXPECT_EQ(tablet.GetDescript().useWintab, 1);
  EXPECT_EQ(tablet.GetDescript().useTabletPC, 0);
  EXPECT_EQ(tablet.DigitizingMode(3), 0);
  EXPECT_EQ(tablet.DigitizingMode(1), 3);
  tablet.Close();
  EXPECT_FALSE(tablet.IsOpen());
  EXPECT_EQ(tablet.GetDigitizingMode(), 0);
  EXPECT_FALSE(QVDigiManager::IsTabletPCComponentsSupported());
}

struct Got {
  UINT msg;
  std::vector<QVDPacket> packets;
};
// Filled by the window procedure, a free function that cannot reach the fixture, and emptied
// before each run of strokes.
std::vector<Got> got;

LRESULT record(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_QVD_PACKETS || msg == WM_QVD_PENDOWN || msg == WM_QVD_PENUP) {
    auto *p = reinterpret_cast<const QVDPacket *>(w);
    // w carries the address of the packets and l their count; they are copied because the test
    // reads them after dispatch is over.
    got.push_back(Got{msg, std::vector<QVDPacket>(p, p + l)});
    return 0;
  }
  return DefWindowProcA(hwnd, msg, w, l);
}

void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

struct Pen : ::testing::Test {
  HWND window = nullptr;
  QVDigiManager tablet;
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = record;
    wc.lpszClassName = "QvDigiTest";
    RegisterClassA(&wc);
    // A popup without a border puts the client origin at screen (100, 100), the amount taken off
    // each sample.
    window = CreateWindowExA(0, "QvDigiTest", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, nullptr,
                             nullptr, nullptr);
    pump();
    got.clear();
    tablet.Open(DIGI_OPEN_DESCRIPT{1, 0, 0, 0, 0});
    tablet.Attach(window);
    tablet.DigitizingMode(1);
  }
  void TearDown() override {
    tablet.Close();
    DestroyWindow(window);
    pump();
  }
  // Injects a down, a batch of two moves and an up, with x at 0, 1, 2 and 3 past the start: four
  // samples in three messages.
  static void Stroke(double x, double y, bool eraser = false) {
    WinTabletSample s{x, y, 0.5, 90, 60, 15, eraser, false, false};
    winInjectTabletDown(s);
    WinTabletSample moves[2] = {s, s};
    moves[0].x += 1;
    moves[1].x += 2;
    moves[1].pressure = 0.75;
    winInjectTabletMoves(moves, 2);
    moves[1].x += 1;
    winInjectTabletUp(moves[1]);
  }
};

TEST_F(Pen, AStrokeOverTheWindowArrivesInClientCoordinates) {
  EXPECT_EQ(tablet.GetDigitizer(), 0);
  Stroke(150.5, 120.25);
  Stroke(150, 120, true);
  pump();
  ASSERT_EQ(got.size(), 6u);
  const UINT order[3] = {WM_QVD_PENDOWN, WM_QVD_PACKETS, WM_QVD_PENUP};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(got[static_cast<size_t>(i)].msg, order[i % 3]);
  const QVDPacket &d = got[0].packets[0];
  EXPECT_EQ(d.x, 50);
  EXPECT_EQ(d.y, 20);
  EXPECT_DOUBLE_EQ(d.fx, 50.5);
  EXPECT_DOUBLE_EQ(d.fy, 20.25);
  EXPECT_DOUBLE_EQ(d.pressure, 0.5);
  EXPECT_DOUBLE_EQ(d.tiltDirection, 90);
  EXPECT_DOUBLE_EQ(d.tiltAngle, 60);
  EXPECT_DOUBLE_EQ(d.rotation, 15);
  EXPECT_EQ(d.pointerKind, QVD_POINTER_PEN);
  EXPECT_EQ(d.penKind, QVD_ANGLES_VALID);
  ASSERT_EQ(got[1].packets.size(), 2u);
  // Second move: 150.5 + 2 - 100 = 52.5, of which x keeps the whole part.
  EXPECT_EQ(got[1].packets[1].x, 52);
  EXPECT_DOUBLE_EQ(got[1].packets[1].pressure, 0.75);
  EXPECT_EQ(got[5].packets[0].pointerKind, QVD_POINTER_ERASER);
  EXPECT_EQ(tablet.GetDigitizer(), 1);
}

TEST_F(Pen, NothingArrivesOutsideTheDeliveringState) {
  struct Case {
    const char *name;
    void (*setup)(QVDigiManager &, HWND);
    double x;
  } cases[] = {
      {"mode off", [](QVDigiManager &t, HWND) { t.DigitizingMode(0); }, 150},
      {"detached", [](QVDigiManager &t, HWND) { t.Attach(nullptr); }, 150},
      {"disabled", [](QVDigiManager &t, HWND) { t.Enable(0); }, 150},
      {"closed", [](QVDigiManager &t, HWND) { t.Close(); }, 150},
      {"pen-down outside", [](QVDigiManager &, HWND) {}, 20},
  };
  for (const Case &c : cases) {
    got.clear();
    c.setup(tablet, window);
    // In the outside case screen x 20 becomes client x -80, so no stroke begins and the moves and
    // pen-up are dropped too.
    Stroke(c.x, 120);
    pump();
    // A closed library gives the window back its own tablet input.
    if (std::string(c.name) == "closed") {
      EXPECT_EQ(got.size(), 3u) << c.name;
    } else {
      EXPECT_TRUE(got.empty()) << c.name;
    }
    // Puts back whatever the case changed. Open acts only after the closed case, and the mode must
    // be set again since Close zeroed it.
    tablet.Open(DIGI_OPEN_DESCRIPT{1, 0, 0, 0, 0});
    tablet.Attach(window);
    tablet.Enable(1);
    tablet.DigitizingMode(1);
  }
}

TEST_F(Pen, APostedBatchLivesUntilDispatched) {
  QVDPacket packets[3]{};
  for (int i = 0; i < 3; ++i) packets[i].x = i;
  ASSERT_TRUE(qvdPostPackets(window, WM_QVD_PACKETS, packets, 3));
  packets[0].x = 99;  // the window gets its own copy
  EXPECT_FALSE(qvdPostPackets(nullptr, WM_QVD_PACKETS, packets, 3));
  EXPECT_FALSE(qvdPostPackets(window, WM_QVD_PACKETS, packets, 0));
  pump();
  // Only the first post counts; those with a null window or no packets were refused and queued
  // nothing.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].packets[0].x, 0);
  EXPECT_EQ(got[0].packets[2].x, 2);
}

}  // namespace
