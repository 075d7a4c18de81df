/*
 * Checks that a vector layer's bit depth follows the anti-alias setting, 16 bits with it on and 2
 * with it off. The first test saves a page holding one drawn stroke and reads it back, changing
 * the setting between drawing, saving and reading. The second toggles the setting with an open
 * page in the list. Both set the state through SetAntiAlias, which works on the shared main
 * object, so a QVTestMain has to exist first.
 */
#include <gtest/gtest.h>

#include "core/documents/qvpagedocument.h"
#include "core/documents/qvvectorsetting.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4search.h"

namespace {

// Passes an empty page list, so the setting changes while layers already made keep their depth.
// Pass 0 or 1, as the value is compared directly with IsAntiAlias().
void SetAntiAlias(int on) {
  QVVectorSetting *s = QVMain::GetMain()->m_vectorSetting;
  UCTArray<QVPageDocument *> none;
  if (s->IsAntiAlias() != on) s->ToggleAntiAlias(none);
}

QVVectorV4Layer *FirstVector(QVPageDocument &page) {
  for (int i = 0; i < page.GetLayerArray()->GetCount(); ++i)
    if (auto *v = dynamic_cast<QVVectorV4Layer *>(page.GetLayerArray()->GetLayer(i))) return v;
  return nullptr;
}

TEST(QVPageFileVector, AReadUnderTheOtherAntiAliasSettingRedrawsVectorLayers) {
  // drawnWith: the setting the layer was made under; the setting may change before the save without
  // the layer following it.
  const struct {
    // bits follows readWith, and modified is 1 exactly where drawnWith and readWith differ;
    // savedWith decides neither. In {0, 1, 1, 16, 1} the layer is still stored with 2 bits, so the
    // read redraws it.
    int drawnWith, savedWith, readWith, bits, modified;
  } cases[] = {{0, 0, 0, 2, 0}, {0, 0, 1, 16, 1}, {1, 1, 0, 2, 1}, {1, 1, 1, 16, 0},
               {0, 1, 1, 16, 1}, {1, 0, 0, 2, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.drawnWith << c.savedWith << c.readWith);
    QVTestMain main;
    SetAntiAlias(c.drawnWith);
    UCTestFolder folder;
    QVPageDocument page;
    qvTestGeometry(page, 300, 200);
    auto *layer = dynamic_cast<QVVectorV4Layer *>(qvAddLayer(page, QVKIND_VECTOR_V4, 2, "ink"));
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->GetBitCount(), c.drawnWith ? 16 : 2);
    QVVec4DataBase *store = layer->GetDataBase();
    PEN_HEAD_STRUCT ph{};
    ph.ratio = 1;
    QVVStroke *s = store->AddStroke(QVV_STRAIGHT | QVV_NO_LINESCALE, store->AddPenHead(&ph), 16, 0xFF000000, nullptr);
    s->AddCurve(UCPoint(160, 320), UCPoint(800, 320));
    s->SetTailPoint(UCPoint(1600, 320));
    s->RecalcRect();
    layer->GetSearch()->AddStrokeDirect(s);
    layer->DrawOffscreen(UCRect(0, 0, 300, 200), nullptr);
    SetAntiAlias(c.savedWith);
    UCFilePath path = folder.PathOf("page.qpg");
    ASSERT_TRUE(page.OnSaveDocument(&path));

    SetAntiAlias(c.readWith);
    QVPageDocument read;
    ASSERT_TRUE(read.OnOpenDocument(path));
    QVVectorV4Layer *back = FirstVector(read);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetBitCount(), c.bits);
    EXPECT_EQ(back->GetOffscreenImage()->GetBitCount(), c.bits);
    EXPECT_EQ(back->IsModified() != 0, c.modified != 0);
    // A page read without its images draws nothing again and changes nothing.
    QVPageDocument bare;
    bare.SetNoReadImage(1);
    ASSERT_TRUE(bare.OnOpenDocument(path));
    ASSERT_NE(FirstVector(bare), nullptr);
    EXPECT_EQ(FirstVector(bare)->IsModified(), 0);
    tagRECT extent{};
    // The right depth alone would also fit a blank image; an extent shows that the stroke is
    // there.
    EXPECT_TRUE(back->GetOffscreenImage()->GetExtentBlock(extent));
  }
}

TEST(QVVectorSetting, TheAntiAliasToggleSwitchesTheVectorLayersOfThePages) {
  QVTestMain main;
  SetAntiAlias(0);
  QVPageDocument page;
  qvTestGeometry(page, 300, 200);
  QVLayer *vector = qvAddLayer(page, QVKIND_VECTOR_V4, 2, "ink");
  QVLayer *raster = qvAddLayer(page, QVKIND_BITMAP, 2, "raster");
  ASSERT_EQ(vector->GetBitCount(), 2);
  UCTArray<QVPageDocument *> pages;
  pages.Add(&page);
  main->m_vectorSetting->ToggleAntiAlias(pages);
  EXPECT_EQ(vector->GetBitCount(), 16);
  // The raster layer is on the same page and must keep its depth.
  EXPECT_EQ(raster->GetBitCount(), 2);
  main->m_vectorSetting->ToggleAntiAlias(pages);
  EXPECT_EQ(vector->GetBitCount(), 2);
}

}  // namespace
