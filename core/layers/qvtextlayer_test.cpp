/*
 * Tests the text layer's class section by writing layers to bytes and reading them back, in both
 * byte orders. NewText and Written supply the bytes, ReadBack makes a fresh layer from them, and
 * CraftedText replaces the section with one the test writes itself. That gives the tests sections
 * of an unknown form, which must survive unchanged, and broken ones, which must raise a format
 * error without touching the target layer.
 */
#include "core/layers/qvtextlayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/documents/qvformerror.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/layers/testsupport/qvcraftedsection.h"

namespace qvtextlayer_test {

namespace {

constexpr uint32_t kTextTag = 0x32585451u;  // "QTX2"

// The caller owns the returned layer; the tests here put it straight into a unique_ptr.
QVTextLayer *NewText(const char *string) {
  auto *text = static_cast<QVTextLayer *>(QVLayer::CreateLayer(QVKIND_TEXT, 0xFFFFFFFFu, nullptr, 0));
  text->SetTextString(string);
  return text;
}

QVBytes Written(QVLayer &layer, uint32_t order = 4) {
  auto ar = qvStoringArchive(order);
  layer.Write(*ar);
  return qvStoredBytes(*ar);
}

// The order must be the one the bytes were written in. The result is null when the factory makes
// no layer from them.
std::unique_ptr<QVLayer> ReadBack(const QVBytes &bytes, uint32_t order = 4) {
  auto ar = qvLoadingArchive(bytes, order);
  std::unique_ptr<QVLayer> layer(QVLayer::CreateLayer(*ar, nullptr, 0));
  if (layer) layer->Read(*ar);
  return layer;
}

// The last n bytes: the class section ends a layer's file.
QVBytes Tail(const QVBytes &b, size_t n) { return b.size() < n ? b : QVBytes(b.end() - long(n), b.end()); }

// A text layer whose class section is written by the test.
struct CraftedText : QVCraftedSection<QVTextLayer> {
  // The type is set explicitly so that the stored bytes announce a text layer and reach its
  // reader.
  explicit CraftedText(std::function<void(UCArchive &)> body) : QVCraftedSection(std::move(body)) {
    SetLayerType(QVKIND_TEXT);
  }
};

}  // namespace

TEST(QVTextLayerFile, TextWordsAttributeColourAndExtentComeBackInBothByteOrders) {
  for (uint32_t order : {4u, 8u}) {
    std::unique_ptr<QVTextLayer> text(NewText("Hello  wide\nworld"));
    QVTextWord lineBreak;
    lineBreak.SetStyle(QVTEXTWORD_RETURN);
    text->AddWord(lineBreak);
    text->SetTextAttribute(6);
    text->SetTextColor(0x00123456);
    text->SetExtentRect(RECT{3, -4, 50, 60});
    const QVBytes bytes = Written(*text, order);
    std::unique_ptr<QVLayer> back = ReadBack(bytes, order);
    auto *t = dynamic_cast<QVTextLayer *>(back.get());
    ASSERT_NE(t, nullptr) << order;
    EXPECT_EQ(t->GetString(), UCString("Hello  wide\r\nworld\r\n")) << order;
    // The count is by character, with each line break as one: 5 + 2 + 4 + 1 + 5 = 17, and the
    // added break makes 18, although GetString gives two characters per break.
    EXPECT_EQ(t->GetWordCount(), 18) << order;
    EXPECT_EQ(t->GetTextAttribute(), 6u);
    EXPECT_EQ(t->GetTextColor(), 0x00123456u);
    RECT e{};
    t->GetExtentRect(e);
    EXPECT_EQ(e.left, 3);
    EXPECT_EQ(e.top, -4);
    EXPECT_EQ(e.bottom, 60);
  }
}

TEST(QVTextLayerFile, AnEmptyTextKeepsAnEmptySectionAndAForeignSectionIsKeptByteForByte) {
  std::unique_ptr<QVTextLayer> empty(NewText(""));
  const QVBytes plain = Written(*empty);
  ASSERT_GE(plain.size(), 4u);
  // The four zero bytes are the section's length; nothing follows them because an empty layer
  // writes no tag.
  EXPECT_EQ(Tail(plain, 4), (QVBytes{0, 0, 0, 0}));
  // A section of a form this class does not know: the same bytes go out again.
  CraftedText foreign([](UCArchive &ar) { ar << uint32_t(0xDEADBEEF) << int32_t(7) << "kept"; });
  const QVBytes stored = Written(foreign);
  // The length word, the unknown tag, the number 7, a two-byte string length and the four letters
  // of "kept": 18 bytes.
  const size_t section = 4 + 4 + 4 + 2 + 4;
  std::unique_ptr<QVLayer> back = ReadBack(stored);
  ASSERT_TRUE(back);
  EXPECT_EQ(Written(*back).size(), stored.size());
  EXPECT_EQ(Tail(Written(*back), section), Tail(stored, section));
  EXPECT_EQ(static_cast<QVTextLayer *>(back.get())->GetWordCount(), 0);
  // Given a text, the layer writes its own form in front of the kept bytes, and both come back.
  static_cast<QVTextLayer *>(back.get())->SetTextString("new words");
  std::unique_ptr<QVLayer> again = ReadBack(Written(*back));
  ASSERT_TRUE(again);
  EXPECT_EQ(static_cast<QVTextLayer *>(again.get())->GetWordCount(), 9);
  // Clearing the text brings all the layer's own fields back to zero, so its tagged part
  // disappears and the size returns to that of the foreign section alone.
  static_cast<QVTextLayer *>(again.get())->SetTextString("");
  EXPECT_EQ(Written(*again).size(), stored.size());
  EXPECT_EQ(Tail(Written(*again), section), Tail(stored, section)) << "the foreign bytes are still the ones read";
  // Kept bytes cannot be turned into the other byte order.
  EXPECT_EQ(qvErrorOf([&] { Written(*again, 8); }), ERROR_NOT_SUPPORTED);
}

TEST(QVTextLayerFile, ADamagedSectionIsAFormatErrorAndTheLayerKeepsItsText) {
  const struct Case {
    const char *what;
    std::function<void(UCArchive &)> body;
  } cases[] = {
      {"no line", [](UCArchive &ar) {
         ar << kTextTag << uint32_t(0);
         ar.BeginSection();
         ar << uint32_t(0) << uint32_t(0) << 600.0 << int32_t(0) << int32_t(0) << int32_t(0);
         ar.EndSection();
       }},
      {"block past the section", [](UCArchive &ar) { ar << kTextTag << uint32_t(0) << uint32_t(200) << "abc"; }},
      {"ends before the extent",
       [](UCArchive &ar) {
         // The attribute, an empty text block and the colour are complete, but only one of the
         // four extent values follows.
         ar << kTextTag << uint32_t(0);
         QVText().Write(ar);
         ar << uint32_t(5) << int32_t(1);
       }},
  };
  for (const Case &c : cases) {
    CraftedText crafted(c.body);
    // Another layer's bytes follow, as in a page file, so a length running on finds data.
    QVBytes bytes = Written(crafted);
    std::unique_ptr<QVTextLayer> next(NewText("next layer"));
    const QVBytes tail = Written(*next);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    std::unique_ptr<QVTextLayer> target(NewText("kept words"));
    // A colour of its own makes a partial read visible: the last case gets as far as reading
    // colour 5, and the target must still hold 9.
    target->SetTextColor(9);
    auto ar = qvLoadingArchive(bytes);
    EXPECT_EQ(qvErrorOf([&] { target->Read(*ar); }), UC_ERR_FILE_FORMAT) << c.what;
    EXPECT_EQ(target->GetString(), UCString("kept words")) << c.what;
    EXPECT_EQ(target->GetWordCount(), 10) << c.what;
    EXPECT_EQ(target->GetTextColor(), 9u) << c.what;
  }
}

}  // namespace qvtextlayer_test
