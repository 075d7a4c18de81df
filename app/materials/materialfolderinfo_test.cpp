/*
 * Checks the descriptor's reading, rewriting and refusals, and the classing of loose files,
 * against bytes laid out by hand. Descriptor builds those bytes with U16, U32 and Text; the tests
 * put them into a MaterialTree and send them through ReadFromFolder, Write or a CBrowseItem. As
 * the expected bytes don't come from Write, a layout change made in both Read and Write still
 * fails here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/materials/browseitem.h"
#include "app/materials/materialfolderinfo.h"
#include "app/materials/testsupport/materialtree.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/file/testsupport/uctestfolder.h"

namespace materialfolderinfo_test {

using Bytes = std::vector<unsigned char>;

// Low byte first: 0x1234 becomes 34 12. Anything above 16 bits is dropped.
void U16(Bytes &b, unsigned v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
void U32(Bytes &b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
// The length counts bytes, not characters, and no terminator follows: the three-character CP932
// name below has length 6.
void Text(Bytes &b, const std::string &s) {
  U16(b, static_cast<unsigned>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}

// "info.mfd" as the format lays it out: the section length, then its fields.
Bytes Descriptor(uint16_t kind, uint32_t layer, const std::string &name, const std::string &main, bool resolution,
                 double dpi = 600.0) {
  // The body is built first because its size goes in front, and that size leaves out its own four
  // bytes. For "Pic" and "pic.png" it is 6 + 5 + 10 + 7 + 9 = 37, or 45 with the resolution.
  Bytes body;
  U16(body, kind);
  U32(body, layer);
  Text(body, name);
  Text(body, "sea wave");
  Text(body, "Layer");
  Text(body, main);
  if (resolution) {
    // Copies the double as it lies in memory, which matches the file only on a little-endian
    // machine.
    const auto *p = reinterpret_cast<const unsigned char *>(&dpi);
    body.insert(body.end(), p, p + 8);
  }
  Bytes out;
  U32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Each case is read, compared field by field and written back. The sub-folder case shows both
// directions: '\' turns to '/' for the path and returns to '\' in the file.
TEST(MaterialDescriptor, ReadsAndWritesTheGoldenLayout) {
  const std::string cp932 = "\x83\x65\x83\x58\x83\x67";  // a Japanese name
  struct Case {
    const char *what;
    std::string name, stored, main;
    bool resolution;
    double dpi;
  } cases[] = {
      {"with resolution", "Waves", "waves.qra", "waves.qra", true, 350.0},
      {"without resolution", "Waves", "waves.qra", "waves.qra", false, 600.0},
      {"sub-folder main name", "Waves", "layer\\waves.qlk", "layer/waves.qlk", true, 600.0},
      {"CP932 name", cp932, cp932 + ".qra", cp932 + ".qra", true, 72.0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    MaterialTree tree;
    tree.Folder("m");
    // The case without a resolution expects 600, the default that Read falls back to.
    const Bytes golden = Descriptor(MATERIAL_KIND_LAYER, 0x5, k.name, k.stored, k.resolution, k.dpi);
    UCTestFolder::WriteBytes(tree.Native("m/info.mfd"), golden);
    MATERIALFOLDERINFO info;
    ASSERT_EQ(info.ReadFromFolder(tree.Path("m")), 1);
    EXPECT_EQ(info.materialKind, MATERIAL_KIND_LAYER);
    EXPECT_EQ(info.layerKind, 5u);
    EXPECT_EQ(std::string(info.name.GetStr()), k.name);
    EXPECT_EQ(std::string(info.keywords.GetStr()), "sea wave");
    EXPECT_EQ(std::string(info.typeName.GetStr()), "Layer");
    EXPECT_TRUE(info.mainFilePath == tree.Path("m/" + k.main));
    EXPECT_TRUE(info.iconPath == tree.Path("m/icon.jpg"));
    EXPECT_DOUBLE_EQ(info.resolution, k.dpi);
    // Written back, the descriptor always carries the resolution.
    info.Write();
    EXPECT_EQ(UCTestFolder::ReadBytes(tree.Native("m/info.mfd")),
              Descriptor(MATERIAL_KIND_LAYER, 0x5, k.name, k.stored, true, k.dpi));
  }
}

// A rewrite replaces the descriptor whole: a reader that opened the old one goes on reading it all.
TEST(MaterialDescriptor, ARewriteLeavesTheOldDescriptorWholeForItsReader) {
  MaterialTree tree;
  tree.Folder("m");
  const Bytes old = Descriptor(MATERIAL_KIND_LAYER, 0x5, "Waves", "waves.qra", true, 600.0);
  UCTestFolder::WriteBytes(tree.Native("m/info.mfd"), old);
  // Opened before the rewrite but read only after it, so the stream has to live through the
  // replacement.
  std::ifstream reader(tree.Native("m/info.mfd"), std::ios::binary);
  ASSERT_TRUE(reader);
  MATERIALFOLDERINFO info;
  ASSERT_EQ(info.ReadFromFolder(tree.Path("m")), 1);
  // A name of another length changes the section's size as well, so a mixture of old and new bytes
  // would show.
  info.name = "Spots and waves of the sea";
  info.Write();
  // The extra parentheses keep this from being parsed as a function declaration.
  const Bytes kept((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, old);
  MATERIALFOLDERINFO back;
  ASSERT_EQ(back.ReadFromFolder(tree.Path("m")), 1);
  EXPECT_EQ(std::string(back.name.GetStr()), "Spots and waves of the sea");
  std::vector<std::string> left;
  // Lists the folder to show that no temporary file is left beside the descriptor.
  for (const auto &e : std::filesystem::directory_iterator(tree.Native("m"))) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"info.mfd"}) << "the new file stays under its own name";
}

TEST(MaterialDescriptor, DamagedSectionsAndNamesLeadingOutOfTheFolderAreRefused) {
  Bytes cut = Descriptor(MATERIAL_KIND_IMAGE, 0, "Pic", "pic.png", true);
  // Takes away the 8 bytes of resolution and 4 of the main name. The length still says 45 while 33
  // bytes follow it, so Read refuses the file before entering the section.
  cut.resize(cut.size() - 12);
  Bytes shortSection = Descriptor(MATERIAL_KIND_IMAGE, 0, "Pic", "pic.png", false);
  // Twelve bytes hold the kind, the layer kind and the whole name (2 + 4 + 5 = 11) plus one byte
  // of the keywords' length, so ReadSectionString finds fewer than the two bytes it needs.
  shortSection[0] = 12;  // the section ends inside the name
  struct Case {
    const char *what;
    Bytes bytes;
  } cases[] = {
      {"cut short", cut},
      {"section ends inside a text", shortSection},
      {"three bytes", Bytes{1, 0, 0}},
      {"parent folder", Descriptor(MATERIAL_KIND_IMAGE, 0, "Pic", "../x", true)},
      {"parent folder inside", Descriptor(MATERIAL_KIND_IMAGE, 0, "Pic", "sub\\..\\..\\x", true)},
      {"absolute", Descriptor(MATERIAL_KIND_IMAGE, 0, "Pic", "/tmp/x", true)},
      {"drive", Descriptor(MATERIAL_KIND_IMAGE, 0, "Pic", "C:\\x", true)},
      {"empty main name", Descriptor(MATERIAL_KIND_IMAGE, 0, "Pic", "", true)},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    MaterialTree tree;
    tree.Folder("m");
    UCTestFolder::WriteBytes(tree.Native("m/info.mfd"), k.bytes);
    MATERIALFOLDERINFO info;
    try {
      // Reaching the next line means that nothing was raised, which is the failure here.
      info.ReadFromFolder(tree.Path("m"));
      ADD_FAILURE() << "read";
    } catch (const UCException &) {
    }
    // The item that holds it turns to "other".
    CBrowseItem item(tree.Path("m"));
    // The item takes the same damage without raising and is left with no descriptor.
    EXPECT_EQ(item.GetItemKind(), ITEMKIND_OTHER);
    EXPECT_EQ(item.GetMaterialInfo(), nullptr);
  }
}

// The full heads are exactly 32 bytes, 18 + 1 + 13 or 20 + 1 + 11, and one byte less is refused.
// The ".txt" case carries a good head but fails on its extension, while either data extension goes
// with either text.
TEST(MaterialDescriptor, DataFilesAreKnownByTheirTextAndVersionByte) {
  MaterialTree tree;
  const std::string web = "QuillvesselWebData", copier = "QuillvesselXeroxData";
  struct Case {
    const char *name;
    std::string bytes;
    int known;
    int version;
  } cases[] = {
      {"a.qwb", web + std::string(1, '\xC7') + std::string(13, '.'), 1, 199},
      {"b.qwb", copier + std::string(1, '\xC8') + std::string(11, '.'), 1, 200},
      {"c.qwp", web + std::string(1, '\xC8') + std::string(13, '.'), 1, 200},
      {"d.qwb", web + std::string(1, '\xC7') + std::string(12, '.'), 0, -1},  // 31 bytes
      {"e.qwb", std::string(40, 'Q'), 0, -1},
      {"f.txt", web + std::string(1, '\xC7') + std::string(13, '.'), 0, -1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    tree.File(k.name, k.bytes);
    unsigned char version = 0xFF;
    EXPECT_EQ(ReadDataFileVersion(tree.Path(k.name), version), k.known);
    // Unknown files are compared as -1, since the version has no meaning for them.
    EXPECT_EQ(k.known ? static_cast<int>(version) : -1, k.version);
  }
}

// The names stand for no real files, so the answers rest on the extension alone; "a.QST" shows
// that its case doesn't matter.
TEST(MaterialDescriptor, MainFilesAreClassedByExtensionFirst) {
  struct Case {
    const char *name;
    uint16_t kind;
  } cases[] = {{"a.QST", MATERIAL_KIND_STORY},     {"a.qpg", MATERIAL_KIND_PAGE_FILE}, {"a.qlk", MATERIAL_KIND_LAYER_SET},
               {"a.qwb", MATERIAL_KIND_WEB_DATA},  {"a.qwp", MATERIAL_KIND_COPIER_DATA}, {"a.qra", MATERIAL_KIND_LAYER},
               {"a.tos", MATERIAL_KIND_TOOL},      {"a.qls", MATERIAL_KIND_COLOR_SET},   {"a.xyz", MATERIAL_KIND_OTHER}};
  for (const Case &k : cases) EXPECT_EQ(GetMaterialFileKind(UCFilePath(k.name)), k.kind) << k.name;
  MATERIALFOLDERINFO text;
  text.materialKind = MATERIAL_KIND_LAYER_SET;
  // The same layer kind counts as text in a layer set and not in an image.
  text.layerKind = 0x4001;
  EXPECT_EQ(text.IsTextMaterial(), 1);
  text.materialKind = MATERIAL_KIND_IMAGE;
  EXPECT_EQ(text.IsTextMaterial(), 0);
}

}  // namespace materialfolderinfo_test
