#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/accelerator.h"
#include "app/shell/appcolorset.h"
#include "app/shell/apppreference.h"
#include "app/shell/sprigapp.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/shell/toolmanager.h"
#include "app/tools/tool.h"
#include "common/window/ucwenv.h"
#include "platform/win/windriver.h"

namespace {

std::string idText(uint32_t id) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>(id >> (24 - 8 * i));
  return s;
}

// The palette as text: groups in brackets, "|" at the breaks.
std::string layout(const CToolManager &m) {
  std::string out;
  const std::vector<int> &breaks = m.GetBreaks();
  for (int g = 0; g < m.GetGroupCount(); ++g) {
    for (int b : breaks)
      if (b == g) out += "| ";
    const CToolGroup *group = m.GetGroup(g);
    if (group->GetCount() > 1) out += "[";
    for (int i = 0; i < group->GetCount(); ++i) out += (i ? " " : "") + idText(group->GetAt(i)->GetKindId());
    out += group->GetCount() > 1 ? "] " : " ";
  }
  return out;
}

// The edition application with its preferences but not run.
class Edition : public CSprigApp {
 public:
  explicit Edition(int toolAlign) {
    preferences = new CAppPreference;
    preferences->m_toolAlign = toolAlign;
    toolManager = new CToolManager;
    colorSlots = new CAppColorSet;
  }
  ~Edition() override {
    delete preferences;
    preferences = nullptr;
    delete toolManager;
    toolManager = nullptr;
    delete colorSlots;
    colorSlots = nullptr;
  }
  std::string Current() const { return idText(toolManager->GetCurrentTool()->GetKindId()); }
  int Key(UINT vk, UINT message = WM_KEYDOWN, LPARAM lParam = 0, DWORD time = 0) {
    MSG msg{};
    msg.message = message;
    msg.wParam = vk;
    msg.lParam = lParam;
    msg.time = time;
    return PreTranslateKey(&msg);
  }
};

TEST(EditionTools, BothOrdersWithTheirGroupsBreaksAndLastTwoTools) {
  ShellHome home;
  struct Case {
    int align;
    std::string palette;
  };
  const Case cases[] = {
      {0, "[SLRC SLEL] [SLLA SLPL] SLWD SLOB SLLY FRAM RCUT LYMV | PEN  PNCL MAGI ERAS BKT  CSBR JINT TEXT "
          "[LINE CURV PLLN] [RECT ELPS PLGN] | [HAND ROT ] ZOOM SPUI BRTK "},
      {1, "HAND ZOOM ROT  | [SLRC SLEL] [SLLA SLPL] SLWD LYMV SLOB SLLY | [LINE CURV PLLN] [RECT ELPS PLGN] "
          "PEN  PNCL MAGI ERAS BKT  CSBR | FRAM RCUT TEXT JINT SPUI BRTK "},
  };
  for (const Case &c : cases) {
    Edition app(c.align);
    EXPECT_EQ(app.CreateTools(app.GetToolManager()), 1);
    EXPECT_EQ(layout(*app.GetToolManager()), c.palette) << c.align;
    EXPECT_EQ(app.GetToolManager()->FindTool(0x4252544Bu)->GetSingleKey(), 0) << "the tracking tool has no key";
    EXPECT_STREQ(app.GetToolManager()->FindTool(0x4252544Bu)->GetDescriptor().className, "CBrushTrackingTool");
  }
}

// The share of a 16 x 16 picture's pixels left clear; -1 when it is not one. A picture drawn in lines
// leaves most of its ground clear, where a stand-in square covers it all.
int clearSixteenths(HINSTANCE module, int id) {
  HBITMAP picture = ucwCreateBitmapFromIconResource(module, id);
  if (!picture) return -1;
  BITMAP b{};
  GetObjectA(picture, sizeof b, &b);
  int clear = -1;
  if (b.bmWidth == 16 && b.bmHeight == 16 && b.bmBitsPixel == 32 && b.bmBits) {
    clear = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) clear += static_cast<const uint8_t *>(b.bmBits)[y * b.bmWidthBytes + x * 4 + 3] == 0;
    clear /= 16;
  }
  DeleteObject(picture);
  return clear;
}

