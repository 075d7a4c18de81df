/*
 * Runs the tone layer command against dialog "#926" and checks whether it adds a layer or fills
 * the selection in an equal tone already there, and which panel folder the result lands in.
 * ToneCommand replaces the selection query and the fill, so a test decides whether a selection
 * exists and reads from filled which layer was joined. AddTone and AddPanel build the page first,
 * AnswerTone registers the dialog script, and only then does Execute run. The last test uses the
 * factory's own command with no page at all.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/commands/commandfactory.h"
#include "app/commands/layernewcommands.h"
#include "app/commands/testsupport/commandtestapp.h"
#include "app/commands/testsupport/layerpage.h"
#include "app/commands/testsupport/programtexts.h"
#include "app/history/doitem.h"
#include "app/view/selectarea.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/tones/qvtonelayer.h"
#include "platform/win/dialog/windialog.h"

namespace {

// A page with a selection whose fill is logged instead of painted.
class ToneCommand : public CCommandLayerToneLayerNew {
 public:
  ToneCommand() : CCommandLayerToneLayerNew(40551) {}
  QVLayer *filled = nullptr;
  // Nonzero by default; the panel test relies on this and only sets the rectangle of the real
  // selection.
  int selection = 1;

 protected:
  int HasSelection(const Target &) override { return selection; }
  // Reports success and a small changed rectangle, so the command goes on as it would after
  // painting. When no layer is joined this is not called and filled stays null.
  int FillSelection(const Target &, QVLayer *layer, UCRect &changed) override {
    filled = layer;
    changed = UCRect(0, 0, 4, 4);
    return 1;
  }
};

void AnswerTone(int ok, int merge) {
  winDriverOnDialog("#926", [=](HWND d) {
    CheckDlgButton(d, 2277, merge ? BST_CHECKED : BST_UNCHECKED);
    // CheckDlgButton changes the box but sends no notification, so the click is sent by hand for
    // the dialog to take notice of the new state.
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(2277, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, 2277)));
    PostMessageA(d, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
  });
}

// The tones differ only in their line value, which is what decides here whether two of them are
// equal.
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
    // Joining needs all four to be nonzero: the dialog accepted, merging ticked, a selection and
    // an equal tone. Each other row switches one of them off.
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
      // AnswerTone leaves the tone settings alone, and 60.0 is the line the dialog then ends with,
      // so this layer counts as equal and the one of 85.0 does not.
      QVToneLayer *equal = c.equalLayer ? AddTone(p, 60.0) : nullptr;
      AddTone(p, 85.0);  // above it, another tone
      const int count = p.Layers().GetCount(), steps = p.History().GetCount();
      ToneCommand command;
      command.selection = c.selection;
      AnswerTone(c.ok, c.merge);
      const COMMAND_CONTEXT context = p.Context();
      // A cancelled dialog also returns COMMAND_DONE, so a cancel can be told only from the page
      // and the history.
      EXPECT_EQ(command.Execute(&context), COMMAND_DONE) << c.what;
      winDriverClearDialogScripts();
      EXPECT_EQ(p.handler->GetPreviewLayer(), nullptr) << c.what;
      EXPECT_EQ(p.Layers().GetCount(), count + c.added) << c.what;
      EXPECT_EQ(command.filled, c.joined ? equal : nullptr) << c.what;
      if (!c.ok) {
        EXPECT_EQ(p.History().GetCount(), steps) << c.what;
        continue;
      }
      // Joining makes one undo step as well, although the fill is only logged here.
      EXPECT_EQ(p.History().GetCount(), steps + 1) << c.what;
      if (c.added) {
        // The tone layer and its ruler are two layers but one group in the history, so a single
        // Undo has to bring the count from count + 2 back to count.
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

// A panel folder over the page rectangle, holding one raster layer.
QVFrameFolderLayer *AddPanel(LayerPage &p, const char *name, const UCRect &panel) {
  // The content goes in before its folder, so it lies directly below it. The test depends on this
  // when it takes the layer at the folder's index minus 1 as the panel's child.
  QVLayer *inside = p.page->CreateNewLayer(0, 0, 8, 600, "inside", QVKIND_RASTER_V3, 1);
  p.page->InsertLayer(inside, -1, 0);
  inside->SetPaletteIndent(1);
  auto *folder = dynamic_cast<QVFrameFolderLayer *>(p.page->CreateNewLayer(0, 0, 8, 600, name, QVKIND_FRAME_FOLDER, 0));
  QVRulerObject *outline = QVRuler::CreateRulerObject(0);
  const UCPoint corners[] = {panel.TopLeft(), UCPoint(panel.right, panel.top), panel.BottomRight(),
                             UCPoint(panel.left, panel.bottom)};
  // The corners run round the rectangle from the top left, each converted from page to layer
  // coordinates, because the outline belongs to the folder.
  for (const UCPoint &c : corners)
    outline->AddVertex(folder->QVRulerFunction::PageToLayer(UCPointD(c.x, c.y)));
  outline->SetClosed(1);
  outline->SetDrawMode(1);
  folder->AddRulerObject(outline);
  folder->RefreshRulerImage();
  // Comes after the outline has been added, since the frame area is derived from it.
  folder->CalcFrameArea();
  p.page->InsertLayer(folder, -1, 0);
  folder->SetPaletteIndent(0);
  // Comes last, when the order and the indents that make the inner layer a child are settled.
  p.Layers().RefreshLowerStatus();
  return folder;
}

// Over a selection the new tone goes into the panel under it, whichever panel the current layer is in,
// and outside every panel into the page: a panel clips what it holds away outside its frame.
TEST(LayerNewTone, OverASelectionTheToneGoesIntoThePanelUnderIt) {
  struct Case {
    const char *what;
    // The panels span x 10 to 140 and 160 to 290. So 180 to 260 lies in the right one, 20 to 100
    // in the left one, and 142 to 158 in the gap between them.
    UCRect selection;
    int panel;  // 0 left, 1 right, -1 none
    int equalIn;  // the panel of an equal tone already there, -1 none
    int joined;
  } cases[] = {
      {"in the other panel", UCRect(180, 50, 260, 150), 1, -1, 0},
      {"in the current layer's panel", UCRect(20, 50, 100, 150), 0, -1, 0},
      {"between the panels", UCRect(142, 50, 158, 150), -1, -1, 0},
      {"an equal tone of the other panel joined", UCRect(180, 50, 260, 150), 1, 1, 1},
      {"an equal tone of the current panel left alone", UCRect(180, 50, 260, 150), 1, 0, 0},
  };
  AddProgramTexts();
  CommandTestApp app;
  app.Run([&](CommandTestApp &) {
    for (const Case &c : cases) {
      LayerPage p;
      QVFrameFolderLayer *panels[2] = {AddPanel(p, "left", UCRect(10, 10, 140, 390)), nullptr};
      // Fetched while the left panel is alone; the pointer stays good when the second panel is
      // added.
      QVLayer *current = p.Layers().GetLayer(p.Layers().GetIndex(panels[0]) - 1);
      panels[1] = AddPanel(p, "right", UCRect(160, 10, 290, 390));
      QVLayer *equal = nullptr;
      if (c.equalIn >= 0) {
        equal = AddTone(p, 60.0);
        // AddTone puts the layer outside the panels, so it is taken out and inserted again at the
        // folder's index with indent 1, which makes it a child of that panel. Delete with 0 leaves
        // the layer alive for this.
        p.Layers().Delete(p.Layers().GetIndex(equal), 0);
        p.page->InsertLayer(equal, p.Layers().GetIndex(panels[c.equalIn]), 0);
        equal->SetPaletteIndent(1);
        p.Layers().RefreshLowerStatus();
      }
      p.Layers().SetCurrentLayer(current, 0, 1);
      // The cases mean something only if the current layer really belongs to the left panel.
      ASSERT_EQ(current->IsFrameChild(), panels[0]) << c.what;
      CSelectArea *selection = p.handler->GetSelectArea();
      selection->SetRect(c.selection, 0);
      selection->SetState(1, 0);
      ToneCommand command;
      AnswerTone(1, 1);
      const COMMAND_CONTEXT context = p.Context();
      EXPECT_EQ(command.Execute(&context), COMMAND_DONE) << c.what;
      winDriverClearDialogScripts();
      QVLayer *const expected = c.panel >= 0 ? panels[c.panel] : nullptr;
      if (c.joined) {
        EXPECT_EQ(command.filled, equal) << c.what;
        continue;
      }
      EXPECT_EQ(command.filled, nullptr) << c.what;
      QVLayer *made = nullptr;
      // The equal tone placed by the test is left out, so what is found is the layer the command
      // made.
      for (int i = 0; i < p.Layers().GetCount(); ++i)
        if (QVLayer *l = p.Layers().GetLayer(i); l->GetLayerType() == QVKIND_TONE && l != equal) made = l;
      ASSERT_NE(made, nullptr) << c.what;
      EXPECT_EQ(made->IsFrameChild(), expected) << c.what;
      if (!expected) {
        EXPECT_EQ(made->GetPaletteIndent(), 0) << c.what;
      }
      EXPECT_EQ(p.Layers().GetCurrentLayer(), made) << c.what;
    }
  });
}

TEST(LayerNewTone, WithoutAPageNothingHappens) {
  CommandTestApp app;
  app.Run([&](CommandTestApp &) {
    // The factory's command is used here because ToneCommand would claim a selection. No dialog
    // script is registered, as the command has to fail before it asks anything.
    std::unique_ptr<CCommandBase> command(CreateCommand(40551));
    ASSERT_NE(dynamic_cast<CCommandLayerToneLayerNew *>(command.get()), nullptr);
    const COMMAND_CONTEXT none{nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(command->Execute(&none), COMMAND_FAILED);
    EXPECT_EQ(command->GetState(&none), APPCMD_DISABLED);
  });
}

}  // namespace
