/*
 * Checks the list functions against lists built by hand, the display names against a stub folder
 * with a selectable answer, and paths and renaming against a real temporary folder. list() and
 * bytesOf() are opposite helpers: one builds the bytes of a list, the other reads them back for
 * comparison. The fixture holds the task allocator, with which expectList() frees what the
 * functions return.
 */
#include "app/shell/shellitemlist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A list from names: each item its size and the name with its NUL.
std::vector<BYTE> list(std::initializer_list<const char *> names) {
  std::vector<BYTE> out;
  for (const char *n : names) {
    // The size counts its own two bytes and the NUL: "a" gives 2 + 1 + 1 = 4 and "bc" gives 5. The
    // high byte is written as 0, so a name may have at most 252 characters.
    const size_t cb = 2 + std::strlen(n) + 1;
    out.push_back(static_cast<BYTE>(cb));
    out.push_back(0);
    out.insert(out.end(), n, n + std::strlen(n) + 1);
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}
LPCITEMIDLIST ids(const std::vector<BYTE> &bytes) { return reinterpret_cast<LPCITEMIDLIST>(bytes.data()); }
// A list's bytes up to and with its terminator.
std::vector<BYTE> bytesOf(LPCITEMIDLIST l) {
  // Walks by the low-byte-first sizes until one is zero. For list({"a"}) n goes from 0 to 4, and 6
  // bytes come back with the terminator.
  auto *p = reinterpret_cast<const BYTE *>(l);
  size_t n = 0;
  while (p[n] | p[n + 1]) n += p[n] | (p[n + 1] << 8);
  return std::vector<BYTE>(p, p + n + 2);
}

class ItemLists : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SHGetMalloc(&malloc), S_OK); }
  // Checks the list and frees it.
  void expectList(LPITEMIDLIST got, const std::vector<BYTE> &want) {
    // Leaves this helper on a null list, before its bytes are read.
    ASSERT_TRUE(got);
    EXPECT_EQ(bytesOf(got), want);
    malloc->Free(got);
  }
  IMalloc *malloc = nullptr;
};

TEST_F(ItemLists, ParentsJoinsAndCopies) {
  const auto ab = list({"a", "bc"}), a = list({"a"}), bc = list({"bc"}), empty = list({});
  // "bc" starts right after the 4 bytes of "a". An empty list has no last item, so its own start
  // comes back.
  EXPECT_EQ(reinterpret_cast<const BYTE *>(PidlLastItem(ids(ab))), ab.data() + 4);
  EXPECT_EQ(reinterpret_cast<const BYTE *>(PidlLastItem(ids(empty))), empty.data());
  expectList(PidlCopyParent(ids(ab)), a);
  expectList(PidlCopyParent(ids(a)), empty);
  struct Join {
    LPCITEMIDLIST first, second;
    std::vector<BYTE> want;
  } joins[] = {
      {ids(a), ids(bc), ab}, {ids(empty), ids(bc), bc}, {nullptr, ids(bc), bc}, {ids(a), ids(empty), a},
      {ids(a), nullptr, a},  {nullptr, nullptr, empty},
  };
  // A null list and an empty one join alike, and two null lists still give an allocated empty
  // list, not null.
  for (const Join &j : joins) expectList(PidlConcat(j.first, j.second), j.want);
  expectList(PidlCopy(malloc, ids(ab)), ab);
  expectList(PidlCopyItem(malloc, PidlLastItem(ids(ab))), bc);
  // With the shell's allocator made to fail, the result must be null.
  winDriverFailShellMalloc(1);
  EXPECT_EQ(PidlAlloc(8), nullptr);
}