// Every tool has a picture of its own, so no button falls back to its id's letters.
TEST(EditionTools, EveryToolHasALinePicture) {
  Edition app(0);
  ASSERT_EQ(app.CreateTools(app.GetToolManager()), 1);
  CToolManager &tools = *app.GetToolManager();
  std::vector<CTool *> all;
  for (int g = 0; g < tools.GetGroupCount(); ++g)
    for (int i = 0; i < tools.GetGroup(g)->GetCount(); ++i) all.push_back(tools.GetGroup(g)->GetAt(i));
  ASSERT_GT(all.size(), 20u);
  for (CTool *tool : all) {
    CResourceID icon;
    tool->GetIconID(icon);
    const std::string name = idText(tool->GetKindId());
    ASSERT_NE(icon.GetID(), 0) << name;
    EXPECT_GE(clearSixteenths(icon.GetModuleHandle(), icon.GetID()), 4) << name;
  }
}

// Each picture rendered from the drawn sources is a resource of its id, 16 x 16 on a clear ground.
TEST(EditionTools, EveryDrawnPictureIsAResourceOfItsId) {
  const char *source = std::getenv("QV_SOURCE_DIR");
  ASSERT_TRUE(source);
  std::ifstream listing(std::string(source) + "/platform/res/icons/icons.txt");
  ASSERT_TRUE(listing);
  int count = 0;
  for (std::string line; std::getline(listing, line);) {
    std::istringstream fields(line.substr(0, line.find('#')));
    int id = 0;
    std::string name;
    if (!(fields >> id >> name)) continue;
    ++count;
    EXPECT_GE(clearSixteenths(CResourceID(id, 1).GetModuleHandle(), id), 4) << id << " " << name;
  }
  EXPECT_GT(count, 20);
}

TEST(EditionTools, SharedKeysCycleThroughTheirTools) {
  ShellHome home;
  Edition app(0);
  app.CreateTools(app.GetToolManager());
  struct Case {
    UINT vk;
    std::vector<std::string> cycle;
  };
  // The pen is current from the start, so the frame keys go first: a key of another group picks its first tool.
  for (const Case &c : {Case{'F', {"FRAM", "RCUT", "FRAM"}}, Case{'P', {"PEN ", "PNCL", "MAGI", "PEN "}}}) {
    for (const std::string &want : c.cycle) {
      EXPECT_EQ(app.Key(c.vk), 1);
      EXPECT_EQ(app.Current(), want) << c.vk;
    }
    EXPECT_EQ(app.Key(c.vk, WM_KEYUP), 1) << "the release is taken and changes nothing";
    EXPECT_EQ(app.Current(), c.cycle.back());
  }
  // Holding P: the keyboard repeats the press (bit 30, already down), and the tool it chose stays.
  EXPECT_EQ(app.Key('P'), 1);
  ASSERT_EQ(app.Current(), "PNCL");
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(app.Key('P', WM_KEYDOWN, LPARAM{1} << 30), 1) << "a repeat is taken";
    EXPECT_EQ(app.Current(), "PNCL") << "repeat " << i;
  }
  EXPECT_EQ(app.Key('P', WM_KEYUP), 1);
  EXPECT_EQ(app.Current(), "PNCL");
  // ':' has a key of its own only on some layouts; the manager takes its code all the same.
  for (const char *want : {"JINT", "SPUI", "JINT"}) {
    EXPECT_EQ(app.GetToolManager()->HandleToolKey(':', 1, 0, 0, 0), 1);
    EXPECT_EQ(app.Current(), want);
  }
}

