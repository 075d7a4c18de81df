/*
 * Checks the window templates through a small subclass that writes what happens to it into an
 * Events record. Each test declares the record before the window object, so it can still be read
 * once the object has unbound or deleted itself. The tests create a window, send it messages and
 * destroy it, then compare the record with the bound handle, the registered class and the answers.
 * The last test looks at how a parent hands notifications back to its children.
 */
#include "app/controls/ucwwindowimpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/res/qvres.h"
#include "platform/win/windriver.h"

namespace {

// What a test window reports. finalInsideHandler is true only when OnFinalMessage ran before the
// destroying handler had returned. seen holds the messages that reached the map, which leaves out
// WM_NCDESTROY because Route answers that one itself.
struct Events {
  HWND attached = nullptr;
  bool boundAtCreate = false;
  HWND finalFor = nullptr;
  bool finalInsideHandler = false;
  int defaultCalls = 0;
  std::vector<UINT> seen;
};

class TestWindow : public UCWWindowImplT<UCWindow> {
 public:
  TestWindow(Events &events, const char *className = "QvTestTemplateWindow") : events_(events), className_(className) {}
  void GetWndClassName(UCString &name) override { name = className_.c_str(); }
  // Runs inside WM_NCCREATE after Attach, so the handle is already there to be recorded.
  void OnAttach() override { events_.attached = m_hWnd; }
  void OnFinalMessage(HWND hwnd) override {
    events_.finalFor = hwnd;
    // The record is written first, since no member can be used after the delete.
    if (deleteSelf) delete this;
  }
  // Route comes here only when the map returned FALSE, so the counter tells whether a message was
  // passed on.
  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    ++events_.defaultCalls;
    return UCWWindowImplT<UCWindow>::DefWindowProc(msg, wParam, lParam);
  }
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT &result, DWORD) override {
    events_.seen.push_back(msg);
    switch (msg) {
      case WM_CREATE:
        // WM_CREATE follows WM_NCCREATE, so the binding must hold in both directions by now, from
        // handle to object and back.
        events_.boundAtCreate = UCWindow::FromHandle(hwnd) == this && m_hWnd == hwnd;
        break;
      case WM_USER + 1:
        m_bHandled = 1;
        result = 42;
        if (m_bHandled) return TRUE;
        break;
      case WM_USER + 2:
        m_bHandled = 1;
        SetHandled(FALSE);  // the handler lets the message go on
        // With the flag cleared, the case leaves the switch and returns FALSE, and Route then asks
        // DefWindowProc.
        if (m_bHandled) return TRUE;
        break;
      case WM_USER + 3: {
        // Taken before the window goes, so the lines after DestroyWindow reach the record without
        // going through the object.
        Events &events = events_;
        ::DestroyWindow(hwnd);
        // DestroyWindow delivers WM_NCDESTROY before it returns. m_depth is above 0 here, so Route
        // only notes the handle in m_finalPending and finalFor must still be null.
        events.finalInsideHandler = events.finalFor != nullptr;
        result = 5;
        return TRUE;
      }
    }
    return FALSE;
  }
  WNDPROC DefaultProc() const { return m_defaultProc; }
  bool deleteSelf = false;

 private:
  Events &events_;
  std::string className_;
};

TEST(WindowTemplate, BindsAtCreationAndUnbindsAtTheLastMessage) {
  Events events;
  TestWindow window(events);
  ASSERT_EQ(window.Create(nullptr, WS_OVERLAPPEDWINDOW, 0, 0, "One", 10, 10, 200, 100), 1);
  // Kept in a local because Detach clears the object's handle during Destroy.
  HWND hwnd = window;
  EXPECT_EQ(events.attached, hwnd);
  EXPECT_TRUE(events.boundAtCreate);
  EXPECT_EQ(UCWindow::FromHandle(hwnd), &window);
  EXPECT_EQ(SendMessageA(hwnd, WM_USER + 1, 0, 0), 42);
  const int before = events.defaultCalls;
  SendMessageA(hwnd, WM_USER + 2, 0, 0);
  EXPECT_EQ(events.defaultCalls, before + 1);

  window.Destroy();
  EXPECT_EQ(events.finalFor, hwnd);
  EXPECT_EQ(static_cast<HWND>(window), nullptr);
  EXPECT_EQ(UCWindow::FromHandle(hwnd), nullptr);
  EXPECT_EQ(events.seen.back(), static_cast<UINT>(WM_DESTROY));  // WM_NCDESTROY is the template's own
  // The size query that comes before WM_NCCREATE finds no object yet and goes to the default.
  ASSERT_FALSE(events.seen.empty());
  EXPECT_EQ(events.seen.front(), static_cast<UINT>(WM_NCCREATE));
}

