/*
 * Tests the string tables through their public calls: the line syntax, precedence between tables,
 * truncation into fixed buffers, loading from a file and a resource, and lookups from several
 * threads. Most tests build a table of their own, fill it and compare what Text reports; the
 * threaded one uses the process-wide table.
 */
#include "common/resource/ucstringresource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "common/file/testsupport/uctestfolder.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "common/string/ucwidestring.h"

namespace {

std::string Text(UCStringResource &table, int id) {
  UCString out("unchanged");
  return table.LoadStringA(out, id) ? std::string(out.GetStr()) : std::string("<none:") + out.GetStr() + ">";
}

// A fatal assertion leaves only this helper; the calling test goes on and its lookups fail too.
void Add(UCStringResource &table, const std::string &text) { ASSERT_EQ(table.AddText(text.data(), text.size()), 1); }

TEST(UCStringResource, LineFormat) {
  UCStringResource table;
  Add(table,
      "1 \"first\"\r\n"
      "1 \"second definition of 1\"\n"
      "\t  2\t\"indented\"   trailing comment\r"
      "// 3 \"comment\"\n"
      "  //4 \"also a comment\"\n"
      "0 \"zero\"\n70000 \"too big\"\n"
      "5 \"one\" \"two\"\n"
      "6 \"tab\\there \\x \\\\ \\r\\n\"\n"
      "7 \"never closed\n"
      "8\"glued\"\n"
      "123 \"Save as \\\"copy\\\"\\n\"\n"
      "\n\r\n\r\r"
      "9 \"\x95\x5C\" \"\x95\x5C\"\"\n"
      "10 \"ends with backslash\\\"\n"
      "256 \"end of a page\"\n257 \"next page\"\n65535 \"last\"");
  EXPECT_EQ(Text(table, 1), "first");
  // What follows the last quote is dropped, and a lone CR ends the line.
  EXPECT_EQ(Text(table, 2), "indented");
  EXPECT_EQ(Text(table, 3), "<none:>");
  EXPECT_EQ(Text(table, 4), "<none:>");
  EXPECT_EQ(Text(table, 5), "one\" \"two");
  EXPECT_EQ(Text(table, 6), "tab\there \\x \\ \r\n");
  EXPECT_EQ(Text(table, 7), "<none:>");
  EXPECT_EQ(Text(table, 8), "<none:>");
  // The backslashes before the inner quotes stay in the text, because \" is not an escape.
  EXPECT_EQ(Text(table, 123), "Save as \\\"copy\\\"\n");
  // A trail byte of 0x5C never escapes the quote after it.
  EXPECT_EQ(Text(table, 9), "\x95\x5C\" \"\x95\x5C\"");
  EXPECT_EQ(Text(table, 10), "ends with backslash\\");
  EXPECT_EQ(Text(table, 0), "<none:unchanged>");
  EXPECT_EQ(Text(table, 65536), "<none:unchanged>");
  // Ids 256 and 257 lie on either side of a page boundary.
  EXPECT_EQ(Text(table, 256), "end of a page");
  EXPECT_EQ(Text(table, 257), "next page");
  // The page of 258 exists because of 257, so this checks an empty slot and not a missing page.
  EXPECT_EQ(Text(table, 258), "<none:>");
  EXPECT_EQ(Text(table, 65535), "last");
  EXPECT_EQ(Text(table, 65534), "<none:>");
}

TEST(UCStringResource, TheFirstTableAddedWins) {
  UCStringResource table;
  Add(table, "1 \"a\"\n");
  Add(table, "1 \"b\"\n2 \"c\"\n");
  EXPECT_EQ(Text(table, 1), "a");
  EXPECT_EQ(Text(table, 2), "c");
  // Empty input adds no table, which the count of 2 below confirms.
  EXPECT_EQ(table.AddText("", 0), 0);
  EXPECT_EQ(table.GetTableCount(), 2);
}

TEST(UCStringResource, BuffersAreAlwaysTerminated) {
  UCStringResource table;
  Add(table, "1 \"abcdef\"\n2 \"\x82\xA0\x82\xA2\"\n");
  char buffer[4];
  // Filling with 'z' makes a missing terminator show, and later proves that a failed lookup writes
  // nothing.
  std::memset(buffer, 'z', sizeof buffer);
  EXPECT_EQ(table.LoadStringA(buffer, 4, 1), 1);
  EXPECT_STREQ(buffer, "abc");
  // Three bytes would fit before the terminator, but the second character needs bytes 3 and 4, so
  // only the first is copied.
  EXPECT_EQ(table.LoadStringA(buffer, 4, 2), 1);
  EXPECT_STREQ(buffer, "\x82\xA0");  // never half a double-byte character
  std::memset(buffer, 'z', sizeof buffer);
  EXPECT_EQ(table.LoadStringA(buffer, 4, 3), 0);
  EXPECT_EQ(buffer[0], 'z');

  char16_t wide[3];
  EXPECT_EQ(table.LoadStringA(wide, 3, 2), 1);
  EXPECT_EQ(wide[0], u'\u3042');
  EXPECT_EQ(wide[1], u'\u3044');
  EXPECT_EQ(wide[2], 0);
  UCWideString w;
  // Compared with 0 and not 1, since this overload passes on the conversion's result.
  EXPECT_NE(table.LoadStringA(w, 1), 0);
  EXPECT_EQ(w.GetLength(), 6);
}

TEST(UCStringResource, FilesAndResources) {
  UCTestFolder dir;
  const std::string text = "12 \"from a file\"\n";
  UCTestFolder::WriteBytes(dir.Native("texts.txt"), std::vector<unsigned char>(text.begin(), text.end()));
  UCStringResource table;
  UCFilePath missing(dir.Native("none.txt").c_str());
  EXPECT_EQ(table.AddTextFile(missing), 0);
  UCFilePath path(dir.Native("texts.txt").c_str());
  EXPECT_EQ(table.AddTextFile(path), 1);
  EXPECT_EQ(Text(table, 12), "from a file");

  const HMODULE module = qvResGetModule();
  EXPECT_EQ(table.AddResource(module, qvResFindEx(module, QVRES_TYPE_TEXT, "FIXTURE", LANG_ID_ENGLISH)), 1);
  EXPECT_EQ(table.AddResource(module, qvResFind(module, "NOSUCHTABLE", QVRES_TYPE_TEXT)), 0);
  // The text file defines only id 12, so this text must have come from the resource.
  EXPECT_EQ(Text(table, 2), "Tab\there");
}

TEST(UCStringResource, LookupsFromManyThreads) {
  UCStringResource &table = *ucGetStringResource();
  const std::string text = "40001 \"shared\"\n";
  // Filled before the threads start, so they do nothing but look up.
  table.AddText(text.data(), text.size());
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      // Each match adds 1, so 4 threads of 2000 rounds must reach 8000.
      for (int i = 0; i < 2000; ++i) good += Text(table, 40001) == "shared";
    });
  }
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(good, 8000);
}

}  // namespace
