// An application that is not run, for the tests of palettes and commands: a frame of its own as main
// window, three tools, a settings store and the events it fired.
#pragma once

#include <utility>
#include <vector>

#include "app/shell/baseapp.h"
#include "app/shell/paletteobjects.h"
#include "app/shell/toolmanager.h"
#include "app/shell/userenvironment.h"
#include "app/shell/apppreference.h"
#include "common/window/ucwenv.h"

inline constexpr uint32_t kPen = 0x50454E20u;   // 'PEN '
inline constexpr uint32_t kHand = 0x48414E44u;  // 'HAND'
inline constexpr uint32_t kZoom = 0x5A4F4F4Du;  // 'ZOOM'

// An application that is not run: a frame of its own as main window, the palettes on it, a settings
// store in a home of its own.
class PaletteApp : public CBaseApp {
 public:
  using CBaseApp::commandTable;
  using CBaseApp::preferences;
  PaletteApp() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "QvPaletteTestFrame";
    RegisterClassExA(&wc);
    frame = CreateWindowExA(0, "QvPaletteTestFrame", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_SYSMENU, 0, 0, 900,
                            700, nullptr, nullptr, nullptr, nullptr);
    ucwSetMainWnd(frame, nullptr);
    userEnvironment = new CUserEnvironment;
    userEnvironment->Init(CUserEnvironment::INIT_PREFERENCE);
    toolManager = new CToolManager;
    for (uint32_t kind : {kPen, kHand, kZoom}) toolManager->AddTool(new CTool(kind, 0));
    toolManager->SelectTool(toolManager->FindTool(kPen));
    AddEventHandler(&events);
  }
  ~PaletteApp() override {
    RemoveEventHandler(&events);
    for (int i = 0; i < palettes.GetSize(); ++i) delete palettes[i];
    palettes.SetSize(0);
    delete toolManager;
    toolManager = nullptr;
    delete userEnvironment;
    userEnvironment = nullptr;
    ucwSetMainWnd(nullptr, nullptr);
    DestroyWindow(frame);
  }
  template <class Object>
  CPaletteWindow *Add(RECT r, bool shown = true) {
    auto *p = new Object;
    p->Create(frame, &r);
    ShowWindow(*p, shown ? SW_SHOWNOACTIVATE : SW_HIDE);
    AddPalette(p);
    return p;
  }
  void AddAll() {
    Add<CToolPaletteObject>({0, 0, 80, 400});
    Add<CToolOptionPaletteObject>({100, 0, 300, 200});
    Add<CLayerPaletteObject>({300, 0, 500, 300});
    Add<CNavigatorObject>({500, 0, 700, 200}, false);
    Add<CPropertyPaletteObject>({100, 300, 300, 500});
    Add<CHistoryPaletteObject>({300, 300, 500, 500}, false);
    Add<CMaterialPaletteObject>({500, 300, 800, 600});
    Add<CColorPaletteObject>({0, 500, 200, 650});
  }
  std::vector<int> Visibility() {
    std::vector<int> v;
    for (int i = 0; i < palettes.GetSize(); ++i) v.push_back(IsWindowVisible(*palettes[i]) ? 1 : 0);
    return v;
  }
  struct Events : CEventHandler {
    std::vector<std::pair<int, intptr_t>> got;
    void OnEvent(int type, intptr_t value, void *) override { got.emplace_back(type, value); }
  } events;
  HWND frame = nullptr;
};