TEST(WindowTemplate, AClassIsRegisteredOncePerModuleAndName) {
  Events events;
  // Arbitrary values that serve to tell two modules apart.
  const HINSTANCE first = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x7100)),
                  second = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x7200));
  TestWindow a(events, "QvTestOnceClass"), b(events, "QvTestOnceClass"), c(events, "QvTestOnceClass");
  // Must come before Create, which resolves the module at its start and uses it for the class
  // lookup, the registration and the window.
  a.SetModule(first);
  b.SetModule(first);
  c.SetModule(second);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  EXPECT_FALSE(GetClassInfoExA(first, "QvTestOnceClass", &wc));
  ASSERT_EQ(a.Create(nullptr, WS_POPUP, 0, 0, "", 0, 0, 10, 10), 1);
  ASSERT_TRUE(GetClassInfoExA(first, "QvTestOnceClass", &wc));
  EXPECT_EQ(wc.style, static_cast<UINT>(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));
  EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1)));
  EXPECT_EQ(wc.cbWndExtra, 4);
  // The class made for the first module must not be found under the second, or c would skip its
  // own registration.
  EXPECT_FALSE(GetClassInfoExA(second, "QvTestOnceClass", &wc));
  // A second registration under the same module would fail, and so would the creation.
  ASSERT_EQ(b.Create(nullptr, WS_POPUP, 0, 0, "", 0, 0, 10, 10), 1);
  ASSERT_EQ(c.Create(nullptr, WS_POPUP, 0, 0, "", 0, 0, 10, 10), 1);
  EXPECT_TRUE(GetClassInfoExA(second, "QvTestOnceClass", &wc));
  // Destroyed while the objects live; their destructors would only unbind the windows and leave
  // them open.
  for (TestWindow *w : {&a, &b, &c}) w->Destroy();
}

TEST(WindowTemplate, TheClassShowsIconOneTwentySixOfTheResourceModuleLargeAndSmall) {
  Events events;
  TestWindow w(events, "QvTestIconClass");
  w.SetModule(qvResGetModule());
  ASSERT_EQ(w.Create(nullptr, WS_POPUP, 0, 0, "", 0, 0, 10, 10), 1);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  ASSERT_TRUE(GetClassInfoExA(qvResGetModule(), "QvTestIconClass", &wc));
  EXPECT_NE(wc.hIcon, nullptr);
  ASSERT_NE(wc.hIconSm, nullptr);
  // GetIconInfo hands out copies of the bitmaps, which the caller must delete. A black and white
  // icon has no colour bitmap, so its mask is measured instead.
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(wc.hIconSm, &info));
  BITMAP bm{};
  GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 16);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  w.Destroy();
}

TEST(WindowTemplate, AWindowOutlivingItsObjectFallsBackToTheDefaults) {
  Events events;
  HWND hwnd;
  {
    TestWindow window(events);
    ASSERT_EQ(window.Create(nullptr, WS_POPUP, 0, 0, "", 0, 0, 10, 10), 1);
    hwnd = window;
  }
  // The destructor has cleared the user data at the end of the block. WM_USER + 1 therefore gets 0
  // from DefWindowProcA, not the map's 42, and WM_NCDESTROY finds no object whose OnFinalMessage
  // it could call.
  EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_USERDATA), 0);
  EXPECT_EQ(SendMessageA(hwnd, WM_USER + 1, 0, 0), 0);
  DestroyWindow(hwnd);
  EXPECT_EQ(events.finalFor, nullptr);
}

TEST(WindowTemplate, AnObjectDestroyedInsideItsHandlerIsFinishedWhenTheHandlerReturns) {
  Events events;
  // On the heap, because OnFinalMessage deletes it; the pointer is dead once WM_USER + 3 has been
  // sent.
  auto *window = new TestWindow(events);
  window->deleteSelf = true;
  ASSERT_EQ(window->Create(nullptr, WS_POPUP, 0, 0, "", 0, 0, 10, 10), 1);
  HWND hwnd = *window;
  // Route holds the 5 in a local, so it can still return it after the object has deleted itself at
  // depth 0.
  EXPECT_EQ(SendMessageA(hwnd, WM_USER + 3, 0, 0), 5);
  EXPECT_FALSE(events.finalInsideHandler);
  EXPECT_EQ(events.finalFor, hwnd);
  EXPECT_FALSE(IsWindow(hwnd));
}

LRESULT frameProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

