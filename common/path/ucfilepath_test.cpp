/*
 * Checks the text algebra of UCFilePath against literal results and ends with the ownership rule
 * of UCFilePathArray. Tests with many variants walk a table of cases; others are sequences in
 * which later checks reuse the path or folder left by earlier ones, so their order matters.
 * Numbered and temporary names need real files and work in a UCTestFolder, and the default-folder
 * test points the environment at a folder of its own. Refusals are observed through ErrorOf, which
 * turns a thrown UCException into its code.
 */
#include "common/path/ucfilepath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "common/base/ucexception.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/path/ucfilepatharray.h"

namespace {

// Goes through GetFullPath, which drops trailing separators. A test that cares about them reads
// the text with GetFullPathDirect or the conversion operator instead.
std::string Full(const UCFilePath &p) {
  UCString s;
  p.GetFullPath(s);
  return s.GetStr();
}

// Takes a plain function pointer, so only lambdas without captures fit and each action must build
// its own paths. 0 means that nothing was thrown.
int ErrorOf(void (*action)()) {
  try {
    action();
  } catch (UCException &e) {
    return e.GetErrorCode();
  }
  return 0;
}

// The last pair guards the case folding: 0x41 and 0x61 are 'A' and 'a' when read alone, so a fold
// byte by byte would call the two characters equal.
TEST(UCFilePath, ComparisonIgnoresCaseAndTrailingSeparators) {
  EXPECT_EQ(1, UCFilePath("/Work/") == UCFilePath("/work"));
  EXPECT_EQ(0, UCFilePath("/Work/a") == UCFilePath("/work"));
  EXPECT_EQ(1, UCFilePath("/Work/a") != UCFilePath("/work"));
  // Trail bytes are not letters: ア (83 41) and ャ (83 61) differ.
  EXPECT_EQ(0, UCFilePath("/\x83\x41") == UCFilePath("/\x83\x61"));
}

TEST(UCFilePath, FullPathKeepsOnlyTheRootsSeparator) {
  EXPECT_EQ("/", Full(UCFilePath("/")));
  EXPECT_EQ("/", Full(UCFilePath("///")));
  EXPECT_EQ("/A", Full(UCFilePath("/A//")));
  // The direct form and the length both work on the text as stored: "/A//" counts 4 bytes although
  // its full path is "/A".
  UCFilePath p("/A//");
  UCString direct;
  p.GetFullPathDirect(direct);
  EXPECT_STREQ("/A//", direct);
  EXPECT_EQ(4, p.GetFullPathLength());
}

TEST(UCFilePath, JoiningUsesOneSeparator) {
  struct Case {
    const char *base, *sub, *expected;
  } cases[] = {
      {"/A/", "/B/", "/A/B"}, {"", "x/", "x/"}, {"/A", "", "/A"}, {"/", "b", "/b"}, {"/A", "b/c", "/A/b/c"},
  };
  // Compared in the direct form because GetFullPath would strip the end of "x/" and hide that
  // joining to an empty path takes the sub-path unchanged. An empty sub-path adds no separator,
  // and the root's own separator serves as the joining one.
  for (const Case &c : cases) {
    UCFilePath p(c.base);
    p += c.sub;
    UCString direct;
    p.GetFullPathDirect(direct);
    EXPECT_STREQ(c.expected, direct) << c.base << " + " << c.sub;
  }
  // A sub-path from an older file, whose double-byte character 表 ends in 0x5C.
  UCFilePath p("/base");
  // The first and last 0x5C are separators and become '/'; the middle one follows the lead byte
  // 0x95 and has to survive as half of a character.
  p.CatSubPathForWin("a\\\x95\x5C\\b");
  EXPECT_EQ("/base/a/\x95\x5C/b", Full(p));
  UCFilePath m("/base");
  m.CatSubPathForMac("x:y");
  EXPECT_EQ("/base/x/y", Full(m));
}

TEST(UCFilePath, NamesAndExtensions) {
  // Only the last dot divides the name, so "tar" stays in the name and is not the extension.
  UCFilePath p("/A/b.tar.gz");
  UCString name, ext;
  p.GetNameAndExtension(name, ext);
  EXPECT_STREQ("b.tar", name);
  EXPECT_STREQ("gz", ext);
  EXPECT_EQ(1, p.IsExtensionFile("GZ"));
  EXPECT_EQ(0, p.IsExtensionFile("tar"));
  UCFilePath folder;
  p.GetFolderPath(folder);
  EXPECT_EQ("/A", Full(folder));

  // The extension may be given with or without its dot; neither spelling may yield "page..jpg" or
  // "pagejpg".
  for (const char *e : {"jpg", ".jpg"}) {
    UCFilePath q("/A/old.png");
    q.SetNameAndExtension("page", e);
    EXPECT_EQ("/A/page.jpg", Full(q));
  }
  UCFilePath q("/A/b.txt");
  q.ChangeExtension("bak");
  EXPECT_EQ("/A/b.bak", Full(q));
  q = "/A/b.txt";
  q.ChangeName("c");
  EXPECT_EQ("/A/c.txt", Full(q));
  // Replaces the whole last component, so ".txt" goes too, whereas ChangeName above kept it.
  q.SetFileName("d");
  EXPECT_EQ("/A/d", Full(q));
}

TEST(UCFilePath, RootAndDefaultFolder) {
  UCFilePath root;
  UCFilePath("/A/b").GetRootPath(root);
  EXPECT_EQ("/", Full(root));
  // A relative path has no root. The variable still holds "/" from the call before, so this also
  // shows that the result is emptied.
  UCFilePath("rel/b").GetRootPath(root);
  EXPECT_EQ(1, root.IsEmpty());

  // The person's documents folder: with no folder named by the desktop, "Documents" in the home folder,
  // made on the way.
  const char *names[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
  std::vector<std::pair<bool, std::string>> kept;
  // The flag tells an unset variable from one set to an empty text, so that the loop at the end
  // can unset the former and restore the latter.
  for (const char *n : names) kept.emplace_back(getenv(n) != nullptr, getenv(n) ? getenv(n) : "");
  char dir[] = "/tmp/qv-default-XXXXXX";
  // mkdtemp writes the final name into the array, which is why it is not a pointer to a literal. A
  // failure returns here, before the environment has been changed.
  ASSERT_TRUE(mkdtemp(dir));
  setenv("HOME", dir, 1);
  // Points at a folder that does not exist, so that the settings of the account running the test
  // cannot name another documents folder.
  setenv("XDG_CONFIG_HOME", (std::string(dir) + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (std::string(dir) + "/data").c_str(), 1);
  UCFilePath p;
  p.SetDefaultPath();
  EXPECT_EQ(std::string(dir) + "/Documents", Full(p));
  rmdir((std::string(dir) + "/Documents").c_str());
  rmdir(dir);
  for (size_t i = 0; i < kept.size(); ++i) {
    if (kept[i].first) setenv(names[i], kept[i].second.c_str(), 1);
    else unsetenv(names[i]);
  }
}

// A trailing separator does not count as an empty component: "/A/b/" gives "b" and leaves "/A".
// Splitting "/A" leaves the root rather than an empty path, and a lone relative name such as "a"
// cannot be split.
TEST(UCFilePath, DivideSubPath) {
  struct Case {
    const char *path;
    int result;
    const char *last, *rest;
  } cases[] = {
      {"/A/b.txt", 1, "b.txt", "/A"}, {"/A/b/", 1, "b", "/A"}, {"/A", 1, "A", "/"},
      {"/", 0, "", "/"},              {"", 0, "", ""},         {"a", 0, "", "a"},
  };
  for (const Case &c : cases) {
    UCFilePath p(c.path);
    // Filled beforehand to show that the output is cleared even when the result is 0.
    UCString last("junk");
    EXPECT_EQ(c.result, p.DivideSubPath(last)) << c.path;
    EXPECT_STREQ(c.last, last);
    EXPECT_EQ(c.rest, std::string(static_cast<const char *>(p)));
  }
  UCFilePath p("/A/B");
  EXPECT_EQ(1, p.ChangeSubFolderName("C"));
  EXPECT_EQ("/A/C", Full(p));
}

// The common part is measured in whole components. "/AB/X" and "/ABC" share the text "/AB" but no
// component, so two steps climb to the root before "ABC" follows. A target that is an ancestor of
// the base ends in a separator, as in "../".
TEST(UCFilePath, RelativePathRules) {
  struct Case {
    const char *base, *target, *relative;
    int result;
  } cases[] = {
      {"/A/B", "/A/C/f.txt", "../C/f.txt", 1},
      {"/A", "/A/f.txt", "f.txt", 1},
      {"/A/B", "/A", "../", 1},
      {"/AB/X", "/ABC", "../../ABC", 1},
      {"/Work/x", "/work/y", "../y", 1},
      {"/A/B/", "/A/B", "", 1},
      {"/", "/x", "x", 1},
      {"/x/y", "/", "../../", 1},
      {"/\x95\x5C/a", "/\x95\x5C/b", "../b", 1},
      {"/\x83\x41", "/\x83\x61/x", "../\x83\x61/x", 1},
      {"rel/a", "/abs/f", "/abs/f", 0},
  };
  for (const Case &c : cases) {
    UCString out;
    EXPECT_EQ(c.result, UCFilePath::MakeRelativePath(out, UCFilePath(c.base), UCFilePath(c.target)))
        << c.base << " -> " << c.target;
    EXPECT_STREQ(c.relative, out) << c.base << " -> " << c.target;
    // The comparison ignores case, which the round trip needs: "../y" from "/Work/x" rebuilds
    // "/Work/y", while the target was written "/work/y".
    if (c.result) {  // and back again
      UCFilePath back;
      EXPECT_EQ(1, back.RemakePath(out, UCFilePath(c.base)));
      EXPECT_EQ(1, back == UCFilePath(c.target)) << static_cast<const char *>(back);
    }
  }
}

TEST(UCFilePath, RemakePath) {
  UCFilePath p;
  // The two leading steps remove "C" and "B", and "x.png" is joined to the "/A" that is left.
  EXPECT_EQ(1, p.RemakePath("../../x.png", UCFilePath("/A/B/C")));
  EXPECT_EQ("/A/x.png", Full(p));
  EXPECT_EQ(0, p.RemakePath("/z/y", UCFilePath("/A")));
  EXPECT_EQ("/z/y", Full(p));
  EXPECT_EQ(1, p.RemakePath("../../../../q", UCFilePath("/A")));  // climbing stops at the root
  EXPECT_EQ("/q", Full(p));
  EXPECT_EQ(1, p.RemakePath("a/../b", UCFilePath("/A")));  // only leading steps climb
  EXPECT_EQ("/A/a/../b", Full(p));
}

// Forbidden characters are removed, not replaced, and '/' keeps dividing the components. Without
// keepExtension the dot goes as well, so "c:d.txt" becomes "cdtxt". The result tells whether the
// text changed, and the 0x5C after 0x95 must stay as a trail byte.
TEST(UCFilePath, ConvertCannotUseCharactors) {
  struct Case {
    const char *path;
    int keepExtension, changed;
    const char *expected;
  } cases[] = {
      {"A?B/c:d.txt", 1, 1, "AB/cd.txt"},
      {"A?B/c:d.txt", 0, 1, "AB/cdtxt"},
      {"ok/name.txt", 1, 0, "ok/name.txt"},
      {"/abs/a*b", 1, 1, "/abs/ab"},
      {"\x95\x5C|x", 1, 1, "\x95\x5Cx"},
  };
  for (const Case &c : cases) {
    UCString path(c.path);
    EXPECT_EQ(c.changed, UCFilePath::ConvertCannotUseCharactors(path, c.keepExtension)) << c.path;
    EXPECT_STREQ(c.expected, path) << c.path;
  }
}

TEST(UCFilePath, SeparatorTextFunctions) {
  char buffer[MAX_PATH] = "/a///";
  // The delete functions return how many separators they removed, here three.
  EXPECT_EQ(3, UCFilePath::DeleteBackDelimiter(buffer));
  EXPECT_STREQ("/a", buffer);
  UCString s("//a/");
  EXPECT_EQ(2, UCFilePath::DeleteFrontDelimiter(s));
  EXPECT_STREQ("a/", s);
  UCString mac("a:b:c");
  UCFilePath::ConvertMacToWinSubPath(mac);
  EXPECT_STREQ("a/b/c", mac);
  // Of the two colons in "C::x" the first stays and the second becomes '/', whereas the single
  // colon after the "a" of "a:b:c" was converted.
  char drive[MAX_PATH] = "C::x";
  UCFilePath::ConvertMacToWinSubPath(drive);
  EXPECT_STREQ("C:/x", drive);
  UCFilePath::ConvertWinToMacSubPath(mac);
  EXPECT_STREQ("a:b:c", mac);
}

TEST(UCFilePath, PathsLongerThanTheLimitAreRefusedNotCut) {
  // One separator and 258 letters make 259 bytes, exactly kMaxPathBytes; the next check adds one
  // letter and is refused.
  const std::string longest = "/" + std::string(258, 'a');
  UCFilePath p(longest.c_str());
  EXPECT_EQ(259, p.GetFullPathLength());
  EXPECT_EQ(206, ErrorOf([] { UCFilePath q(("/" + std::string(259, 'a')).c_str()); }));
  EXPECT_EQ(206, ErrorOf([] {
              // 251 bytes, a separator and ten more would make 262.
              UCFilePath q(("/" + std::string(250, 'a')).c_str());
              q += "0123456789";
            }));
  // The same join is repeated outside ErrorOf because the path has to be examined after the
  // refusal.
  UCFilePath q(("/" + std::string(250, 'a')).c_str());
  try {
    q += "0123456789";
  } catch (UCException &) {
  }
  EXPECT_EQ(251, q.GetFullPathLength());  // left as it was
  EXPECT_EQ(206, ErrorOf([] {
              UCFilePath r;
              // "/A/" and 256 bytes make 259, which the path limit would allow; the name alone is
              // one byte over kMaxNameBytes.
              r.RemakePath(std::string(256, 'n').c_str(), UCFilePath("/A"));
            }));
}

TEST(UCFilePath, SequentialNamesFillTheFirstGap) {
  UCTestFolder dir;
  UCFilePath folder(dir.Path().c_str());
  UCFilePath p;
  EXPECT_EQ(1, p.GetSequencialFilePath(folder, 4, "jpg", nullptr));
  EXPECT_EQ(dir.Path() + "/0001.jpg", Full(p));

  // Numbers 1, 2 and 4 are taken. The entries with a 3 are a hidden file, another extension and a
  // folder ending in ".d", so 3 is still free for jpg.
  for (const char *name : {"0001.jpg", "0002.jpg", "0004.jpg", ".0003.jpg", "0003.png"}) dir.Touch(name);
  std::filesystem::create_directory(dir.Native("0003.jpg.d"));
  // The extension matches without regard to case, but the new name spells it as the caller did.
  EXPECT_EQ(1, p.GetSequencialFilePath(folder, 4, "JPG", nullptr));
  EXPECT_EQ(dir.Path() + "/0003.JPG", Full(p));  // hidden files and other extensions do not count
  EXPECT_EQ(1, p.GetSequencialFilePath(folder, 1, "jpg", "0000"));
  EXPECT_EQ(dir.Path() + "/0003.jpg", Full(p));  // a prefix of digits only is the width
  // The length of the digit prefix sets the width, not its value: "7" means one digit and
  // overrides the 4 passed before it.
  EXPECT_EQ(1, p.GetSequencialFilePath(folder, 4, "jpg", "7"));
  EXPECT_EQ(dir.Path() + "/3.jpg", Full(p));

  dir.Touch("img3.png");
  // Counts as number 4 because the prefix is matched without regard to case; otherwise the next
  // name would be img4.png.
  dir.Touch("IMG4.png");
  EXPECT_EQ(1, p.GetSequencialFilePath(folder, 1, "png", "img"));
  EXPECT_EQ(dir.Path() + "/img5.png", Full(p));  // numbers below the smallest are not reused
}

TEST(UCFilePath, SequentialNamesAfterAPrefix) {
  UCTestFolder dir;
  UCFilePath folder(dir.Path().c_str());
  UCFilePath p;
  EXPECT_EQ(1, p.GetSequencialFilePath2(folder, 4, nullptr, "_flt"));
  EXPECT_EQ(dir.Path() + "/_flt0001", Full(p));
  dir.Touch("_flt0001");
  // The 2 inside "a2b" must not be taken for a used number, so 0002 is still offered below.
  dir.Touch("a2b_flt0009");
  EXPECT_EQ(1, p.GetSequencialFilePath2(folder, 4, nullptr, "_flt"));
  EXPECT_EQ(dir.Path() + "/_flt0002", Full(p));
  dir.Touch("v2_0005");
  EXPECT_EQ(1, p.GetSequencialFilePath2(folder, 4, nullptr, "v2_"));
  EXPECT_EQ(dir.Path() + "/v2_0006", Full(p));  // the 2 of the prefix is not read
}

TEST(UCFilePath, TemporaryNamesAreFreshEmptyFiles) {
  UCTestFolder dir;
  UCFilePath p((dir.Path() + "/doc.qvd").c_str());
  // Both start from the same path. The first call has already created its file when the second
  // looks for a name, so the two must differ.
  UCFilePath a(p), b(p);
  ASSERT_EQ(1, a.MakeTempPath("ucdocument", 1));
  ASSERT_EQ(1, b.MakeTempPath("ucdocument", 1));
  EXPECT_EQ(0, a == b);
  UCString name;
  a.GetFileName(name);
  // Only the first three characters of the prefix go into the name.
  EXPECT_EQ(0, strncmp(name, "ucd", 3));
  EXPECT_EQ(1, a.IsExtensionFile("tmp"));
  EXPECT_TRUE(std::filesystem::is_regular_file(static_cast<const char *>(a)));
  EXPECT_EQ(0u, std::filesystem::file_size(static_cast<const char *>(a)));

  UCFilePath missing((dir.Path() + "/no/such/doc").c_str());
  EXPECT_EQ(0, missing.MakeTempPath("ucd", 1));
  EXPECT_EQ(dir.Path() + "/no/such/doc", Full(missing));
}

// The lists own their elements, so the test deletes nothing. A copy must hold new objects, since
// sharing pointers would have both lists delete the same path.
TEST(UCFilePathArray, OwnsItsPaths) {
  UCFilePathArray list;
  list.PushBack(new UCFilePath("/a"));
  list.InsertAt(0, new UCFilePath("/b"));
  UCFilePathArray copy(list);
  EXPECT_EQ(2, copy.GetSize());
  EXPECT_EQ("/b", Full(*copy.GetAt(0)));
  EXPECT_NE(list.GetAt(0), copy.GetAt(0));
}

}  // namespace
