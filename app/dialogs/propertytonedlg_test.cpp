/*
 * Drives both tone dialogs through a property page and reads the outcome from the layer, the
 * history count and the saved file. A dialog is opened by clicking its palette tab, and keys go
 * through the program's PreTranslateMessage before they are dispatched. Comparing the history
 * count before and after a key shows whether an undo step was recorded.
 */
#include "app/dialogs/propertytonedlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/materials/browseitem.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/palettes/propertytoneviews.h"
#include "app/dialogs/tonepanes.h"
#include "app/palettes/testsupport/propertypage.h"
#include "app/windows/testsupport/storytest.h"
#include "core/tones/qvtonelayer.h"

namespace propertytonedlg_test {

// Offers the key to the program first and dispatches it if it was not used up. No character
// message is made, which is enough for Return and Escape.
void Key(HostApp &app, HWND to, WPARAM key) {
  MSG m{};
  m.hwnd = to;
  m.message = WM_KEYDOWN;
  m.wParam = key;
  if (!app.PreTranslateMessage(&m)) DispatchMessageA(&m);
}

// Brings the result to exactly 0 or 1, so that it can be compared with !mode.
int Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) ? 1 : 0; }

// Records event types in the order they arrive. It is registered from construction to destruction,
// so the program must outlive it and is not left with a dead handler.
struct EventSpy : CEventHandler {
  explicit EventSpy(HostApp &app) : app(app) { app.AddEventHandler(this); }
  ~EventSpy() override { app.RemoveEventHandler(this); }
  void OnEvent(int type, intptr_t, void *) override { types.push_back(type); }
  HostApp &app;
  std::vector<int> types;
};

// The dialog object exists before its window does: the first test gets it here while IsValid is
// still false.
CWPropertyToneDlg *ToneDialog(PropertyPage &p) {
  return static_cast<CWPropertyToneDlg *>(p.palette->GetToneView()->GetDialog());
}

TEST_F(PropertyTest, TheToneDialogIsMadeOnItsFirstShowAndKnowsTheDefaultName) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    auto *tone = dynamic_cast<QVToneLayer *>(p.Add(QVKIND_TONE, 8, "tone"));
    ASSERT_NE(tone, nullptr);
    tone->SetToneType(1);
    p.MakeCurrent(tone);
    CWPropertyToneDlg *d = ToneDialog(p);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->IsValid());
    UCString defaultName;
    ASSERT_TRUE(tone->GetTone().GetDefaultName(defaultName));
    // The tone gets a name of its own after its default name was read, so the first two cases
    // reach the flag by different comparisons.
    tone->GetTone().SetName("Dots 60");
    struct Case {
      UCString name;
      int flag;
    } cases[] = {{UCString("Dots 60"), 1}, {defaultName, 1}, {UCString("my own"), 0}};
    for (const Case &c : cases) {
      tone->SetName(c.name);
      ASSERT_TRUE(p.Click(PROPERTY_TONE));
      ASSERT_TRUE(d->IsValid());
      ASSERT_TRUE(d->GetControl().IsValid());
      EXPECT_TRUE(IsWindowVisible(d->GetControl()));
      RECT r{};
      GetWindowRect(d->GetControl(), &r);
      EXPECT_GT(r.right - r.left, 100);
      d->Refresh();
      EXPECT_EQ(d->GetControl().GetOptionCheck(), c.flag) << static_cast<const char *>(c.name);
      p.palette->GetToneView()->Cancel();
    }
  });
}

