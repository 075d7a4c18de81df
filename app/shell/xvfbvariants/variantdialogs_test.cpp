// The tool variant and brush tracking dialogs driven from outside on a virtual X server, without a
// window manager and under openbox: the pen chosen by its key, New Variant from the menu of the tool
// option palette, a name typed and a colour taken in the colour dialog (a hue typed, the field dragged),
// OK; its preset file holds the colour, and after a restart the variant list shows it in that colour and a
// click on the plain pen's row below it chooses that one, which the variant's button then names; the list
// opened again, a click on the variant chooses it again.
// Then File, Customize, Brush Tracking opens the tracking dialog over the page and Cancel closes it. A
// text made with the text tool gives the property palette's word page, whose style button opens the text
// style dialog: New, a name, bold, OK; the style is stored, and after a restart the dialog lists it.
// Each step's screen is saved.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/tools/pentool.h"
#include "common/color/uccolor.h"
#include "core/text/qvtextstyle.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ulmath.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace variantdialogs_test {

void presetFiles(const std::string &folder, std::vector<std::string> &out) {
  DIR *d = opendir(folder.c_str());
  if (!d) return;
  while (dirent *e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    if (e->d_type == DT_DIR)
      presetFiles(path, out);
    else if (path.find("/PenTool/") != std::string::npos && path.size() > 4 && path.substr(path.size() - 4) == ".tpf")
      out.push_back(path);
  }
  closedir(d);
}

class VariantDialogs : public QvProgramJourney {
 protected:
  VariantDialogs() : QvProgramJourney("variants") {}
};

// The colour dialog's field lies at (255, 14) of its client area, drawn 5 pixels inside its window; the
// screen point of the field's bottom-left pixel.
constexpr int kFieldSize = 200;
POINT fieldCorner(const QvXInput &x, Window dialog) {
  static const QvStartupQuestion kOrigin{"Color Settings", "", 340, 180, RECT{0, 0, 0, 0}};
  const POINT origin = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &kOrigin});
  return POINT{origin.x + 255 + 5, origin.y + 14 + 5 + kFieldSize - 1};
}

// Clicks into a dialog's edit, clears it and types.
void typeInto(QvXInput &x, Window dialog, const QvStartupQuestion &edit, const char *text) {
  const POINT at = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &edit});
  x.Click(at.x, at.y);
  QvSettle(x);
  x.Key(XK_End);
  for (int k = 0; k < 24; ++k) x.Key(XK_BackSpace);
  x.Type(text);
  QvSettle(x);
}

