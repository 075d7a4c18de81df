/*
 * Checks balloon layers, the text layer inside them, a text group's area and the closed-panel hit
 * test of a frame folder. The file tests build a balloon with NewBalloon, store it with Written
 * and read the bytes into another balloon, whose child they reach through TextOf. The text is
 * therefore compared in the child, and the frame, colour and fit values in the balloon. One test
 * damages the class section on purpose, and the last sends a whole page through a file on disk.
 */
#include "core/layers/qvtextframe.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"

#include "core/layers/qvframefolderlayer.h"
#include "core/layers/testsupport/qvcraftedsection.h"
#include "core/layers/testsupport/qvtestpanel.h"

TEST(QVTextFrame, BalloonAndGroupAnswerTheirKindsAndAreas) {
  QVTextFrameV4Layer balloon;
  EXPECT_EQ(balloon.GetLayerType(), QVKIND_TEXT_FRAME_V4);
  EXPECT_EQ(balloon.IsBalloonLayer(), 1);
  balloon.SetFrameExtent(RECT{1, 2, 30, 40});
  RECT r{};
  balloon.GetFrameExtent(r);
  EXPECT_EQ(r.right, 30);
  QVTextGroupLayer group;
  EXPECT_EQ(group.GetLayerType(), QVKIND_TEXT_GROUP);
  group.SetFrameArea(UCRect(5, 6, 7, 8));
  EXPECT_EQ(group.GetUnionFrameArea(), UCRect(5, 6, 7, 8));
}

