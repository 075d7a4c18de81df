/*
 * Drives the extended combo box through real windows and messages and checks what its parent gets
 * to hear. Each test builds a parent with the box as its child, and the parent's window procedure
 * records commands and deleted items in two globals that the tests compare. Those globals outlive
 * the windows, which lets a test look at notifications sent during destruction, but they must be
 * cleared before a check that counts on their exact content. Some tests send messages directly,
 * while the one for the open list injects mouse clicks and pumps the queue so that the box handles
 * them as input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace comboboxex_test {

namespace {

// Pairs of notification code and sending window, in order of arrival.
std::vector<std::pair<WORD, HWND>> g_commands;
// The data words and texts of the items the parent heard go.
std::vector<std::pair<LPARAM, std::string>> g_deleted;

LRESULT parentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) g_commands.emplace_back(HIWORD(w), reinterpret_cast<HWND>(l));
  if (m == WM_NOTIFY && reinterpret_cast<const NMHDR *>(l)->code == CBEN_DELETEITEM) {
    const auto *nm = reinterpret_cast<const NMCOMBOBOXEXA *>(l);
    // The text is copied into a string here, because the pointer is only good while the
    // notification is being handled.
    g_deleted.emplace_back(nm->ceItem.lParam, nm->ceItem.pszText);
  }
  return DefWindowProcA(h, m, w, l);
}

// Owns the parent window, and through it the box. Two may be alive at once, as in the first test:
// the second registration then finds the class already there, and its failure is ignored.
struct Host {
  HWND parent, box;
  explicit Host(DWORD kind) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = "QvComboExParent";
    wc.lpfnWndProc = parentProc;
    RegisterClassExA(&wc);
    parent = CreateWindowExA(0, "QvComboExParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr,
                             nullptr, nullptr);
    box = CreateWindowExA(0, WC_COMBOBOXEXA, "", WS_CHILD | WS_VISIBLE | kind, 10, 10, 200, 200, parent,
                          reinterpret_cast<HMENU>(42), nullptr, nullptr);
    // Drops whatever was recorded while the windows were made. The deleted items are not cleared
    // here, so a test that compares them does that itself.
    g_commands.clear();
  }
  ~Host() {
    // Destroying the parent destroys the box too, which makes it report its remaining items. The
    // class can be unregistered only once its windows are gone.
    DestroyWindow(parent);
    UnregisterClassA("QvComboExParent", nullptr);
  }
  // Appends by default, since -1 stands for the end, and returns the index the box answers. One
  // image number serves for both the normal and the selected state.
  intptr_t insert(const char *text, int image, int indent, LPARAM data, intptr_t at = -1) const {
    COMBOBOXEXITEMA it{};
    it.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT | CBEIF_LPARAM;
    it.iItem = at;
    it.pszText = const_cast<char *>(text);
    it.iImage = it.iSelectedImage = image;
    it.iIndent = indent;
    it.lParam = data;
    return SendMessageA(box, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it));
  }
};

TEST(ComboBoxEx, ItemsCarryImagesIndentsAndDataAndTheEditIsReachable) {
  Host h(CBS_DROPDOWN);
  EXPECT_EQ(h.insert("Desktop", 0, 0, 100), 0);
  EXPECT_EQ(h.insert("Pages", 1, 2, 300), 1);
  // Goes in between the other two, so "Pages" moves from index 1 to 2, where it is read back
  // below.
  EXPECT_EQ(h.insert("Home", 2, 1, 200, 1), 1);
  EXPECT_EQ(SendMessageA(h.box, CB_GETCOUNT, 0, 0), 3);
  char text[16] = {};
  COMBOBOXEXITEMA got{};
  got.mask = CBEIF_TEXT | CBEIF_INDENT | CBEIF_LPARAM | CBEIF_IMAGE;
  got.iItem = 2;
  got.pszText = text;
  got.cchTextMax = sizeof text;
  ASSERT_TRUE(SendMessageA(h.box, CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&got)));
  EXPECT_EQ(std::string(text), "Pages");
  EXPECT_EQ(got.iIndent, 2);
  EXPECT_EQ(got.lParam, 300);
  EXPECT_EQ(SendMessageA(h.box, CB_GETITEMDATA, 1, 0), 200);
  // Past the last of three items, so the query must fail.
  got.iItem = 7;
  EXPECT_FALSE(SendMessageA(h.box, CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&got)));

  auto edit = reinterpret_cast<HWND>(SendMessageA(h.box, CBEM_GETEDITCONTROL, 0, 0));
  ASSERT_TRUE(edit);
  auto combo = reinterpret_cast<HWND>(SendMessageA(h.box, CBEM_GETCOMBOCONTROL, 0, 0));
  EXPECT_EQ(GetParent(edit), combo);
  // Selecting an item puts its text into the edit.
  SendMessageA(h.box, CB_SETCURSEL, 1, 0);
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_EQ(std::string(text), "Home");

  // The host is one line tall while closed, also when placed with room for its list below, and its
  // box's notifications are its own.
  RECT r;
  GetWindowRect(h.box, &r);
  EXPECT_LT(r.bottom - r.top, 60);
  const int closed = r.bottom - r.top;
  // Asks for 400 pixels more than the closed height: the width must be taken over and the extra
  // height refused.
  SetWindowPos(h.box, nullptr, 10, 10, 180, closed + 400, SWP_NOZORDER | SWP_NOACTIVATE);
  GetWindowRect(h.box, &r);
  EXPECT_EQ(r.bottom - r.top, closed);
  EXPECT_EQ(r.right - r.left, 180);
  SendMessageA(h.box, CB_DELETESTRING, 0, 0);
  // With "Desktop" gone, "Home" and its data word move up to index 0.
  EXPECT_EQ(SendMessageA(h.box, CB_GETITEMDATA, 0, 0), 200);
  SendMessageA(combo, WM_COMMAND, 0, 0);
  // Plays the child's part by sending the host the command a selection change would bring; the
  // parent must see the host's handle in it.
  SendMessageA(h.box, WM_COMMAND, MAKEWPARAM(1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  ASSERT_FALSE(g_commands.empty());
  EXPECT_EQ(g_commands.back(), (std::pair<WORD, HWND>{CBN_SELCHANGE, h.box}));
  UpdateWindow(h.parent);

  Host list(CBS_DROPDOWNLIST);
  EXPECT_EQ(SendMessageA(list.box, CBEM_GETEDITCONTROL, 0, 0), 0);
}

TEST(ComboBoxEx, TheParentHearsOfEveryItemThatGoesWithItsData) {
  g_deleted.clear();
  {
    Host h(CBS_DROPDOWNLIST);
    // Each text is a temporary that is gone after the call, so the later checks also show that the
    // box kept its own copy.
    for (LPARAM data : {1, 2, 3}) h.insert(("item" + std::to_string(data)).c_str(), 0, 0, data);
    SendMessageA(h.box, CB_DELETESTRING, 1, 0);
    EXPECT_EQ(g_deleted, (std::vector<std::pair<LPARAM, std::string>>{{2, "item2"}}));
    // Two items are left, so index 9 is refused and nothing may be reported.
    SendMessageA(h.box, CB_DELETESTRING, 9, 0);
    EXPECT_EQ(g_deleted.size(), 1u) << "an index past the end told of an item";
    SendMessageA(h.box, CB_RESETCONTENT, 0, 0);
    // The item deleted on its own comes first, then the remaining two in list order.
    EXPECT_EQ(g_deleted, (std::vector<std::pair<LPARAM, std::string>>{{2, "item2"}, {1, "item1"}, {3, "item3"}}));
    EXPECT_EQ(SendMessageA(h.box, CB_GETCOUNT, 0, 0), 0);
    h.insert("last", 0, 0, 4);
    // Cleared while the box still holds "last", so that what is compared after the block can only
    // come from the destruction.
    g_deleted.clear();
  }
  // Destroyed with its parent, the box still tells what it held.
  EXPECT_EQ(g_deleted, (std::vector<std::pair<LPARAM, std::string>>{{4, "last"}}));
}

// Handles messages until the queue is empty and returns without waiting for more.
void pumpAll() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// Takes screen coordinates, as the window rectangles give them. The queue is pumped after both
// press and release are injected, so the box has handled the click when this returns.
void click(POINT p) {
  winInjectMouseButton(VK_LBUTTON, true, p);
  winInjectMouseButton(VK_LBUTTON, false, p);
  pumpAll();
}

// The open list is a popup of its own: the host keeps its closed height, so that it never blanks the
// controls below it, and the list lies over them.
TEST(ComboBoxEx, AnEditableBoxDropsItsListByItsArrowOverTheControlsBelow) {
  Host h(DWORD{CBS_DROPDOWN} | DWORD{WS_VSCROLL});  // as the dialog templates make it
  HWND below = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 10, 40, 200, 100, h.parent, nullptr,
                               nullptr, nullptr);
  for (const char *t : {"72", "150", "300", "600", "1200"}) h.insert(t, 0, 0, 0);
  SendMessageA(h.box, CB_SETCURSEL, 3, 0);
  RECT closed;
  GetWindowRect(h.box, &closed);
  // Four pixels in from the right edge at half height lies on the drop-down arrow.
  click(POINT{closed.right - 4, (closed.top + closed.bottom) / 2});
  ASSERT_TRUE(SendMessageA(h.box, CB_GETDROPPEDSTATE, 0, 0));
  RECT open;
  GetWindowRect(h.box, &open);
  EXPECT_EQ(open.bottom, closed.bottom);
  // Eight pixels below the closed box falls in the list's first row, as rows are at least 16
  // pixels high. The control below must not be what is found there.
  const POINT first{closed.left + 20, closed.bottom + 8};
  HWND list = WindowFromPoint(first);
  char cls[32] = "";
  GetClassNameA(list, cls, sizeof cls);
  EXPECT_STREQ(cls, "ComboLBox");
  EXPECT_NE(list, below);
  // Leaves out the commands of the opening click, so a selection change found later stems from the
  // click on the row.
  g_commands.clear();
  click(first);
  EXPECT_FALSE(SendMessageA(h.box, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageA(h.box, CB_GETCURSEL, 0, 0), 0);
  // Searched for rather than expected last, since a choice from the list brings other
  // notifications as well.
  EXPECT_NE(std::find(g_commands.begin(), g_commands.end(), std::pair<WORD, HWND>{CBN_SELCHANGE, h.box}), g_commands.end());
  char text[16] = {};
  GetWindowTextA(h.box, text, sizeof text);
  EXPECT_STREQ(text, "72");
}

// A list of 8-bit images with a mask: the box takes it, answers the one it had, and each item keeps its
// image and its selected image apart.
TEST(ComboBoxEx, TakesAnEightBitImageListAndKeepsTheSelectedImage) {
  Host h(CBS_DROPDOWNLIST);
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR8 | ILC_MASK, 2, 2);
  ASSERT_TRUE(images);
  HDC screen = GetDC(nullptr);
  // At 32 by 16 pixels the strip makes two images of 16; the call below returns the index of the
  // first, 0.
  HBITMAP strip = CreateCompatibleBitmap(screen, 32, 16);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(ImageList_AddMasked(images, strip, RGB(255, 0, 255)), 0);
  EXPECT_EQ(ImageList_GetImageCount(images), 2);
  EXPECT_EQ(SendMessageA(h.box, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images)), 0);
  EXPECT_EQ(SendMessageA(h.box, CBEM_GETIMAGELIST, 0, 0), reinterpret_cast<LRESULT>(images));
  COMBOBOXEXITEMA it{};
  it.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
  it.iItem = -1;
  it.pszText = const_cast<char *>("Gothic");
  it.iImage = 0;
  it.iSelectedImage = 1;
  ASSERT_EQ(SendMessageA(h.box, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it)), 0);
  COMBOBOXEXITEMA got{};
  got.mask = CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
  got.iItem = 0;
  ASSERT_TRUE(SendMessageA(h.box, CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&got)));
  EXPECT_EQ(got.iImage, 0);
  EXPECT_EQ(got.iSelectedImage, 1);
  SendMessageA(h.box, CB_SETCURSEL, 0, 0);
  UpdateWindow(h.parent);
  // Takes the list off the box before it is destroyed, so that the box can't draw from a dead
  // handle. The box returns it without freeing it, so the test does that.
  EXPECT_EQ(SendMessageA(h.box, CBEM_SETIMAGELIST, 0, 0), reinterpret_cast<LRESULT>(images));
  DeleteObject(strip);
  ImageList_Destroy(images);
}

}  // namespace

}  // namespace comboboxex_test
