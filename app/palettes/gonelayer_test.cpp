// The property palette's views that keep a layer beside the page's current one, and what follows them
// (the text input palette), when that layer leaves the page while they show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/propertytextdlg.h"
#include "app/history/doitem.h"
#include "app/history/doitemlayer.h"
#include "app/history/domanager.h"
#include "app/palettes/propertypageviews.h"
#include "app/palettes/propertypalette.h"
#include "app/palettes/propertytextview.h"
#include "app/palettes/propertytoneviews.h"
#include "app/palettes/testsupport/propertypage.h"
#include "app/shell/baseapp.h"
#include "common/path/ucfilepath.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"
#include "platform/win/testsupport/pumploop.h"

namespace palettegonelayer_test {

namespace {

constexpr int kDeleteQuietly = 40522;
constexpr int kUndo = 40100, kRedo = 40101;
constexpr int kRevert = 40014;
constexpr int kMergeLower = 40508;

void Dispatch(int id) {
  const int result = GetApp()->DispatchCommand(id);
  if (result != 1) ADD_FAILURE() << "command " << id << " answered " << result;
}

// How the shown layer leaves the page; it is the current one. After a revert or a close the fixture's
// page and handler are those of the window again (none after a close).
struct Way {
  const char *name;
  std::function<void(PropertyPage &, QVLayer *)> leave;
};

void Reread(PropertyPage &p) {
  p.handler = p.window ? p.window->GetPageDocHandler() : nullptr;
  p.page = p.handler ? p.handler->GetPageDocument() : nullptr;
}

const Way kWays[] = {
    {"deleted", [](PropertyPage &, QVLayer *) { Dispatch(kDeleteQuietly); }},
    {"its creation undone",
     [](PropertyPage &p, QVLayer *l) {
       p.handler->GetDoManager()->AddItem(CDoItemRestoreLayer::CreateAdded(p.handler, l, nullptr));
       // An edit under way is ended and recorded by the first undo, which then takes that record back.
       for (int i = 0; i < 3 && p.page->GetLayerArray()->GetIndex(l) >= 0; ++i) Dispatch(kUndo);
     }},
    {"its creation undone and forgotten",
     [](PropertyPage &p, QVLayer *l) {
       p.handler->GetDoManager()->AddItem(CDoItemRestoreLayer::CreateAdded(p.handler, l, nullptr));
       for (int i = 0; i < 3 && p.page->GetLayerArray()->GetIndex(l) >= 0; ++i) Dispatch(kUndo);
       // The next step drops the undone ones, and the layer with them.
       p.handler->GetDoManager()->AddItem(new CDoItemDummy(p.handler));
     }},
    {"its deletion redone",
     [](PropertyPage &, QVLayer *) {
       Dispatch(kDeleteQuietly);
       Dispatch(kUndo);
       Dispatch(kRedo);
     }},
    {"merged into the layer below",
     [](PropertyPage &, QVLayer *) {
       winDriverAnswerDialog("#314", IDOK);
       Dispatch(kMergeLower);
       winDriverClearDialogScripts();
     }},
    {"reverted with its page",
     [](PropertyPage &p, QVLayer *) {
       p.page->PushModify();
       winDriverAnswerMessageBox("", IDYES);
       Dispatch(kRevert);
       winDriverClearMessageBoxes();
       Reread(p);
     }},
    {"closed with its window",
     [](PropertyPage &p, QVLayer *) {
       p.window->DeleteWindow();
       p.window = nullptr;
       Reread(p);
     }},
};

// A view shown on a new layer; shows tells whether the view still refers to that layer. Below the layer
// lies a raster layer, the one a merge takes it into. The ways in kept do not take the layer off the page.
// poke, when given, is what else reaches the view once the layer is gone.
struct Binding {
  const char *name;
  std::function<QVLayer *(PropertyPage &)> show;
  std::function<bool(PropertyPage &, const QVLayer *)> shows;
  std::vector<std::string> kept;
  std::function<void(PropertyPage &, const std::string &)> poke = nullptr;
};

QVTextLayer *NewText(PropertyPage &p) {
  auto *t = dynamic_cast<QVTextLayer *>(QVLayer::CreateLayer(QVKIND_TEXT, 0, p.page, 0));
  t->Create(600, nullptr);
  t->SetString("abc");
  t->RefreshTextBitmap();
  p.page->InsertLayer(t, -1, 0);
  return t;
}

// The layer current and the only one selected, as a click on its row leaves it.
void Current(PropertyPage &p, QVLayer *l) {
  QVLayerArray &layers = *p.page->GetLayerArray();
  for (int i = 0; i < layers.GetCount(); ++i) layers.GetLayer(i)->Select(layers.GetLayer(i) == l);
  p.MakeCurrent(l);
}

const Binding kBindings[] = {
    {"the text tab editing a text",
     [](PropertyPage &p) -> QVLayer * {
       QVTextLayer *t = NewText(p);
       Current(p, t);
       CPropertyTextView *view = p.palette->GetTextView();
       view->RequestEditing();
       p.palette->Update(0, nullptr);
       if (p.palette->GetCurrentViewKind() != PROPERTY_TEXT) p.palette->SelectViewByKind(PROPERTY_TEXT);
       view->GetEditedTextLayer()->SetString("abcd");
       view->RefreshText(1);
       return t;
     },
     [](PropertyPage &p, const QVLayer *l) {
       CPropertyTextView *view = p.palette->GetTextView();
       return view->IsEditing() && view->GetSourceLayer() == l;
     },
     // Undo while the text is edited is the text's own: the page's steps, its creation among them, wait.
     {"merged into the layer below", "its creation undone", "its creation undone and forgotten"},
     [](PropertyPage &p, const std::string &what) {
       // A character chosen in the text input palette has no text to go into.
       CWPropertyTextDlg *dialog = p.palette->GetTextView()->GetDialog();
       ASSERT_NE(dialog, nullptr) << what;
       EXPECT_NE(dialog->InsertCharacter('x', "Sans"), 0) << what;
     }},
    {"the tone tab on a tone layer",
     [](PropertyPage &p) -> QVLayer * {
       QVLayer *l = p.Add(QVKIND_TONE, 8, "tone");
       Current(p, l);
       EXPECT_EQ(p.Click(PROPERTY_TONE), 1);
       return l;
     },
     [](PropertyPage &p, const QVLayer *l) { return p.palette->GetToneView()->GetLayer() == l; },
     // The tab holds the page in its edit: no command reaches the layers meanwhile.
     {"deleted", "its creation undone", "its creation undone and forgotten", "its deletion redone",
      "merged into the layer below", "reverted with its page"}},
    {"the grid tab on a grid layer",
     [](PropertyPage &p) -> QVLayer * {
       QVLayer *l = p.Add(QVKIND_GRID, 8, "grid");
       Current(p, l);
       EXPECT_EQ(p.Click(PROPERTY_GRID), 1);
       return l;
     },
     [](PropertyPage &p, const QVLayer *l) { return p.palette->GetGridView()->GetLayer() == l; },
     {"deleted", "its creation undone", "its creation undone and forgotten", "its deletion redone",
      "merged into the layer below", "reverted with its page"}},
    {"the ruler tab on a ruler layer",
     [](PropertyPage &p) -> QVLayer * {
       if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
       // A ruler layer among the drawing layers.
       QVLayer *l = p.Add(QVKIND_RULER, 8, "rulers");
       l->SetLayerCategory(1);
       const UCPointD line[2] = {{10 * 16, 10 * 16}, {50 * 16, 30 * 16}};
       dynamic_cast<QVRulerFunction *>(l)->AddRuler(line, 2, 0, UCLength(1, 2, 600), 0);
       Current(p, l);
       EXPECT_EQ(p.Click(PROPERTY_RULER), 1);
       return l;
     },
     [](PropertyPage &p, const QVLayer *l) { return p.palette->GetRulerView(0)->GetTargetLayer() == l; },
     // Merged, its rulers stay in a ruler layer of their own.
     {"merged into the layer below"}},
    {"the material tab previewing a tone",
     [](PropertyPage &p) -> QVLayer * {
       Current(p, p.page->GetLayer(0));
       CPropertyMaterialView &view = *p.palette->GetMaterialView();
       EXPECT_EQ(view.SetPreview(1), 1);
       return view.GetPreviewLayer();
     },
     [](PropertyPage &p, const QVLayer *l) { return l && p.palette->GetMaterialView()->GetPreviewLayer() == l; },
     // The preview holds the program in its tool mode: no command reaches the page meanwhile.
     {"deleted", "its creation undone", "its creation undone and forgotten", "its deletion redone",
      "merged into the layer below", "reverted with its page"},
     [](PropertyPage &p, const std::string &what) {
       // Ending the preview, or pasting its tone, touches nothing of the gone layer.
       CPropertyMaterialView &view = *p.palette->GetMaterialView();
       if (p.window) {
         EXPECT_EQ(view.PasteTone(0), 1) << what;
       } else {
         view.SetPreview(0);
       }
       EXPECT_EQ(view.IsPreview(), 0) << what;
       EXPECT_EQ(p.app.GetModalDepth(), 0) << what;
     }},
};

TEST_F(PropertyTest, AViewShowingALayerThatLeavesThePageLetsGoOfIt) {
  for (const Binding &b : kBindings) {
    for (const Way &w : kWays) {
      if (std::find(b.kept.begin(), b.kept.end(), w.name) != b.kept.end()) continue;
      const std::string what = std::string(b.name) + ", the layer " + w.name;
      Run([&](PropertyPage &p) {
        // Saved, so that it can be reverted.
        UCFilePath file((home.Tmp() + "/page.qpg").c_str());
        ASSERT_EQ(p.page->OnSaveDocument(&file), 1) << what;
        p.Add(QVKIND_RASTER_V3, 8, "below");
        QVLayer *layer = b.show(p);
        ASSERT_TRUE(b.shows(p, layer)) << what;
        const int32_t id = layer->GetLayerID();
        w.leave(p, layer);
        ASSERT_TRUE(!p.page || p.page->GetLayerArray()->GetIndex(layer) < 0 || layer->GetLayerID() != id)
            << what << ": it stayed";
        const int history = p.handler ? p.History() : 0;
        // The palette refreshes as after any change; then the tab is left, which ends its edit.
        p.palette->Update(0, nullptr);
        QvPumpUntil([] { return true; });
        EXPECT_FALSE(b.shows(p, layer)) << what;
        if (b.poke) b.poke(p, what);
        p.palette->SelectViewByKind(PROPERTY_LAYER);
        EXPECT_FALSE(b.shows(p, layer)) << what;
        if (p.handler) {
          EXPECT_EQ(p.History(), history) << what << ": an edit of the gone layer was recorded";
        }
      });
    }
  }
}

}  // namespace

}  // namespace palettegonelayer_test
