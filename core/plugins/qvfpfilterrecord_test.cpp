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
