/*
 * Exercises DPI conversion, template patching, modal bookkeeping, centring, theme wrappers,
 * library start and the transparent blit, steering screen and dialogs through the winDriver calls.
 * The template tests patch byte buffers directly and read the point size back at a computed
 * offset, while the dialog tests create real windows and measure them. The DPI helper, main
 * window, font callback, blit switch and dialog scripts belong to the whole process, so a test
 * that changes one of them puts it back before it ends.
 */
#include "common/dialog/ucwdialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/dialog/uclibrary.h"
#include "common/dialog/ucwtheme.h"
#include "common/window/ucwenv.h"
#include "platform/res/qvres.h"
#include "platform/win/windriver.h"

namespace {

// The helper of the process is replaced for a test and put back after it.
struct Dpi {
  // Initialised before the constructor body runs, so it holds the helper as it was before the body
  // overwrites it.
  CHiDpiHelper saved = *ucwGetHiDpiHelper();
  explicit Dpi(int dpi) { *ucwGetHiDpiHelper() = CHiDpiHelper(dpi, dpi); }
  ~Dpi() { *ucwGetHiDpiHelper() = saved; }
};

// At 144 the factor is 1.5 and the unrounded results carry an extra half away from zero: 10 gives
// 15 + 0.5, and -9 gives -6 - 0.5. At 96 nothing is added, so 10 stays 10.
TEST(HiDpiHelper, ConversionsAt96And144AndBelow) {
  CHiDpiHelper at96, at144(144, 144), at72(72, 72);
  EXPECT_EQ(at96.IsHiDpiIgnoreUI(), 0);
  EXPECT_EQ(at72.IsHiDpiIgnoreUI(), 0);
  EXPECT_EQ(at96.ScaleX(10), 10);
  EXPECT_EQ(at96.ConvDialogFontPoint(9), 9);
  EXPECT_EQ(at144.IsHiDpiIgnoreUI(), 1);
  EXPECT_DOUBLE_EQ(at144.ScaleX(10), 15.5);
  EXPECT_DOUBLE_EQ(at144.UnscaleY(9), 6.5);
  EXPECT_DOUBLE_EQ(at144.UnscaleY(-9), -6.5);
  EXPECT_EQ(at144.ConvDialogFontLogSizeY(-12), -8);
  EXPECT_EQ(at144.ConvDialogFontPoint(9), 7);
  EXPECT_EQ(at144.UnscaleXAround(0), 0);
  RECT r{10, 20, 30, 40};
  RECT s = at144.ScaleRectAround(r);
  EXPECT_EQ(s.left, 16);  // 15.5 rounds away from zero
  EXPECT_EQ(s.bottom, 61);  // 60.5
}

// Read from the resources once and shared between tests, so a test that patches must work on its
// own copy.
const std::vector<unsigned char> &note() {
  static std::vector<unsigned char> b = [] {
    HMODULE m = qvResGetModule();
    HRSRC r = qvResFind(m, "FIXTURE_NOTE", qvResIntResource(QVRES_TYPE_DIALOG));
    auto *p = static_cast<const unsigned char *>(qvResLock(qvResLoad(m, r)));
    return std::vector<unsigned char>(p, p + qvResSize(m, r));
  }();
  return b;
}

// A short-form template with a title of n characters and a 9-point font.
std::vector<unsigned char> shortTemplate(size_t n) {
  // The fixed header of a short-form template takes 18 bytes; the style is its first field, low
  // byte first.
  std::vector<unsigned char> t(18, 0);
  t[0] = 0x40;  // DS_SETFONT
  // Two empty words, four bytes together, so the title starts at byte 22.
  for (int k = 0; k < 2; ++k) t.push_back(0);  // menu, class
  for (int k = 0; k < 2; ++k) t.push_back(0);
  for (size_t i = 0; i < n; ++i) {
    t.push_back('A');
    t.push_back(0);
  }
  // The word that ends the title, followed by the point size with its low byte first.
  t.push_back(0);
  t.push_back(0);
  t.push_back(9);
  t.push_back(0);
  return t;
}

unsigned short pointAfterTitle(const std::vector<unsigned char> &t, size_t n) {
  // Skips header, menu and class (22 bytes), the title and its end word. For 10 characters that is
  // 22 + 20 + 2 = 44, the last word of a 46-byte template.
  size_t at = 22 + 2 * n + 2;
  return static_cast<unsigned short>(t[at] | (t[at + 1] << 8));
}

TEST(DialogTemplatePatch, PointSizeAfterTheTitleWithinBounds) {
  CHiDpiHelper at144(144, 144);
  std::vector<unsigned char> copy = note();
  ASSERT_TRUE(ucwPatchDialogFontPoint(copy.data(), copy.size(), at144));
  // "Note" ends at byte 30 + 8; the point size follows.
  EXPECT_EQ(copy[40] | (copy[41] << 8), 7);
  // The patch may change only the two bytes of the point size; the typeface and the controls
  // behind them must come through unaltered.
  EXPECT_EQ(std::vector<unsigned char>(copy.begin() + 42, copy.end()),
            std::vector<unsigned char>(note().begin() + 42, note().end()));

  // The limit of 256 words includes the end word. A title of 255 characters has its end in word
  // 256 and is patched; with 256 characters the end is word 257 and the template stays as it was.
  struct Case {
    size_t title;
    bool patched;
  } cases[] = {{0, true}, {255, true}, {256, false}, {300, false}};
  for (const Case &c : cases) {
    std::vector<unsigned char> t = shortTemplate(c.title);
    EXPECT_EQ(ucwPatchDialogFontPoint(t.data(), t.size(), at144), c.patched) << c.title;
    EXPECT_EQ(pointAfterTitle(t, c.title), c.patched ? 7 : 9) << c.title;
  }
  // The scan stops at the resource's end: a title without its end, and a title whose end is the last word.
  std::vector<unsigned char> cut = shortTemplate(10);
  // 32 bytes hold five of the ten characters, so no end word is seen although the buffer itself
  // goes on.
  EXPECT_FALSE(ucwPatchDialogFontPoint(cut.data(), 22 + 2 * 5, at144));
  // 44 bytes include the end word but not the point size behind it, so patching would write past
  // the stated size.
  EXPECT_FALSE(ucwPatchDialogFontPoint(cut.data(), 22 + 2 * 10 + 2, at144));
  EXPECT_EQ(pointAfterTitle(cut, 10), 9);
  // Too short even for the fixed header.
  EXPECT_FALSE(ucwPatchDialogFontPoint(cut.data(), 3, at144));
}

// Ends the dialog with the command id, so a posted IDOK becomes the result of ucwDoModalDialog.
INT_PTR endOk(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND) EndDialog(dlg, LOWORD(wParam));
  return msg == WM_INITDIALOG;
}

