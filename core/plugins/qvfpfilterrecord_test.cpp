#include "core/plugins/qvfpfilterrecord.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Offscreen : QVFPOffscreen {
  using QVFPOffscreen::QVFPOffscreen;
  using QVFPOffscreen::SetLockMode;
};

QVOffscreenForPlugIn *Host(const QVFPOffscreen &o) { return static_cast<QVOffscreenForPlugIn *>(static_cast<void *>(o)); }

TEST(QVFPFilterRecord, RecordsNestAndVersionsFollowTheSuites) {
  EXPECT_EQ(QVFPFilterRecord::GetFilterRecord(), nullptr);
  QVFilterRecord host;
  {
    QVFPFilterRecord outer(host);
    EXPECT_EQ(QVFPFilterRecord::GetFilterRecord(), &outer);
    {
      QVFPFilterRecord inner(host);
      EXPECT_EQ(QVFPFilterRecord::GetFilterRecord(), &inner);
      QVFPFilterRecord copy(inner);  // not current, but its end makes the outer current
      EXPECT_EQ(QVFPFilterRecord::GetFilterRecord(), &inner);
    }
    EXPECT_EQ(QVFPFilterRecord::GetFilterRecord(), &outer);
    EXPECT_EQ(outer.IsVersion(0), 1);
    EXPECT_EQ(outer.IsVersion(1), 1);
    EXPECT_EQ(outer.IsVersion(2), 1);
    EXPECT_EQ(outer.IsVersion(3), 0);
    // An older host's offscreen suite, one entry short.
    host.GetOffscreenCallbacks().size = sizeof(QVOffscreenCallbacks) - sizeof(void *);
    EXPECT_EQ(outer.IsVersion(2), 0);
    EXPECT_EQ(outer.IsVersion(1), 1);
  }
  EXPECT_EQ(QVFPFilterRecord::GetFilterRecord(), nullptr);
}

TEST(QVFPFilterRecord, PlugInInformation) {
  QVFilterRecord host;
  QVFPFilterRecord record(host);
  const std::string longName(100, 'n');
  record.SetPlugInInfomationVer1(42, 3, nullptr, "Blur", longName.c_str());
  const _FILTERPLUGININFO &info = *host.GetInfo();
  EXPECT_EQ(info.id, 42u);
  EXPECT_EQ(info.flags, 3u);
  EXPECT_STREQ(info.category, "Blur");
  EXPECT_EQ(std::string(info.name), std::string(63, 'n'));  // cut, and ended inside its field
  // An info block smaller than the kit knows is left alone.
  host.GetInfo()->size = 140;
  record.SetPlugInInfomationVer1(7, 0, nullptr, "Other", "Other");
  EXPECT_EQ(info.id, 42u);
  record.SetDialogResult(1);
  EXPECT_EQ(host.GetDlgResult(), 1);
}

TEST(QVFPOffscreen, LockModes) {
  QVFilterRecord host;
  QVFPFilterRecord record(host);
  Offscreen none;
  EXPECT_EQ(none.SetLockMode(2), 0);  // nothing attached: the stored mode, unchanged
  EXPECT_EQ(none.GetLockMode(), 0);
  {
    QVFPOffscreenLocker nothing(&none, 1);
    EXPECT_EQ(none.GetLockMode(), 0);
  }
  EXPECT_EQ(none.GetLockMode(), 0);

  Offscreen image;
  image.CreateOffscreen(300, 10, 8, 600.0);
  EXPECT_TRUE(image.IsOwned());
  EXPECT_EQ(image.LockOffscreen(0), 0);
  EXPECT_EQ(image.GetLockMode(), 1);
  EXPECT_EQ(image.LockOffscreen(1), 1);  // read lock given up for a write lock
  EXPECT_EQ(image.GetLockMode(), 2);
  image.MoveCursor(260, 2);
  image.Set8BitColor(9);
  EXPECT_NE(image.GetCurrentAddress(), nullptr);
  EXPECT_EQ(image.UnlockOffscree(), 2);
  {
    QVFPOffscreenLocker lock(&image, 0);
    EXPECT_EQ(image.GetLockMode(), 1);
    image.MoveCursor(260, 2);  // a lock starts at the origin
    EXPECT_EQ(image.Get8BitColor(), 9);
  }
  EXPECT_EQ(image.GetLockMode(), 0);
  EXPECT_FALSE(Host(image)->IsLocked());
}