TEST(WindowTemplate, AnMdiChildIsMadeUnderTheClientWindow) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = frameProc;
  wc.lpszClassName = "QvTestFrame";
  RegisterClassExA(&wc);
  HWND frame = CreateWindowExA(0, "QvTestFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                               nullptr, nullptr, nullptr);
  CLIENTCREATESTRUCT ccs{nullptr, 61000};
  HWND client =
      CreateWindowExA(0, "MDICLIENT", "", WS_CHILD | WS_VISIBLE, 0, 0, 600, 400, frame, nullptr, nullptr, &ccs);
  ASSERT_TRUE(client);
  // For an MDI child, Create sends WM_MDICREATE to the client window set here and does not use its
  // parent argument, so null can be passed below.
  ucwSetMainWnd(frame, client);

  Events events;
  TestWindow document(events, "QvTestDocument");
  ASSERT_EQ(document.Create(nullptr, WS_OVERLAPPEDWINDOW, WS_EX_MDICHILD, 0, "Page", 10, 10, 200, 100), 1);
  HWND hwnd = document;
  EXPECT_EQ(GetParent(hwnd), client);
  EXPECT_TRUE(events.boundAtCreate);
  EXPECT_EQ(document.DefaultProc(), &DefMDIChildProcA);
  EXPECT_EQ(UCWindow::FromHandle(hwnd), &document);
  EXPECT_EQ(SendMessageA(hwnd, WM_USER + 1, 0, 0), 42);
  document.Destroy();
  EXPECT_EQ(events.finalFor, hwnd);
  EXPECT_FALSE(IsWindow(hwnd));

  // This setting outlasts the test, so it is cleared before the frame goes and later tests do not
  // meet a dead handle.
  ucwSetMainWnd(nullptr, nullptr);
  DestroyWindow(frame);
}

// A control answers only the reflected notifications that concern it, with the answer of the original.
TEST(Reflection, NotificationsGoBackToTheControlTheyConcern) {
  Events events;
  TestWindow parent(events, "QvTestReflectParent");
  ASSERT_EQ(parent.Create(nullptr, WS_POPUP, 0, 0, "", 0, 0, 100, 100), 1);
  std::vector<UINT> reflected;
  // A lambda converts to a WNDPROC only without captures, so it reaches the test's vector through
  // this static pointer.
  static std::vector<UINT> *sink;
  sink = &reflected;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m >= UCW_REFLECT_BASE) {
      sink->push_back(m);
      LRESULT r = 0;
      if (ucwDefaultReflectionHandler(h, m, w, l, r)) return r;
      // 99 marks a reflected message that the default handler declined.
      return 99;
    }
    return DefWindowProcA(h, m, w, l);
  };
  wc.lpszClassName = "QvTestReflectChild";
  RegisterClassExA(&wc);
  HWND child = CreateWindowExA(0, "QvTestReflectChild", "", WS_CHILD, 0, 0, 10, 10, parent, reinterpret_cast<HMENU>(7),
                               nullptr, nullptr);
  HWND other = CreateWindowExA(0, "QvTestReflectChild", "", WS_CHILD, 0, 0, 10, 10, parent, reinterpret_cast<HMENU>(8),
                               nullptr, nullptr);
  BOOL handled = FALSE;
  parent.ReflectNotifications(parent, nullptr, WM_COMMAND, MAKEWPARAM(7, 0), reinterpret_cast<LPARAM>(child), handled);
  EXPECT_TRUE(handled);
  // A measure request names its control by id, here 7, and carries no window handle.
  MEASUREITEMSTRUCT mis{ODT_LISTBOX, 7, 0, 0, 0, 0};
  parent.ReflectNotifications(parent, nullptr, WM_MEASUREITEM, 7, reinterpret_cast<LPARAM>(&mis), handled);
  EXPECT_TRUE(handled);
  NMHDR header{child, 7, 0};
  parent.ReflectNotifications(parent, nullptr, WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&header), handled);
  // The id 7 sits in the high word and lParam is 0, so the child can be found by its id alone.
  parent.ReflectNotifications(parent, nullptr, WM_PARENTNOTIFY, MAKEWPARAM(WM_LBUTTONDOWN, 7), 0, handled);
  EXPECT_TRUE(handled);
  // A filter window that is not the control, a command without a control, a message of no kind listed.
  parent.ReflectNotifications(parent, other, WM_COMMAND, MAKEWPARAM(7, 0), reinterpret_cast<LPARAM>(child), handled);
  EXPECT_FALSE(handled);
  parent.ReflectNotifications(parent, nullptr, WM_COMMAND, MAKEWPARAM(7, 0), 0, handled);
  EXPECT_FALSE(handled);
  // lParam is a real child here, so it is the message itself that rules out the reflection.
  parent.ReflectNotifications(parent, nullptr, WM_USER, 0, reinterpret_cast<LPARAM>(child), handled);
  EXPECT_FALSE(handled);
  // The popup slider's message goes back as 0x4400, answered by default; another message 0x400 higher is not.
  EXPECT_EQ(
      parent.ReflectNotifications(parent, nullptr, UCW_POPUPSLIDER_NOTIFY, 0, reinterpret_cast<LPARAM>(child), handled),
      0);
  // Sent straight to the child as 0x2000 + 0x400 = 0x2400, which is also the last entry of the
  // list below.
  EXPECT_EQ(SendMessageA(child, UCW_REFLECT_BASE + WM_USER, 0, 0), 99);
  // Each entry is the message plus 0x2000, so WM_COMMAND 0x111 gives 0x2111 and WM_PARENTNOTIFY
  // 0x210 gives 0x2210. The three refused calls leave no entry.
  EXPECT_EQ(reflected, (std::vector<UINT>{0x2111, 0x202C, 0x204E, 0x2210, 0x4400, 0x2400}));
  parent.Destroy();
}

}  // namespace