// A folder that answers one kind of display name.
struct FixedNames final : IShellFolder {
  // Selects the form of the name; a value that is none of the three makes GetDisplayNameOf fail.
  UINT kind = STRRET_CSTR;
  LONG QueryInterface(const GUID &, void **) override { return E_NOINTERFACE; }
  // The folder lives on the test's stack, so the counts are fixed and nothing deletes it.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  LONG ParseDisplayName(HWND, IBindCtx *, LPWSTR, ULONG *, LPITEMIDLIST *, ULONG *) override { return E_NOTIMPL; }
  LONG EnumObjects(HWND, DWORD, IEnumIDList **) override { return E_NOTIMPL; }
  LONG BindToObject(LPCITEMIDLIST, IBindCtx *, const GUID &, void **) override { return E_NOTIMPL; }
  LONG BindToStorage(LPCITEMIDLIST, IBindCtx *, const GUID &, void **) override { return E_NOTIMPL; }
  LONG CompareIDs(LPARAM, LPCITEMIDLIST, LPCITEMIDLIST) override { return 0; }
  LONG CreateViewObject(HWND, const GUID &, void **) override { return E_NOTIMPL; }
  LONG GetAttributesOf(UINT, LPCITEMIDLIST *, ULONG *) override { return E_NOTIMPL; }
  LONG GetUIObjectOf(HWND, UINT, LPCITEMIDLIST *, const GUID &, UINT *, void **) override { return E_NOTIMPL; }
  LONG GetDisplayNameOf(LPCITEMIDLIST, DWORD, STRRET *name) override {
    name->uType = kind;
    if (kind == STRRET_WSTR) {
      IMalloc *m;
      SHGetMalloc(&m);
      // Taken from the task allocator because StrRetToText frees it there.
      name->pOleStr = static_cast<LPWSTR>(m->Alloc(8));
      // Two UTF-16 units and the NUL, 6 of the 8 bytes.
      std::memcpy(name->pOleStr, u"\u30C6w", 6);
    } else if (kind == STRRET_OFFSET) {
      // Skips the item's size field, so the name is the text that list() put in.
      name->uOffset = 2;
    } else if (kind == STRRET_CSTR) {
      std::strcpy(name->cStr, "cstr");
    } else {
      return E_FAIL;
    }
    return S_OK;
  }
  LONG SetNameOf(HWND, LPCITEMIDLIST, LPCWSTR, DWORD, LPITEMIDLIST *) override { return E_NOTIMPL; }
};

// The wide character comes back as the two bytes 83 65, its form in code page 932, so the ANSI
// code page has to be that one. Kind 9 is unknown and must give 0.
TEST_F(ItemLists, DisplayNamesOfEveryKind) {
  FixedNames folder;
  const auto item = list({"offset"});
  struct Case {
    UINT kind;
    int ok;
    std::string text;
  } cases[] = {{STRRET_WSTR, 1, "\x83\x65w"}, {STRRET_OFFSET, 1, "offset"}, {STRRET_CSTR, 1, "cstr"}, {9, 0, ""}};
  for (const Case &c : cases) {
    folder.kind = c.kind;
    // Starts as "x" so that the failing case shows that the text was emptied.
    char text[260] = "x";
    EXPECT_EQ(StrRetToText(&folder, ids(item), 0, text), c.ok) << c.kind;
    EXPECT_EQ(std::string(text), c.text) << c.kind;
  }
}

TEST_F(ItemLists, PathsBecomeListsAndItemsAreRenamed) {
  char tmpl[] = "/tmp/qvitemlistXXXXXX";
  const std::string folder = mkdtemp(tmpl);
  std::ofstream(folder + "/old.txt") << "x";
  // The count of desktop requests must not move for a missing path, which proves that the file
  // test comes first.
  const int asked = winDriverDesktopFolderCount();
  EXPECT_EQ(PathToPidl((folder + "/missing").c_str()), nullptr);
  EXPECT_EQ(winDriverDesktopFolderCount(), asked);  // the shell was not asked

  LPITEMIDLIST where = PathToPidl(folder.c_str());
  ASSERT_TRUE(where);
  char path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListA(where, path));
  EXPECT_EQ(std::string(path), folder);
  IShellFolder *desktop, *shell;
  SHGetDesktopFolder(&desktop);
  // Renaming works on the folder that holds the item, so the absolute list is first bound to a
  // folder object.
  ASSERT_EQ(desktop->BindToObject(where, nullptr, IID_IShellFolder, reinterpret_cast<void **>(&shell)), S_OK);
  const auto old = list({"old.txt"});
  LPITEMIDLIST renamed = nullptr;
  ASSERT_EQ(RenameShellItem("new.txt", shell, ids(old), &renamed), 1);
  char text[260];
  // The new item is relative to the same folder, and SHGDN_INFOLDER asks for its name without the
  // path.
  ASSERT_EQ(StrRetToText(shell, renamed, SHGDN_INFOLDER, text), 1);
  EXPECT_STREQ(text, "new.txt");
  EXPECT_TRUE(PathFileExistsA((folder + "/new.txt").c_str()));
  malloc->Free(renamed);
  EXPECT_EQ(RenameShellItem("other.txt", shell, ids(old), &renamed), 0);  // the old name is gone
  malloc->Free(where);
  shell->Release();
  desktop->Release();
  std::system(("rm -rf " + folder).c_str());
}

}  // namespace