int fontPoints(HWND dlg) {
  // A negative height is the character height in pixels. At 96 pixels per inch, -12 gives (864 +
  // 48) / 96 = 9 and -9 gives (648 + 48) / 96 = 7; the 48 rounds to the nearest point.
  LOGFONTA lf{};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0)), sizeof lf, &lf);
  return (-lf.lfHeight * 72 + 48) / 96;
}

TEST(Dialogs, TemplatesUnderTheRuleAreCreatedFromPatchedCopies) {
  int points96 = 0, points144 = 0;
  // The script runs for both modal dialogs below and files the font size under the DPI state in
  // force at that moment. The command is posted, so it is handled by the dialog's message loop.
  winDriverOnDialog("Note", [&](HWND dlg) {
    (ucwGetHiDpiHelper()->IsHiDpiIgnoreUI() ? points144 : points96) = fontPoints(dlg);
    PostMessageA(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(ucwDoModalDialog(nullptr, "FIXTURE_NOTE", nullptr, endOk, 0), IDOK);
  {
    Dpi dpi(144);
    EXPECT_EQ(ucwDoModalDialog(nullptr, "FIXTURE_NOTE", nullptr, endOk, 0), IDOK);
    EXPECT_EQ(ucwDoModalDialog(nullptr, "NO_SUCH", nullptr, endOk, 0), -1);
    EXPECT_EQ(ucwCreateModelessDialog(nullptr, "NO_SUCH", nullptr, endOk, 0), nullptr);
  }
  // The script refers to local variables of this test and must not outlive them.
  winDriverClearDialogScripts();
  EXPECT_EQ(points96, 9);
  EXPECT_EQ(points144, 7);
}

HFONT hostFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

TEST(Dialogs, SmallCheckBoxesRadioButtonsAndGroupBoxesGrowTo19Pixels) {
  HWND host = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
  // Covers both sides of the limit: 18 pixels grows and 20 stays. Push buttons and the plain style
  // value 8 keep their 13 pixels, however small they are.
  struct Case {
    DWORD style;
    int height;
    int expected;
  } cases[] = {
      {BS_AUTOCHECKBOX, 13, 19}, {BS_RADIOBUTTON, 18, 19},   {BS_GROUPBOX, 10, 19},   {BS_OWNERDRAW, 12, 19},
      {BS_AUTO3STATE, 20, 20},   {BS_PUSHBUTTON, 13, 13},    {BS_DEFPUSHBUTTON, 13, 13}, {8, 13, 13},
  };
  std::vector<HWND> buttons;
  for (const Case &c : cases)
    buttons.push_back(CreateWindowExA(0, "BUTTON", "x", WS_CHILD | c.style, 5, 7, 50, c.height, host, nullptr, nullptr, nullptr));
  ucwSetQueryHDDialogUIFontProc(hostFont);
  ucwDlgInitialize(host);  // the rule is off: nothing changes
  RECT r;
  GetWindowRect(buttons[0], &r);
  EXPECT_EQ(r.bottom - r.top, 13);
  {
    Dpi dpi(144);
    ucwDlgInitialize(host);
  }
  // Only the height may change, and only for the kinds listed, but the host's font must reach the
  // buttons that were not resized too.
  for (size_t i = 0; i < buttons.size(); ++i) {
    GetWindowRect(buttons[i], &r);
    EXPECT_EQ(r.bottom - r.top, cases[i].expected) << i;
    EXPECT_EQ(r.right - r.left, 50);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(buttons[i], WM_GETFONT, 0, 0)), hostFont()) << i;
  }
  ucwSetQueryHDDialogUIFontProc(nullptr);
  DestroyWindow(host);
}

TEST(Dialogs, NestedModalBookkeepingKeepsWhatWasDisabledBefore) {
  HWND main = CreateWindowExA(0, "Static", "main", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  ucwSetMainWnd(main, nullptr);
  HWND palette = CreateWindowExA(0, "Static", "p", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, main, nullptr, nullptr, nullptr);
  HWND off = CreateWindowExA(0, "Static", "q", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, main, nullptr, nullptr, nullptr);
  // Disabled before a modal dialog exists, so the bookkeeping must not enable it at the end.
  EnableWindow(off, FALSE);
  // A real dialog is needed here, because DWLP_USER is a slot of dialog windows; the second one
  // can be a plain window.
  HWND first = CreateDialogParamA(nullptr, "FIXTURE_NOTE", main, endOk, 0);
  ASSERT_TRUE(first);
  ShowWindow(first, SW_SHOW);
  ucwModalDlgInitialize(first, 5);
  EXPECT_EQ(GetWindowLongPtrA(first, DWLP_USER), 5);
  EXPECT_FALSE(IsWindowEnabled(palette));
  EXPECT_TRUE(IsWindowEnabled(main));
  HWND second = CreateWindowExA(0, "Static", "d2", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, main, nullptr, nullptr, nullptr);
  ucwModalDlgInitialize(second, 0);
  // The first dialog is still up, so ending the inner one must not release the palette yet.
  ucwModalDlgDestroy(second);
  EXPECT_FALSE(IsWindowEnabled(palette));
  ucwModalDlgDestroy(first);
  EXPECT_TRUE(IsWindowEnabled(palette));
  EXPECT_FALSE(IsWindowEnabled(off));
  // Neither window has been destroyed yet, so the zero comes from the two ucwModalDlgDestroy
  // calls.
  EXPECT_EQ(ucwIsModalDlgVisible(), 0);
  // Centred over the owner's window rectangle.
  RECT r;
  GetWindowRect(first, &r);
  // The owner spans 400 by 300 from the origin, which puts its middle at 200, 150.
  EXPECT_EQ((r.left + r.right) / 2, 200);
  EXPECT_EQ((r.top + r.bottom) / 2, 150);
  ucwSetMainWnd(nullptr, nullptr);
  // Owned windows go before their owner, since destroying the owner would destroy them as well and
  // leave stale handles in the list.
  for (HWND h : {second, first, off, palette, main}) DestroyWindow(h);
}

TEST(Dialogs, ADialogLargerThanTheWorkAreaSitsAtItsTopLeft) {
  // The first rectangle is the monitor, the second its work area. That area is 800 by 560, so a
  // dialog of 1000 by 900 fits in neither direction.
  WinDriverMonitor m{{0, 0, 800, 600}, {0, 20, 800, 580}};
  winDriverSetMonitors(&m, 1);
  HWND big = CreateWindowExA(0, "Static", "", WS_POPUP, 300, 300, 1000, 900, nullptr, nullptr, nullptr, nullptr);
  ucwCenterDialog(big);
  RECT r;
  GetWindowRect(big, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 20);
  DestroyWindow(big);
}

TEST(Dialogs, CentringFollowsAVisibleOwnerAndStaysInsideTheWorkArea) {
  WinDriverMonitor m{{0, 0, 800, 600}, {0, 20, 800, 580}};
  winDriverSetMonitors(&m, 1);
  struct Case {
    const char *what;
    RECT owner;  // empty: none
    int iconic;
    POINT want;  // the dialog's top left (it is 200 x 100)
  };
  // The first owner's middle is 300, 250, less half the dialog: 200, 200. The work area's middle
  // is 400, 300, hence 300, 250. At the right and bottom edges centring would give 700, 560, which
  // is pulled back to 800 - 200 and 580 - 100.
  const Case cases[] = {
      {"over its owner's middle", {100, 100, 500, 400}, 0, {200, 200}},
      {"an iconic owner is passed over for the work area", {100, 100, 500, 400}, 1, {300, 250}},
      {"no owner: the work area", {0, 0, 0, 0}, 0, {300, 250}},
      {"an owner at the left and top edges", {-150, -80, 50, 40}, 0, {0, 20}},
      {"an owner at the right and bottom edges", {700, 520, 900, 700}, 0, {600, 480}},
  };
  for (const Case &c : cases) {
    HWND owner = nullptr;
    if (!IsRectEmpty(&c.owner)) {
      owner = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, c.owner.left, c.owner.top,
                              c.owner.right - c.owner.left, c.owner.bottom - c.owner.top, nullptr, nullptr, nullptr,
                              nullptr);
      if (c.iconic) ShowWindow(owner, SW_MINIMIZE);
    }
    HWND dialog = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 200, 100, owner, nullptr, nullptr, nullptr);
    ucwCenterDialog(dialog);
    RECT r;
    GetWindowRect(dialog, &r);
    EXPECT_EQ(r.left, c.want.x) << c.what;
    EXPECT_EQ(r.top, c.want.y) << c.what;
    EXPECT_EQ(r.right - r.left, 200) << c.what;
    DestroyWindow(dialog);
    if (owner) DestroyWindow(owner);
  }
}

