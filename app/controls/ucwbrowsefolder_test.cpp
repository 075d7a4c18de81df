/*
 * Runs the folder chooser on a real temporary folder tree, with a script in place of the user, and
 * checks the event with a second thread. A run copies the start folder into buffer, registers the
 * script and calls the chooser, which returns once the script has ended the dialog. What the
 * script saw is carried out in captured variables and checked afterwards.
 */
#include "app/controls/ucwbrowsefolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

class BrowseForFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so the template has to be a writable array.
    char tmpl[] = "/tmp/qvbrowseXXXXXX";
    folder = mkdtemp(tmpl);
    mkdir((folder + "/pictures").c_str(), 0755);
    mkdir((folder + "/empty").c_str(), 0755);
    // The upper-case extension shows that the kind "jpg" is matched without regard to case.
    std::ofstream(folder + "/pictures/shot.JPG") << "x";
    winDriverOnBeep([this](UINT type) { beeps.push_back(type); });
  }
  void TearDown() override {
    // The beep handler captures the fixture, so it is removed before the fixture goes away.
    winDriverOnBeep(nullptr);
    winDriverClearDialogScripts();
    std::system(("rm -rf " + folder).c_str());
  }
  // Runs the chooser started at start; the script sees the dialog after the start was selected.
  int run(const std::string &start, const char *kinds, std::function<void(HWND)> script) {
    std::strcpy(buffer, start.c_str());
    // The script has to be in place before the call, which does not return until the dialog is
    // over.
    winDriverOnDialog(QV_BROWSEFOLDER_TEMPLATE, std::move(script));
    return ucwBrowseForFolder(nullptr, buffer, CSIDL_DESKTOP, "Choose", 1, kinds);
  }
  static bool okEnabled(HWND d) { return IsWindowEnabled(GetDlgItem(d, IDOK)); }
  static std::string status(HWND d) {
    char text[MAX_PATH];
    GetDlgItemTextA(d, QV_BFF_STATUS, text, sizeof text);
    return text;
  }
  std::string folder;
  char buffer[MAX_PATH] = "";
  std::vector<UINT> beeps;
};

TEST_F(BrowseForFolder, KindsEnableOkOnlyForFoldersHoldingSuchFiles) {
  struct Case {
    const char *sub;
    const char *kinds;
    bool ok;
  } cases[] = {{"pictures", "tif;jpg", true}, {"empty", "tif;jpg", false}, {"pictures", "tif", false}, {"empty", nullptr, true}};
  for (const Case &c : cases) {
    bool enabled = false;
    std::string shown;
    const std::string start = folder + "/" + c.sub;
    EXPECT_EQ(run(start, c.kinds, [&](HWND d) {
                enabled = okEnabled(d);
                shown = status(d);
                SendMessageA(d, WM_COMMAND, IDOK, 0);
                // A disabled OK leaves the dialog open, so the script cancels it and the result is
                // 2; where OK was enabled, the command before has already ended it with 1.
                if (!enabled) SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
              }),
              c.ok ? 1 : 2)
        << c.sub << " " << (c.kinds ? c.kinds : "");
    EXPECT_EQ(enabled, c.ok) << c.sub;
    EXPECT_EQ(shown, start);
    EXPECT_EQ(std::string(buffer), start);
  }
}

TEST_F(BrowseForFolder, PlacesWithoutAPathAndPathsTooLongAreRefused) {
  LPITEMIDLIST computer = nullptr;
  SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer);
  // It starts as true so that the check below fails if the script never runs.
  bool enabled = true;
  EXPECT_EQ(run(folder, nullptr, [&](HWND d) {
              SendMessageA(d, BFFM_SETSELECTIONA, FALSE, reinterpret_cast<LPARAM>(computer));
              enabled = okEnabled(d);
              SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
            }),
            2);
  EXPECT_FALSE(enabled);
  IMalloc *m;
  SHGetMalloc(&m);
  m->Free(computer);

  // A chosen path of 260 bytes: a beep, 2, and the buffer as it was.
  const std::string deep = folder + "/" + std::string(259 - folder.size() - 1, 'd') + "e";
  // The temporary folder's name has 19 characters, so the sum is 19 + 1 + 239 + 1 = 260, one more
  // than the 259 that fit beside the terminator.
  ASSERT_EQ(deep.size(), 260u);
  // The browser lists only folders that are there.
  ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  // Builds an id list by hand, with one item for each part of the path: a two-byte size that
  // counts itself, the name and a zero byte. "tmp" gives 6, 0, t, m, p, 0. The longest item has 2
  // + 240 + 1 = 243 bytes, so the high size byte can stay 0.
  std::vector<BYTE> list;
  for (size_t i = 1; i <= deep.size();) {
    // After the last part find returns npos; the minimum turns that into the path's length, and
    // the next start then lies beyond it and ends the loop.
    const size_t end = std::min(deep.find('/', i), deep.size());
    const std::string name = deep.substr(i, end - i);
    list.push_back(static_cast<BYTE>(2 + name.size() + 1));
    list.push_back(0);
    list.insert(list.end(), name.begin(), name.end());
    list.push_back(0);
    i = end + 1;
  }
  // An item of size 0 ends the list.
  list.push_back(0);
  list.push_back(0);
  // The chooser's own check disables OK for it, so the dialog is ended as the shell would end it.
  bool okShown = true;
  EXPECT_EQ(run(folder, nullptr, [&](HWND d) {
              SendMessageA(d, BFFM_SETSELECTIONA, FALSE, reinterpret_cast<LPARAM>(list.data()));
              okShown = okEnabled(d);
              EndDialog(d, IDOK);
            }),
            2);
  EXPECT_FALSE(okShown);
  EXPECT_EQ(beeps, std::vector<UINT>{MB_OK});
  EXPECT_EQ(std::string(buffer), folder);

  // The chooser asks for the allocator before it opens a dialog, so this call needs no script.
  winDriverFailShellMalloc(1);
  EXPECT_EQ(ucwBrowseForFolder(nullptr, buffer, CSIDL_DESKTOP, "Choose", 0, nullptr), -1);
}

TEST(Event, SignalledWhenNewAndReleasedBySetFromAnotherThread) {
  UCEvent e;
  EXPECT_TRUE(e.IsSignaled());
  e.Wait();  // returns at once
  e.Reset();
  EXPECT_FALSE(e.IsSignaled());
  std::atomic<bool> released{false};
  std::thread waiter([&] {
    e.Wait();
    released = true;
  });
  // The pause gives a faulty Wait time to return. A slow start of the thread cannot fail the test,
  // as released is then still false.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(released);
  e.Set();
  // Joining first ensures that the thread has stored its result before it is checked.
  waiter.join();
  EXPECT_TRUE(released);
  EXPECT_TRUE(e.IsSignaled());  // manual reset: it stays signalled
}

}  // namespace
