/*
 * Checks the shell calls on blocks and folders the tests build themselves, then the answers of the
 * system queries. The drop tests lay out a block by hand, so both well-formed lists and one
 * without an end can be read back. The folder test points HOME and the XDG variables into a
 * temporary directory, and puts HOME back and unsets the others at its end. Those variables belong
 * to the whole process, so it must not run alongside code that reads them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/win/windows.h"

namespace {

// The list must carry a NUL after each path; the zero-filled byte behind it supplies the one that
// ends the list. The caller owns the block and releases it with DragFinish.
HDROP makeDrop(const std::string &list) {
  HGLOBAL h = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() + 1);
  auto *df = static_cast<DROPFILES *>(GlobalLock(h));
  df->pFiles = sizeof(DROPFILES);
  df->pt = POINT{7, 9};
  std::memcpy(reinterpret_cast<char *>(df) + sizeof(DROPFILES), list.data(), list.size());
  GlobalUnlock(h);
  return reinterpret_cast<HDROP>(h);
}

TEST(Shell, DropFileBlocksAreRead) {
  // The second path has a two-byte character whose second byte equals an ASCII backslash, so it
  // must not be taken for a separator. Its length is counted in bytes: 3 + 2 + 4 = 9.
  static constexpr char kList[] = "/a/one.qvp\0/b/\x83\x5c.png\0";
  // The length is given because the list holds NULs that would otherwise cut it short; the 1 taken
  // off is the literal's own final NUL.
  HDROP d = makeDrop(std::string(kList, sizeof kList - 1));
  EXPECT_EQ(DragQueryFileA(d, 0xFFFFFFFF, nullptr, 0), 2u);
  char buf[64];
  EXPECT_EQ(DragQueryFileA(d, 1, buf, sizeof buf), 9u);
  EXPECT_STREQ(buf, "/b/\x83\x5c.png");
  EXPECT_EQ(DragQueryFileA(d, 0, buf, 5), 4u);  // cut to the buffer
  EXPECT_STREQ(buf, "/a/o");
  EXPECT_EQ(DragQueryFileA(d, 2, buf, sizeof buf), 0u);
  POINT p;
  EXPECT_TRUE(DragQueryPoint(d, &p));
  EXPECT_EQ(p, (POINT{7, 9}));
  DragFinish(d);
  // A list whose last path runs to the end of the block without its NUL is not read past the end.
  HGLOBAL h = GlobalAlloc(GHND, sizeof(DROPFILES) + 4);
  auto *df = static_cast<DROPFILES *>(GlobalLock(h));
  df->pFiles = sizeof(DROPFILES);
  // The block may be larger than asked for, so the fill uses its real size; otherwise a leftover
  // zero byte could end the path.
  size_t size = GlobalSize(h);
  std::memset(reinterpret_cast<char *>(df) + sizeof(DROPFILES), 'x', size - sizeof(DROPFILES));
  GlobalUnlock(h);
  EXPECT_EQ(DragQueryFileA(reinterpret_cast<HDROP>(h), 0xFFFFFFFF, nullptr, 0), 0u);
  GlobalFree(h);
}

TEST(Shell, GlobalBlocksGrowZeroFilled) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4);
  ASSERT_TRUE(h);
  // Four bytes, so the NUL goes along and the text can be compared as a string after the block has
  // grown.
  std::memcpy(GlobalLock(h), "abc", 4);
  GlobalUnlock(h);
  HGLOBAL g = GlobalReAlloc(h, 100, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_TRUE(g);
  EXPECT_GE(GlobalSize(g), 100u);
  auto *p = static_cast<const char *>(GlobalLock(g));
  EXPECT_STREQ(p, "abc");
  // Byte 99 lies beyond the 4 bytes first asked for, so it shows that the grown part was cleared.
  EXPECT_EQ(p[99], 0);
  GlobalUnlock(g);
  EXPECT_EQ(GlobalFree(g), nullptr);
}

TEST(Shell, KnownFoldersFollowTheXdgFolders) {
  char dir[] = "/tmp/qvw-shell-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const std::string root = dir;
  const char *keptHome = std::getenv("HOME");
  // Copied before setenv runs, since that may invalidate the pointer getenv gave; afterwards
  // keptHome only tells whether HOME was set at all.
  const std::string home = keptHome ? keptHome : "";
  setenv("HOME", (root + "/home").c_str(), 1);
  // The configuration folder is the temporary directory itself, which is why the cases below write
  // user-dirs.dirs straight into it.
  setenv("XDG_CONFIG_HOME", dir, 1);
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  char path[MAX_PATH];
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, path), S_OK);
  EXPECT_STREQ(path, dir);
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, path), E_FAIL);  // not made yet
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
  EXPECT_EQ(std::string(path), root + "/data");
  EXPECT_EQ(SHGetFolderPathA(nullptr, 0x7F, nullptr, 0, path), E_INVALIDARG);

  // The documents folder is the one the desktop names, never the program's data folder, nor the home
  // folder itself.
  struct Case {
    std::string dirs;  // user-dirs.dirs; empty: none
    std::string documents;
  } cases[] = {
      {"", root + "/home/Documents"},
      {"# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n",
       root + "/home/Papers"},
      {"XDG_DOCUMENTS_DIR=\"" + root + "/elsewhere/\"\r\n", root + "/elsewhere"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", root + "/home/Documents"},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", root + "/home/Documents"},
      {"XDG_DOCUMENTS_DIR=\"relative\"\n", root + "/home/Documents"},
      {"XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"\n", root + "/home/Documents"},
  };
  for (const Case &c : cases) {
    std::remove((root + "/user-dirs.dirs").c_str());
    if (!c.dirs.empty()) std::ofstream(root + "/user-dirs.dirs") << c.dirs;
    // Each case starts without its folder, so the first call must fail and the second must make
    // it, along with the removed home folder where that is its parent.
    std::system(("rm -rf '" + root + "/home' '" + root + "/elsewhere'").c_str());
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, 0, path), E_FAIL) << c.documents;
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
    EXPECT_EQ(std::string(path), c.documents) << c.dirs;
  }
  std::system(("rm -rf " + root).c_str());
  if (keptHome) setenv("HOME", home.c_str(), 1);
  else unsetenv("HOME");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_DATA_HOME");
}

TEST(Shell, IdentifiersAreRandomVersionFour) {
  GUID a{}, b{};
  EXPECT_EQ(UuidCreate(&a), 0);
  EXPECT_EQ(UuidCreate(&b), 0);
  // The top four bits of Data3 hold the version, and the top two bits of Data4[0] must be binary
  // 10, the standard variant.
  EXPECT_EQ(a.Data3 >> 12, 4);
  EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);
  EXPECT_NE(std::memcmp(&a, &b, sizeof a), 0);
  MEMORYSTATUSEX ms{};
  ms.dwLength = sizeof ms;
  EXPECT_TRUE(GlobalMemoryStatusEx(&ms));
  EXPECT_GT(ms.ullTotalPhys, 0u);
  EXPECT_LE(ms.ullAvailPhys, ms.ullTotalPhys);
}

}  // namespace

namespace {

TEST(System, FixedVersionInEitherRecordAndNoStylesOrComposition) {
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;
  ASSERT_TRUE(GetVersionExA(&v));
  // The size field tells the two records apart, so the layouts must match exactly: five 4-byte
  // numbers and 128 characters make 148, and the longer record adds three 2-byte and two 1-byte
  // fields for 156.
  EXPECT_EQ(sizeof v, 148u);
  EXPECT_EQ(v.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_GT(v.dwMajorVersion, 5u);
  OSVERSIONINFOEXA ex{};
  ex.dwOSVersionInfoSize = sizeof ex;
  EXPECT_EQ(sizeof ex, 156u);
  EXPECT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA *>(&ex)));
  EXPECT_EQ(ex.wServicePackMajor, 1);
  OSVERSIONINFOA bad{};
  // 100 is the size of neither record, so the call must refuse it.
  bad.dwOSVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionExA(&bad));
  EXPECT_EQ(OpenThemeData(nullptr, u"Window"), nullptr);
  // Starts as TRUE, so the check below proves that the call wrote its answer.
  BOOL on = TRUE;
  EXPECT_EQ(DwmIsCompositionEnabled(&on), 0);
  EXPECT_FALSE(on);
  INITCOMMONCONTROLSEX icc{8, 0x715};
  EXPECT_TRUE(InitCommonControlsEx(&icc));
}

}  // namespace