TEST(Themes, StylesAndCompositionAreUnavailableForGood) {
  // The first query settles the matter for the process: the wrappers after it answer from the
  // sticky flag, with null for opening and 1 for closing.
  EXPECT_EQ(ucwIsEnableThemeAPI(), 0);
  EXPECT_EQ(ucwOpenThemeData(nullptr, u"Window"), nullptr);
  EXPECT_EQ(ucwCloseThemeData(nullptr), 1);
  EXPECT_EQ(ucwIsEnableAeroGlass(), 0);
  // Also marks composition unavailable, so later queries in this process answer 0 without asking
  // the system.
  EXPECT_EQ(ucwDisableAeroGlass(nullptr), 0);
  EXPECT_EQ(ucwIsEnableThemeAPI(), 0);
}

TEST(Library, StartReadsTheScreenAndInstallsTheAllocationHandler) {
  // Saved by hand because ucwInitializeLibrary itself must write the helper here.
  CHiDpiHelper saved = *ucwGetHiDpiHelper();
  winDriverSetDpi(144);
  ucwInitializeLibrary();
  EXPECT_EQ(ucwGetHiDpiHelper()->IsHiDpiIgnoreUI(), 1);
  std::new_handler h = std::get_new_handler();
  ASSERT_TRUE(h);
  try {
    // Called directly instead of exhausting memory. A new handler that returned would make
    // operator new try again, so this one has to throw.
    h();
    ADD_FAILURE();
  } catch (const std::bad_alloc &e) {
    EXPECT_STREQ(e.what(), "bad allocation");
  }
  ucwTerminateLibrary();
  EXPECT_EQ(std::get_new_handler(), nullptr);
  winDriverSetDpi(96);
  *ucwGetHiDpiHelper() = saved;
}

