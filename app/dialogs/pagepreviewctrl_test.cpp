/*
 * Drives the preview pane through a real window and checks which controls are visible, what they
 * say and where the drawing area lies. Host supplies a visible parent and the string resources,
 * and page builds the sample page. The single test goes in order from no page to a plain page, a
 * page with dimensions, and then compact mode, each step relying on the state left by the one
 * before.
 */
#include "app/dialogs/pagepreviewctrl.h"

#include <gtest/gtest.h>

#include <string>

#include "common/resource/ucstringresource.h"
#include "platform/res/qvres.h"

namespace pagepreviewctrl_test {

struct Host {
  HWND parent;
  CWPagePreviewCtrl preview;
  Host() {
    // The static local loads the strings once for the whole run, however many Hosts are made,
    // while the check below is repeated for each Host.
    static const bool loaded = [] {
      HMODULE m = qvResGetModule();
      HRSRC r = qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(1), 1033);
      return r && ucGetStringResource()->AddResource(m, r) == 1;
    }();
    EXPECT_TRUE(loaded);
    // The parent has to be visible itself, because IsWindowVisible, used by Shown, also tests the
    // ancestors.
    parent = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 500, nullptr, nullptr, nullptr, nullptr);
  }
  // Runs before the members are destroyed, so the pane's window goes while the preview object
  // still exists.
  ~Host() { DestroyWindow(parent); }
  bool Shown(int id) const { return IsWindowVisible(GetDlgItem(preview, id)); }
  std::string Text(int id) const {
    char buffer[128] = {};
    GetDlgItemTextA(preview, id, buffer, sizeof buffer);
    return buffer;
  }
  RECT Area() const {
    RECT r;
    GetWindowRect(GetDlgItem(preview, CWPagePreviewCtrl::ID_DRAW), &r);
    MapWindowPoints(nullptr, preview, reinterpret_cast<POINT *>(&r), 2);
    return r;
  }
};

// A nonzero cropMarks enables the dimensions, which decides whether texts 1135 to 1137 are filled.
QVPageInfo page(int cropMarks) {
  QVPageInfo info;
  info.SetBaseResolution(600);
  info.SetUnit(2);
  info.SetPageSize(UCLength(182, 2, 600), UCLength(257, 2, 600));
  info.SetAlignPageSize();
  info.EnableDimension(cropMarks);
  info.SetName(UCString("Cover"));
  info.SetMemo(UCString("four panels"));
  return info;
}

TEST(PagePreview, DetailAndCompactLayoutsWithAndWithoutAPage) {
  Host h;
  // Setting the page before Create checks that the pane accepts state without a window and applies
  // it on creation.
  h.preview.SetPageInfo(nullptr, nullptr, 0);
  ASSERT_TRUE(h.preview.Create(static_cast<UCWMessageLoop *>(nullptr), h.parent));
  ShowWindow(h.preview, SW_SHOW);
  // Detail mode without a page: the two notes, no values, no caption.
  EXPECT_TRUE(h.Shown(1139));
  EXPECT_TRUE(h.Shown(1140));
  EXPECT_FALSE(h.Shown(1134));
  EXPECT_FALSE(h.Shown(CWPagePreviewCtrl::ID_MEMO));
  EXPECT_EQ(h.Text(CWPagePreviewCtrl::ID_CAPTION), "");

  const QVPageInfo plain = page(0);
  h.preview.SetPageInfo(&plain, nullptr, 1);
  EXPECT_FALSE(h.Shown(1139));
  EXPECT_TRUE(h.Shown(1134));
  EXPECT_EQ(h.Text(CWPagePreviewCtrl::ID_CAPTION), "Cover");
  UCString size;
  plain.FormatString(size, 0);
  EXPECT_EQ(h.Text(1134), size.GetStr());
  for (int id : {1135, 1136, 1137}) EXPECT_EQ(h.Text(id), "") << id;  // no crop marks
  EXPECT_EQ(h.Text(CWPagePreviewCtrl::ID_MEMO), "four panels");
  const QVPageInfo cropped = page(1);
  h.preview.SetPageInfo(&cropped, nullptr, 1);
  EXPECT_NE(h.Text(1135), "");
  RECT detail = h.Area();
  RECT value;
  GetWindowRect(GetDlgItem(h.preview, 1134), &value);
  MapWindowPoints(nullptr, h.preview, reinterpret_cast<POINT *>(&value), 2);
  // Detail mode ends the drawing area 20 pixels above the first value text.
  EXPECT_EQ(detail.bottom, value.top - 20);
  UpdateWindow(h.preview);  // draws the outline filled: no thumbnail

  // Compact: the drawing fills the caption box, its caption is the pane's title.
  h.preview.SetDetailMode(0);
  UCString title;
  title.LoadStringA(10032);
  EXPECT_EQ(h.Text(CWPagePreviewCtrl::ID_CAPTION), title.GetStr());
  EXPECT_FALSE(title.IsEmpty());
  EXPECT_FALSE(h.Shown(1134));
  EXPECT_TRUE(h.Shown(CWPagePreviewCtrl::ID_DRAW));
  RECT box;
  GetWindowRect(GetDlgItem(h.preview, CWPagePreviewCtrl::ID_CAPTION), &box);
  MapWindowPoints(nullptr, h.preview, reinterpret_cast<POINT *>(&box), 2);
  const RECT compact = h.Area();
  EXPECT_EQ(compact.left, box.left + 20);
  EXPECT_EQ(compact.bottom, box.bottom - 20);
  // Without a page, compact mode keeps the drawing area visible and the notes hidden, unlike
  // detail mode.
  h.preview.SetPageInfo(nullptr, nullptr, 1);
  EXPECT_TRUE(h.Shown(CWPagePreviewCtrl::ID_DRAW));
  EXPECT_FALSE(h.Shown(1139));
  UpdateWindow(h.preview);
}

}  // namespace pagepreviewctrl_test
