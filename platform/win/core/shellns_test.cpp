#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win/windows.h"

namespace {

std::u16string wide(const char *s) { return std::u16string(s, s + std::strlen(s)); }

class ShellNamespace : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qvshellnsXXXXXX";
    folder = mkdtemp(tmpl);
    mkdir((folder + "/sub").c_str(), 0755);
    std::ofstream(folder + "/file.txt") << "x";
    ASSERT_EQ(SHGetMalloc(&malloc), S_OK);
    ASSERT_EQ(SHGetDesktopFolder(&desktop), S_OK);
  }
  void TearDown() override {
    desktop->Release();
    std::system(("rm -rf " + folder).c_str());
  }
  LPITEMIDLIST parse(const std::string &path) {
    std::u16string w = wide(path.c_str());
    LPITEMIDLIST list = nullptr;
    desktop->ParseDisplayName(nullptr, nullptr, w.data(), nullptr, &list, nullptr);
    return list;
  }
  std::string folder;
  IMalloc *malloc = nullptr;
  IShellFolder *desktop = nullptr;
};

TEST_F(ShellNamespace, PathsParseIntoOneItemPerComponentAndBack) {
  LPITEMIDLIST list = parse(folder + "/file.txt");
  ASSERT_TRUE(list);
  // "/tmp/qvshellnsXXXXXX/file.txt": three items, each its size and the NUL-ended name.
  auto *p = reinterpret_cast<const BYTE *>(list);
  EXPECT_EQ(p[0], 2 + 3 + 1);
  EXPECT_STREQ(reinterpret_cast<const char *>(p + 2), "tmp");
  char path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListA(list, path));
  EXPECT_EQ(std::string(path), folder + "/file.txt");
  malloc->Free(list);
  EXPECT_EQ(parse(folder + "/missing"), nullptr);

  // The desktop is the root; the computer has no path.
  LPITEMIDLIST special = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &special), S_OK);
  ASSERT_TRUE(SHGetPathFromIDListA(special, path));
  EXPECT_STREQ(path, "/");
  malloc->Free(special);
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &special), S_OK);
  EXPECT_FALSE(SHGetPathFromIDListA(special, path));
  malloc->Free(special);
}

TEST_F(ShellNamespace, AFolderListsBindsNamesAndRenamesItsItems) {
  LPITEMIDLIST list = parse(folder);
  IShellFolder *f = nullptr;
  ASSERT_EQ(desktop->BindToObject(list, nullptr, IID_IShellFolder, reinterpret_cast<void **>(&f)), S_OK);
  malloc->Free(list);
  std::vector<std::string> names[2];
  const DWORD kinds[2] = {SHCONTF_FOLDERS, SHCONTF_NONFOLDERS};
  for (int k = 0; k < 2; ++k) {
    IEnumIDList *e = nullptr;
    ASSERT_EQ(f->EnumObjects(nullptr, kinds[k], &e), S_OK);
    LPITEMIDLIST item;
    ULONG got;
    while (e->Next(1, &item, &got) == S_OK) {
      names[k].push_back(reinterpret_cast<const char *>(item) + 2);
      malloc->Free(item);
    }
    e->Release();
  }
  EXPECT_EQ(names[0], std::vector<std::string>{"sub"});
  EXPECT_EQ(names[1], std::vector<std::string>{"file.txt"});

  std::u16string w = wide("file.txt");
  LPITEMIDLIST item = nullptr;
  ASSERT_EQ(f->ParseDisplayName(nullptr, nullptr, w.data(), nullptr, &item, nullptr), S_OK);
  STRRET r{};
  ASSERT_EQ(f->GetDisplayNameOf(item, SHGDN_INFOLDER, &r), S_OK);
  EXPECT_EQ(r.uType, STRRET_OFFSET);
  EXPECT_STREQ(reinterpret_cast<const char *>(item) + r.uOffset, "file.txt");
  ASSERT_EQ(f->GetDisplayNameOf(item, SHGDN_FORPARSING, &r), S_OK);
  EXPECT_EQ(r.uType, STRRET_WSTR);
  EXPECT_EQ(std::u16string(r.pOleStr), wide((folder + "/file.txt").c_str()));
  malloc->Free(r.pOleStr);

  std::u16string to = wide("renamed.txt"), taken = wide("sub");
  LPITEMIDLIST renamed = nullptr;
  EXPECT_LT(f->SetNameOf(nullptr, item, taken.c_str(), 0, &renamed), 0);  // never replaces
  ASSERT_EQ(f->SetNameOf(nullptr, item, to.c_str(), 0, &renamed), S_OK);
  EXPECT_STREQ(reinterpret_cast<const char *>(renamed) + 2, "renamed.txt");
  EXPECT_TRUE(PathFileExistsA((folder + "/renamed.txt").c_str()));
  EXPECT_FALSE(PathFileExistsA((folder + "/file.txt").c_str()));
  malloc->Free(item);
  malloc->Free(renamed);
  f->Release();
}

TEST(CodePage, ConvertsBothWaysAndMeasures) {
  const char *text = "\x83\x65\x83\x58\x83\x67";  // katakana "tesuto" in CP932
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, -1, nullptr, 0), 4);
  WCHAR w[8];
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, -1, w, 8), 4);
  EXPECT_EQ(w[0], u'\u30C6');
  char back[16];
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, w, -1, back, sizeof back, nullptr, nullptr), 7);
  EXPECT_STREQ(back, text);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, w, 2), 0);
}

}  // namespace