TEST(QVFPOffscreen, CopiesShareMovesHandOver) {
  QVFilterRecord host;
  QVFPFilterRecord record(host);
  QVFPOffscreen owner;
  owner.CreateOffscreen(16, 16, 24, 600.0);
  owner.LockOffscreen(1);
  {
    QVFPOffscreen view(owner);
    EXPECT_EQ(static_cast<void *>(view), static_cast<void *>(owner));
    EXPECT_FALSE(view.IsOwned());
    EXPECT_FALSE(view.IsLockOffscree());
  }
  // The view's end left the image and the owner's lock alone.
  EXPECT_TRUE(Host(owner)->IsLocked());
  EXPECT_EQ(owner.GetWidth(), 16);
  QVFPOffscreen taker(std::move(owner));
  EXPECT_FALSE(owner.IsAttachOffscreen());
  EXPECT_TRUE(taker.IsOwned());
  EXPECT_EQ(taker.GetLockMode(), 2);
  QVFPOffscreen second;
  second = std::move(taker);
  EXPECT_TRUE(second.IsOwned());
  EXPECT_EQ(second.GetWidth(), 16);
  second.DeleteInstance();
  EXPECT_FALSE(second.IsAttachOffscreen());
}

TEST(QVFPOffscreen, FailuresRaiseTheKitError) {
  QVFilterRecord host;
  QVFPFilterRecord record(host);
  QVFPOffscreen image;
  try {
    image.CreateOffscreen(10, 10, 5, 600.0);  // no such depth
    FAIL() << "no error";
  } catch (const QVFPError &e) {
    EXPECT_EQ(e.GetErrorCode(), 1u);
  }
  EXPECT_NO_THROW(QVFPError::Throw(0));
  QVFPHandle settings;
  EXPECT_FALSE(settings.IsAttach());
  QVFPPage page;  // the main program's suite is not there yet
  EXPECT_EQ(static_cast<void *>(page), nullptr);
  EXPECT_EQ(QVFPPage::GetSelectAreaLayer(), nullptr);
}

}  // namespace

namespace {

// The main program's page and layer suites as a test fakes them: a 1200 x 800 page at 600 ppi, a layer
// of 300 x 200 at 300 ppi, a selection whose mask is the layer itself; renders record their target.
struct FakeHost {
  static inline void *rendered = nullptr;
  static inline RECT renderedRect{};
  static inline bool withRect = false;
  QVPageCallbacks page{};
  QVLayerCallbacks layer{};
  int pageObject = 0, layerObject = 0;
  FakeHost() {
    page.size = sizeof page;
    page.GetWidth = [](void *) { return int32_t(1200); };
    page.GetHeight = [](void *) { return int32_t(800); };
    page.GetResolution = [](void *) { return 600.0; };
    page.Render2 = [](void *, void *offscreen, const RECT *rect) {
      rendered = offscreen;
      withRect = rect != nullptr;
    };
    page.GetSelectArea = [](void *p) { return static_cast<void *>(static_cast<int *>(p) + 1); };
    layer.size = sizeof layer;
    layer.GetWidth = [](void *) { return int32_t(300); };
    layer.GetHeight = [](void *) { return int32_t(200); };
    layer.GetResolution = [](void *) { return 300.0; };
    layer.Render2 = [](void *, void *offscreen, const RECT *rect) {
      rendered = offscreen;
      withRect = rect != nullptr;
      if (rect) renderedRect = *rect;
    };
  }
};

TEST(QVFPPage, PreviewsAtTheirResolutionThroughTheMainProgramsSuites) {
  QVFilterRecord host;
  FakeHost fake;
  _FILTERRECORD &r = *host.GetRecord();
  r.pageSuite = &fake.page;
  r.layerSuite = &fake.layer;
  r.page = &fake.pageObject;
  r.layer = &fake.layerObject;
  QVFPFilterRecord record(host);

  QVFPPage page;
  QVFPOffscreen preview;
  page.RenderPreview(preview, 150);
  EXPECT_EQ(preview.GetWidth(), 300);
  EXPECT_EQ(preview.GetHeight(), 200);
  EXPECT_EQ(preview.GetBitCount(), 32);
  EXPECT_EQ(FakeHost::rendered, static_cast<void *>(preview));
  EXPECT_FALSE(FakeHost::withRect);

  QVFPLayer layer;
  layer.RenderPreview(preview, 150);  // the same offscreen, made anew
  EXPECT_EQ(preview.GetWidth(), 150);
  EXPECT_EQ(preview.GetHeight(), 100);
  ASSERT_TRUE(FakeHost::withRect);
  EXPECT_EQ(FakeHost::renderedRect.right, 300);
  EXPECT_EQ(FakeHost::renderedRect.bottom, 200);

  // The selection's mask layer, through the page suite.
  QVFPSelectArea area;
  EXPECT_EQ(static_cast<void *>(area), static_cast<void *>(&fake.pageObject + 1));
  EXPECT_EQ(QVFPPage::GetSelectAreaLayer(), static_cast<void *>(&fake.pageObject + 1));
}

}  // namespace