TEST_P(VariantDialogs, ANewPenVariantWithItsColourOutlivesARestart) {
  // The variant dialog (214 x 84 dialog units) and the colour dialog (170 x 142).
  static const QvStartupQuestion kName{"New Variant", "", 214, 84, RECT{46, 7, 207, 19}};
  static const QvStartupQuestion kColour{"New Variant", "", 214, 84, RECT{86, 26, 110, 42}};
  static const QvStartupQuestion kOk{"New Variant", "OK", 214, 84, RECT{102, 64, 152, 78}};
  static const QvStartupQuestion kHue{"Color Settings", "", 340, 180, RECT{108, 92, 136, 104}};
  static const QvStartupQuestion kColourOk{"Color Settings", "OK", 340, 180, RECT{230, 160, 280, 174}};
  static const QvStartupQuestion kTrackingCancel{"Brush Tracking", "Cancel", 236, 178, RECT{179, 160, 229, 174}};
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QV_START_ON_PAPER(program, f, paper);
    const Window options = ChooseToolOnPaper(paper, "p", "Pen ");
    ASSERT_TRUE(options) << "the pen did not come";
    const QvXWindow palette = x.Geometry(options);
    s.Shot("pen_options");

    // The menu button right of the variant's name, at the top of the tool setting pane.
    x.Click(palette.x + palette.width - 26, palette.y + 42);
    ASSERT_TRUE(x.AwaitWindowType("_NET_WM_WINDOW_TYPE_POPUP_MENU")) << "no option menu";
    QvSettle(x);
    s.Shot("option_menu");
    for (int k = 0; k < 3; ++k) x.Key(XK_Down);  // Tabs, List, then New Variant below the separator
    x.Key(XK_Return);
    const Window variant = x.AwaitByName("New Variant");
    ASSERT_TRUE(variant) << "no variant dialog";
    QvSettle(x);
    s.Shot("variant_dialog");
    typeInto(x, variant, kName, "Inky");
    const POINT colour = QvQuestionButtonCentre(x, QvShownQuestion{variant, &kColour});
    x.Click(colour.x, colour.y);
    const Window picker = x.AwaitByName("Color Settings");
    ASSERT_TRUE(picker) << "no colour dialog";
    QvSettle(x);
    s.Shot("colour_dialog");
    typeInto(x, picker, kHue, "120");
    // The field of saturation and value dragged from its middle to its top-right corner: full of both.
    const POINT field = fieldCorner(x, picker);
    std::vector<std::pair<int, int>> drag;
    for (int i = 0; i <= 10; ++i)
      drag.emplace_back(field.x + kFieldSize / 2 + i * kFieldSize / 20, field.y - kFieldSize / 2 - i * kFieldSize / 20);
    x.Drag(drag, 15);
    QvSettle(x);
    s.Shot("colour_dragged");
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{picker, &kColourOk})) << "the colour dialog stayed";
    QvSettle(x);
    s.Shot("variant_coloured");
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{variant, &kOk})) << "the variant dialog stayed";
    QvSettle(x);
    s.Shot("variant_made");

    // File, Customize (third from the bottom), Brush Tracking.
    s.OpenMenu(f, QvPageScreen::kFileTitleX, "file_menu");
    for (int k = 0; k < 3; ++k) x.Key(XK_Up);
    x.Key(XK_Right);
    QvSettle(x);
    s.Shot("customize_menu");
    x.Key(XK_Return);
    Window tracking = x.AwaitByName("Brush Tracking", 4000);
    if (!tracking) {
      // A submenu opened without a chosen row: the first row.
      x.Key(XK_Down);
      x.Key(XK_Return);
      tracking = x.AwaitByName("Brush Tracking");
    }
    ASSERT_TRUE(tracking) << "no brush tracking dialog";
    QvSettle(x);
    s.Shot("brush_tracking");
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{tracking, &kTrackingCancel})) << "the tracking dialog stayed";
    QvSettle(x);

    s.QuitProgram(program, f);
  }

  // The preset was written with its name and colour.
  std::vector<std::string> files;
  presetFiles(Home().Root(), files);
  bool found = false;
  // Hue 120 of 359 at full saturation and value, as the dialog turns it into a colour.
  UCHsvColor green;
  green.SetColor(0xFFFF, static_cast<uint16_t>(ulDouble2Int(120 * 65535.0 / 359)), 65535, 65535);
  const DWORD expected = static_cast<DWORD>(green) & 0xFFFFFF;
  for (const std::string &path : files) {
    std::string own;
    ASSERT_TRUE(ulPathFromNative(path.c_str(), own)) << path;
    CPenToolParam pen;
    if (pen.LoadFile(UCFilePath(own.c_str())) != 1 || !(pen.m_name == UCString("Inky"))) continue;
    found = true;
    EXPECT_EQ(pen.m_iconColor & 0xFFFFFF, expected) << std::hex << pen.m_iconColor;
  }
  EXPECT_TRUE(found) << "no pen preset named Inky";

  // After a restart the pen shows the variant.
  {
    QV_START_ON_PAPER(program, f, paper);
    const Window options = ChooseToolOnPaper(paper, "p", "Pen ");
    ASSERT_TRUE(options) << "the pen did not come";
    QvSettle(x);
    s.Shot("restarted");

    // The variant's button, the name between the tool's button and the menu button, opens the variant
    // list; its cell is filled with the variant's colour behind the tool's icon. The row below it, the
    // plain pen, is clicked, and the button then names that variant.
    const QvXWindow palette = x.Geometry(options);
    const QvXWindow variantName{0, palette.x + palette.width / 2 - 40, palette.y + 36, 80, 12};
    const QImage nameBefore = x.Screen(variantName);
    const QRgb shown = qRgb(GetRValue(expected), GetGValue(expected), GetBValue(expected));
    // Opens the variant list and finds the variant's cell in it: its centre and height.
    struct Cell {
      int x = 0, y = 0, height = 0;
    };
    const auto openList = [&](Cell &cell) {
      const QImage before = x.SettledScreen();
      x.Click(palette.x + palette.width / 2, palette.y + 42);
      long sumX = 0, sumY = 0, count = 0;
      int cellTop = 0, cellBottom = 0;
      QvXWait::Poll(
          [&] {
            const QImage now = x.Screen();
            sumX = sumY = count = 0;
            cellTop = now.height(), cellBottom = 0;
            for (int py = 0; py < now.height() && py < before.height(); ++py) {
              const auto *row = reinterpret_cast<const QRgb *>(now.constScanLine(py));
              const auto *was = reinterpret_cast<const QRgb *>(before.constScanLine(py));
              for (int px = 0; px < now.width() && px < before.width(); ++px)
                if ((row[px] & 0xFFFFFF) == (shown & 0xFFFFFF) && (was[px] & 0xFFFFFF) != (shown & 0xFFFFFF)) {
                  sumX += px;
                  sumY += py;
                  ++count;
                  cellTop = std::min(cellTop, py), cellBottom = std::max(cellBottom, py);
                }
            }
            return count >= 16;
          },
          8000);
      QvSettle(x);
      if (count < 16) return false;
      cell = Cell{static_cast<int>(sumX / count), static_cast<int>(sumY / count), cellBottom - cellTop + 1};
      return true;
    };

    Cell cell;
    ASSERT_TRUE(openList(cell)) << "no cell in the variant's colour " << std::hex << shown;
    s.Shot("variant_list");
    // The plain pen's row lies below the variant's: a cell and a half below the cell's centre.
    x.Click(cell.x, cell.y + cell.height * 3 / 2);
    EXPECT_TRUE(QvXWait::Poll([&] { return x.Screen(variantName) != nameBefore; }, 8000))
        << "the variant's button still names the remembered variant";
    QvSettle(x);
    s.Shot("variant_chosen");

    // The list opened again, the variant's own cell clicked: the button names the variant again.
    ASSERT_TRUE(openList(cell)) << "the variant list did not open again";
    s.Shot("variant_list_again");
    x.Click(cell.x, cell.y);
    EXPECT_TRUE(QvXWait::Poll([&] { return x.Screen(variantName) == nameBefore; }, 8000))
        << "the variant's button does not name the variant chosen again";
    QvSettle(x);
    s.Shot("variant_chosen_again");
    s.QuitProgram(program, f, QvPageScreen::AtQuit::kDeclineStoryUnchecked);
  }
}

