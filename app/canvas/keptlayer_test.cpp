#include "app/canvas/keptlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/canvas/filtercontrol.h"
#include "app/canvas/pageresizecontrol.h"
#include "app/canvas/rulercontrol.h"
#include "app/canvas/textframecontrol.h"
#include "app/canvas/vanishcontrol.h"
#include "app/history/doitem.h"
#include "app/history/doitemlayer.h"
#include "app/history/domanager.h"
#include "app/shell/testsupport/apphost.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagedlgdata.h"
#include "app/windows/pagewindow.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerfunction.h"
#include "core/frames/qvrulervanish.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/plugins/qvfilter.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/testsupport/pumploop.h"
#include "platform/win/windriver.h"

namespace keptlayer_test {

namespace {

TEST(KeptLayer, IsHandedOutOnlyWhileThePageHoldsThatVeryLayer) {
  QVTestMain main;
  QVPageDocument page;
  qvTestGeometry(page, 300, 400);
  QVLayer *layer = qvAddLayer(page, QVKIND_RASTER_V3);
  CKeptLayer kept(layer);
  EXPECT_EQ(kept.Get(&page), layer);
  EXPECT_EQ(kept.Get(nullptr), nullptr);
  // Out of the list but alive, as in the history: gone; back in: there again.
  page.GetLayerArray()->SimpleDelete(layer, 0);
  EXPECT_EQ(kept.Get(&page), nullptr);
  EXPECT_TRUE(kept.IsGone(&page));
  page.GetLayerArray()->SimpleInsert(layer, -1);
  EXPECT_EQ(kept.Get(&page), layer);
  // Another layer now at the kept address is not the kept layer.
  const int32_t id = layer->GetLayerID();
  layer->SetLayerID(id + 1);
  EXPECT_EQ(kept.Get(&page), nullptr);
  layer->SetLayerID(id);
  kept.Clear();
  EXPECT_FALSE(kept.IsGone(&page));
  EXPECT_EQ(kept.Get(&page), nullptr);
}

// ---- the controls over a page whose layer leaves it, driven as a person would

constexpr int kDeleteQuietly = 40522;
constexpr int kUndo = 40100, kRedo = 40101;
constexpr int kRevert = 40014;
constexpr int kTypeChange = 40505, kRasterize = 40506, kMergeLower = 40508;
constexpr int kRulerCut = 40600;
constexpr int kReleaseFolder = 40504;
// The ruler kind-change dialog and its box that keeps the ruler layer beside the drawing.
constexpr const char *kRulerChangeDialog = "#516";
constexpr int kLeaveRulerLayer = 1015;

struct Page {
  CBaseApp &app;
  CPageWindowObject *window;
  CPageDocHandler *handler;
  CPageEditView *view;
  QVPageDocument *page;
  // A revert puts another handler and page under the same window.
  void Reread() {
    handler = window->GetPageDocHandler();
    page = handler ? handler->GetPageDocument() : nullptr;
  }
};

// How a bound layer leaves the page; the layer is the current one. A cut takes only the rulers out of it.
struct Way {
  const char *name;
  std::function<void(Page &, QVLayer *)> leave;
  bool rulersOnly = false;
  // The view goes with the window, and its controls with it.
  bool closes = false;
};

// A control bound to a new layer it answers; bound tells whether it still refers to that layer. Below it
// lies a layer the view does not bind the control to again. The ways named in kept do not take that kind
// of layer off the page: a ruler layer is kept when rasterized, a text or a panel frame folder does not
// merge with a raster layer, only rulers are cut and change kind into a drawing, only folders are released.
struct Binding {
  const char *name;
  std::function<QVLayer *(Page &)> bind;
  std::function<bool(Page &, const QVLayer *)> bound;
  std::vector<std::string> kept;
};

void Dispatch(Page &p, int id) {
  const int result = p.app.DispatchCommand(id);
  if (result != 1) ADD_FAILURE() << "command " << id << " answered " << result;
}

const Way kWays[] = {
    {"deleted", [](Page &p, QVLayer *) { Dispatch(p, kDeleteQuietly); }},
    {"its creation undone",
     [](Page &p, QVLayer *l) {
       p.handler->GetDoManager()->AddItem(CDoItemRestoreLayer::CreateAdded(p.handler, l, nullptr));
       Dispatch(p, kUndo);
     }},
    {"its creation undone and forgotten",
     [](Page &p, QVLayer *l) {
       p.handler->GetDoManager()->AddItem(CDoItemRestoreLayer::CreateAdded(p.handler, l, nullptr));
       Dispatch(p, kUndo);
       // The next step drops the undone one, and the layer with it.
       p.handler->GetDoManager()->AddItem(new CDoItemDummy(p.handler));
     }},
    {"its deletion redone",
     [](Page &p, QVLayer *) {
       Dispatch(p, kDeleteQuietly);
       Dispatch(p, kUndo);
       Dispatch(p, kRedo);
     }},
    {"merged into the layer below", [](Page &p, QVLayer *) { Dispatch(p, kMergeLower); }},
    {"rasterized",
     [](Page &p, QVLayer *) {
       // Without keeping the source.
       winDriverAnswerMessageBox("", IDNO);
       Dispatch(p, kRasterize);
       winDriverClearMessageBoxes();
     }},
    {"changed in kind",
     [](Page &p, QVLayer *) {
       // Into a drawing, without keeping the ruler layer beside it.
       winDriverOnDialog(kRulerChangeDialog, [](HWND d) {
         CheckDlgButton(d, kLeaveRulerLayer, BST_UNCHECKED);
         PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
       });
       Dispatch(p, kTypeChange);
     }},
    {"cut to the clipboard",
     [](Page &p, QVLayer *l) {
       dynamic_cast<QVRulerFunction *>(l)->SetSelectAll(1);
       Dispatch(p, kRulerCut);
     },
     true},
    {"released as a folder", [](Page &p, QVLayer *) { Dispatch(p, kReleaseFolder); }},
    {"closed with its window", [](Page &p, QVLayer *) { p.window->DeleteWindow(); }, false, true},
    {"reverted with its page",
     [](Page &p, QVLayer *) {
       p.page->PushModify();
       winDriverAnswerMessageBox("", IDYES);
       Dispatch(p, kRevert);
       winDriverClearMessageBoxes();
       p.Reread();
     }},
};

// A page window on a page saved to path, so that the page can be reverted.
CPageWindowObject *OpenSavedPage(const std::string &path) {
  {
    QVPageDocument page;
    NEWPAGEINFO info;
    info.pageInfo.SetBaseResolution(600);
    info.pageInfo.SetUnit(0);
    info.pageInfo.SetPageSize(UCLength(300, 0, 600), UCLength(400, 0, 600));
    page.OnNewDocument(&info);
    UCFilePath file(path.c_str());
    EXPECT_EQ(page.OnSaveDocument(&file), 1);
  }
  auto *w = new CPageWindowObject;
  EXPECT_EQ(w->OpenPage(UCFilePath(path.c_str())), 1);
  return w;
}

// The current layer and the only one selected, as a click on its row leaves it.
QVLayer *MakeCurrent(Page &p, QVLayer *l) {
  QVLayerArray &layers = *p.page->GetLayerArray();
  for (int i = 0; i < layers.GetCount(); ++i) layers.GetLayer(i)->Select(layers.GetLayer(i) == l);
  layers.SetCurrentLayer(l, 0, 1);
  p.view->UpdateLayerControls(1);
  return l;
}

QVLayer *RulerLayer(Page &p) {
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  qvAddLayer(*p.page, QVKIND_RULER, 8, "below");
  return qvAddLayer(*p.page, QVKIND_RULER, 8, "rulers");
}

template <class Control>
Control *Slot(Page &p, int slot) {
  return static_cast<Control *>(p.view->GetControlLayer(slot));
}

const Binding kBindings[] = {
    {"text-frame control on a text",
     [](Page &p) {
       qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "below");
       QVLayer *l = qvAddLayer(*p.page, QVKIND_TEXT, 8, "text");
       return MakeCurrent(p, l);
     },
     [](Page &p, const QVLayer *l) {
       auto *c = Slot<CTextFrameControl>(p, PAGEVIEW_CONTROL_TEXT_FRAME);
       return c->GetBoundTextLayer() == l || c->GetBalloon() == l;
     },
     {"merged into the layer below", "changed in kind", "cut to the clipboard", "released as a folder"}},
    {"text-frame control on a balloon",
     [](Page &p) {
       qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "below");
       auto *b = new QVTextFrameV4Layer;
       b->SetLayerID(QVLayer::NextLayerID());
       b->SetPageDocument(p.page);
       b->Create("balloon", 1, 0);
       const UCPointD box[4] = {{1600, 1600}, {1600, 4800}, {4000, 4800}, {4000, 1600}};
       b->AddRuler(box, 4, 1, UCLength(0.5, 2, 600), 0);
       b->GetFrameTextLayer()->SetString("abc");
       p.page->GetLayerArray()->SimpleInsert(b, -1);
       return MakeCurrent(p, b);
     },
     [](Page &p, const QVLayer *l) {
       auto *c = Slot<CTextFrameControl>(p, PAGEVIEW_CONTROL_TEXT_FRAME);
       return c->GetBalloon() == l;
     },
     {"merged into the layer below", "changed in kind", "cut to the clipboard", "released as a folder"}},
    {"ruler control on a ruler",
     [](Page &p) {
       QVLayer *l = RulerLayer(p);
       const UCPointD line[2] = {{100 * 16, 100 * 16}, {250 * 16, 180 * 16}};
       dynamic_cast<QVRulerFunction *>(l)->AddRuler(line, 2, 0, UCLength(1, 2, 600), 0);
       p.view->SetShowRulerControl(1, 1);
       MakeCurrent(p, l);
       p.view->NotifyRulerControls();
       return l;
     },
     [](Page &p, const QVLayer *l) {
       auto *m = Slot<CRulerControlMng>(p, PAGEVIEW_CONTROL_RULER_MANAGER);
       for (int i = 0; i < m->GetControlCount(); ++i)
         for (int k = 0; k < m->GetControl(i)->GetItems().GetSize(); ++k)
           if (m->GetControl(i)->GetItems()[k].layer == l) return true;
       return false;
     },
     {"rasterized", "released as a folder"}},
    {"vanishing-point control on a perspective ruler",
     [](Page &p) {
       QVLayer *l = RulerLayer(p);
       QVRulerObject *made = QVRuler::CreateRulerObject(QVRulerVanishV3::kType);
       auto *ruler = dynamic_cast<QVRulerVanishV3 *>(dynamic_cast<QVRulerFunction *>(l)->AddRulerObject(made));
       MakeCurrent(p, l);
       Slot<CVanishControl>(p, PAGEVIEW_CONTROL_VANISH)->SetVanishRuler(l, ruler, -1, nullptr);
       p.view->SetViewFlag(7, 1, 1);
       return l;
     },
     [](Page &p, const QVLayer *l) {
       auto *c = Slot<CVanishControl>(p, PAGEVIEW_CONTROL_VANISH);
       return c->GetRulerLayer() == l || c->GetRuler() != nullptr;
     },
     {"rasterized", "released as a folder"}},
    {"frame-area control on a panel frame folder",
     [](Page &p) {
       qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "below");
       QVLayer *l = qvAddLayer(*p.page, QVKIND_FRAME_FOLDER, 8, "panel");
       if (auto *b = dynamic_cast<QVBitmapLayer *>(l)) b->SetFrameArea(UCRect(40, 40, 260, 300));
       MakeCurrent(p, l);
       Slot<CPageResizeControl>(p, PAGEVIEW_CONTROL_PAGE_RESIZE)->SetTarget(p.page, l);
       p.view->SetViewFlag(4, 1, 1);
       return l;
     },
     [](Page &p, const QVLayer *l) {
       return Slot<CPageResizeControl>(p, PAGEVIEW_CONTROL_PAGE_RESIZE)->GetTarget() == l;
     },
     {"merged into the layer below", "changed in kind", "cut to the clipboard"}},
    {"filter control on a filter's preview",
     [](Page &p) {
       QVLayer *source = qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "source");
       QVLayer *preview = qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "preview");
       QVFilter *filter = QVFilter::CreateFilter(QVFILTER_SPEED_LINE);
       dynamic_cast<QVBitmapLayer *>(preview)->SetFilter(filter);
       filter->Initialize(dynamic_cast<QVBitmapLayer *>(preview), dynamic_cast<QVBitmapLayer *>(source), nullptr,
                          UCRect(0, 0, 300, 400), 600, nullptr, 0);
       MakeCurrent(p, preview);
       auto *c = Slot<CFilterControl>(p, PAGEVIEW_CONTROL_FILTER);
       c->SetHandleCount(1);
       c->SetHandlePoint(0, UCPoint(150, 200));
       c->SetFilter(filter);
       p.view->SetViewFlag(0, 1, 1);
       return preview;
     },
     [](Page &p, const QVLayer *) { return Slot<CFilterControl>(p, PAGEVIEW_CONTROL_FILTER)->GetFilter() != nullptr; },
     {"rasterized", "changed in kind", "cut to the clipboard", "released as a folder"}},
};

