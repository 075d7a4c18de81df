/*
 * Tests the resource compiler in two ways. Two cases run the built program through a shell and
 * check its exit status, what it prints and the source it writes; the others call CompileManifest
 * directly and compare its answer, its error text or the compiled bytes. Each case authors its
 * list and text files in a Folder, which deletes them again when it goes out of scope.
 */
#include "platform/res/tool/manifest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace qvrc {
namespace {

// A folder of authored files for one case.
struct Folder {
  std::string path;
  // Clears the folder first, so that files left by a run that ended before the destructor cannot
  // satisfy or spoil a check. Each test passes a different name, which keeps the folders apart
  // under the shared temporary directory.
  explicit Folder(const char *name) : path(testing::TempDir() + name) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::string Write(const std::string &name, const std::string &text) const {
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is handed on; binary mode keeps the line ends as given.
    std::ofstream(path + "/" + name, std::ios::binary) << text;
    return path + "/" + name;
  }
};

// Runs the compiler program; its exit status and what it printed.
int RunCompiler(const std::string &list, const std::string &output, std::string &printed) {
  // The quotes let the paths hold spaces, and 2>&1 joins the error stream to the pipe so that
  // printed receives it too.
  FILE *p = popen(("'" QVRESC_PATH "' '" + list + "' '" + output + "' 2>&1").c_str(), "r");
  printed.clear();
  char buffer[256];
  while (p && std::fgets(buffer, sizeof(buffer), p)) printed += buffer;
  const int status = p ? pclose(p) : -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Exists(const std::string &path) { return std::ifstream(path).good(); }

TEST(ResourceCompiler, RefusesACharacterWithoutCP932FormAndWritesNothing) {
  Folder f("qvresc_bad");
  f.Write("bad.ja.txt", "1 \"ok\"\n2 \"r\xC3\xA9sum\xC3\xA9\"\n");
  const std::string list = f.Write("list.txt", "m TEXT 1 1041 bad.ja.txt\n");
  std::string printed;
  EXPECT_EQ(RunCompiler(list, f.path + "/out.cpp", printed), 1);
  EXPECT_EQ(printed, "qvresc: error: " + f.path + "/bad.ja.txt:2: the character U+00E9 '\xC3\xA9' has no CP932 form\n");
  EXPECT_FALSE(Exists(f.path + "/out.cpp"));
  EXPECT_FALSE(Exists(f.path + "/out.cpp.part"));
}

TEST(ResourceCompiler, WritesTheTablesOfAGoodList) {
  Folder f("qvresc_good");
  f.Write("t.txt", "3 \"\xE8\xA1\xA8\\n\"\n");
  f.Write("d.dlg", "dialog ONE\n bounds 0 0 1 1\nend\n");
  const std::string list = f.Write("list.txt",
                                   "// a comment\n"
                                   "m STRINGS - 1041 t.txt\n"
                                   "m TEXT 1 1041 t.txt\n"
                                   "m DIALOGS - - d.dlg\n");
  std::string printed;
  ASSERT_EQ(RunCompiler(list, f.path + "/out.cpp", printed), 0) << printed;
  std::ifstream in(f.path + "/out.cpp");
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(source.find("{3, \"\\225\\134\\012\"}"), std::string::npos) << source;  // 表, a line feed
  // Nine bytes: the id, a space and a quote, two for 表, two for the escape kept as written, the
  // closing quote and the line feed. In the string table above, the same escape has become the
  // single byte \012.
  EXPECT_NE(source.find("{\"m\", 0, \"TEXT\", 1, nullptr, 1041, kData0, 9}"), std::string::npos) << source;
  // The string table uses no kData array, so the dialog, second of the two resources, gets kData1.
  EXPECT_NE(source.find("{\"m\", 5, nullptr, 0, \"ONE\", 0, kData1, 32}"), std::string::npos) << source;
  EXPECT_NE(source.find("kQVResStringsCount = 1;"), std::string::npos);
}

TEST(ResourceCompiler, RefusesBadLists) {
  struct Case {
    const char *list;
    const char *message;  // after "<list>:"
  } cases[] = {
      {"m TEXT 1 1033 t.txt\nm TEXT 1 1033 t.txt\n", "2: the resource 1 of this type, module and language is listed twice"},
      {"m TEXT - 1033 t.txt\n", "1: TEXT needs an id or name"},
      {"m SOUND 1 - t.txt\n", "1: unknown type \"SOUND\""},
      {"m BITMAP 1 - t.txt bits=8\n", "1: unknown option \"bits=8\" for BITMAP"},
      {"m TEXT 1 1033 missing.txt\n", "1: <folder>/missing.txt cannot be read"},
      {"m TEXT 1\n", "1: a line names a module, a type, an id or name, a language and a file"},
      {"m TEXT 1 2052 t.txt codepage=1252\n", "1: \"codepage=1252\": a text table is kept in code page 932 or 936"},
      {"m STRINGS - 2052 t.txt codepage=936\n", "1: unknown option \"codepage=936\" for STRINGS"},
  };
  for (const Case &c : cases) {
    Folder f("qvresc_lists");
    f.Write("t.txt", "1 \"a\"\n");
    const std::string list = f.Write("list.txt", c.list);
    Compiled compiled;
    std::string error, expected = list + ":" + c.message;
    const size_t at = expected.find("<folder>");
    if (at != std::string::npos) expected.replace(at, 8, f.path);
    EXPECT_FALSE(CompileManifest(list, compiled, error)) << c.list;
    EXPECT_EQ(error, expected);
  }
}

TEST(ResourceCompiler, KeepsATextTableInCodePage936WhenAsked) {
  Folder f("qvresc_936");
  // 载 has a CP936 form and none in CP932; 한 has neither.
  f.Write("zh.txt", "// comment\n1 \"\xE5\x8D\xB8\xE8\xBD\xBD\"\n");
  f.Write("ko.txt", "1 \"\xED\x95\x9C\"\n");
  Compiled compiled;
  std::string error;
  EXPECT_FALSE(CompileManifest(f.Write("ja.txt", "m TEXT 1 2052 zh.txt\n"), compiled, error));
  EXPECT_NE(error.find("zh.txt:2: the character U+8F7D"), std::string::npos) << error;
  EXPECT_NE(error.find("has no CP932 form"), std::string::npos) << error;
  EXPECT_FALSE(CompileManifest(f.Write("ko.list", "m TEXT 1 2052 ko.txt codepage=936\n"), compiled, error));
  EXPECT_NE(error.find("ko.txt:1: the character U+D55C"), std::string::npos) << error;
  EXPECT_NE(error.find("has no CP936 form"), std::string::npos) << error;
  ASSERT_TRUE(CompileManifest(f.Write("zh.list", "m TEXT 1 2052 zh.txt codepage=936\n"), compiled, error)) << error;
  // The same compiled object went through the two refused calls, so a count of one shows that
  // nothing of theirs remains in it.
  ASSERT_EQ(compiled.resources.size(), 1u);
  const std::vector<unsigned char> &bytes = compiled.resources[0].bytes;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "// comment\n1 \"\xD0\xB6\xD4\xD8\"\n");  // 卸载 in GBK
}

TEST(ResourceCompiler, RefusesLanguagesOfOneTableWithDifferentIds) {
  Folder f("qvresc_languages");
  f.Write("t.en.txt", "1 \"one\"\n2 \"two\"\n");
  f.Write("t.ja.txt", "1 \"ichi\"\n3 \"san\"\n");
  f.Write("u.en.txt", "1 \"one\"\n");
  Compiled compiled;
  std::string error;
  const std::string bad = f.Write("bad.txt", "m TEXT 1 1033 t.en.txt\nm TEXT 1 1041 t.ja.txt\n");
  EXPECT_FALSE(CompileManifest(bad, compiled, error));
  // The ids are {1, 2} against {1, 3}. The message names two files and no line, since neither file
  // is wrong by itself.
  EXPECT_EQ(error, f.path + "/t.en.txt: id 2 has no text in " + f.path + "/t.ja.txt");
  // Another table, or another module, may hold other ids.
  const std::string good = f.Write("good.txt", "m TEXT 1 1033 t.en.txt\nm TEXT 2 1041 u.en.txt\nn TEXT 1 1041 t.ja.txt\n");
  // The ids of t.en.txt and t.ja.txt still differ here, but the second file now belongs to module
  // n.
  EXPECT_TRUE(CompileManifest(good, compiled, error)) << error;
}

}  // namespace
}  // namespace qvrc
