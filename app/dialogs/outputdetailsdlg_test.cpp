/*
 * Drives the output dialogs by script: a function registered for a template number runs when
 * DoModal opens that dialog, works the controls by messages and answers it. The OutputPanes tests
 * open the settings dialog #406 with its panes inside and judge the settings it hands back. The
 * OutputColors tests open the colour dialog #407 alone on a details object that it changes
 * directly. Because DoModal returns only after the dialog has closed, a script must be registered
 * before it, and whatever depends on live windows is gathered inside the script and compared
 * afterwards.
 */
#include "app/dialogs/outputdetailsdlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/dialogs/dialogitems.h"
#include "app/dialogs/outputcommonctrl.h"
#include "app/dialogs/outputpicturedlg.h"
#include "app/dialogs/testsupport/outputsettingstest.h"
#include "app/windows/testsupport/storytest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "platform/win/windriver.h"

namespace outputdetailsdlg_test {

namespace {

// A click as a person gives it: the box toggles or the radio button takes the check, and its dialog,
// the pane that holds it, hears of it.
void outputClick(HWND dialog, int id) {
  // The item may sit in a pane, which is a child window of the dialog, and GetDlgItem on the
  // dialog would not look that deep. Everything after this goes through the item's real parent.
  HWND item = ucwFindDlgItem(dialog, id);
  ASSERT_TRUE(item) << id;
  // The low four bits of a button's style are its type. A radio button ends up checked however
  // often it is clicked, while a box takes the opposite of its present state.
  const LONG kind = GetWindowLongA(item, GWL_STYLE) & 0xF;
  CheckDlgButton(GetParent(item), id, kind == BS_AUTORADIOBUTTON || !IsDlgButtonChecked(GetParent(item), id));
  // CheckDlgButton only changes the mark and notifies nobody, so the command is sent as well, to
  // the pane and with the item's handle, as a real click would do it.
  SendMessageA(GetParent(item), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item));
}

// An item that is not found counts as unchecked, so a 0 alone does not prove that the item exists.
int outputChecked(HWND dialog, int id) {
  HWND item = ucwFindDlgItem(dialog, id);
  return item && IsDlgButtonChecked(GetParent(item), id) == BST_CHECKED ? 1 : 0;
}

// Gives a plain 1 or 0, so that the answers can be collected and compared with lists of numbers;
// an item that is not found gives 0.
int outputEnabled(HWND dialog, int id) {
  HWND item = ucwFindDlgItem(dialog, id);
  return item && IsWindowEnabled(item) ? 1 : 0;
}

// CB_SETCURSEL changes the selection without a notification, so CBN_SELCHANGE has to follow by
// hand or the pane would not react to the choice.
void outputChoose(HWND dialog, int list, int entry) {
  HWND item = ucwFindDlgItem(dialog, list);
  SendMessageA(item, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  SendMessageA(GetParent(item), WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(item));
}

// Reads the texts in list order. CB_GETLBTEXT is given no buffer size, so an entry has to fit into
// 255 characters and the closing zero.
std::vector<std::string> outputEntries(HWND dialog, int list) {
  HWND item = ucwFindDlgItem(dialog, list);
  std::vector<std::string> out;
  for (int i = 0; i < SendMessageA(item, CB_GETCOUNT, 0, 0); ++i) {
    char text[256] = "";
    SendMessageA(item, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    out.push_back(text);
  }
  return out;
}

// Without a selection CB_GETCURSEL answers -1, which becomes an empty string instead of an index
// into the entries.
std::string outputSelected(HWND dialog, int list) {
  HWND item = ucwFindDlgItem(dialog, list);
  const int at = static_cast<int>(SendMessageA(item, CB_GETCURSEL, 0, 0));
  return at < 0 ? std::string() : outputEntries(dialog, list)[static_cast<size_t>(at)];
}

// Runs a test through the whole settings dialog, so that a pane is exercised together with the
// dialog that stores its values. A new fixture is built for each test, and its QVTestMain exists
// from before SetUp until after the test body.
class OutputPanes : public ::testing::Test {
 protected:
  void SetUp() override { qvTestProgramTexts(); }
  // The settings-only dialog over its output pane; the body answers it, and a dialog left open is cancelled.
  INT_PTR runSettings(const QVWriteSettings &settings, std::function<void(HWND)> body, QVWriteSettings *out = nullptr) {
    CWOutputPictureBaseDlg dialog;
    dialog.SetData(settings, nullptr, 1);
    // The body may already have answered the dialog, so only a window that still exists gets the
    // Cancel. It is posted, not sent, and is therefore handled after the script has returned.
    winDriverOnDialog("#406", [=](HWND d) {
      body(d);
      if (IsWindow(d)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    const INT_PTR result = dialog.DoModal(nullptr);
    // A script left registered could answer a dialog of a later run.
    winDriverClearDialogScripts();
    // The settings are copied out whatever the answer was, so a test has to check for IDOK before
    // it relies on them as confirmed.
    if (out) *out = dialog.GetSettings();
    return result;
  }

  QVTestMain main;
};

// ---- layer pane -------------------------------------------------------------------------------------------

TEST_F(OutputPanes, ALayerPaneClickWritesEveryBoxAndClearsTheLayerSubsetAndAttributeChoice) {
  QVWriteSettings settings = qvOutputTestSettings();
  QVOutputDetails &d = settings.m_details;
  // The paper is on because the grid box is locked without it. The draft box is not clicked: its 1
  // has to come through the writing of all boxes unchanged.
  d.m_draft = 1, d.m_tone = 0, d.m_paper = 1, d.m_grid = 0;
  // Both start at 1, so the zeros expected at the end can only come from the clicks or the OK.
  d.m_useSubset = d.m_useLumoraAttribute = 1;
  QVWriteSettings out;
  ASSERT_EQ(runSettings(
                settings,
                [](HWND d) {
                  outputClick(d, QV_DETAILS_TONE);
                  outputClick(d, QV_DETAILS_GRID);
                  SendMessageA(d, WM_COMMAND, IDOK, 0);
                },
                &out),
            IDOK);
  // Draft stays 1, tone and grid go from 0 to 1 by one click each.
  EXPECT_EQ(std::tie(out.m_details.m_draft, out.m_details.m_tone, out.m_details.m_grid), std::make_tuple(1, 1, 1));
  EXPECT_EQ(out.m_details.m_useSubset, 0);
  EXPECT_EQ(out.m_details.m_useLumoraAttribute, 0);
}

// Without the paper its six items keep their values but cannot be changed.
TEST_F(OutputPanes, ThePaperOffLocksItsSixItemsWithTheirValues) {
  QVWriteSettings settings = qvOutputTestSettings();
  QVOutputDetails &d = settings.m_details;
  // The values alternate, so that a pane which set or cleared all six alike would be noticed.
  d.m_paper = 1, d.m_tombow = 1, d.m_edge = 0, d.m_grid = 1, d.m_pageNumber = 0, d.m_storyName = 1, d.m_nombre = 0;
  // The order is that of the values above; the checks are therefore expected as 1, 0, 1, 0, 1, 0.
  const int items[] = {QV_DETAILS_TOMBOW,      QV_DETAILS_EDGE,       QV_DETAILS_GRID,
                       QV_DETAILS_PAGE_NUMBER, QV_DETAILS_STORY_NAME, QV_DETAILS_NOMBRE};
  std::vector<int> onOpen, afterPaperOff, checked;
  QVWriteSettings out;
  ASSERT_EQ(runSettings(
                settings,
                [&](HWND w) {
                  for (int id : items) onOpen.push_back(outputEnabled(w, id));
                  outputClick(w, QV_DETAILS_PAPER);
                  for (int id : items) afterPaperOff.push_back(outputEnabled(w, id)), checked.push_back(outputChecked(w, id));
                  EXPECT_FALSE(IsWindowVisible(ucwFindDlgItem(w, 1103)));
                  SendMessageA(w, WM_COMMAND, IDOK, 0);
                },
                &out),
            IDOK);
  EXPECT_EQ(onOpen, std::vector<int>(6, 1));
  EXPECT_EQ(afterPaperOff, std::vector<int>(6, 0));
  EXPECT_EQ(checked, (std::vector<int>{1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(out.m_details.m_paper, 0);
  // Locked does not mean cleared: with the paper stored as 0, the three items that were on are
  // still stored as 1.
  EXPECT_EQ(std::tie(out.m_details.m_tombow, out.m_details.m_grid, out.m_details.m_storyName), std::make_tuple(1, 1, 1));
}

// ---- colour details ---------------------------------------------------------------------------------------

class OutputColors : public ::testing::Test {
 protected:
  void SetUp() override { qvTestProgramTexts(); }
  // The dialog gets the address of the caller's details and no copy, so after the run they show
  // what OK kept or what Cancel put back. The view is null, so there is no preview to redraw.
  INT_PTR run(QVOutputDetails &details, int32_t form, std::function<void(HWND)> body) {
    CWOutputColorDetailsDlg dialog(&details, nullptr, form);
    winDriverOnDialog("#407", [=](HWND d) {
      body(d);
      if (IsWindow(d)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    const INT_PTR result = dialog.DoModal(nullptr);
    winDriverClearDialogScripts();
    return result;
  }
  QVTestMain main;
};

// Values outside a group's buttons open on the group's fallback button and are stored as it after a click.
TEST_F(OutputColors, StoredValuesOpenOnTheirButtonsAndStrayOnesOnTheFallback) {
  // The pointer to member lets one loop cover fields of different groups. The fallback is each
  // group's own: a text colour of 5 opens on button 1118 and is saved as 2, while a draft colour
  // of 2 opens on 1104 and is saved as 1. Rows such as text colour 1 or grid colour 0 hold values
  // that have a button, and these are saved unchanged.
  struct Case {
    uint32_t QVOutputDetails::*value;
    uint32_t stored;
    int opens;
    uint32_t saved;
  } cases[] = {
      {&QVOutputDetails::m_textColor, 5, 1118, 2},       {&QVOutputDetails::m_textColor, 1, 1117, 1},
      {&QVOutputDetails::m_draftColor, 2, 1104, 1},      {&QVOutputDetails::m_otherColor, 1, 1120, 2},
      {&QVOutputDetails::m_tombowColor, 7, 1114, 2},     {&QVOutputDetails::m_gridColor, 0, 1109, 0},
      {&QVOutputDetails::m_pageNumberColor, 2, 1125, 0}, {&QVOutputDetails::m_nombreColor, 1, 1127, 1},
  };
  for (const Case &c : cases) {
    QVOutputDetails details;
    details.*c.value = c.stored;
    // The first run only looks at the opening state, which is read before the click; the body
    // gives no answer, so the run ends in Cancel.
    int opened = 0;
    // Any click applies every group, so the stray value is written as its button's.
    EXPECT_EQ(run(details, 2,
                  [&](HWND d) {
                    opened = outputChecked(d, c.opens);
                    outputClick(d, c.opens);
                  }),
              IDCANCEL);
    EXPECT_EQ(opened, 1) << c.stored << " on " << c.opens;
    // The second run starts from a fresh stored value and confirms. Its click hits the button that
    // is already checked, so the choice stays the same and only the writing is tested.
    QVOutputDetails kept;
    kept.*c.value = c.stored;
    EXPECT_EQ(run(kept, 2,
                  [&](HWND d) {
                    outputClick(d, c.opens);
                    SendMessageA(d, WM_COMMAND, IDOK, 0);
                  }),
              IDOK);
    EXPECT_EQ(kept.*c.value, c.saved) << c.stored << " on " << c.opens;
  }
}

TEST_F(OutputColors, CancelTakesBackEveryClick) {
  QVOutputDetails details;
  details.m_textColor = 0;
  details.m_tiffCmykOutput = 0;
  // Form 1 is used because the CMYK box is shown only there. The clicks would make the text colour
  // 2 and the CMYK output 1; Cancel has to bring both back to 0.
  EXPECT_EQ(run(details, 1,
                [](HWND d) {
                  outputClick(d, 1118);
                  outputClick(d, QV_DETAILS_CMYK);
                  SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
                }),
            IDCANCEL);
  EXPECT_EQ(details.m_textColor, 0u);
  EXPECT_EQ(details.m_tiffCmykOutput, 0);
}

// The CMYK box belongs to printing: the export form hides it and leaves its value alone.
TEST_F(OutputColors, OnlyThePrintFormShowsAndWritesTheCmykBox) {
  // Each row holds the form, whether the box is visible and the value at the end. The value starts
  // at 1: in form 1 the click turns it to 0, in form 2 it has to stay 1.
  for (const auto &[form, shown, after] : {std::tuple{1, 1, 0}, std::tuple{2, 0, 1}}) {
    QVOutputDetails details;
    details.m_tiffCmykOutput = 1;
    // The -1 stays only if the script did not run, and then matches neither expected value.
    int visible = -1, checked = -1;
    // A structured binding cannot be captured as such before C++20, so the lambda takes form
    // through an initialiser of its own.
    EXPECT_EQ(run(details, form,
                  [&, form = form](HWND d) {
                    visible = IsWindowVisible(GetDlgItem(d, QV_DETAILS_CMYK)) ? 1 : 0;
                    checked = outputChecked(d, QV_DETAILS_CMYK);
                    if (form == 1) outputClick(d, QV_DETAILS_CMYK);
                    // A click in another group makes the dialog write its values in the export
                    // form too, which is where a hidden box could overwrite the stored 1.
                    outputClick(d, 1113);
                    SendMessageA(d, WM_COMMAND, IDOK, 0);
                  }),
              IDOK);
    EXPECT_EQ(visible, shown) << form;
    if (form == 1) {
      EXPECT_EQ(checked, 1);
    }
    EXPECT_EQ(details.m_tiffCmykOutput, after) << form;
  }
}

// ---- output pane ------------------------------------------------------------------------------------------

// The area list offers what the page has; a stored area the page cannot give opens as the whole page.
TEST_F(OutputPanes, TheAreaListFollowsCropMarksAndSelection) {
  const std::string whole = "Whole page", bleed = "Inside the crop marks with bleed", crop = "Inside the crop marks",
                    selection = "Selection";
  // The stored value is not the position in the list: 0 is inside the crop marks, 1 the same with
  // bleed, 2 the whole page and 3 the selection. On a page with a selection but no crop marks, the
  // selection is the second entry and is still kept as 3. With crop marks but no selection, a
  // stored 3 opens as the whole page and is kept as 2.
  struct Case {
    int32_t cropMarks, selected;
    uint32_t stored;
    std::vector<std::string> listed;
    std::string opens;
    uint32_t kept;
  } cases[] = {
      {0, 0, 0, {whole}, whole, 2},
      {0, 0, 1, {whole}, whole, 2},
      {0, 0, 3, {whole}, whole, 2},
      {0, 1, 3, {whole, selection}, selection, 3},
      {1, 0, 0, {whole, bleed, crop}, crop, 0},
      {1, 0, 1, {whole, bleed, crop}, bleed, 1},
      {1, 1, 3, {whole, bleed, crop, selection}, selection, 3},
      {1, 0, 3, {whole, bleed, crop}, whole, 2},
  };
  for (const Case &c : cases) {
    QVWriteSettings settings = qvOutputTestSettings();
    settings.m_details.m_dimension = c.cropMarks;
    settings.m_selection = c.selected;
    settings.m_details.m_area = c.stored;
    std::vector<std::string> listed;
    std::string opens;
    QVWriteSettings out;
    ASSERT_EQ(runSettings(
                  settings,
                  [&](HWND d) {
                    listed = outputEntries(d, QV_OUTPUT_AREA_LIST);
                    opens = outputSelected(d, QV_OUTPUT_AREA_LIST);
                    // Nothing is chosen before OK, so the stored area shows that the entry the
                    // list opened on is written back, even where it replaces the value that came
                    // in.
                    SendMessageA(d, WM_COMMAND, IDOK, 0);
                  },
                  &out),
              IDOK);
    EXPECT_EQ(listed, c.listed) << c.cropMarks << c.selected << " " << c.stored;
    EXPECT_EQ(opens, c.opens) << c.cropMarks << c.selected << " " << c.stored;
    EXPECT_EQ(out.m_details.m_area, c.kept) << c.cropMarks << c.selected << " " << c.stored;
  }
}

// Automatic and colour output may have their colours refined; monochrome and gray may not. OK stores the
// colour entry and resets the revisions and the output resolution.
TEST_F(OutputPanes, TheColourListDecidesTheDetailsButtonAndOkStoresAndResets) {
  // Entry 0 (automatic) and entry 3 (colour) both store colour mode 2 and differ only in the
  // automatic flag. Monochrome stores 0 and gray stores 1.
  struct Case {
    int entry, detailsOn;
    uint32_t automatic, color;
  } cases[] = {{0, 1, 1, 2}, {1, 0, 0, 0}, {2, 0, 0, 1}, {3, 1, 0, 2}};
  for (const Case &c : cases) {
    QVWriteSettings settings = qvOutputTestSettings();
    // Automatic off with mode 1 is gray, so the dialog opens with the colours button off. The
    // values that follow all differ from what OK resets them to: 1 becomes 0, 0.4 becomes 0.0,
    // line type 0 becomes 1 and 350 becomes 600.
    settings.m_details.m_autoColorSetting = 0;
    settings.m_details.m_colorMode = 1;
    settings.m_details.m_revisionBlack = 1;
    settings.m_details.m_revisionWhiteValue = 0.4;
    settings.m_details.m_toneLineType = 0;
    settings.m_details.m_outputResolution = 350;
    int on = -1, openedOn = -1;
    QVWriteSettings out;
    ASSERT_EQ(runSettings(
                  settings,
                  [&](HWND d) {
                    openedOn = outputEnabled(d, QV_OUTPUT_COLOR_DETAILS);
                    outputChoose(d, QV_OUTPUT_COLOR_LIST, c.entry);
                    on = outputEnabled(d, QV_OUTPUT_COLOR_DETAILS);
                    SendMessageA(d, WM_COMMAND, IDOK, 0);
                  },
                  &out),
              IDOK);
    EXPECT_EQ(openedOn, 0) << "gray output opened with the colours button on";
    EXPECT_EQ(on, c.detailsOn) << c.entry;
    EXPECT_EQ(std::tie(out.m_details.m_autoColorSetting, out.m_details.m_colorMode), std::tie(c.automatic, c.color))
        << c.entry;
    EXPECT_EQ(std::tie(out.m_details.m_revisionBlack, out.m_details.m_revisionWhiteValue, out.m_details.m_toneLineType),
              std::make_tuple(0, 0.0, 1));
    EXPECT_EQ(out.m_details.m_outputResolution, 600.0);
  }
}

// The colours button opens the colour details over the whole dialog; their OK reaches its settings.
TEST_F(OutputPanes, TheColoursButtonEditsTheDialogsDetails) {
  QVWriteSettings settings = qvOutputTestSettings();
  // Colour output is needed here, because the button that opens the colour details is off for gray
  // and monochrome.
  settings.m_details.m_colorMode = 2;
  settings.m_details.m_textColor = 0;
  HWND owner = nullptr, exportDialog = nullptr;
  QVWriteSettings out;
  ASSERT_EQ(runSettings(
                settings,
                [&](HWND d) {
                  exportDialog = d;
                  // This script has to be in place before the button is pressed: the click opens
                  // the second dialog inside SendMessage, which returns only when that dialog has
                  // closed.
                  winDriverOnDialog("#407", [&](HWND colors) {
                    owner = GetWindow(colors, GW_OWNER);
                    outputClick(colors, 1118);
                    SendMessageA(colors, WM_COMMAND, IDOK, 0);
                  });
                  HWND button = ucwFindDlgItem(d, QV_OUTPUT_COLOR_DETAILS);
                  SendMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(QV_OUTPUT_COLOR_DETAILS, BN_CLICKED),
                               reinterpret_cast<LPARAM>(button));
                  // The second OK belongs to the outer dialog; the text colour set to 2 in the
                  // inner one reaches the caller through it.
                  SendMessageA(d, WM_COMMAND, IDOK, 0);
                },
                &out),
            IDOK);
  EXPECT_EQ(owner, exportDialog);
  EXPECT_EQ(out.m_details.m_textColor, 2u);
}

}  // namespace

}  // namespace outputdetailsdlg_test