TEST_F(PropertyTest, EnterCommitsTheToneAndEscapeRestoresIt) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    auto *tone = dynamic_cast<QVToneLayer *>(p.Add(QVKIND_TONE, 8, "tone"));
    ASSERT_NE(tone, nullptr);
    tone->SetToneType(1);
    tone->GetTone().SetLine(60);
    tone->GetTone().SetDensity(30);
    p.MakeCurrent(tone);
    ASSERT_TRUE(p.Click(PROPERTY_TONE));
    CWPropertyToneDlg *d = ToneDialog(p);
    const UCPointD angle = tone->GetToneAnglePoint(), offset = tone->GetToneOffset();
    const int viewAngle = tone->GetTone().GetDefaultViewAngle();
    // The values are changed on the layer itself, past the control; the notification sent below
    // stands for the control's report of an edit.
    tone->SetToneAnglePoint(UCPointD(angle.x + 5, angle.y + 7));
    tone->SetToneOffset(UCPointD(offset.x + 3, offset.y - 2));
    tone->GetTone().SetDefaultViewAngle(viewAngle + 15);
    SendMessageA(*d, TONESETTING_NOTIFY, TONESETTING_CHANGED, 0);
    // Counted after the changes, so that the check below shows Escape itself adding no step.
    const int items = p.History();
    Key(p.app, *d, VK_ESCAPE);
    EXPECT_EQ(tone->GetToneAnglePoint(), angle);
    EXPECT_EQ(tone->GetToneOffset(), offset);
    EXPECT_EQ(tone->GetTone().GetDefaultViewAngle(), viewAngle);
    EXPECT_EQ(p.History(), items);

    struct Case {
      int flag;
      bool renamed;
    } cases[] = {{0, false}, {1, true}};
    for (const Case &c : cases) {
      // Set anew in each round, because the name must start as "mine" for the check on renaming to
      // mean something.
      tone->SetName("mine");
      p.MakeCurrent(tone);
      ASSERT_TRUE(p.Click(PROPERTY_TONE));
      d->GetControl().SetOptionCheck(c.flag);
      // In the second round the angle already has this value, so there the name is what changes.
      tone->SetToneAnglePoint(UCPointD(angle.x + 9, angle.y));
      const int before = p.History();
      Key(p.app, *d, VK_RETURN);
      EXPECT_EQ(p.History(), before + 1) << c.flag;
      EXPECT_EQ(tone->GetName() != "mine", c.renamed) << c.flag;
      EXPECT_EQ(tone->GetToneAnglePoint().x, angle.x + 9);
    }
  });
}

// Keys sent as the program's loop hands them on: the key, the character it makes and the release.
void Press(HostApp &app, HWND to, UINT key, char character) {
  for (UINT message : {UINT(WM_KEYDOWN), UINT(WM_CHAR), UINT(WM_KEYUP)}) {
    // A key without a character, such as Tab here, goes as press and release.
    if (message == WM_CHAR && !character) continue;
    MSG m{};
    m.hwnd = to;
    m.message = message;
    // The step through unsigned char keeps a character above 127 from turning into a huge value by
    // sign extension.
    m.wParam = message == WM_CHAR ? static_cast<WPARAM>(static_cast<unsigned char>(character)) : key;
    if (!app.PreTranslateMessage(&m)) {
      ::TranslateMessage(&m);
      ::DispatchMessageA(&m);
    }
  }
}

std::string Text(HWND edit) {
  char text[64] = {};
  ::GetWindowTextA(edit, text, sizeof text);
  return text;
}

