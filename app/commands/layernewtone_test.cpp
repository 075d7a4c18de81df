#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/commands/commandfactory.h"
#include "app/commands/layernewcommands.h"
#include "app/commands/testsupport/commandtestapp.h"
#include "app/commands/testsupport/layerpage.h"
#include "app/commands/testsupport/programtexts.h"
#include "app/history/doitem.h"
#include "core/layers/qvlayerkind.h"
#include "core/tones/qvtonelayer.h"
#include "platform/win/dialog/windialog.h"

namespace {

// A page with a selection whose fill is logged instead of painted.
class ToneCommand : public CCommandLayerToneLayerNew {
 public:
  ToneCommand() : CCommandLayerToneLayerNew(40551) {}
  QVLayer *filled = nullptr;
  int selection = 1;

 protected:
  int HasSelection(const Target &) override { return selection; }
  int FillSelection(const Target &, QVLayer *layer, UCRect &changed) override {
    filled = layer;
    changed = UCRect(0, 0, 4, 4);
    return 1;
  }
};

void AnswerTone(int ok, int merge) {
  winDriverOnDialog("#926", [=](HWND d) {
    CheckDlgButton(d, 2277, merge ? BST_CHECKED : BST_UNCHECKED);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(2277, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, 2277)));
    PostMessageA(d, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
  });
}

QVToneLayer *AddTone(LayerPage &p, double line) {
  QVTone tone;
  tone.SetLine(line);
  QVLayer *l = p.handler->CreateToneLayer(p.window.GetPageView(), tone, nullptr, nullptr, 0, 1, 1);
  p.page->InsertLayer(l, -1, 0);
  return dynamic_cast<QVToneLayer *>(l);
}

TEST(LayerNewTone, CancelInsertAndJoin) {
  struct Case {
    const char *what;
    int ok, merge, selection, equalLayer;
    int added;  // layers in the page afterwards beyond those before: a tone layer holds its ruler
    int joined;
  } cases[] = {
      {"cancelled: the preview goes", 0, 1, 1, 1, 0, 0},
      {"no equal tone: a new layer", 1, 1, 1, 0, 2, 0},
      {"equal tone, joined", 1, 1, 1, 1, 0, 1},
      {"equal tone, joining off", 1, 0, 1, 1, 2, 0},
      {"equal tone, no selection", 1, 1, 0, 1, 2, 0},
  };
  AddProgramTexts();
  CommandTestApp app;
  app.Run([&](CommandTestApp &) {
    for (const Case &c : cases) {
      LayerPage p;
      QVToneLayer *equal = c.equalLayer ? AddTone(p, 60.0) : nullptr;
      AddTone(p, 85.0);  // above it, another tone
      const int count = p.Layers().GetCount(), steps = p.History().GetCount();
      ToneCommand command;
      command.selection = c.selection;
      AnswerTone(c.ok, c.merge);
      const COMMAND_CONTEXT context = p.Context();
      EXPECT_EQ(command.Execute(&context), COMMAND_DONE) << c.what;
      winDriverClearDialogScripts();
      EXPECT_EQ(p.handler->GetPreviewLayer(), nullptr) << c.what;
      EXPECT_EQ(p.Layers().GetCount(), count + c.added) << c.what;
      EXPECT_EQ(command.filled, c.joined ? equal : nullptr) << c.what;
      if (!c.ok) {
        EXPECT_EQ(p.History().GetCount(), steps) << c.what;
        continue;
      }
      EXPECT_EQ(p.History().GetCount(), steps + 1) << c.what;
      if (c.added) {
        auto *group = dynamic_cast<CDoItemMulti *>(p.History().GetItem(p.History().GetCount() - 1));
        ASSERT_NE(group, nullptr) << c.what;
        UCString name;
        name.LoadStringA(5251);
        EXPECT_STREQ(group->GetName().GetStr(), name.GetStr()) << c.what;
        EXPECT_EQ(p.Layers().GetCurrentLayer()->GetLayerType(), QVKIND_TONE) << c.what;
        p.History().Undo(nullptr, 0);
        EXPECT_EQ(p.Layers().GetCount(), count) << c.what;
      }
    }
  });
}

TEST(LayerNewTone, WithoutAPageNothingHappens) {
  CommandTestApp app;
  app.Run([&](CommandTestApp &) {
    std::unique_ptr<CCommandBase> command(CreateCommand(40551));
    ASSERT_NE(dynamic_cast<CCommandLayerToneLayerNew *>(command.get()), nullptr);
    const COMMAND_CONTEXT none{nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(command->Execute(&none), COMMAND_FAILED);
    EXPECT_EQ(command->GetState(&none), APPCMD_DISABLED);
  });
}

}  // namespace
