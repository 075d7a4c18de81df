// The font list button in a running application, over the program's own font list.
#include "app/dialogs/fontlistbutton.h"

#include <gtest/gtest.h>

#include "app/controls/testsupport/buttonparent.h"
#include "app/shell/testsupport/apphost.h"
#include "common/window/ucwfontlist.h"

namespace fontlistbutton_test {

void WithButton(const std::function<void(QvButtonParent &, CWFontListButton &, UCWFontList &)> &body) {
  ShellHome home;
  HostApp app;
  app.body = [&](HostApp &) {
    UCWFontList *fonts = app.GetFontList();
    ASSERT_TRUE(fonts);
    ASSERT_GT(fonts->GetSize(), 1);
    QvButtonParent parent;
    ASSERT_TRUE(parent.Open(100, 100, 300, 100));
    HWND hwnd = ::CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 120, 22, parent,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(55)), nullptr, nullptr);
    CWFontListButton button(UCWFB_TEXTLEFT);
    button.Attach(hwnd);
    body(parent, button, *fonts);
    // Gives the window its own procedure back: the parent destroys it after the wrapper has gone.
    button.Attach(nullptr);
  };
  ASSERT_EQ(RunApplication(app), 0);
}

// The colour the button draws its text in: the setter answers the one it replaces.
COLORREF textColour(CWFontListButton &button) {
  const COLORREF shown = button.SetTextColor(0, 0);
  button.SetTextColor(shown, 0);
  return shown;
}

std::vector<int> chosenCodes(const QvButtonParent &parent) {
  std::vector<int> out;
  for (const QvCommand &c : parent.commands)
    if (c.id == 55) out.push_back(c.code);
  return out;
}

// A name that is not installed is shown in red; a font chosen in the popup is shown in the button-text
// colour and the parent hears 0x1000. The first popup of the run opens at 300 x 200 with view mode 2 and
// sort mode 1, centred under the button; what it was left with is remembered.
TEST(FontListButton, AnUninstalledNameIsRedAndAChoiceNotifiesTheParent) {
  WithButton([](QvButtonParent &parent, CWFontListButton &button, UCWFontList &fonts) {
    button.SetFontName("No Such Face 7");
    EXPECT_FALSE(button.IsFontInstalled());
    EXPECT_EQ(textColour(button), RGB(255, 0, 0));
    button.CreatePopup();
    CWFontListPopup *popup = button.GetPopup();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(::IsWindow(*popup));
    EXPECT_EQ(popup->GetSize().cx, 300);
    EXPECT_EQ(popup->GetSize().cy, 200);
    EXPECT_EQ(popup->GetList().GetViewMode(), 2);
    EXPECT_EQ(popup->GetList().GetSortKind(), 1);
    EXPECT_TRUE(popup->GetViewButton(1).GetCheck());
    RECT b, p;
    ::GetWindowRect(button, &b);
    ::GetWindowRect(*popup, &p);
    EXPECT_EQ(p.top, b.bottom);
    EXPECT_EQ(p.left, (b.left + b.right) / 2 - 150);
    EXPECT_EQ(popup->GetList().GetSelected(), -1) << "an uninstalled name selects nothing";
    const int target = 1;
    popup->GetList().SetSelected(target);
    ::SendMessageA(*popup, WM_COMMAND, MAKEWPARAM(CWListPopupBase::kListId, TLN_CLICK),
                   reinterpret_cast<LPARAM>(HWND(popup->GetList())));
    EXPECT_FALSE(::IsWindow(*popup));
    CFontListCtrl::FONTINFO chosen;
    ASSERT_TRUE(popup->GetList().GetSelectedFont(chosen));
    EXPECT_STREQ(button.GetFontName(), chosen.name);
    EXPECT_EQ(textColour(button), ::GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(chosenCodes(parent), (std::vector<int>{CWFontListButton::kNotifyChosen}));
    (void)fonts;

    // Closed by deactivation with its own font preselected: taken as a click; the size is kept.
    parent.commands.clear();
    button.CreatePopup(u"Sample");
    popup = button.GetPopup();
    ASSERT_TRUE(popup && ::IsWindow(*popup));
    EXPECT_GE(popup->GetList().GetSelected(), 0);
    ::SetWindowPos(*popup, nullptr, 0, 0, 320, 240, SWP_NOMOVE | SWP_NOZORDER);
    ::SendMessageA(*popup, WM_NCACTIVATE, FALSE, 0);
    EXPECT_FALSE(::IsWindow(*popup));
    EXPECT_EQ(chosenCodes(parent), (std::vector<int>{CWFontListButton::kNotifyChosen}));
    EXPECT_EQ(FontListPopupSettings().size.cx, 320);
    EXPECT_EQ(FontListPopupSettings().size.cy, 240);

    // With nothing selected nothing is sent.
    parent.commands.clear();
    button.CreatePopup();
    popup = button.GetPopup();
    popup->GetList().SetSelected(-1);
    ::SendMessageA(*popup, WM_NCACTIVATE, FALSE, 0);
    EXPECT_TRUE(chosenCodes(parent).empty());
  });
}

}  // namespace fontlistbutton_test