// The text tool's click makes a text; its word page in the property palette has the style button (from
// 142 to 198 of the page's 200 dialog units across) beside the style list (from 38 to 138), the lowest
// white field on the palette with a white run of 30 units there beside the style's name. The page's
// height follows the interface face, so the list is found on the screen.
POINT styleButton(QvXInput &x, Window palette, const QImage &shot) {
  const QvXWindow p = x.Geometry(palette);
  const auto across = [&](int units) { return p.x + units * p.width / 200; };
  const std::vector<QvField> lists =
      QvWhiteBoxes(shot, across(40), across(136), p.y, p.y + p.height - 1, 30 * p.width / 200);
  if (lists.empty()) return POINT{0, 0};
  return POINT{across(170), lists.back().y};
}

std::vector<std::string> storedStyleNames(const std::string &root) {
  std::vector<std::string> names;
  std::vector<std::string> folders{root};
  while (!folders.empty()) {
    const std::string folder = folders.back();
    folders.pop_back();
    DIR *d = opendir(folder.c_str());
    if (!d) continue;
    while (dirent *e = readdir(d)) {
      const std::string name = e->d_name, path = folder + "/" + name;
      if (name == "." || name == "..") continue;
      if (e->d_type == DT_DIR) {
        folders.push_back(path);
      } else if (path.find("/TextStyle/") != std::string::npos && path.size() > 4 &&
                 path.substr(path.size() - 4) == ".qxs") {
        std::string own;
        QVTextStyle style;
        if (!ulPathFromNative(path.c_str(), own)) continue;
        UCFilePath file(own.c_str());
        try {
          style.OnOpenDocument(file);
        } catch (...) {
          continue;
        }
        names.emplace_back(static_cast<const char *>(style.GetName()));
      }
    }
    closedir(d);
  }
  return names;
}