TEST(EditionTools, KeysAreNeverTakenInModalModeNorSlotOrToolKeysDuringACapture) {
  ShellHome home;
  Edition app(0);
  app.CreateTools(app.GetToolManager());
  app.SetDefaultColorSets(app.GetColorSlots());
  app.GetColorSlots()->UpdateForCurrentLayer();  // no page: the three colour slots are open
  app.SetModalMode(1, nullptr);
  EXPECT_EQ(app.Key('P'), 0);
  app.SetModalMode(0, nullptr);
  EXPECT_EQ(app.Key('P'), 1);
  // '5' picks the sub colour slot, but not while a drag holds the mouse.
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "QvEditionCapture";
  RegisterClassExA(&wc);
  HWND w = CreateWindowExA(0, "QvEditionCapture", "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                           nullptr);
  SetCapture(w);
  EXPECT_EQ(app.Key('5'), 0);
  // A tool key is taken during the drag but keeps the drag's tool.
  const std::string dragging = app.Current();
  EXPECT_EQ(app.Key('E'), 1);
  EXPECT_EQ(app.Current(), dragging);
  ReleaseCapture();
  DestroyWindow(w);
  EXPECT_EQ(app.Key('5'), 1);
  EXPECT_EQ(app.GetColorSlots()->GetCurrentSlot(), 1);
  EXPECT_EQ(app.Key('Y'), 0) << "no tool or slot carries it";
}

// A tool key held gives the tool back when let go; tapped, it keeps the tool it chose. How long it was
// held is the time between the key's messages, however late the program reads them.
TEST(EditionTools, AToolKeyHeldGivesItsToolBackWhenLetGoAndATappedOneKeepsIt) {
  ShellHome home;
  Edition app(0);
  app.CreateTools(app.GetToolManager());
  ASSERT_EQ(app.Current(), "PEN ");
  EXPECT_EQ(app.Key('E', WM_KEYDOWN, 0, 10000), 1);
  EXPECT_EQ(app.Current(), "ERAS");
  EXPECT_EQ(app.Key('E', WM_KEYDOWN, LPARAM{1} << 30, 10300), 1) << "a repeat";
  EXPECT_EQ(app.Current(), "ERAS");
  EXPECT_EQ(app.Key('E', WM_KEYUP, 0, 10700), 1);
  EXPECT_EQ(app.Current(), "PEN ") << "held 700 ms";
  EXPECT_EQ(app.Key('E', WM_KEYDOWN, 0, 20000), 1);
  EXPECT_EQ(app.Key('E', WM_KEYUP, 0, 20120), 1);
  EXPECT_EQ(app.Current(), "ERAS") << "tapped";
}

// Shift with a digit types a sign, which is no colour key: "^" is left to the shortcut that rotates the view.
TEST(EditionTools, ASignTypedWithShiftIsNotTheDigitOfItsKey) {
  ShellHome home;
  Edition app(0);
  app.CreateTools(app.GetToolManager());
  app.SetDefaultColorSets(app.GetColorSlots());
  app.GetColorSlots()->UpdateForCurrentLayer();
  winInjectKey(VK_SHIFT, true);
  EXPECT_EQ(app.Key('6'), 0) << "Shift+6 types \"^\"";
  EXPECT_EQ(app.GetColorSlots()->GetCurrentSlot(), 0);
  winInjectKey(VK_SHIFT, false);
  EXPECT_EQ(app.Key('6'), 1);
  EXPECT_EQ(app.GetColorSlots()->GetCurrentSlot(), 2) << "6 alone picks the transparent colour";
}

TEST(EditionShortcuts, NinetyTwoDefaultsWithTheThreeDeleteEntries) {
  ShellHome home;
  Edition app(0);
  CAccelerator set;
  app.SetDefaultShortcuts(&set);
  ASSERT_EQ(set.GetItemCount(), 92);
  std::vector<std::pair<int, int>> deletes;
  for (int i = 0; i < set.GetItemCount(); ++i) {
    CAccelItem item;
    ASSERT_TRUE(set.GetItem(item, i));
    EXPECT_EQ(item.scope, 0);
    if (item.keyCode == 0x0900) deletes.emplace_back(item.modifiers, item.commandId);
  }
  EXPECT_EQ(deletes, (std::vector<std::pair<int, int>>{{0, 40106}, {2, 40125}, {1, 40603}}));
}

}  // namespace
