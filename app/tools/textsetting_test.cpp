/*
 * Runs the settings, the word setters and the style list against real files in a temporary folder.
 * The fixture makes that folder afresh for a test and deletes it afterwards, and its tests pass
 * the paths explicitly. What one object saves is read back through a second object, so that the
 * checks see the stored state and not leftovers in memory.
 */
#include "app/tools/textsetting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "common/pref/ucregkey.h"
#include "common/resource/ucstringresource.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/text/qvtext.h"
#include "core/text/qvtextstyle.h"
#include "core/text/qvtextword.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulfile.h"

namespace {

// The temporary folder serves as preference root, and its TextStyle subfolder as the style folder.
// Native paths go to std::filesystem, the converted ones to the code being tested.
class TextSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/qvtextsetting-XXXXXX";
    m_native = mkdtemp(pattern);
    std::string p;
    ASSERT_TRUE(ulPathFromNative(m_native.c_str(), p));
    m_root = p.c_str();
    ASSERT_TRUE(ulPathFromNative((m_native + "/TextStyle").c_str(), p));
    m_styles = p.c_str();
    std::filesystem::create_directory(m_native + "/TextStyle");
  }
  void TearDown() override { std::filesystem::remove_all(m_native); }

  // A set makes two snapshots comparable, since directory iteration has no fixed order.
  std::set<std::string> StyleFiles() const {
    std::set<std::string> out;
    for (const auto &e : std::filesystem::directory_iterator(m_native + "/TextStyle")) out.insert(e.path().filename());
    return out;
  }
  // The file number follows the sequence of calls while the order is stored inside the file, so
  // the two can disagree and show which one Load sorts by.
  void WriteStyle(const char *name, int order) {
    QVTextStyle style;
    style.SetName(name);
    style.SetOrder(order);
    UCFilePath path;
    path.GetSequencialFilePath(m_styles, 4, "qxs", nullptr);
    style.OnSaveDocument(&path);
  }

  QVTestMain m_main;
  std::string m_native;
  UCFilePath m_root, m_styles;
};

TEST_F(TextSettings, AnEmptyStoreGivesTheDefaultsAndSaveWritesOnlyWhatDiffers) {
  CTextSettingInfo info;
  info.Load(&m_root);
  EXPECT_EQ(info.m_style, 0x200010u);
  EXPECT_DOUBLE_EQ(info.m_linePercent, 100);
  EXPECT_DOUBLE_EQ(info.m_whiteEdgeWidth, 0.1);
  EXPECT_EQ(info.m_autoAssignFont, 1);
  EXPECT_EQ(info.m_ctrlSpace, 1);
  // The settings object already has the vertical bit here, but nothing is stored yet.
  EXPECT_EQ(CTextSettingInfo::IsVerticalStyle(&m_root), 0) << "a missing key is not vertical";
  // The values are still the defaults; they are written because the keys are missing.
  EXPECT_EQ(info.Save(&m_root), 1);
  EXPECT_EQ(CTextSettingInfo::IsVerticalStyle(&m_root), 1);
  EXPECT_EQ(info.Save(&m_root), 0) << "unchanged values are not written again";
  // One value changed is written, and read back.
  info.m_lineGap = 2.5;
  info.m_fontName = "Some Face";
  EXPECT_EQ(info.Save(&m_root), 1);
  // A fresh object starts from the defaults, so the two changed values can have come only from the
  // store.
  CTextSettingInfo back;
  back.Load(&m_root);
  EXPECT_DOUBLE_EQ(back.m_lineGap, 2.5);
  EXPECT_EQ(back.m_fontName, UCString("Some Face"));
}