TEST_P(VariantDialogs, ANewTextStyleOutlivesARestart) {
  // The text style dialog (470 x 266 dialog units) and the new style dialog (200 x 70).
  static const QvStartupQuestion kNew{"Text Styles", "New...", 470, 266, RECT{7, 230, 50, 244}};
  static const QvStartupQuestion kBold{"Text Styles", "", 470, 266, RECT{340, 84, 402, 94}};
  static const QvStartupQuestion kStylesOk{"Text Styles", "OK", 470, 266, RECT{358, 246, 408, 260}};
  static const QvStartupQuestion kStylesCancel{"Text Styles", "Cancel", 470, 266, RECT{413, 246, 463, 260}};
  static const QvStartupQuestion kName{"New Style", "", 200, 70, RECT{60, 7, 193, 19}};
  static const QvStartupQuestion kNameOk{"New Style", "OK", 200, 70, RECT{88, 50, 138, 64}};
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  for (int run = 0; run < 2; ++run) {
    QV_START_ON_PAPER(program, f, paper);
    const int cx = (paper.left + paper.right) / 2, cy = paper.top + paper.Height() / 4;
    x.Move(cx, cy);
    x.Key(XK_t);
    QvSettle(x);
    x.Click(cx, cy);
    const Window palette = x.AwaitByName("Properties", 8000);
    ASSERT_TRUE(palette) << "no property palette for the text";
    QvSettle(x);
    const POINT button = styleButton(x, palette, s.Shot(run ? "restarted_text" : "text"));
    ASSERT_GT(button.x, 0) << "no style list on the word page";
    x.Click(button.x, button.y);
    const Window styles = x.AwaitByName("Text Styles");
    ASSERT_TRUE(styles) << "the style button opened no dialog";
    QvSettle(x);
    if (run == 1) {
      s.Shot("restarted_styles");
      ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{styles, &kStylesCancel})) << "the dialog stayed";
    } else {
      s.Shot("text_styles");
      const POINT add = QvQuestionButtonCentre(x, QvShownQuestion{styles, &kNew});
      x.Click(add.x, add.y);
      const Window name = x.AwaitByName("New Style");
      ASSERT_TRUE(name) << "no new style dialog";
      QvSettle(x);
      typeInto(x, name, kName, "Shout");
      s.Shot("new_style");
      ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{name, &kNameOk})) << "the name was refused";
      QvSettle(x);
      const POINT bold = QvQuestionButtonCentre(x, QvShownQuestion{styles, &kBold});
      x.Click(bold.x, bold.y);
      QvSettle(x);
      s.Shot("style_made");
      ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{styles, &kStylesOk})) << "the dialog stayed";
    }
    QvSettle(x);
    x.Click(paper.left + paper.Width() / 8, paper.bottom - paper.Height() / 8);
    QvSettle(x);
    s.QuitProgram(program, f, QvPageScreen::AtQuit::kDeclineStoryUnchecked);
    const std::vector<std::string> names = storedStyleNames(Home().Root());
    EXPECT_NE(std::find(names.begin(), names.end(), "Shout"), names.end()) << "no stored style Shout, run " << run;
  }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, VariantDialogs, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace variantdialogs_test
