#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

TEST_F(ShellNamespace, ListsCloneAndCombineAndItemsTellLinksAndFindData) {
  LPITEMIDLIST parent = parse(folder), child = nullptr;
  ASSERT_TRUE(parent);
  IShellFolder *f = nullptr;
  ASSERT_EQ(desktop->BindToObject(parent, nullptr, IID_IShellFolder, reinterpret_cast<void **>(&f)), S_OK);
  std::u16string w = wide("file.txt");
  ASSERT_EQ(f->ParseDisplayName(nullptr, nullptr, w.data(), nullptr, &child, nullptr), S_OK);

  LPITEMIDLIST whole = ILCombine(parent, child), copy = ILClone(whole), empty = ILCombine(nullptr, nullptr);
  char path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListA(copy, path));
  EXPECT_EQ(std::string(path), folder + "/file.txt");
  EXPECT_NE(copy, whole);
  ASSERT_TRUE(SHGetPathFromIDListA(empty, path));
  EXPECT_STREQ(path, "/");

  WIN32_FIND_DATAA data{};
  ASSERT_EQ(SHGetDataFromIDListA(f, child, SHGDFIL_FINDDATA, &data, sizeof data), S_OK);
  EXPECT_STREQ(data.cFileName, "file.txt");
  EXPECT_EQ(data.nFileSizeLow, 1u);
  EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
  EXPECT_EQ(SHGetDataFromIDListA(f, child, 2, &data, sizeof data), E_INVALIDARG);
  EXPECT_EQ(SHGetDataFromIDListA(f, child, SHGDFIL_FINDDATA, &data, 8), E_INVALIDARG);

  // A symbolic link and a ".lnk" file are links; a plain file and a folder are not; nothing is shared.
  ASSERT_EQ(symlink((folder + "/sub").c_str(), (folder + "/to-sub").c_str()), 0);
  std::ofstream(folder + "/note.LNK") << "x";
  struct Case {
    const char *name;
    ULONG want;
  } cases[] = {{"file.txt", SFGAO_FILESYSTEM},
               {"sub", SFGAO_FILESYSTEM | SFGAO_FOLDER},
               {"to-sub", SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_LINK},
               {"note.LNK", SFGAO_FILESYSTEM | SFGAO_LINK}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string n = wide(c.name);
    LPITEMIDLIST item = nullptr;
    ASSERT_EQ(f->ParseDisplayName(nullptr, nullptr, n.data(), nullptr, &item, nullptr), S_OK);
    ULONG a = SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_LINK | SFGAO_SHARE;
    LPCITEMIDLIST items[] = {item};
    ASSERT_EQ(f->GetAttributesOf(1, items, &a), S_OK);
    EXPECT_EQ(a, c.want);
    malloc->Free(item);
  }
  for (LPITEMIDLIST l : {parent, child, whole, copy, empty}) malloc->Free(l);
  f->Release();
}

TEST_F(ShellNamespace, PathTestsAndTypeNames) {
  EXPECT_TRUE(PathIsRootA("/"));
  for (const char *p : {"", "/tmp", "//", "tmp"}) EXPECT_FALSE(PathIsRootA(p)) << p;
  EXPECT_EQ(PathIsDirectoryA(folder.c_str()), static_cast<BOOL>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(PathIsDirectoryA((folder + "/file.txt").c_str()), 0);
  EXPECT_EQ(PathIsDirectoryA((folder + "/missing").c_str()), 0);

  for (const char *n : {"a.JPG", "b.qst", "c.xyz", "noext", "d.tar.gz"}) std::ofstream(folder + "/" + n) << "x";
  struct Case {
    std::string path;
    const char *type;
  } cases[] = {{folder + "/sub", "File Folder"}, {folder + "/a.JPG", "JPEG Image"},
               {folder + "/b.qst", "Quillvessel Story"}, {folder + "/c.xyz", "XYZ File"},
               {folder + "/noext", "File"}, {folder + "/d.tar.gz", "GZ File"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    SHFILEINFOA info{};
    ASSERT_TRUE(SHGetFileInfoA(c.path.c_str(), 0, &info, sizeof info, SHGFI_TYPENAME));
    EXPECT_STREQ(info.szTypeName, c.type);
    // The same asked by id list.
    LPITEMIDLIST list = parse(c.path);
    SHFILEINFOA byList{};
    ASSERT_TRUE(SHGetFileInfoA(reinterpret_cast<LPCSTR>(list), 0, &byList, sizeof byList, SHGFI_TYPENAME | SHGFI_PIDL));
    EXPECT_STREQ(byList.szTypeName, c.type);
    malloc->Free(list);
  }
  SHFILEINFOA info{};
  EXPECT_EQ(SHGetFileInfoA((folder + "/gone.txt").c_str(), 0, &info, sizeof info, SHGFI_TYPENAME), 0u);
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