// The tone tab's lines field takes digits from the row and from the number pad, the page's tone follows
// them, Tab goes on to the next field keeping them and Return keeps the edit as one step.
TEST_F(PropertyTest, TheToneTabsLinesFieldTakesTypingAndReturnKeepsIt) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    auto *tone = dynamic_cast<QVToneLayer *>(p.Add(QVKIND_TONE, 8, "tone"));
    ASSERT_NE(tone, nullptr);
    tone->SetToneType(1);
    tone->GetTone().SetLine(60);
    tone->GetTone().SetDensity(30);
    p.MakeCurrent(tone);
    ASSERT_TRUE(p.Click(PROPERTY_TONE));
    CWPropertyToneDlg *d = ToneDialog(p);
    CWPointToneCtrl *pane = d->GetControl().GetPointPane();
    ASSERT_NE(pane, nullptr);
    HWND lines = GetDlgItem(*pane, CWPointToneCtrl::kLine);
    ASSERT_NE(lines, nullptr);
    // Key code and character are listed apart because they differ on the number pad: VK_NUMPAD0 +
    // 6 makes '6'.
    const struct {
      const char *what;
      std::vector<std::pair<UINT, char>> keys;
      const char *shown;
      double line;
    } cases[] = {
        {"the digit row", {{'4', '4'}, {'2', '2'}, {VK_DECIMAL, '.'}, {'5', '5'}}, "42.5", 42.5},
        {"the number pad", {{VK_NUMPAD0 + 6, '6'}, {VK_NUMPAD0 + 5, '5'}}, "65", 65},
    };
    // The whole text is selected before typing, so the first key replaces it; otherwise the second
    // case would add its digits to "42.5".
    for (const auto &c : cases) {
      ::SetFocus(lines);
      ::SendMessageA(lines, EM_SETSEL, 0, -1);
      for (const auto &[key, character] : c.keys) Press(p.app, lines, key, character);
      EXPECT_EQ(Text(lines), c.shown) << c.what;
      EXPECT_DOUBLE_EQ(tone->GetTone().GetLine(), c.line) << c.what;
    }
    Press(p.app, lines, VK_TAB, 0);
    EXPECT_NE(::GetFocus(), lines) << "Tab goes on";
    EXPECT_DOUBLE_EQ(tone->GetTone().GetLine(), 65);
    // Counted after Tab, so the one step expected below comes from Return.
    const int before = p.History();
    Key(p.app, *d, VK_RETURN);
    EXPECT_EQ(p.History(), before + 1) << "Return keeps the edit";
    EXPECT_DOUBLE_EQ(tone->GetTone().GetLine(), 65);
  });
}

TEST_F(PropertyTest, TheToneMaterialFollowsTheEditingModeAndSavesANumberedFile) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    MaterialTree tree;
    tree.Folder("User/Tone/mine");
    p.MakeCurrent(p.Add(QVKIND_RASTER_V3));
    CPropertyMaterialView &v = *p.palette->GetMaterialView();
    ASSERT_TRUE(v.StartNewTone(tree.Path("User/Tone/mine")));
    ASSERT_TRUE(p.Click(PROPERTY_MATERIAL));
    auto *d = static_cast<CWPropertyToneFileDlg *>(v.GetToneFileDialog());
    ASSERT_TRUE(d && d->IsValid() && IsWindowVisible(*d));
    // The closing 0 checks that both buttons come back after an editing mode has ended.
    for (int mode : {0, 1, 0}) {
      p.handler->SetEditMode(mode);
      d->Refresh();
      EXPECT_EQ(Enabled(*d, CWPropertyToneFileDlg::kPreview), !mode) << mode;
      EXPECT_EQ(Enabled(*d, CWPropertyToneFileDlg::kPaste), !mode) << mode;
    }
    EXPECT_EQ(Enabled(*d, CWPropertyToneFileDlg::kSave), 1);
    // A copy taken before saving, so the comparison does not depend on what the control holds
    // afterwards.
    const QVTone shown = *d->GetControl().GetTone();
    EventSpy events(p.app);
    SendMessageA(*d, WM_COMMAND, MAKEWPARAM(CWPropertyToneFileDlg::kSave, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(*d, CWPropertyToneFileDlg::kSave)));
    ASSERT_TRUE(std::filesystem::exists(tree.Native("User/Tone/mine/tzw0000.tne")));
    // Reading the file through a new item compares what was written, not the tone still in memory.
    // The folder was empty, so the number is 0000.
    CBrowseItem saved(tree.Path("User/Tone/mine/tzw0000.tne"));
    QVTone *read = saved.GetTone();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetToneType(), shown.GetToneType());
    EXPECT_EQ(read->GetDensity(), shown.GetDensity());
    EXPECT_EQ(read->GetDefaultViewAngle(), shown.GetDefaultViewAngle());
    EXPECT_EQ(read->GetName(), shown.GetName());
    // Saving must raise event 18; other events may come before or after it.
    EXPECT_NE(std::find(events.types.begin(), events.types.end(), 18), events.types.end());
  });
}

}  // namespace propertytonedlg_test