TEST(QVRulerFunction, ClosedPanelsOfAFolderContainPoints) {
  QVFrameFolderLayer folder;
  QVRulerFunction &rulers = folder;
  rulers.CreateRulerObject(600);
  EXPECT_EQ(rulers.GetCloseRulerCount(), 0);
  EXPECT_EQ(rulers.IsInsideClosedRuler(UCPoint(10, 10)), 0);
  rulers.AddRulerObject2(qvPanel({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 1, 10));
  // Only the first panel is closed. This open triangle covers the point (280, 20), since at x =
  // 280 it reaches from y = 0 to 80, yet the point must count as outside.
  rulers.AddRulerObject2(qvPanel({{200, 0}, {300, 0}, {300, 100}}, 0, 10));
  EXPECT_EQ(rulers.GetCloseRulerCount(), 1);
  struct Case {
    int x, y;
    int inside;
  } cases[] = {{50, 50, 1}, {150, 50, 0}, {-1, 50, 0}, {280, 20, 0}};
  for (const Case &c : cases) EXPECT_EQ(rulers.IsInsideClosedRuler(UCPoint(c.x, c.y)), c.inside) << c.x;
  // The factor is 16 on both axes: 600 becomes 9600 and 300 becomes 4800.
  const UCPointD p = rulers.PageToRuler(UCPoint(600, 300));
  EXPECT_DOUBLE_EQ(p.x, 9600);
  EXPECT_DOUBLE_EQ(p.y, 4800);
}

namespace {

QVBytes Written(QVLayer &layer) {
  auto ar = qvStoringArchive();
  layer.Write(*ar);
  return qvStoredBytes(*ar);
}

// Null both when there is no text layer and when it is of another class; the balloon itself must
// not be null.
QVTextLayer *TextOf(QVLayer *balloon) { return dynamic_cast<QVTextLayer *>(balloon->GetTextLayer()); }

std::unique_ptr<QVTextFrameV4Layer> NewBalloon(const char *text) {
  std::unique_ptr<QVTextFrameV4Layer> b(
      dynamic_cast<QVTextFrameV4Layer *>(QVLayer::CreateLayer(QVKIND_TEXT_FRAME_V4, 0xFFFFFFFFu, nullptr, 0)));
  if (b && TextOf(b.get())) TextOf(b.get())->SetTextString(text);
  return b;
}

using CraftedBalloon = QVCraftedSection<QVTextFrameV4Layer>;

// The damaged sections below start with this word, so that the balloon takes them for its own form
// and goes on to the broken part.
constexpr uint32_t kBalloonTag = 0x34465451u;  // "QTF4"

}  // namespace

TEST(QVTextFrame, TheFactoryMakesABalloonWithATextLayerAndItsFileKeepsTheText) {
  std::unique_ptr<QVTextFrameV4Layer> balloon = NewBalloon("two words");
  ASSERT_TRUE(balloon);
  ASSERT_NE(TextOf(balloon.get()), nullptr);
  TextOf(balloon.get())->SetOffset(UCPoint(30, 40));
  balloon->SetFrameExtent(RECT{1, 2, 30, 40});
  balloon->SetAutoFit(1);
  balloon->SetInsideColor(0x00ABCDEF);
  balloon->SetFitRect(UCRectD(0.5, 1.5, 20.25, 30));
  balloon->SetUseTone(1);
  const QVBytes bytes = Written(*balloon);
  auto ar = qvLoadingArchive(bytes);
  std::unique_ptr<QVLayer> back(QVLayer::CreateLayer(*ar, nullptr, 0));
  ASSERT_TRUE(back);
  back->Read(*ar);
  auto *b = dynamic_cast<QVTextFrameV4Layer *>(back.get());
  ASSERT_NE(b, nullptr);
  ASSERT_NE(TextOf(b), nullptr);
  EXPECT_EQ(TextOf(b)->GetString(), UCString("two words"));
  // The count is by character, the space included: 3 + 1 + 5 = 9.
  EXPECT_EQ(TextOf(b)->GetWordCount(), 9);
  EXPECT_EQ(TextOf(b)->GetOffset(), UCPoint(30, 40));
  RECT r{};
  b->GetFrameExtent(r);
  EXPECT_EQ(r.bottom, 40);
  EXPECT_EQ(b->GetAutoFit(), 1);
  EXPECT_EQ(b->GetInsideColor(), 0x00ABCDEFu);
  EXPECT_DOUBLE_EQ(b->GetFitRect().right, 20.25);
  EXPECT_EQ(b->IsUseTone(), 1);
}

TEST(QVTextFrame, ACopyHasItsOwnTextLayerWithTheTextAndTheOutline) {
  std::unique_ptr<QVTextFrameV4Layer> balloon = NewBalloon("copied text");
  balloon->GetRulerData()->AddObject(new QVRulerObject(0));
  balloon->SetLineColor(0x0000FF00);
  std::unique_ptr<QVLayer> made(balloon->CopyLayer(1, nullptr, 0, 0));
  auto *copy = dynamic_cast<QVTextFrameV4Layer *>(made.get());
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(TextOf(copy), nullptr);
  EXPECT_NE(TextOf(copy), TextOf(balloon.get()));
  EXPECT_EQ(TextOf(copy)->GetWordCount(), 11);
  EXPECT_EQ(copy->GetRulerData()->GetObjectCount(), 1);
  EXPECT_EQ(copy->GetLineColor(), 0x0000FF00u);
  // Emptying the copy shows whether the two layers share text: the source must still count its 11
  // characters.
  TextOf(copy)->SetTextString("");
  EXPECT_EQ(TextOf(balloon.get())->GetWordCount(), 11) << "the source's text is its own";
}

TEST(QVTextFrame, ADamagedSectionIsAFormatErrorAndTheBalloonKeepsItsText) {
  std::unique_ptr<QVTextFrameV4Layer> text = NewBalloon("");
  const QVBytes textBytes = Written(*TextOf(text.get()));
  const QVBytes balloonBytes = Written(*text);
  const struct Case {
    const char *what;
    std::function<void(UCArchive &)> body;
  } cases[] = {
      {"ends before its words", [](UCArchive &ar) { ar << kBalloonTag << int32_t(0) << int32_t(1); }},
      {"holds a balloon for its text",
       [&](UCArchive &ar) {
         // The embedded bytes are a complete, undamaged balloon, so the read has to fail over the
         // kind of layer found and not over its contents.
         ar << kBalloonTag << int32_t(1);
         ar.Write(balloonBytes.data(), static_cast<uint32_t>(balloonBytes.size()));
       }},
      {"text layer cut short",
       [&](UCArchive &ar) {
         ar << kBalloonTag << int32_t(1);
         ar.Write(textBytes.data(), static_cast<uint32_t>(textBytes.size() / 2));
       }},
  };
  for (const Case &c : cases) {
    CraftedBalloon crafted(c.body);
    crafted.SetTextLayer(new QVTextLayer);
    QVBytes bytes = Written(crafted);
    // A whole layer follows the damaged one, so a read that runs past the section finds plausible
    // bytes instead of the archive's end. The error must then come from the section's bound.
    std::unique_ptr<QVTextFrameV4Layer> next = NewBalloon("next layer");
    const QVBytes tail = Written(*next);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    std::unique_ptr<QVTextFrameV4Layer> target = NewBalloon("kept words");
    auto ar = qvLoadingArchive(bytes);
    EXPECT_EQ(qvErrorOf([&] { target->Read(*ar); }), UC_ERR_FILE_FORMAT) << c.what;
    // The child is fetched again after the failed read, because a pointer taken before it would
    // not show that the balloon had lost or replaced its text layer.
    ASSERT_NE(TextOf(target.get()), nullptr) << c.what;
    EXPECT_EQ(TextOf(target.get())->GetString(), UCString("kept words")) << c.what;
  }
}

TEST(QVTextFrame, ASavedPageOpensWithTheTextsOfItsTextLayersAndBalloons) {
  QVTestMain main;
  UCTestFolder folder;
  {
    // This page is destroyed at the end of the block, so the second document can get its layers
    // only from the file.
    QVPageDocument page;
    qvTestGeometry(page, 64, 64);
    static_cast<QVTextLayer *>(qvAddLayer(page, QVKIND_TEXT, 8, "text"))->SetTextString("plain text layer");
    std::unique_ptr<QVTextFrameV4Layer> balloon = NewBalloon("inside the balloon");
    balloon->SetPageDocument(&page);
    // The layer array takes over the balloon from the smart pointer here. Position -1 puts it
    // after the text layer, as the order of kinds checked below shows.
    page.GetLayerArray()->SimpleInsert(balloon.release(), -1);
    UCFilePath path = folder.PathOf("page.qpg");
    ASSERT_TRUE(page.OnSaveDocument(&path));
  }
  QVPageDocument page;
  UCFilePath path = folder.PathOf("page.qpg");
  ASSERT_TRUE(page.OnOpenDocument(path));
  // This must stop the test on a mismatch, since the lines below index layers 0 and 1.
  ASSERT_EQ(qvKinds(page), (std::vector<uint32_t>{QVKIND_TEXT, QVKIND_TEXT_FRAME_V4}));
  auto *text = dynamic_cast<QVTextLayer *>(page.GetLayer(0));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetString(), UCString("plain text layer"));
  EXPECT_EQ(text->GetWordCount(), 16);
  ASSERT_NE(TextOf(page.GetLayer(1)), nullptr);
  EXPECT_EQ(TextOf(page.GetLayer(1))->GetString(), UCString("inside the balloon"));
  EXPECT_EQ(TextOf(page.GetLayer(1))->GetWordCount(), 18);
}