// Takes in what the input queued, without waiting for anything more.
void Drain() {
  QvPumpUntil([] { return true; });
}

// A move, a hover, a press with a drag, a release and an arrow key over the middle of the page view.
void PointerAndKeysOver(CPageEditView *view) {
  HWND hwnd = *view;
  RECT client{};
  GetClientRect(hwnd, &client);
  POINT at{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
  ClientToScreen(hwnd, &at);
  const POINT near{at.x + 6, at.y + 4};
  winInjectMouseMove(at);
  Drain();
  winInjectMouseMove(near);
  Drain();
  winInjectMouseButton(VK_LBUTTON, true, near);
  winInjectMouseMove(at);
  winInjectMouseButton(VK_LBUTTON, false, at);
  Drain();
  winInjectKey(VK_LEFT, true);
  winInjectKey(VK_LEFT, false);
  Drain();
}

TEST(ControlsLetGo, ALayerThatLeavesThePageIsNoLongerTouchedByTheControlBoundToIt) {
  for (const Binding &b : kBindings) {
    for (const Way &w : kWays) {
      if (std::find(b.kept.begin(), b.kept.end(), w.name) != b.kept.end()) continue;
      const std::string what = std::string(b.name) + ", the layer " + w.name;
      ShellHome home;
      HostApp app;
      bool ran = false;
      app.body = [&](HostApp &a) {
        CPageWindowObject *window = OpenSavedPage(home.Tmp() + "/page.qpg");
        struct Close {
          CPageWindowObject *w;
          ~Close() {
            if (w) w->DeleteWindow();
          }
        } close{window};
        Page p{a, window, window->GetPageDocHandler(), window->GetPageView(), window->GetPageDocHandler()->GetPageDocument()};
        ASSERT_TRUE(p.view && p.page) << what;
        QVLayer *layer = b.bind(p);
        ASSERT_TRUE(b.bound(p, layer)) << what;
        const int32_t id = layer->GetLayerID();
        // The new layer a merge or rasterize asks about is taken as offered.
        winDriverAnswerDialog("#314", IDOK);
        w.leave(p, layer);
        winDriverClearDialogScripts();
        if (w.closes) {
          close.w = nullptr;
          Drain();
          ran = true;
          return;
        }
        if (w.rulersOnly)
          ASSERT_EQ(dynamic_cast<QVRulerFunction *>(layer)->GetRulerCount(), 0) << what << ": a ruler stayed";
        else
          ASSERT_FALSE(IsLayerOfPage(p.page, layer) && layer->GetLayerID() == id) << what << ": it stayed";
        PointerAndKeysOver(p.view);
        EXPECT_FALSE(b.bound(p, layer)) << what;
        // The program still answers and the page can be drawn.
        EXPECT_NE(a.QueryCommandState(kUndo), 0) << what;
        p.view->Update(PAGEVIEW_UPDATE_ALL, nullptr);
        Drain();
        ran = true;
      };
      ASSERT_EQ(RunApplication(app), 0) << what;
      EXPECT_TRUE(ran) << what;
    }
  }
}

}  // namespace

}  // namespace keptlayer_test
