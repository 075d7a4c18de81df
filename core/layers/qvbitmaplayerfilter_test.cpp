/*
 * Checks how a raster layer swaps a built-in filter for a plug-in module and back, and who frees
 * what along the way. A counting filter reports its deletion through an int of the test, and small
 * text blocks stand for plug-in settings. The layer tests attach, replace, detach and copy, then
 * read the filter, module, settings and offset back from the layer. The last test works on filter
 * and parameter objects alone, without a layer.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/layers/qvbitmaplayer.h"
#include "core/plugins/qvfiltervanishingpoint.h"
#include "core/plugins/qvlpimodule.h"
#include "core/layers/testsupport/qvtestlpientry.h"
#include "platform/ulw/ulmem.h"

namespace {

// A filter that tells when it is deleted.
class CountedFilter : public QVFilterVanishingPoint {
 public:
  explicit CountedFilter(int &deleted) : m_deleted(deleted) {}
  // The counter is held by reference, so it must outlive the filter; in the first test it goes
  // from 0 to 1 when SetLPIFilter replaces the filter.
  ~CountedFilter() override { ++m_deleted; }

 private:
  int &m_deleted;
};

// The block holds the characters without a terminating zero, "abc" giving 3 bytes, so the tests
// compare with memcmp and a length rather than as strings.
UCHandle Settings(const char *text) {
  UCHandle h;
  h.Alloc(static_cast<DWORD>(std::strlen(text)));
  h.Copy(text, static_cast<DWORD>(std::strlen(text)));
  return h;
}

TEST(QVBitmapLayerFilter, AttachingReplacesAndClearsTheOffset) {
  QVLPIModule module(3, QVLPI_USE_SETTING_PARAM, qvTestLPIEntry);
  QVBitmapLayer layer;
  UCHandle settings = Settings("abc");
  layer.SetLPIFilter(&module, settings);
  layer.SetFilterOffset(UCPoint(4, 5));
  ASSERT_TRUE(layer.GetLPISettingParam().IsValid());

  int deleted = 0;
  // From here the layer owns the filter: a later attach deletes it through ClearFilter(1), and
  // only ClearFilter(0) gives it back.
  layer.SetFilter(new CountedFilter(deleted));
  EXPECT_EQ(layer.GetLPIModule(), nullptr);
  EXPECT_FALSE(layer.GetLPISettingParam().IsValid());
  EXPECT_EQ(layer.GetFilterOffset(), UCPoint(0, 0));
  EXPECT_TRUE(layer.IsValidFilter());

  // Detaching without deleting leaves the filter to the caller.
  QVFilter *filter = layer.GetFilter();
  layer.SetFilterOffset(UCPoint(1, 1));
  layer.ClearFilter(0);
  EXPECT_EQ(layer.GetFilter(), nullptr);
  EXPECT_EQ(layer.GetFilterOffset(), UCPoint(0, 0));
  EXPECT_EQ(deleted, 0);
  layer.SetFilter(filter);
  layer.SetLPIFilter(&module);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(layer.GetLPIModule(), &module);
  EXPECT_FALSE(layer.GetLPISettingParam().IsValid());
}

TEST(QVBitmapLayerFilter, TheLayerTakesOverTheSettingsBlock) {
  QVLPIModule module(3, QVLPI_USE_SETTING_PARAM, qvTestLPIEntry);
  QVBitmapLayer layer;
  {
    UCHandle settings = Settings("abcd");
    layer.SetLPIFilter(&module, settings);
    EXPECT_EQ(settings.GetPurgeFlag(), 0);
    EXPECT_EQ(layer.GetLPISettingParam().GetHandle(), settings.GetHandle());
  }  // the caller's handle goes without freeing the block
  EXPECT_EQ(std::memcmp(layer.GetLPISettingParam().GetHandle(), "abcd", 4), 0);

  // Replacing just the settings must leave the module attached; the new size of 2 shows that "xy"
  // took the place of the 4 bytes before it.
  UCHandle next = Settings("xy");
  layer.SetLPISettingParam(next);
  EXPECT_EQ(layer.GetLPIModule(), &module);
  EXPECT_EQ(layer.GetLPISettingParam().GetMemSize(), 2u);

  // Handing the layer its own block keeps it.
  layer.SetLPISettingParam(layer.GetLPISettingParam());
  ASSERT_TRUE(layer.GetLPISettingParam().IsValid());
  EXPECT_EQ(std::memcmp(layer.GetLPISettingParam().GetHandle(), "xy", 2), 0);
}

TEST(QVBitmapLayerFilter, CopyFilter) {
  QVLPIModule module(3, QVLPI_USE_SETTING_PARAM, qvTestLPIEntry);
  QVBitmapLayer source, target;
  UCHandle settings = Settings("abcd");
  source.SetLPIFilter(&module, settings);
  target.SetFilter(QVFilter::CreateFilter(QVFILTER_VANISHING_POINT));
  target.SetFilterOffset(UCPoint(2, 3));
  target.CopyFilter(source);
  EXPECT_EQ(target.GetFilter(), nullptr);
  EXPECT_EQ(target.GetLPIModule(), &module);
  // The copy needs a block of its own, since both layers own theirs; the contents match while the
  // addresses differ.
  EXPECT_NE(target.GetLPISettingParam().GetHandle(), source.GetLPISettingParam().GetHandle());
  EXPECT_EQ(std::memcmp(target.GetLPISettingParam().GetHandle(), "abcd", 4), 0);
  // The offset set on the target before the copy is still there afterwards, so CopyFilter must not
  // leave it cleared.
  EXPECT_EQ(target.GetFilterOffset(), UCPoint(2, 3));

  QVBitmapLayer empty;
  target.CopyFilter(empty);
  EXPECT_EQ(target.GetFilter(), nullptr);
  EXPECT_EQ(target.GetLPIModule(), nullptr);
  EXPECT_FALSE(target.GetLPISettingParam().IsValid());
}

TEST(QVFilter, CopiesKeepTheSettingsAndMarkClearing) {
  std::unique_ptr<QVFilter> filter(QVFilter::CreateFilter(QVFILTER_SPEED_LINE));
  EXPECT_EQ(filter->GetPageResolution(), 600.0);
  EXPECT_EQ(filter->GetInitOpen(), 1);
  EXPECT_FALSE(filter->IsInitialized());
  filter->SetModify(0);
  filter->SetClearLayer(0);
  // SetClearLayer(0) after SetModify(0) is expected to turn the modify mark on again, so the order
  // of the two calls matters.
  EXPECT_EQ(filter->IsModify(), 1);
  filter->Initialize(nullptr, nullptr, nullptr, UCRect(1, 2, 3, 4), 600, nullptr, 2);
  std::unique_ptr<QVFilter> copy(QVFilter::CreateFilter(QVFILTER_SPEED_LINE));
  copy->Copy(*filter);
  EXPECT_EQ(copy->GetPageRect(), UCRect(1, 2, 3, 4));
  EXPECT_EQ(copy->GetRenderLevel(), 2);
  EXPECT_FALSE(copy->IsInitialized());

  QVFilterParam param;
  param.SetName("Soft");
  QVFilterParam other(param);
  EXPECT_STREQ(other.GetName().GetStr(), "Soft");
  other.Clear();
  EXPECT_STREQ(other.GetName().GetStr(), "");
}

}  // namespace
