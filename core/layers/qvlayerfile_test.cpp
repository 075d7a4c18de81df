/*
 * Checks the binary layer format by writing layers into memory archives or disk files and reading
 * them back through QVTestLayer. Two kinds of input feed the tests: DrawnLayer makes a full layer
 * that the real writer stores, while HeaderFile lays the fields down by hand, so a header can stop
 * early or hold odd values. Damage tests take good bytes, cut or patch them at computed offsets,
 * and expect a format error. The last two tests work on a real folder, for path numbering, the
 * factory and parking an image. Each test constructs QVTestMain first, so it outlives the other
 * locals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "common/fileop/testsupport/ucerrorof.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayer.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvunknownlayer.h"
#include "core/layers/testsupport/qvtestlayer.h"

namespace qvlayerfile_test {

namespace {

// Sets the same order under both values of the second argument. This state lives in the current
// main object, so a QVTestMain must exist before the call.
void UseByteOrder(uint32_t order) {
  QVMain::GetMain()->SetEndianMode(order, 0);
  QVMain::GetMain()->SetEndianMode(order, 1);
}

// A drawn layer of 300 x 257 pixels at 600 dpi (blocks cross both ways) with its mip level.
std::unique_ptr<QVTestLayer> DrawnLayer(QVPageDocument &page, int bits) {
  // Most properties get their own distinct value, so a reader that swaps two fields or skips one
  // gives a visible mismatch. The page is only borrowed by pointer; callers declare it before the
  // layer so it is destroyed later.
  auto layer = std::make_unique<QVTestLayer>();
  layer->SetPageDocument(&page);
  layer->SetLayerType(QVKIND_BITMAP);
  layer->Create(300, 257, bits, 600, "Layer 1");
  UCVOffscreen *image = layer->GetOffscreenImage();
  image->RectFill(UCRect(10, 20, 290, 40), 0, 0xFF000000u);
  image->RectFill(UCRect(250, 200, 300, 257), 0, 0xFF3060C0u);
  layer->SetMainColor(0xFF112233);
  layer->SetSubColor(0xFF445566);
  layer->SetPaletteColor(0xFF778899);
  layer->SetMaskColor(0xFFFFFFFF);
  layer->SetTransparency(200);
  layer->SetOffset(UCPoint(12, -34));
  layer->SetSpecialAttribute(5);
  layer->SetSpecialLanguageCode(109);
  layer->SetBlendMode(3);
  layer->SetReferLayer(1);
  layer->CreateAliasID();
  // Comes after the drawing, so the level is built from the finished pixels. Tests that expect one
  // low-resolution level depend on this call.
  layer->CreateMipmap();
  return layer;
}

// Counts direct entries only, subfolders included, without descending into them.
size_t FileCount(const UCTestFolder &folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(folder.Path())) ++n;
  return n;
}

// Stores the layer at whatever serialize version it currently has, so callers set the version
// beforehand. The result is a detached byte copy that can be cut or patched.
QVBytes Written(QVLayer &layer, uint32_t order) {
  auto ar = qvStoringArchive(order);
  layer.Write(*ar);
  return qvStoredBytes(*ar);
}

// Covers twelve combinations: two depths, three versions and two byte orders. Each writes a layer,
// reads it into a fresh one, compares the fields, then writes the copy again and compares the
// bytes.
TEST(QVLayerFile, LayersRoundTripAtEverySaveVersionInBothByteOrders) {
  QVTestMain main;
  QVPageDocument page;
  for (int bits : {1, 32})
    for (uint16_t version : {0x500, 0x400, 0x200})
      for (uint32_t order : {4u, 8u}) {
        SCOPED_TRACE(testing::Message() << bits << " bits, version " << std::hex << version << ", order " << order);
        // The main object's mode is switched together with the archive's order, so both agree for
        // writing and reading.
        UseByteOrder(order);
        auto layer = DrawnLayer(page, bits);
        // Without a level at the start, the later check that version 0x200 drops it would prove
        // nothing.
        ASSERT_EQ(layer->GetLowOffscreen().GetCount(), 1);
        layer->SetSerializeVersion(version);
        const QVBytes first = Written(*layer, order);
        QVTestLayer back;
        back.SetPageDocument(&page);
        auto in = qvLoadingArchive(first, order);
        back.Read(*in);
        EXPECT_EQ(back.GetName(), "Layer 1");
        EXPECT_EQ(back.GetSize(), UCSize(300, 257));
        EXPECT_EQ(back.GetBitCount(), bits);
        EXPECT_EQ(back.GetMainColor(), 0xFF112233u);
        EXPECT_EQ(back.GetTransparency(), 200);
        EXPECT_EQ(back.GetOffset(), UCPoint(12, -34));
        // The language is set as code 109 in DrawnLayer but read back as index 6, so this also
        // checks the conversion.
        EXPECT_EQ(back.GetSpecialLanguage(), 6u);
        EXPECT_EQ(back.GetBlendMode(), 3u);
        EXPECT_TRUE(back.IsReferLayer());
        EXPECT_TRUE(back.GetAliasID() == layer->GetAliasID());
        // Version 0x200 carries no mip levels: a layer with one level comes back with none, while
        // 0x400 and 0x500 keep it.
        EXPECT_EQ(back.GetLowOffscreen().GetCount(), version == 0x200 ? 0 : 1);
        EXPECT_EQ(back.GetVisibleAtRead(), 1);
        EXPECT_EQ(back.GetSerializeVersion(), version);
        EXPECT_TRUE(UCVOffscreen::IsEqual(back.GetOffscreenImage(), layer->GetOffscreenImage()));
        // Set again although the read should have restored it, so the byte comparison still uses
        // the same version if the check above failed.
        back.SetSerializeVersion(version);
        const QVBytes second = Written(back, order);
        ASSERT_EQ(second.size(), first.size());
        // Finds the first differing byte, so a failure reports an offset instead of dumping both
        // buffers. The size assertion above keeps the index into the second buffer in range.
        size_t at = 0;
        while (at < first.size() && first[at] == second[at]) ++at;
        EXPECT_EQ(at, first.size());
      }
}

TEST(QVLayerFile, DummyLockedLayersAreWrittenUnlockedAndRulersDownAt9600) {
  QVTestMain main;
  QVTestLayer layer;
  layer.SetLayerType(QVKIND_RULER);
  layer.SetResolution(600);
  layer.Lock(1);
  layer.DummyLock();
  for (uint16_t version : {0x500, 0x400}) {
    layer.SetSerializeVersion(version);
    QVTestLayer back;
    // The target starts locked, so finding it unlocked afterwards proves the value came from the
    // file and not from a default.
    back.Lock(1);
    back.Read(*qvLoadingArchive(Written(layer, 4)));
    // The same 600 dpi ruler reads back as 600 from version 0x500 but as 9600 from version 0x400.
    EXPECT_EQ(back.GetResolution(), version == 0x400 ? 9600.0 : 600.0);
    EXPECT_FALSE(back.IsLocked());
  }
}

// A layer file written by hand: the fields up to the given number of optional groups, no image, and
// an empty class section.
struct HeaderFile {
  uint32_t kind = QVKIND_BITMAP;
  int32_t locked = 0;
  // How many optional groups follow the fixed fields, from 0 to 12. With 3 the header ends right
  // after the word 4, which the layer returns as its text link index.
  int groups = 12;
  bool extraWord = false;  // exactly 4 bytes in place of the palette-indent group
  int32_t indent = 2;
  uint32_t category = 0x1234;
  // Shows up as GetLumoraAttribute, here 9, until the eighth group supplies 21 instead.
  int32_t legacy = 9;

  // Builds the file in the reader's field order, so types and sequence must match the format
  // exactly; an int32_t in place of a double would shift everything after it.
  QVBytes Bytes() const {
    auto ar = qvStoringArchive();
    *ar << QVLAYER_FILE_TYPE << uint16_t(0x500) << QVMAIN_EDITION_DEFAULT;
    // The section records where the header ends. That is how a reader can tell that optional
    // groups are absent rather than taking the following class section for them.
    ar->BeginSection();
    *ar << UCString("hand") << kind << int32_t(40) << int32_t(30) << 300.0 << 0x00010203u << 0x00040506u
        << 0x00070809u << int32_t(128) << int32_t(5) << int32_t(6) << UCLength(5, 0, 1200) << UCLength(6, 0, 1200)
        << locked << int32_t(1) << int32_t(1) << int32_t(1) << int32_t(0) << uint32_t(1) << int32_t(0) << int32_t(1)
        << int32_t(2) << int32_t(3) << int32_t(4) << int32_t(1);
    // Each entry writes one whole group, and their order is the file order. The format has no
    // tags, so a group can only be left out together with all those after it.
    const std::function<void()> group[] = {
        [&] { *ar << legacy; },
        [&] { *ar << 11u << 2u << 3u; },
        [&] { *ar << 4u; },
        [&] { *ar << indent << int32_t(7) << category << int32_t(1); },
        [&] { *ar << 0x000A0B0Cu << int32_t(64); },
        [&] { *ar << 600.0; },
        [&] {
          QVAliasID id;
          id.CreateID();
          id.WriteSelf(*ar);
        },
        [&] { *ar << 21u; },
        [&] { *ar << 22u; },
        [&] { *ar << 1u; },
        [&] {
          *ar << int32_t(1);
          ar->BeginSection();
          *ar << int32_t(77);
          ar->EndSection();
        },
        [&] { *ar << int32_t(1); },
    };
    // Writes the first groups in order. The count must not exceed the 12 entries of the array.
    for (int g = 0; g < groups; ++g) group[g]();
    // Four bytes are too few for the palette-indent group, which takes four words or 16 bytes, so
    // this tests a remainder that must not be read as that group.
    if (extraWord) *ar << int32_t(99);
    ar->EndSection();
    ar->BeginSection();
    ar->EndSection();
    return qvStoredBytes(*ar);
  }
};

// Presets mask colour, mask transparency and blend mode to values the hand-written file never
// holds. If a group is missing, these survive the read, which separates "left alone" from "read"
// and from "reset".
std::unique_ptr<QVTestLayer> ReadBack(const HeaderFile &file) {
  auto layer = std::make_unique<QVTestLayer>();
  layer->keepCategory = 1;
  layer->SetMaskColor(0xFF0000FF);
  layer->SetMaskTransparency(99);
  layer->SetBlendMode(5);
  layer->SetLayerType(file.kind);
  layer->Read(*qvLoadingArchive(file.Bytes()));
  return layer;
}

// Runs once with the header ending cleanly after three groups and once with four stray bytes
// behind them; both must give the same result.
TEST(QVLayerFile, AHeaderEndingAfterTheTextLinkIndexReadsWithDefaults) {
  QVTestMain main;
  for (bool extra : {false, true}) {
    HeaderFile file;
    file.groups = 3;
    file.extraWord = extra;
    auto layer = ReadBack(file);
    EXPECT_EQ(layer->GetPaletteIndent(), 0);
    // With no stored category the value is derived from the layer kind, which gives 1 for a
    // bitmap.
    EXPECT_EQ(layer->StoredCategory(), 1u);
    EXPECT_FALSE(layer->IsCommonLayer());
    EXPECT_EQ(layer->GetMaskColor(), 0xFF0000FFu);
    EXPECT_EQ(layer->GetMaskTransparency(), 99);
    // With no resolution group, the 1200 given with the two offset lengths is used.
    EXPECT_EQ(layer->GetOffsetResolution(), 1200.0);
    EXPECT_FALSE(layer->GetAliasID().IsCreatedID());
    EXPECT_EQ(layer->GetLumoraAttribute(), 9u);
    EXPECT_EQ(layer->GetLegacyAttribute(), 0);
    EXPECT_EQ(layer->GetBlendMode(), 5u);
    EXPECT_EQ(layer->GetFillingType(), 0u);
    EXPECT_FALSE(layer->IsReferLayer());
    // The file holds 0x00010203; reading makes the colour opaque by setting the top byte to FF.
    EXPECT_EQ(layer->GetMainColor(), 0xFF010203u);
    EXPECT_EQ(layer->GetSpecialTextLinkIndex(), 4u);
  }
}

TEST(QVLayerFile, EachOptionalGroupReadsWhenPresent) {
  QVTestMain main;
  const struct {
    uint32_t kind;
    uint32_t category;
    int common;
  } derived[] = {{QVKIND_BITMAP, 1, 0}, {QVKIND_MASK, 1, 0}, {QVKIND_GUIDE, 0x400, 1},
                 {QVKIND_TOMBOW, 0x801, 1}, {QVKIND_GRID, 0x801, 1}, {QVKIND_TEMPLATE, 1, 0}};
  for (const auto &d : derived) {
    HeaderFile file;
    file.kind = d.kind;
    // One group leaves out the stored category, so the expected category and common flag in the
    // table follow from the kind alone.
    file.groups = 1;
    auto layer = ReadBack(file);
    EXPECT_EQ(layer->StoredCategory(), d.category) << std::hex << d.kind;
    EXPECT_EQ(layer->IsCommonLayer(), d.common) << std::hex << d.kind;
  }
  // Adds one group per round, so each threshold below shows which group feeds which getter. With 7
  // groups, for instance, the alias ID is present but the attribute is still 9, because 21 arrives
  // with the eighth.
  for (int groups = 4; groups <= 12; ++groups) {
    HeaderFile file;
    file.groups = groups;
    auto layer = ReadBack(file);
    SCOPED_TRACE(groups);
    EXPECT_EQ(layer->GetPaletteIndent(), 2);
    EXPECT_EQ(layer->StoredCategory(), 0x1234u);
    EXPECT_EQ(layer->GetMaskColor(), groups >= 5 ? 0xFF0A0B0Cu : 0xFF0000FFu);
    EXPECT_EQ(layer->GetOffsetResolution(), groups >= 6 ? 600.0 : 1200.0);
    EXPECT_EQ(layer->GetAliasID().IsCreatedID(), groups >= 7);
    EXPECT_EQ(layer->GetLumoraAttribute(), groups >= 8 ? 21u : 9u);
    EXPECT_EQ(layer->GetBlendMode(), groups >= 9 ? 22u : 5u);
    EXPECT_EQ(layer->GetFillingType(), groups >= 10 ? 1u : 0u);
    EXPECT_EQ(layer->IsReferLayer(), groups >= 12);
  }
  // A template ignores the category in its file: all 12 groups are present and hold 0x1234, yet
  // the derived value 1 is kept.
  HeaderFile templ;
  templ.kind = QVKIND_TEMPLATE;
  auto layer = ReadBack(templ);
  EXPECT_EQ(layer->StoredCategory(), 1u);
  EXPECT_FALSE(layer->IsCommonLayer());
}

TEST(QVLayerFile, OddLockValuesAndPaletteIndentsAreBroughtIntoRange) {
  QVTestMain main;
  const struct {
    int32_t locked, indent;
    int lockedRead, indentRead;
  } cases[] = {{1, 3, 1, 3}, {2, -5, 0, 0}, {-1, 300, 0, 255}, {0, 255, 0, 255}};
  // Of the lock values tried, just 1 counts as locked; 2 and -1 read as unlocked. The indent is
  // clamped to 0 through 255, so -5 becomes 0 and 300 becomes 255.
  for (const auto &c : cases) {
    HeaderFile file;
    file.locked = c.locked;
    file.indent = c.indent;
    auto layer = ReadBack(file);
    EXPECT_EQ(layer->IsLocked(), c.lockedRead);
    EXPECT_EQ(layer->GetPaletteIndent(), c.indentRead);
  }
}

TEST(QVLayerFile, DamagedFilesRaiseAndLeaveTheLayerAsItWas) {
  QVTestMain main;
  QVPageDocument page;
  auto source = DrawnLayer(page, 8);
  const QVBytes good = Written(*source, 4);
  QVTestLayer layer;
  layer.Create(5, 6, 8, 72, "kept");
  UCVOffscreen *image = layer.GetOffscreenImage();
  // Cuts at every byte up to 400, which covers the whole header fields before the mip section,
  // then every 97 bytes through the bulk data to save time. The full length is never reached, so
  // each prefix, the empty one included, must raise.
  for (size_t cut = 0; cut < good.size(); cut += (cut < 400 ? 1 : 97)) {
    const QVBytes damaged(good.begin(), good.begin() + static_cast<long>(cut));
    const int error = ucErrorOf([&] { layer.Read(*qvLoadingArchive(damaged)); });
    EXPECT_EQ(error, UC_ERR_FILE_FORMAT) << cut;
    EXPECT_EQ(layer.GetName(), "kept");
    EXPECT_EQ(layer.GetWidth(), 5);
    // Comparing the pointer shows that the old image was not even replaced by an equal one.
    EXPECT_EQ(layer.GetOffscreenImage(), image);
    EXPECT_EQ(layer.GetLowOffscreen().GetCount(), 0);
  }
  // The same layer then accepts the intact file, so the failed reads left nothing behind that
  // blocks a later one.
  layer.Read(*qvLoadingArchive(good));
  EXPECT_EQ(layer.GetName(), "Layer 1");
}

TEST(QVLayerFile, AnImpossibleMipLevelCountIsRefusedBeforeAnythingIsMade) {
  QVTestMain main;
  QVPageDocument page;
  auto source = DrawnLayer(page, 8);
  QVBytes bytes = Written(*source, 4);
  // The mip section follows the offset resolution; its count is the first word inside it.
  // Head, section length, name, kind to resolution, colours and opacity, offsets, lengths, lock to image
  // flag, extent, fields 25-30, 31-34, 35-36, offset resolution, mip section length.
  const size_t at = 10 + 4 + (2 + 7) + 20 + 16 + 8 + 40 + 28 + 16 + 24 + 16 + 8 + 8 + 4;
  ASSERT_LT(at + 4, bytes.size());
  // Confirms that the computed offset really lands on the count before it is patched.
  EXPECT_EQ(bytes[at], 1);  // one level
  // Order 4 stores the low byte first, so the fourth byte is the highest and the count turns from
  // 1 into 0x40000001, over a billion levels.
  bytes[at + 3] = 0x40;
  QVTestLayer layer;
  EXPECT_EQ(ucErrorOf([&] { layer.Read(*qvLoadingArchive(bytes)); }), UC_ERR_FILE_FORMAT);
  EXPECT_EQ(layer.GetOffscreenImage(), nullptr);
}

TEST(QVLayerFile, ANonFiniteResolutionIsRefused) {
  QVTestMain main;
  QVPageDocument page;
  auto source = DrawnLayer(page, 8);
  const QVBytes good = Written(*source, 4);
  // Head, section length, name, kind, width and height; the offset resolution ends before the mip section.
  const size_t resolution = 10 + 4 + (2 + 7) + 12;
  // Comes to 199, which is 12 bytes before the mip count: 8 for this double and 4 for the section
  // length.
  const size_t offsetResolution = 10 + 4 + (2 + 7) + 20 + 16 + 8 + 40 + 28 + 16 + 24 + 16 + 8;
  for (size_t at : {resolution, offsetResolution})
    for (double v : {std::nan(""), -std::numeric_limits<double>::infinity()}) {
      SCOPED_TRACE(testing::Message() << at << " " << v);
      QVBytes bytes = good;
      ASSERT_LT(at + 8, bytes.size());
      // Copied bytewise because offsets 35 and 199 are not aligned for a double. The value goes in
      // with the host's byte order, which must match the file's.
      std::memcpy(bytes.data() + at, &v, 8);
      QVTestLayer layer;
      EXPECT_EQ(ucErrorOf([&] { layer.Read(*qvLoadingArchive(bytes)); }), UC_ERR_FILE_FORMAT);
    }
}

TEST(QVLayerFile, FilesAreNamedInTheLayerFolderAndReadThroughTheFactory) {
  QVTestMain main;
  // Bitmap is the one kind given here, which is what lets the QFM layer further down stand for a
  // kind without a class.
  QVTestKinds kinds({QVKIND_BITMAP});
  UCTestFolder folder;
  QVPageDocument page;
  auto layer = DrawnLayer(page, 32);
  layer->SetPageFolderPath(UCFilePath(folder.Path().c_str()));
  EXPECT_TRUE(layer->IsNewDocument());
  layer->SetNewLayerPath();
  UCFilePath path;
  ASSERT_TRUE(layer->GetDocumentFilePath(path));
  EXPECT_EQ(std::string(path), folder.Native("layer/0001.qbt"));
  // The file exists before any save, so number 0001 is already taken when the second layer asks
  // for a path and gets 0002.
  EXPECT_TRUE(path.IsExistence());
  QVTestLayer second;
  second.SetLayerType(QVKIND_BITMAP);
  second.SetPageFolderPath(UCFilePath(folder.Path().c_str()));
  second.SetNewLayerPath();
  second.GetDocumentFilePath(path);
  EXPECT_EQ(std::string(path), folder.Native("layer/0002.qbt"));
  EXPECT_TRUE(second.IsOwnLayerFile(path));

  ASSERT_TRUE(layer->OnSaveDocument(nullptr));
  layer->GetDocumentFilePath(path);
  // The factory returns an owning raw pointer, or null on failure, so it is wrapped at once.
  std::unique_ptr<QVLayer> read(QVLayer::CreateLayerAndSerialize(path, &page, 0));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetName(), "Layer 1");
  EXPECT_TRUE(read->IsOwnLayerFile(path));
  EXPECT_TRUE(UCVOffscreen::IsEqual(read->GetOffscreenImage(), layer->GetOffscreenImage()));

  // A kind without a class: null, or a placeholder that keeps the file's extension.
  QVTestLayer odd;
  odd.SetLayerType(QVKIND_QFM);
  UCFilePath oddPath(folder.Native("0003.qfm").c_str());
  odd.SetDocumentFilePath(oddPath);
  ASSERT_TRUE(odd.OnSaveDocument(nullptr));
  // The last argument decides what happens to a kind without a class: 0 gives null, 1 gives a
  // placeholder that remembers the original kind.
  EXPECT_EQ(QVLayer::CreateLayerAndSerialize(oddPath, &page, 0), nullptr);
  std::unique_ptr<QVLayer> kept(QVLayer::CreateLayerAndSerialize(oddPath, &page, 1));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->GetLayerType(), QVKIND_UNKNOWN);
  EXPECT_EQ(static_cast<QVUnknownLayer *>(kept.get())->GetOrgLayerType(), QVKIND_QFM);
  UCString extension;
  kept->GetExtension(extension);
  EXPECT_EQ(extension, "qfm");

  UCFilePath missing(folder.Native("none.qbt").c_str());
  // Even with placeholders allowed, a file that does not exist gives null.
  EXPECT_EQ(QVLayer::CreateLayerAndSerialize(missing, &page, 1), nullptr);

  UCFilePath moved(folder.Native("moved").c_str());
  moved.CreateFolder();
  // The layer keeps its subfolder and number under the new page folder, so layer/0001.qbt becomes
  // moved/layer/0001.qbt.
  layer->ChangeLayerPath(moved);
  layer->GetDocumentFilePath(path);
  EXPECT_EQ(std::string(path), folder.Native("moved/layer/0001.qbt"));
}

TEST(QVLayerFile, ParkingTheImageGivesItBackAndLeavesNoFile) {
  QVTestMain main;
  UCTestFolder folder;
  QVPageDocument page;
  auto layer = DrawnLayer(page, 32);
  // A separate copy is needed because the layer gives up its image while parked. It is released
  // through DeleteOffscreen, not plain delete.
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> copy(layer->GetOffscreenImage()->CreateAndCopyAll(),
                                                                UCVOffscreen::DeleteOffscreen);
  UCFilePath where(folder.Path().c_str());
  // Moves the pixels out to a single file in the folder, leaving the layer with neither image nor
  // mip levels until PopTemporary restores both and removes the file.
  layer->PushTemporary(where);
  EXPECT_EQ(layer->GetOffscreenImage(), nullptr);
  EXPECT_EQ(layer->GetLowOffscreen().GetCount(), 0);
  EXPECT_EQ(FileCount(folder), 1u);
  layer->PopTemporary();
  ASSERT_NE(layer->GetOffscreenImage(), nullptr);
  EXPECT_TRUE(UCVOffscreen::IsEqual(layer->GetOffscreenImage(), copy.get()));
  EXPECT_EQ(layer->GetLowOffscreen().GetCount(), 1);
  EXPECT_EQ(FileCount(folder), 0u);
}

}  // namespace

}  // namespace qvlayerfile_test