TEST_F(TextSettings, OneMissingKeyWritesAllThirteen) {
  {
    // A store that lacks only the line percent, every other value as the defaults.
    CTextSettingInfo d;
    // Written key by key, since Save would store the line percent too.
    UCRegKey key;
    // The path is spelled out, which pins the place where the settings are kept.
    ASSERT_TRUE(key.Open(m_root, "Data\\TextSettingInfo", UCRegKey::kWrite));
    key.SetValue(d.m_style, "TextSettingStyle");
    key.SetValue(d.m_fontName.GetStr(), "TextSettingFontName");
    key.SetValue(d.m_fontSize, "TextSettingFontSize");
    key.SetValue(d.m_wordGap, "TextSettingWordGap");
    key.SetValue(d.m_lineGap, "TextSettingLineGap");
    key.SetValue(d.m_whiteEdgeWidth, "TextSettingWhiteEdgeWidth");
    key.SetValue(d.m_styleIndex, "TextSettingStyleIndex");
    key.SetValue(d.m_useTextStyle, "TextSettingUseTextStyle");
    key.SetValue(d.m_autoAssignFont, "TextSettingAutoAssignQVFont");
    key.SetValue(d.m_whiteEdgePreview, "TextSettingWhiteEdgePreview");
    key.SetValue(d.m_ctrlSpace, "TextSettingCtrlSpace");
    key.SetValue(d.m_showInputField, "TextSettingShowInputField");
    key.Close();
  }
  CTextSettingInfo info;
  info.Load(&m_root);
  // Load filled in 100 for the missing percent, so no value differs from the defaults. The absent
  // key alone must trigger the write.
  EXPECT_EQ(info.Save(&m_root), 1);
  UCRegKey key;
  ASSERT_TRUE(key.Open(m_root, "Data\\TextSettingInfo", UCRegKey::kRead));
  double percent = 0;
  EXPECT_TRUE(key.GetValue(percent, "TextSettingLinePercent"));
  EXPECT_DOUBLE_EQ(percent, 100);
  EXPECT_EQ(info.Save(&m_root), 0);
}

// The text has two lines with a line break word between them, so a setter that touched marked
// words would show up in the loop below.
TEST(TextSettingWords, TheSettersLeaveLineBreaksAloneAndAnswerWhetherAWordChanged) {
  QVTestMain main;
  QVText text;
  ASSERT_TRUE(text.SetString("ab\r\ncd"));
  ASSERT_EQ(text.GetLineCount(), 2);
  CTextSettingInfo info;
  EXPECT_EQ(CTextSettingInfo::SetFontSize(text, 12), 1);
  // The same size again finds no word to change, so the answer turns to 0.
  EXPECT_EQ(CTextSettingInfo::SetFontSize(text, 12), 0);
  double size = 0;
  EXPECT_EQ(info.GetCommonFontSize(text, size), 1);
  EXPECT_DOUBLE_EQ(size, 12);
  // One word at 9 against the others at 12 is enough to lose the common size.
  text.GetWord(0)->SetFontSize(9);
  EXPECT_EQ(info.GetCommonFontSize(text, size), 0);
  EXPECT_DOUBLE_EQ(size, 0);
  EXPECT_EQ(CTextSettingInfo::SetWordGap(text, 1.5), 1);
  EXPECT_EQ(CTextSettingInfo::SetFontName(text, "Other Face"), 1);
  CTextSettingInfo::ModifyWordStyle(text, QVTEXTWORD_BOLD, 0);
  // Both kinds of word are checked in one pass: breaks must have kept their values, and the rest
  // must carry the new ones.
  for (int i = 0; i < text.GetWordCount(); ++i) {
    const QVTextWord *w = text.GetWord(i);
    if (w->IsReturnCode()) {
      EXPECT_NE(w->GetFontName(), UCString("Other Face")) << "a line break keeps its font";
      EXPECT_EQ(w->GetStyle() & QVTEXTWORD_BOLD, 0u);
    } else {
      EXPECT_EQ(w->GetFontName(), UCString("Other Face"));
      EXPECT_EQ(w->IsUseUnknownFont(), 1) << "a face not installed is marked";
      EXPECT_DOUBLE_EQ(w->GetWordGap(), 1.5);
      EXPECT_NE(w->GetStyle() & QVTEXTWORD_BOLD, 0u);
    }
  }
  // Two lines: only the gap after the first is set.
  EXPECT_EQ(CTextSettingInfo::SetLineGap(text, 3), 1);
  EXPECT_DOUBLE_EQ(text.GetLineGap(0), 3);
  // One line keeps no gap whatever is asked; no words, nothing.
  QVText one;
  ASSERT_TRUE(one.SetString("ab"));
  one.SetLineGap(0, 4);
  // The stored 4 is replaced by 0 and not by 7, and that still counts as a change.
  EXPECT_EQ(CTextSettingInfo::SetLineGap(one, 7), 1);
  EXPECT_DOUBLE_EQ(one.GetLineGap(0), 0);
  QVText none;
  EXPECT_EQ(CTextSettingInfo::SetLineGap(none, 7), 0);
  // With no words the answer comes from the settings object, replacing what the earlier call left
  // in size.
  EXPECT_EQ(info.GetCommonFontSize(none, size), 1);
  EXPECT_DOUBLE_EQ(size, info.m_fontSize);
}