// A 32-bit top-down section filled with a pattern of magenta and two colours.
HBITMAP section(int w, int h, uint32_t **bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  // A negative height puts the top row first in memory, so pixel x, y is at index y * w + x.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void *p = nullptr;
  // The pixel memory belongs to the bitmap and is gone once the bitmap is deleted.
  HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
  *bits = static_cast<uint32_t *>(p);
  return b;
}

TEST(Themes, TransparentBlitMatchesItsMaskMethod) {
  const int w = 8, h = 6;
  uint32_t *srcBits, *a, *b;
  // Both targets are 16 by 12 and get the same stretched blit of 14 by 9, one by each method.
  HBITMAP src = section(w, h, &srcBits), da = section(2 * w, 2 * h, &a), db = section(2 * w, 2 * h, &b);
  for (int i = 0; i < w * h; ++i) srcBits[i] = (i % 3 == 0) ? 0xFF00FFu : (i % 3 == 1) ? 0x102030u : 0xC0A080u;
  for (int i = 0; i < 4 * w * h; ++i) a[i] = b[i] = 0x00FF00u;
  HDC s = CreateCompatibleDC(nullptr), ca = CreateCompatibleDC(nullptr), cb = CreateCompatibleDC(nullptr);
  SelectObject(s, src);
  SelectObject(ca, da);
  SelectObject(cb, db);
  ucwTransparentBlt(ca, 1, 2, 2 * w - 2, 2 * h - 3, s, 0, 0, w, h, RGB(255, 0, 255));
  ucwSetTransparentBltUnavailable(true);
  ucwTransparentBlt(cb, 1, 2, 2 * w - 2, 2 * h - 3, s, 0, 0, w, h, RGB(255, 0, 255));
  ucwSetTransparentBltUnavailable(false);
  // GDI may batch drawing calls, so they are flushed before the pixels are read through the
  // pointers.
  GdiFlush();
  int kept = 0;
  for (int i = 0; i < 4 * w * h; ++i) {
    // The top byte of a 32-bit pixel is no colour and is left out of the comparison.
    EXPECT_EQ(a[i] & 0xFFFFFFu, b[i] & 0xFFFFFFu) << i;
    kept += (b[i] & 0xFFFFFFu) == 0x00FF00u;
  }
  // 192 pixels less the 126 of the blit leaves 66 outside it; more green than that means some
  // survived inside.
  EXPECT_GT(kept, 4 * w * h - (2 * w - 2) * (2 * h - 3));  // the magenta pixels left the green through
  // The mask method sets these two colours on the target for its monochrome blits and leaves them
  // set.
  EXPECT_EQ(GetBkColor(cb), RGB(255, 255, 255));
  EXPECT_EQ(GetTextColor(cb), RGB(0, 0, 0));
  // A bitmap cannot be deleted while it is selected into a DC, so the DCs go first.
  DeleteDC(s);
  DeleteDC(ca);
  DeleteDC(cb);
  for (HBITMAP x : {src, da, db}) DeleteObject(x);
}

}  // namespace
