#include "swatchloader/shared/mtprogressdlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/dialog/uclibrary.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ultext.h"
#include "platform/win/windows.h"
#include "swatchloader/shared/mttexts.h"

namespace {

// What reaches the bar and the counter, below their wrappers.
std::vector<std::string> g_progressSeen;
WNDPROC g_barProc = nullptr, g_counterProc = nullptr;

LRESULT SeenBar(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == PBM_SETPOS) g_progressSeen.push_back("bar " + std::to_string(w));
  return CallWindowProcA(g_barProc, h, m, w, l);
}

LRESULT SeenCounter(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_SETTEXT) g_progressSeen.push_back(std::string("counter ") + reinterpret_cast<const char *>(l));
  return CallWindowProcA(g_counterProc, h, m, w, l);
}

TEST(ProgressDialog, WritesTheCounterAndTheBarOnlyWhenTheyChange) {
  ulSetUILanguage(LANG_ID_ENGLISH);
  ucwInitializeLibrary();
  const HMODULE module = ulGetModuleHandle(nullptr);
  qvResAttachModule(module, MTMODULE_INSTALLER);
  MTWProgressDlg p;
  p.SetModule(module);
  UCWMessageLoop loop;
  ASSERT_TRUE(p.Create(&loop, nullptr));
  g_barProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(GetDlgItem(p, MTWProgressDlg::IDC_BAR), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SeenBar)));
  g_counterProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(GetDlgItem(p, MTWProgressDlg::IDC_COUNTER),
                                                              GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SeenCounter)));
  EXPECT_EQ(SendDlgItemMessageA(p, MTWProgressDlg::IDC_BAR, PBM_GETRANGE, FALSE, 0), MTWProgressDlg::kBarRange);

  struct Step {
    int items;
    int64_t units;
    std::vector<std::string> seen;
  };
  p.SetTotals(3, 3000);
  EXPECT_EQ(g_progressSeen, (std::vector<std::string>{"counter 0/3", "bar 0"}));
  const Step steps[] = {
      {0, 2, {}},                              // still 0 of 1000
      {1, 3, {"counter 1/3", "bar 1"}},
      {1, 3, {}},                              // the same again
      {1, 1500, {"bar 500"}},                  // the item stays
      {2, 1500, {"counter 2/3"}},              // the bar stays
      {3, 3000, {"counter 3/3", "bar 1000"}},
  };
  for (const Step &s : steps) {
    g_progressSeen.clear();
    p.SetPosition(s.items, s.units);
    EXPECT_EQ(g_progressSeen, s.seen) << s.items << " " << s.units;
  }
  // Nothing to count: an empty counter and an empty bar.
  g_progressSeen.clear();
  p.SetTotals(0, 0);
  EXPECT_EQ(g_progressSeen, (std::vector<std::string>{"counter ", "bar 0"}));

  // Cancel disables itself and keeps the dialog; Enter does not end it either.
  SendMessageA(p, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  SendMessageA(p, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_TRUE(p.IsValid());
  EXPECT_EQ(p.IsCancelled(), 1);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(p, IDCANCEL)));
  p.Destroy();
}

}  // namespace