TEST_F(TextSettings, AnEmptyFolderGivesOneDefaultStyle) {
  HMODULE m = qvResGetModule();
  // Makes the strings available, so that the default style's name can be looked up.
  if (HRSRC r = qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(1), 1033)) ucGetStringResource()->AddResource(m, r);
  CTextStyleList list;
  list.Load(&m_styles, &m_root);
  ASSERT_EQ(list.GetCount(), 1);
  UCString name;
  name.LoadStringA(4007);
  // Without this check, two empty names would compare equal and the next line would prove nothing.
  EXPECT_FALSE(name.IsEmpty());
  EXPECT_EQ(list.GetAt(0)->GetName(), name);
  EXPECT_EQ(list.GetAt(1), nullptr);
  EXPECT_EQ(list.GetAt(-1), nullptr);
}

TEST_F(TextSettings, StylesLoadByOrderSaveRenumberedAndSkipUnreadableAndUCSOnes) {
  // Written out of order on purpose, so that file numbers and stored orders disagree.
  WriteStyle("five", 5);
  WriteStyle("one", 1);
  WriteStyle("three", 3);
  // A damaged file is skipped.
  std::ofstream(m_native + "/TextStyle/0009.qxs") << "not a style";
  {
    // The stored style index points past the list and is put back to 0.
    CTextSettingInfo info;
    // Three styles will load, so 7 is out of range.
    info.m_styleIndex = 7;
    info.Save(&m_root);
  }
  CTextStyleList list;
  list.Load(&m_styles, &m_root);
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetAt(0)->GetName(), UCString("one"));
  EXPECT_EQ(list.GetAt(1)->GetName(), UCString("three"));
  EXPECT_EQ(list.GetAt(2)->GetName(), UCString("five"));
  CTextSettingInfo info;
  info.Load(&m_root);
  EXPECT_EQ(info.m_styleIndex, 0);
  EXPECT_EQ(list.FindByName("three"), 1);
  EXPECT_EQ(list.FindByName("none"), -1);
  // A UCS style stays listed but is not written.
  auto *ucs = new QVTextStyle;
  // Added last, so the list has four entries of which three are to be written.
  ucs->SetName("ucs");
  ucs->SetUCS(1);
  list.Add(ucs);
  // SaveAll picks old files by extension and would delete the damaged one too. Taking it out first
  // leaves exactly the three good files to be replaced.
  std::filesystem::remove(m_native + "/TextStyle/0009.qxs");
  list.SaveAll(0, &m_styles);
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(StyleFiles().size(), 3u) << "the old files went, the new three stay";
  CTextStyleList back;
  back.Load(&m_styles, &m_root);
  ASSERT_EQ(back.GetCount(), 3);
  // The orders 1, 3, 5 were renumbered on saving, with the sequence kept.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(back.GetAt(i)->GetOrder(), i);
  EXPECT_EQ(back.GetAt(0)->GetName(), UCString("one"));
  EXPECT_EQ(back.GetAt(2)->GetName(), UCString("five"));
  // Remove frees the style, and the save that follows must leave two files where there were three.
  back.Remove(back.GetAt(1));
  EXPECT_EQ(back.GetCount(), 2);
  back.SaveAll(1, &m_styles);
  EXPECT_EQ(back.GetCount(), 0) << "freed after saving when asked";
  EXPECT_EQ(StyleFiles().size(), 2u);
}

// A style whose file cannot be written.
class FailingStyle : public QVTextStyle {
 public:
  void Serialize(UCArchive &ar) override {
    // A full disk.
    if (!ar.IsLoading()) ucThrowError(112);
    QVTextStyle::Serialize(ar);
  }
};

TEST_F(TextSettings, AFailedSaveKeepsTheOldStyleFiles) {
  WriteStyle("one", 1);
  WriteStyle("two", 2);
  const std::set<std::string> before = StyleFiles();
  CTextStyleList list;
  list.Load(&m_styles, &m_root);
  ASSERT_EQ(list.GetCount(), 2);
  auto *bad = new FailingStyle;
  bad->SetName("bad");
  // Placed after two good styles, so that new files already exist when the failure comes and the
  // cleanup has something to delete.
  list.Add(bad);
  EXPECT_THROW(list.SaveAll(0, &m_styles), UCException);
  EXPECT_EQ(StyleFiles(), before) << "the files written before the failure went again";
  // Equal file names do not prove equal contents, so the old files are also read back.
  CTextStyleList back;
  back.Load(&m_styles, &m_root);
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_EQ(back.GetAt(0)->GetName(), UCString("one"));
  EXPECT_EQ(back.GetAt(1)->GetName(), UCString("two"));
}

}  // namespace
