/*
 * Checks behaviour of three layer kinds that callers rely on: tones turning gray, text attributes
 * staying in range, and ruler objects being removed by side. The tone test runs first on a single
 * layer and then through a layer list, watching the rebuild flag to see whether a call really
 * changed something.
 */
#include <gtest/gtest.h>

#include <memory>

#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvrulerlayer.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"

namespace {

TEST(QVStandInKinds, GrayToneTakesAnEightBitImage) {
  std::unique_ptr<QVLayer> layer(QVLayer::CreateLayer(QVKIND_TONE, 0, nullptr, 0));
  auto *tone = dynamic_cast<QVToneLayer *>(layer.get());
  ASSERT_TRUE(tone);
  // The source has one bit per pixel, so the depth of 8 found later must come from CreateGrayTone,
  // which keeps the width and resolution.
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(1);
  image->Create(ucGetVirtualMemory(), 40, 30, 600);
  tone->SetOffscreenImage(image);
  tone->SetBitCount(1);
  tone->CreateGrayTone();
  EXPECT_EQ(tone->GetToneType(), QVTONE_TYPE_GRAY);
  ASSERT_TRUE(tone->GetOffscreenImage());
  EXPECT_EQ(tone->GetOffscreenImage()->GetBitCount(), 8);
  EXPECT_EQ(tone->GetOffscreenImage()->GetWidth(), 40);
  EXPECT_EQ(tone->GetOffscreenImage()->GetResolution(), 600.0);
  EXPECT_EQ(tone->GetBitCount(), 8);

  // the page's tones: a gray preview, and view settings within their ranges
  QVLayerArray list;
  // The list receives the released layer; tone still points to the same object and is used to look
  // at the effect of the list's calls.
  list.SimpleInsert(layer.release(), -1);
  QVLayerToneSettings s;
  s.density = 95;
  tone->SetToneType(1);
  tone->SetToneSettings(s);
  // Cleared before each list call, so that a 1 afterwards can only come from that call.
  tone->GetWorkData(0).SetRebuild(0);
  list.AllToneLayerViewType(1, 1, 1, 300, 0, -20);  // a white tone takes the white amount
  tone->GetToneSettings(s);
  EXPECT_EQ(s.viewType, 2);
  EXPECT_EQ(s.density, 100);
  EXPECT_EQ(s.lineRevision, 1);
  EXPECT_EQ(tone->GetWorkData(0).IsRebuild(), 1);
  tone->GetWorkData(0).SetRebuild(0);
  list.AllToneLayerGrayRender();  // already gray
  EXPECT_EQ(tone->GetWorkData(0).IsRebuild(), 0);
  // View type 1 is not gray, so this time the call has work to do: it sets type 2 and asks for a
  // rebuild.
  s.viewType = 1;
  tone->SetToneSettings(s);
  tone->GetWorkData(0).SetRebuild(0);
  list.AllToneLayerGrayRender();
  tone->GetToneSettings(s);
  EXPECT_EQ(s.viewType, 2);
  EXPECT_EQ(tone->GetWorkData(0).IsRebuild(), 1);
}

TEST(QVStandInKinds, TextAttributesStayInRange) {
  QVTextLayer text;
  text.SetTextAttribute(8);
  EXPECT_EQ(text.GetTextAttribute(), 8u);
  text.SetTextAttribute(9);  // a text pasted from another program
  EXPECT_EQ(text.GetTextAttribute(), 9u);
  // 9 is the highest value accepted here; 10 falls back to 0 instead of keeping the previous 9.
  text.SetTextAttribute(10);
  EXPECT_EQ(text.GetTextAttribute(), 0u);
  text.SetString("line");
  EXPECT_EQ(std::string(text.GetString().GetStr()), "line");
  // A copy (a paste) keeps the text.
  text.SetLayerType(QVKIND_TEXT);
  std::unique_ptr<QVLayer> copy(text.CopyLayer(1, nullptr, 0, 0));
  auto *pasted = dynamic_cast<QVTextLayer *>(copy.get());
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(std::string(pasted->GetString().GetStr()), "line");
}

TEST(QVStandInKinds, RulerObjectsOnTheOtherPageAreDeleted) {
  QVRulerLayer ruler;
  ruler.SetResolution(600);  // page geometry defaults: the layer's pixels are the page's
  // Ruler units, 16 to a pixel at 600 dpi.
  ruler.AddRulerObject(new QVRulerObject(0, UCRectD(160, 0, 1440, 800)));
  // At 16 units to a pixel, the first object spans pixels 10 to 90 and this one 110 to 190, so
  // they lie on either side of 100.
  ruler.AddRulerObject(new QVRulerObject(1, UCRectD(1760, 0, 3040, 800)));
  EXPECT_EQ(ruler.DeleteFlew(2, 100), 0);
  EXPECT_EQ(ruler.GetRulerCount(), 2);
  // Removes the object on the left and still returns 0, so the result is not a count of deleted
  // objects.
  EXPECT_EQ(ruler.DeleteFlew(8, 100), 0);
  ASSERT_EQ(ruler.GetRulerCount(), 1);
  EXPECT_EQ(ruler.GetRulerObject(0)->GetType(), 1);
  EXPECT_EQ(ruler.DeleteFlew(4, 100), 1);
}

}  // namespace
