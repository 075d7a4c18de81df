/*
 * Runs the Ruler menu's commands on pages built in memory and checks the layers, the history steps
 * and the alerts they leave. RulerPage sets up ruler, frame-line and guide layers and runs
 * commands by number; FolderPage adds frame folders with contents for merging and splitting.
 * Rulers are told apart by the x of their first vertex, or compared as stored bytes where undo
 * must be exact. Answers to message boxes and dialogs have to be registered before the command
 * that shows them is executed. The ruler clipboard is shared by all pages, so tests fill or clear
 * it themselves.
 */
#include "app/commands/rulercommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/clipboard.h"
#include "app/commands/commandfactory.h"
#include "app/commands/rulercommanddata.h"
#include "app/commands/testsupport/layerpage.h"
#include "app/history/doitem.h"
#include "app/commands/testsupport/programtexts.h"
#include "app/commands/testsupport/recordbytes.h"
#include "app/shell/testsupport/apphost.h"
#include "app/tools/toolmanager.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedlgdata.h"
#include "app/windows/storydochandler.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvguidelayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvrulerlayer.h"
#include "core/layers/qvrulerops.h"
#include "core/frames/qvrulerguide.h"
#include "core/frames/qvrulervanish.h"
#include "platform/win/dialog/windialog.h"
#include "core/layers/testsupport/qvtestpanel.h"

namespace {

// Ruler geometry is in 1/9600 inch: 16 units are one pixel at 600 dpi.
constexpr double kPx = 16.0;

struct RulerPage : LayerPage {
  explicit RulerPage(int structure = 1) : LayerPage(structure) {
    // Step names and record lines are compared as text further down, so the program's texts must
    // be loaded first.
    AddProgramTexts();
    // Boxes() counts from here; alerts of an earlier page would otherwise be added to this page's.
    winDriverClearMessageBoxes();
  }
  QVLayer *Add(uint32_t kind, const char *name) {
    QVLayer *l = QVLayer::CreateLayer(kind, 0, page, 0);
    // CreateLayer may give no frame-line layer. It is then built directly, and the page and layer
    // ID have to be set by hand before it is inserted.
    if (!l && kind == QVKIND_FRAME_LINE) {
      l = new QVFrameLineLayer;
      l->SetPageDocument(page);
      l->SetLayerID(QVLayer::NextLayerID());
    }
    l->SetName(name);
    page->InsertLayer(l, -1, 0);
    return l;
  }
  // A square ruler of the side in pixels with its top-left corner at x pixels; the first vertex's x tells
  // rulers apart.
  static QVRulerObject *Square(QVLayer *l, double x, int closed, int selected, double side = 20) {
    auto *r = new QVRulerObject(0);
    for (UCPointD v : {UCPointD(x, 10), UCPointD(x + side, 10), UCPointD(x + side, 10 + side), UCPointD(x, 10 + side)})
      r->AddVertex(UCPointD(v.x * kPx, v.y * kPx));
    r->SetClosed(closed);
    r->SetSelectID(selected);
    l->GetRulerData()->AddObject(r);
    return r;
  }
  // A convex panel with a fifth vertex, which separating in parallel and expanding cannot take.
  static QVRulerObject *Pentagon(QVLayer *l, double x, int selected) {
    auto *r = new QVRulerObject(0);
    for (UCPointD v : {UCPointD(x, 10), UCPointD(x + 20, 10), UCPointD(x + 25, 20), UCPointD(x + 20, 30), UCPointD(x, 30)})
      r->AddVertex(UCPointD(v.x * kPx, v.y * kPx));
    r->SetClosed(1);
    r->SetSelectID(selected);
    l->GetRulerData()->AddObject(r);
    return r;
  }
  // Panels by shape: 'g' a square on the page, 'b' a pentagon, 'o' a square off the page's left edge; the
  // first `selected` of them selected.
  static void Panels(QVLayer *l, const char *shapes, int selected, double side = 20) {
    for (int i = 0; shapes[i]; ++i) {
      // Panels stand side + 20 pixels apart: at 10 and 50 for a side of 20, at 10 and 150 for a
      // side of 120. An 'o' in first place with side 20 spans -50 to -30, clear of the page.
      const double x = 10 + (side + 20) * i;
      if (shapes[i] == 'b') Pentagon(l, x, i < selected);
      else Square(l, shapes[i] == 'o' ? -x - side - 20 : x, 1, i < selected, side);
    }
  }
  // The layer's ruler section as the file holds it.
  static QVBytes RulerBytes(QVLayer *l) {
    // Comparing the stored bytes also covers ruler fields that none of the helpers here reads.
    auto ar = qvStoringArchive(4);
    RulersOf(l)->WriteSelf(*ar);
    return qvStoredBytes(*ar);
  }
  static double Top(QVLayer *l) {
    double top = 1e9;
    for (int i = 0; i < QVRulerOps::GetRulerCount(l); ++i)
      top = std::min(top, QVRulerOps::GetRulerObject(l, i)->GetBoundingBox().top);
    return top;
  }
  // Gives the x of vertex 0 in pixels, in list order, so one comparison checks both which rulers
  // are there and how they are ordered.
  static std::vector<double> FirstXs(QVLayer *l) {
    std::vector<double> out;
    for (int i = 0; i < QVRulerOps::GetRulerCount(l); ++i) out.push_back(QVRulerOps::GetRulerObject(l, i)->GetPoint(0).x / kPx);
    return out;
  }
  // Each pair is a position in millimetres and whether that guide is selected.
  QVGuideLayer *Guides(std::vector<std::pair<double, int>> positions) {
    auto *g = static_cast<QVGuideLayer *>(Add(QVKIND_GUIDE, "guides"));
    for (auto [mm, selected] : positions) {
      QVGuideLayer::_tagGUIDEDATA d;
      d.position = UCLength(mm, 2, 0);
      d.orientation = 0;
      d.selected = selected;
      g->AddGuide(d);
    }
    return g;
  }
  void Current(QVLayer *l) { Layers().SetCurrentLayer(l, 1, 1); }
  int32_t State(int32_t id) {
    std::unique_ptr<CCommandBase> c(CreateCommand(id));
    COMMAND_CONTEXT context = Context();
    return c->GetState(&context);
  }
  // Every call makes a new command object, so what one call passes to the next is held by the
  // page, the history or the clipboard, not by the command.
  int32_t Execute(int32_t id, CCommandDataBase *data = nullptr) {
    std::unique_ptr<CCommandBase> c(CreateCommand(id));
    COMMAND_CONTEXT context = Context();
    context.data = data;
    return c->Execute(&context);
  }
  std::string TopName() {
    CDoItem *top = History().GetItem(History().GetCount() - 1);
    return top ? std::string(top->GetName().GetStr()) : std::string();
  }
};

int Boxes() { return static_cast<int>(winDriverMessageBoxes().size()); }

// The current layer is the ruler layer, yet the selected guide on the guide layer goes as well.
// Both removals share one step: four vertices become three and two guides become one, and a single
// undo restores both.
TEST(RulerCommands, PointDeletionOfRulersAndGuidesIsOneStep) {
  RulerPage p;
  QVLayer *ruler = p.Add(QVKIND_RULER, "ruler");
  QVRulerObject *square = RulerPage::Square(ruler, 10, 1, 1);
  square->SelectVertex(2, 1);
  QVGuideLayer *guides = p.Guides({{5, 1}, {9, 0}});
  p.Current(ruler);
  ASSERT_EQ(p.State(40603), APPCMD_ENABLED);
  const int steps = p.History().GetCount();
  EXPECT_EQ(p.Execute(40603), COMMAND_DONE);
  EXPECT_EQ(p.History().GetCount(), steps + 1);
  EXPECT_EQ(p.TopName(), "Delete Ruler Points");
  EXPECT_EQ(QVRulerOps::GetRulerObject(ruler, 0)->GetVertexCount(), 3);
  EXPECT_EQ(guides->GetGuideCount(), 1);
  EXPECT_EQ(Boxes(), 0);
  p.History().Undo(nullptr, 0);
  EXPECT_EQ(guides->GetGuideCount(), 2);
  EXPECT_EQ(QVRulerOps::GetRulerObject(ruler, 0)->GetVertexCount(), 4);

  // A ruler that would keep a single vertex refuses; the other still loses its point, then the alert.
  auto *two = new QVRulerObject(0);
  two->AddVertex(UCPointD(0, 0));
  two->AddVertex(UCPointD(100, 0));
  ruler->GetRulerData()->AddObject(two);
  two->SelectVertex(0, 1);
  // The undo gave the square its fourth vertex back, so it can lose vertex 2 a second time while
  // the two-point ruler refuses.
  QVRulerOps::GetRulerObject(ruler, 0)->SelectVertex(2, 1);
  EXPECT_EQ(p.Execute(40603), COMMAND_DONE);
  EXPECT_EQ(QVRulerOps::GetRulerObject(ruler, 0)->GetVertexCount(), 3);
  EXPECT_EQ(two->GetVertexCount(), 2);
  EXPECT_EQ(Boxes(), 1);
}

TEST(RulerCommands, PointDeletionWithOnlyLockedOrHiddenCandidatesRecordsNothing) {
  for (int hidden : {0, 1}) {
    RulerPage p;
    QVLayer *ruler = p.Add(QVKIND_RULER, "ruler");
    // Locking deselects the rulers, so the vertex is chosen after it.
    if (hidden)
      ruler->SetVisibility(0);
    else
      ruler->Lock(1);
    RulerPage::Square(ruler, 10, 1, 1)->SelectVertex(0, 1);
    p.Current(ruler);
    const int steps = p.History().GetCount();
    // A locked layer still enables the menu and then alerts; a hidden one disables it.
    EXPECT_EQ(p.Execute(40603), hidden ? COMMAND_FAILED : COMMAND_DONE);
    // The locked case answers COMMAND_DONE although nothing is deleted, so the result alone does
    // not show what happened; the alert, the history and the vertex count have to be checked too.
    EXPECT_EQ(Boxes(), hidden ? 0 : 1);
    EXPECT_EQ(p.History().GetCount(), steps);
    EXPECT_EQ(QVRulerOps::GetRulerObject(ruler, 0)->GetVertexCount(), 4);
  }
}

// A selected line, a parallel ruler and a symmetry ruler enable both alignments. Two selected
// vanishing points enable the horizontal one only.
TEST(RulerCommands, AlignmentStates) {
  struct Case {
    const char *name;
    int locked;
    int selectedLine;
    int vanishSelected;  // the second and third vanishing points of a two-point ruler
    int extraKind;       // 5 parallel, 9 symmetry
    int vertical, horizontal;
  } cases[] = {
      {"nothing", 0, 0, 0, 0, APPCMD_DISABLED, APPCMD_DISABLED},
      {"selected line", 0, 1, 0, 0, APPCMD_ENABLED, APPCMD_ENABLED},
      {"locked line", 1, 1, 0, 0, APPCMD_DISABLED, APPCMD_DISABLED},
      {"two vanishing points", 0, 0, 1, 0, APPCMD_DISABLED, APPCMD_ENABLED},
      {"parallel", 0, 0, 0, 5, APPCMD_ENABLED, APPCMD_ENABLED},
      {"symmetry", 0, 0, 0, 9, APPCMD_ENABLED, APPCMD_ENABLED},
  };
  for (const Case &c : cases) {
    RulerPage p;
    QVLayer *ruler = p.Add(QVKIND_RULER, "ruler");
    QVRulerObject *r = RulerPage::Square(ruler, 10, 0, 0);
    r->SelectLine(0, c.selectedLine);
    auto *objects = dynamic_cast<QVRulerLayer *>(ruler);
    // Vanishing points, parallel and symmetry rulers are added through QVRulerLayer, so the layer
    // made by Add must really be one.
    ASSERT_NE(objects, nullptr);
    if (c.vanishSelected) {
      auto *vanish = new QVRulerVanishV3;
      // Indexes 1 and 2 are the second and third points; index 0 is left as it is.
      vanish->GetVanishPointInfoDirect(1)->selected = 1;
      vanish->GetVanishPointInfoDirect(2)->selected = 1;
      objects->AddRulerObject(vanish);
    }
    if (c.extraKind == 5) objects->AddRulerObject(new QVRulerParallelV3);
    if (c.extraKind == 9) objects->AddRulerObject(new QVRulerSymmetry);
    ruler->Lock(c.locked);
    p.Current(ruler);
    EXPECT_EQ(p.State(40606), c.vertical) << c.name;
    EXPECT_EQ(p.State(40607), c.horizontal) << c.name;
  }
}

// Step counts are measured from the start. Aligning a level line horizontally adds step 1, and
// aligning an upright line vertically adds none. Turning that upright line level adds step 2, and
// turning it upright again adds step 3.
TEST(RulerCommands, VerticalAlignmentDropsAnEmptyStepAndHorizontalKeepsIt) {
  RulerPage p;
  QVLayer *ruler = p.Add(QVKIND_RULER, "ruler");
  QVRulerObject *r = RulerPage::Square(ruler, 10, 0, 0);
  r->SelectLine(0, 1);  // already horizontal
  p.Current(ruler);
  const int steps = p.History().GetCount();
  EXPECT_EQ(p.Execute(40607), COMMAND_DONE);
  EXPECT_EQ(p.History().GetCount(), steps + 1);
  EXPECT_EQ(p.TopName(), "Align Horizontally");
  r->SelectLine(0, 0);
  r->SelectLine(1, 1);  // already vertical
  // The answer is COMMAND_DONE with or without a change, so only the unchanged count shows that
  // the empty step was dropped.
  EXPECT_EQ(p.Execute(40606), COMMAND_DONE);
  EXPECT_EQ(p.History().GetCount(), steps + 1);
  EXPECT_EQ(p.Execute(40607), COMMAND_DONE);
  EXPECT_EQ(p.History().GetCount(), steps + 2);
  EXPECT_EQ(p.Execute(40606), COMMAND_DONE);
  EXPECT_EQ(p.History().GetCount(), steps + 3);
  EXPECT_EQ(p.TopName(), "Align Vertically");
  ruler->Lock(1);
  EXPECT_EQ(p.Execute(40606), COMMAND_FAILED);
}

// Each command on a frame-line layer is one step whose undo gives back the ruler section byte for byte.
TEST(RulerCommands, FrameBorderEditsOnAFrameLineLayerUndoByteExact) {
  // prepare is a plain function pointer, so the lambdas below cannot capture anything and work
  // only on the layer they are given.
  struct Case {
    const char *name;
    int32_t id;
    void (*prepare)(QVLayer *);
    size_t panelsAfter;
  } cases[] = {
      {"merge", 40612,
       [](QVLayer *l) {
         RulerPage::Square(l, 10, 1, 1);
         RulerPage::Square(l, 40, 1, 1);
       },
       1},
      {"delete point", 40603,
       [](QVLayer *l) { RulerPage::Pentagon(l, 10, 0)->SelectVertex(2, 1); }, 1},
      {"vertical", 40606,
       [](QVLayer *l) {
         QVRulerObject *r = RulerPage::Pentagon(l, 10, 0);
         r->SelectLine(1, 1);
       },
       1},
      {"horizontal", 40607,
       [](QVLayer *l) {
         // A panel whose top rises to the right between two upright sides.
         QVRulerObject *r = RulerPage::Square(l, 10, 1, 0);
         r->SetPoint(1, UCPointD(30 * kPx, 8 * kPx));
         r->SelectLine(0, 1);
       },
       1},
  };
  for (const Case &c : cases) {
    RulerPage p;
    QVLayer *frames = p.Add(QVKIND_FRAME_LINE, "frames");
    c.prepare(frames);
    p.Current(frames);
    // Taken after prepare, so undo is measured against the prepared layer and not against an empty
    // one.
    const QVBytes before = RulerPage::RulerBytes(frames);
    ASSERT_EQ(p.State(c.id), APPCMD_ENABLED) << c.name;
    const int steps = p.History().GetCount();
    ASSERT_EQ(p.Execute(c.id), COMMAND_DONE) << c.name;
    EXPECT_EQ(Boxes(), 0) << c.name;
    EXPECT_EQ(p.History().GetCount(), steps + 1) << c.name;
    EXPECT_EQ(RulerPage::FirstXs(frames).size(), c.panelsAfter) << c.name;
    const QVBytes after = RulerPage::RulerBytes(frames);
    // A command that recorded a step but changed nothing would pass the undo comparison; this
    // check rules that out.
    EXPECT_NE(after, before) << c.name;
    p.History().Undo(nullptr, 0);
    EXPECT_TRUE(RulerPage::RulerBytes(frames) == before) << c.name;
    p.History().Redo(nullptr, 0);
    EXPECT_TRUE(RulerPage::RulerBytes(frames) == after) << c.name;
  }
}

TEST(RulerCommands, CutOfFrameFolderRulersIsDisabledWhileCopyIsNot) {
  RulerPage p;
  QVLayer *folder = p.Add(QVKIND_FRAME_FOLDER, "frame");
  folder->Create(300, 400, 2, 600, "frame");
  RulerPage::Square(folder, 10, 1, 1);
  p.Current(folder);
  // 40600 is the cut and 40601 the copy. The cut's state turns down a selected ruler found on a
  // frame folder, while the copy's state asks only whether one is selected.
  EXPECT_EQ(p.State(40600), APPCMD_DISABLED);
  EXPECT_EQ(p.State(40601), APPCMD_ENABLED);
  EXPECT_EQ(p.Execute(40601), COMMAND_DONE);
  // The clipboard outlives the page; the count is exact because the copy clears it before adding.
  EXPECT_EQ(CRulerClipboard::GetInstance()->GetCount(), 1);
}

TEST(RulerCommands, CopyAndPasteReverseLayersAndRulers) {
  RulerPage p;
  QVLayer *a = p.Add(QVKIND_RULER, "a");
  QVLayer *b = p.Add(QVKIND_RULER, "b");
  RulerPage::Square(a, 1, 1, 1);
  RulerPage::Square(a, 2, 0, 1);
  RulerPage::Square(a, 3, 1, 0);
  RulerPage::Square(b, 4, 1, 1);
  // Both layers are selected so that both are targets while only a is current.
  a->Select(1);
  b->Select(1);
  p.Current(a);
  ASSERT_EQ(p.Execute(40601), COMMAND_DONE);
  // Rulers 1 and 2 of a and ruler 4 of b are selected; 3 is not and stays out.
  ASSERT_EQ(CRulerClipboard::GetInstance()->GetCount(), 3);

  QVLayer *into = p.Add(QVKIND_RULER, "into");
  a->Select(0);
  b->Select(0);
  p.Current(into);
  ASSERT_EQ(p.State(40602), APPCMD_ENABLED);
  const int steps = p.History().GetCount();
  ASSERT_EQ(p.Execute(40602), COMMAND_DONE);
  EXPECT_EQ(p.History().GetCount(), steps + 1);
  EXPECT_EQ(p.TopName(), "Paste Rulers");
  // The copy took b before a and each layer's last ruler first, giving 4, 2, 1. The paste adds
  // them in clipboard order, so that order shows up in the layer.
  EXPECT_EQ(RulerPage::FirstXs(into), (std::vector<double>{4, 2, 1}));
  p.History().Undo(nullptr, 0);
  EXPECT_EQ(QVRulerOps::GetRulerCount(into), 0);

  // A frame-line layer takes the closed ones only; with none closed nothing is recorded.
  QVLayer *frames = p.Add(QVKIND_FRAME_LINE, "frames");
  p.Current(frames);
  ASSERT_EQ(p.Execute(40602), COMMAND_DONE);
  // Ruler 2 is open and therefore left out; 4 and 1 keep their order.
  EXPECT_EQ(RulerPage::FirstXs(frames), (std::vector<double>{4, 1}));
  CRulerClipboard::GetInstance()->Clear();
  // Square also adds its ruler to layer a, so the clipboard is given a clone and each of the two
  // owns its own object.
  CRulerClipboard::GetInstance()->Add(RulerPage::Square(a, 7, 0, 1)->Clone());
  // The state asks only for data and a layer to take it, not whether the rulers suit that layer.
  // That is why it is enabled here although the paste then fails.
  EXPECT_EQ(p.State(40602), APPCMD_ENABLED);
  const int before = p.History().GetCount();
  EXPECT_EQ(p.Execute(40602), COMMAND_FAILED);
  EXPECT_EQ(p.History().GetCount(), before);
  frames->Lock(1);
  EXPECT_EQ(p.State(40602), APPCMD_DISABLED);
}

// The folder itself is current, and the ruler goes into the ruler layer that belongs to it just
// below.
TEST(RulerCommands, PasteUnderACurrentBitmapFolderGoesIntoItsRuler) {
  RulerPage p;
  QVLayer *ruler = QVLayer::CreateLayer(QVKIND_RULER, 0, p.page, 0);
  // A tone layer is a bitmap folder that can hold rulers.
  QVLayer *folder = QVLayer::CreateLayer(QVKIND_TONE, 0, p.page, 0);
  ASSERT_NE(folder, nullptr);
  folder->Create(300, 400, 8, 600, "tone");
  // The ruler lies at 0 under the folder at 1, and indent 1 makes it part of the folder. The
  // asserts below check this through GetLowerIndentLayer, the same call the paste uses to find its
  // target.
  p.Layers().SimpleInsert(ruler, 0);
  p.Layers().SimpleInsert(folder, 1);
  ruler->SetPaletteIndent(1);
  ruler->SetUpperVisibility(1);
  ruler->SetLayerCategory(folder->GetLayerCategory());
  QVLayerPtrArray members;
  p.Layers().GetLowerIndentLayer(folder, 0, members);
  ASSERT_EQ(members.GetSize(), 1);
  ASSERT_EQ(members[0], ruler);
  p.Current(folder);
  CRulerClipboard::GetInstance()->Clear();
  CRulerClipboard::GetInstance()->Add(RulerPage::Square(ruler, 7, 1, 0)->Clone());
  ASSERT_EQ(p.State(40602), APPCMD_ENABLED);
  ASSERT_EQ(p.Execute(40602), COMMAND_DONE);
  // The first 7 is the ruler Square put on the layer, the second the pasted clone.
  EXPECT_EQ(RulerPage::FirstXs(ruler), (std::vector<double>{7, 7}));
  // With its ruler layer hidden the folder has no place left for a paste, and the command is
  // disabled.
  ruler->SetVisibility(0);
  EXPECT_EQ(p.State(40602), APPCMD_DISABLED);
}

// Only the selected ruler 1 moves to the clipboard; ruler 2 stays on the layer.
TEST(RulerCommands, CutMovesTheSelectedRulersInOneUndoableStep) {
  RulerPage p;
  QVLayer *a = p.Add(QVKIND_RULER, "a");
  RulerPage::Square(a, 1, 1, 1);
  RulerPage::Square(a, 2, 1, 0);
  p.Current(a);
  ASSERT_EQ(p.State(40600), APPCMD_ENABLED);
  ASSERT_EQ(p.Execute(40600), COMMAND_DONE);
  EXPECT_EQ(p.TopName(), "Cut Rulers");
  EXPECT_EQ(RulerPage::FirstXs(a), (std::vector<double>{2}));
  EXPECT_EQ(CRulerClipboard::GetInstance()->GetCount(), 1);
  p.History().Undo(nullptr, 0);
  EXPECT_EQ(RulerPage::FirstXs(a), (std::vector<double>{1, 2}));
  // Undo brings the ruler back selected, so the cut is available again at once.
  EXPECT_EQ(p.State(40600), APPCMD_ENABLED);
  RulerPage::Square(a, 3, 1, 0);
  // Ruler 1 was the only selected one. Without it three rulers are on the layer and the cut is
  // still disabled.
  QVRulerOps::GetRulerObject(a, 0)->SetSelectID(0);
  EXPECT_EQ(p.State(40600), APPCMD_DISABLED);
}

TEST(RulerCommands, SelectionFromRulersTakesTheSelectedClosedOnesWithSoftEdges) {
  // With the first square selected only that one is filled; with none selected both are.
  struct Case {
    int firstSelected;
    bool secondIn;
  } cases[] = {{1, false}, {0, true}};
  for (const Case &c : cases) {
    RulerPage p;
    QVLayer *a = p.Add(QVKIND_RULER, "a");
    // The squares span 10 to 50.3 and 150 to 190 pixels across. The odd side puts an edge inside a
    // pixel for the check further down.
    RulerPage::Square(a, 10, 1, c.firstSelected, 40.3);
    RulerPage::Square(a, 150, 1, 0, 40);
    p.Current(a);
    ASSERT_EQ(p.State(40633), APPCMD_ENABLED);
    const int steps = p.History().GetCount();
    ASSERT_EQ(p.Execute(40633), COMMAND_DONE);
    EXPECT_EQ(p.History().GetCount(), steps + 1);
    CSelectArea *area = p.handler->GetSelectArea();
    UCVOffscreen *mask = area->GetOffscreen(0);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetWidth(), 300);
    // The mask must be locked before its pixels are read through the cursor.
    UCVOffscreenAutoLock lock(mask, 0);
    auto at = [&](int x, int y) {
      mask->MoveCursor(x, y);
      return static_cast<int>(mask->Get8BitColor());
    };
    // (30, 30) lies in the first square and (5, 5) outside both. Only their difference is checked,
    // so the test does not depend on which value means selected.
    EXPECT_EQ(at(30, 30) != at(5, 5), true);
    EXPECT_EQ(at(170, 30) == at(30, 30), c.secondIn);
    // The right edge at 50.3 pixels falls inside a pixel: it takes a value between the two.
    const int inside = at(30, 30), outside = at(5, 5), edge = at(50, 30);
    // Four samples to a pixel put the edge at 50.3 * 4 = 201.2, and pixel 50 covers samples 200 to
    // 203. Some of them are filled and others are not, and their mix lies between the two values.
    EXPECT_NE(edge, inside);
    EXPECT_NE(edge, outside);
  }
  // An open selected ruler beside a closed one disables the command.
  RulerPage p;
  QVLayer *a = p.Add(QVKIND_RULER, "a");
  RulerPage::Square(a, 10, 0, 1);
  RulerPage::Square(a, 150, 1, 0);
  p.Current(a);
  EXPECT_EQ(p.State(40633), APPCMD_DISABLED);
}

// The first run finds one selected guide and removes just that one, leaving the 9 and 12
// millimetre guides. The second finds none selected and empties both editable layers, while the
// locked and the hidden layer keep theirs.
TEST(GuideCommands, ClearTakesTheSelectedGuidesElseAllOfTheEditableLayers) {
  RulerPage p;
  QVGuideLayer *one = p.Guides({{5, 1}, {9, 0}});
  QVGuideLayer *two = p.Guides({{12, 0}});
  QVGuideLayer *locked = p.Guides({{20, 0}});
  locked->Lock(1);
  QVGuideLayer *hidden = p.Guides({{25, 0}});
  hidden->SetVisibility(0);
  ASSERT_EQ(p.State(40639), APPCMD_ENABLED);
  const int steps = p.History().GetCount();
  ASSERT_EQ(p.Execute(40639), COMMAND_DONE);
  EXPECT_EQ(one->GetGuideCount(), 1);
  EXPECT_EQ(two->GetGuideCount(), 1);
  ASSERT_EQ(p.Execute(40639), COMMAND_DONE);
  EXPECT_EQ(one->GetGuideCount(), 0);
  EXPECT_EQ(two->GetGuideCount(), 0);
  EXPECT_EQ(locked->GetGuideCount(), 1);
  EXPECT_EQ(hidden->GetGuideCount(), 1);
  EXPECT_EQ(p.History().GetCount(), steps + 2);
  EXPECT_EQ(p.TopName(), "Clear Guides");
  // The locked and hidden layers still hold guides but do not count, so the command is disabled
  // and running it anyway adds no step.
  EXPECT_EQ(p.State(40639), APPCMD_DISABLED);
  EXPECT_EQ(p.Execute(40639), COMMAND_FAILED);
  EXPECT_EQ(p.History().GetCount(), steps + 2);
  // The last step covered two layers, and one undo gives each its guide back.
  p.History().Undo(nullptr, 0);
  EXPECT_EQ(one->GetGuideCount(), 1);
  EXPECT_EQ(two->GetGuideCount(), 1);
}

TEST(GuideCommands, AReplayedGuideLandsAtItsMillimetresAtAnyResolution) {
  for (double dpi : {350.0, 600.0}) {
    RulerPage p;
    p.page->GetPageInfo()->SetBaseResolution(dpi);
    // With this flag and a record as data the command runs as a replay and takes the record's
    // position instead of starting the guide tool.
    p.table.SetFlagsForTest(1, 0, 0);
    CCommandRulerCreateGuideData record;
    record.position = 10.0;
    ASSERT_EQ(p.Execute(40638, &record), COMMAND_DONE) << dpi;
    QVLayerPtrArray guides;
    p.Layers().GetTypeLayer(guides, QVKIND_GUIDE);
    ASSERT_EQ(guides.GetSize(), 1);
    QVGuideLayer::_tagGUIDEDATA g;
    static_cast<QVGuideLayer *>(guides[0])->GetGuideData(g, 0);
    // 10 millimetres are about 137.8 pixels at 350 dpi and 236.2 at 600. The narrow tolerance
    // would expose a position rounded to whole pixels.
    EXPECT_NEAR(g.position.GetAs(2), 10.0, 1e-9) << dpi;
    EXPECT_EQ(g.orientation, 1);
  }
}

TEST(FrameLineCommands, TargetChecksInFrameLineMode) {
  // With nothing selected, one panel on a single page or two on a spread are taken as base frames,
  // but two on a single page are not. Otherwise the selected panels count: in "bgg" the selected
  // pair is one pentagon and one square, so some are bad but not all.
  struct Case {
    const char *name;
    int structure;  // 1 a single page, 0 a spread
    const char *panels;
    int selected;
    int separate, any, someBad, allBad;
    int expand;
  } cases[] = {
      {"base frame, nothing selected", 1, "g", 0, 1, 1, 0, 0, 1},
      {"a spread's two frames", 0, "gg", 0, 1, 1, 0, 0, 1},
      {"two frames on a single page", 1, "gg", 0, 0, 0, 0, 0, 0},
      {"the selected one bad", 1, "bg", 1, 1, 1, 1, 1, 1},
      {"some bad", 1, "bgg", 2, 1, 1, 1, 0, 1},
      {"all outside", 1, "oo", 2, 1, 1, 0, 0, 0},
  };
  for (const Case &c : cases) {
    RulerPage p(c.structure);
    QVLayer *frames = p.Add(QVKIND_FRAME_LINE, "frames");
    // Removes whatever rulers the layer starts with, so the panels string describes its whole
    // contents.
    frames->GetRulerData()->ClearAllObjects();
    RulerPage::Panels(frames, c.panels, c.selected);
    p.Current(frames);
    COMMAND_CONTEXT context = p.Context();
    int any = 0, someBad = 0, allBad = 0;
    EXPECT_EQ(CheckSeparateTarget(&context, any, someBad, allBad), c.separate) << c.name;
    EXPECT_EQ(any, c.any) << c.name;
    EXPECT_EQ(someBad, c.someBad) << c.name;
    EXPECT_EQ(allBad, c.allBad) << c.name;
    int notFit = 0, allNotFit = 0, outside = 0;
    // Panels off the page do not trouble the separation, but expansion is refused when all of them
    // are outside.
    EXPECT_EQ(CheckExpandTarget(&context, notFit, allNotFit, outside, any), c.expand) << c.name;
    EXPECT_EQ(p.State(40611), c.expand ? APPCMD_ENABLED : APPCMD_DISABLED) << c.name;
    frames->Lock(1);
    EXPECT_EQ(p.State(40610), APPCMD_DISABLED) << c.name;
  }
}

// In this mode selected folders are the targets, not selected panels. Each of the first flags
// alone takes the only folder out, and then no target is found.
TEST(FrameLineCommands, TargetChecksInFrameFolderMode) {
  struct Case {
    const char *name;
    int hidden, locked, unselected, invisible, empty, edited;
    int secondBad;  // a second usable folder whose ruler fails the form test (2: the first fails too)
    int separate, someBad, allBad;
  } cases[] = {
      {"usable", 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
      {"hidden", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"locked", 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
      {"not selected", 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
      {"invisible frame", 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
      {"no ruler", 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},
      {"open for editing", 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},
      {"some bad", 0, 0, 0, 0, 0, 0, 1, 1, 1, 0},
      {"all bad", 0, 0, 0, 0, 0, 0, 2, 1, 1, 1},
  };
  for (const Case &c : cases) {
    RulerPage p;
    auto folder = [&](const char *name) {
      auto *f = static_cast<QVFrameFolderLayer *>(p.Add(QVKIND_FRAME_FOLDER, name));
      f->Create(300, 400, 2, 600, name);
      f->Select(1);
      // A new folder may bring a ruler of its own; it has to go for the "no ruler" case to be
      // empty.
      f->GetRulerData()->ClearAllObjects();
      return f;
    };
    QVFrameFolderLayer *first = folder("first");
    if (!c.empty) RulerPage::Panels(first, c.secondBad == 2 ? "b" : "g", 0);
    if (c.hidden) first->SetVisibility(0);
    first->Lock(c.locked);
    if (c.unselected) first->Select(0);
    first->SetInvisibleFrame(c.invisible);
    if (c.edited) first->SetEdit(1);
    // A pentagon in the second folder makes some of the targets bad. When secondBad is 2 the first
    // folder holds one too, and then all are bad.
    if (c.secondBad) RulerPage::Pentagon(folder("second"), 40, 0);
    // Set after the second folder was added, so that the first one is current in every case.
    p.Layers().SetCurrentLayer(first, 1, 1);
    COMMAND_CONTEXT context = p.Context();
    int any = 0, someBad = 0, allBad = 0;
    EXPECT_EQ(CheckSeparateTarget(&context, any, someBad, allBad), c.separate) << c.name;
    EXPECT_EQ(any, c.separate) << c.name;
    EXPECT_EQ(someBad, c.someBad) << c.name;
    EXPECT_EQ(allBad, c.allBad) << c.name;
    EXPECT_EQ(p.State(40611), c.separate ? APPCMD_ENABLED : APPCMD_DISABLED) << c.name;
    if (c.edited) first->SetEdit(0);
  }
}

// Runs the expansion as a replay and checks the questions on the way. A refusal cancels without a
// step, and when no panel can be expanded the command fails even after a yes.
TEST(FrameLineCommands, ReplayedExpansionAsksInOrder) {
  // Pentagons matter only to the parallel mode 1: "bb" fails there, while the right-angled mode 0
  // expands the same panels without a box. Panels off the page are asked about in both modes.
  struct Case {
    const char *name;
    int mode;
    const char *panels;  // both selected
    int answer;          // to every question
    int result, steps, boxes;
  } cases[] = {
      {"done", 0, "gg", 0, COMMAND_DONE, 1, 0},
      {"some not fit, parallel, no", 1, "bg", IDNO, COMMAND_CANCELLED, 0, 1},
      {"some not fit, parallel, yes", 1, "bg", IDYES, COMMAND_DONE, 1, 1},
      {"all not fit, parallel", 1, "bb", IDYES, COMMAND_FAILED, 0, 2},
      {"all not fit, right angle", 0, "bb", 0, COMMAND_DONE, 1, 0},
      {"some outside, right angle, no", 0, "og", IDNO, COMMAND_CANCELLED, 0, 1},
      {"some outside, parallel, yes", 1, "og", IDYES, COMMAND_DONE, 1, 1},
      {"all outside", 0, "oo", 0, COMMAND_FAILED, 0, 1},
  };
  for (const Case &c : cases) {
    RulerPage p;
    QVLayer *frames = p.Add(QVKIND_FRAME_LINE, "frames");
    frames->GetRulerData()->ClearAllObjects();
    RulerPage::Panels(frames, c.panels, 2);
    const QVBytes before = RulerPage::RulerBytes(frames);
    p.Current(frames);
    if (c.answer) {
      // Two answers are given because one case shows two boxes. They have to be in place before
      // Execute, which does not return until its boxes are closed.
      winDriverAnswerMessageBox("", c.answer);
      winDriverAnswerMessageBox("", c.answer);
    }
    p.table.SetFlagsForTest(1, 0, 0);
    CCommandRulerFrameLineExpandData record;
    record.mode = c.mode;
    // Side 2 is the top. The panels start 10 pixels down, so a top of 0 afterwards can come only
    // from the expansion.
    record.side2 = 1;
    const int steps = p.History().GetCount();
    EXPECT_EQ(p.Execute(40611, &record), c.result) << c.name;
    EXPECT_EQ(p.History().GetCount(), steps + c.steps) << c.name;
    EXPECT_EQ(Boxes(), c.boxes) << c.name;
    // The top side went up to the page's edge.
    EXPECT_EQ(RulerPage::Top(frames) == 0, c.steps == 1) << c.name;
    if (c.steps) {
      p.History().Undo(nullptr, 0);
      EXPECT_TRUE(RulerPage::RulerBytes(frames) == before) << c.name << ": the rulers back byte for byte";
    }
  }
}

// Separating in parallel asks when some panels are pentagons and fails with an alert when all are.
// Right-angled cuts take them without asking.
TEST(FrameLineCommands, ReplayedSeparationAsksAndReportsWhatHappened) {
  struct Case {
    const char *name;
    int mode;
    const char *panels;  // both selected; 't' a square too small for a gutter
    int answer;          // to the question, 0 when none is asked
    int result, steps, boxes;
  } cases[] = {
      {"done", 0, "gg", 0, COMMAND_DONE, 1, 0},
      {"nothing separated", 1, "tt", 0, COMMAND_FAILED, 0, 0},
      {"some bad, parallel, no", 1, "bg", IDNO, COMMAND_CANCELLED, 0, 1},
      {"some bad, parallel, yes", 1, "bg", IDYES, COMMAND_DONE, 1, 1},
      {"all bad, parallel", 1, "bb", 0, COMMAND_FAILED, 0, 1},
      {"some bad, right angle", 0, "bg", 0, COMMAND_DONE, 1, 0},
  };
  for (const Case &c : cases) {
    RulerPage p;
    QVLayer *frames = p.Add(QVKIND_FRAME_LINE, "frames");
    frames->GetRulerData()->ClearAllObjects();
    // A square of half a pixel has no room for a gutter, so nothing is cut and the command fails
    // without a box. A panel of 120 pixels keeps about 49 beside the gutter for its two columns.
    if (c.panels[0] == 't') {
      RulerPage::Square(frames, 10, 1, 1, 0.5);
      RulerPage::Square(frames, 40, 1, 1, 0.5);
    } else {
      // Two columns need more than the 3 mm gutter (71 pixels).
      RulerPage::Panels(frames, c.panels, 2, 120);
    }
    const QVBytes before = RulerPage::RulerBytes(frames);
    p.Current(frames);
    if (c.answer) winDriverAnswerMessageBox("", c.answer);
    p.table.SetFlagsForTest(1, 0, 0);
    CCommandRulerFrameLineSeparateData record;
    record.mode = c.mode;
    record.vertOn = 1;
    record.vertCount = 2;
    // A direction that is off carries the count 1, meaning no cut that way.
    record.horzOn = 0;
    record.horzCount = 1;
    const int steps = p.History().GetCount();
    EXPECT_EQ(p.Execute(40610, &record), c.result) << c.name;
    EXPECT_EQ(p.History().GetCount(), steps + c.steps) << c.name;
    EXPECT_EQ(Boxes(), c.boxes) << c.name;
    if (c.steps) {
      EXPECT_EQ(p.TopName(), "Separate Frames") << c.name;
      // Two panels went in, so more than two shows that at least one was cut.
      EXPECT_GT(QVRulerOps::GetRulerCount(frames), 2) << c.name;
      p.History().Undo(nullptr, 0);
      EXPECT_TRUE(RulerPage::RulerBytes(frames) == before) << c.name << ": the rulers back byte for byte";
    }
  }
}

// Each change in the dialog may cut the panel as a preview, but a single step must remain after
// OK.
TEST(FrameLineCommands, ChangesInTheSeparateDialogLeaveOneStep) {
  RulerPage p;
  QVLayer *frames = p.Add(QVKIND_FRAME_LINE, "frames");
  frames->GetRulerData()->ClearAllObjects();
  RulerPage::Square(frames, 10, 1, 1, 200);
  p.Current(frames);
  winDriverClearDialogScripts();
  winDriverOnDialog("#337", [](HWND d) {
    auto click = [d](int id) {
      // CheckDlgButton only changes the check mark. The dialog learns of it from the BN_CLICKED
      // message sent next, as it would after a real click.
      CheckDlgButton(d, id, IsDlgButtonChecked(d, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
    };
    // The box is toggled, the field 1042 set to 4 and the box toggled back, so the dialog passes
    // through several states before OK.
    click(1039);
    SetDlgItemTextA(d, 1042, "4");
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(1042, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, 1042)));
    click(1039);
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  const int steps = p.History().GetCount();
  EXPECT_EQ(p.Execute(40610), COMMAND_DONE);
  winDriverClearDialogScripts();
  EXPECT_EQ(p.History().GetCount(), steps + 1);
  EXPECT_EQ(p.TopName(), "Separate Frames");
  // The previews are taken back; the last answer separates once.
  EXPECT_GT(QVRulerOps::GetRulerCount(frames), 1);
}

// Replaces the digits in front of each ".q" with zeros, so "12.q" and "47.q" both become "00.q".
// The length is kept, so pages whose numbers have a different count of digits still compare as
// different.
QVBytes FileNumbersMasked(QVBytes b) {
  for (size_t i = 1; i + 1 < b.size(); ++i)
    if (b[i] == '.' && b[i + 1] == 'q')
      for (size_t k = i - 1; k > 0 && std::isdigit(b[k]); --k) b[k] = '0';
  return b;
}

// The folder is selected but its panel is not, which is enough for the folder to be the target. OK
// follows at once, so the step comes from the dialog's initial values.
TEST(FrameLineCommands, TheSeparateDialogPreviewsOnTheCurrentFrameFolder) {
  RulerPage p;
  QVLayer *folder = p.Add(QVKIND_FRAME_FOLDER, "frame");
  folder->Create(300, 400, 2, 600, "frame");
  folder->GetRulerData()->ClearAllObjects();
  RulerPage::Square(folder, 10, 1, 0, 200);
  folder->Select(1);
  p.Current(folder);
  winDriverClearDialogScripts();
  winDriverOnDialog("#337", [](HWND d) { SendMessageA(d, WM_COMMAND, IDOK, 0); });
  const int steps = p.History().GetCount();
  EXPECT_EQ(p.Execute(40610), COMMAND_DONE);
  winDriverClearDialogScripts();
  EXPECT_EQ(p.History().GetCount(), steps + 1);
  // The dialog must not leave the folder open for editing; such a folder would no longer count as
  // a target.
  EXPECT_EQ(folder->IsEdit(), 0);
}

// Frame folders A (lower, contents a1 above a2) and B (contents b1), each with one panel ruler; A is
// current and both are selected.
struct FolderPage : RulerPage {
  QVLayer *a, *b;
  // Indent 1 makes the layer part of the folder that is added above it afterwards.
  QVLayer *Member(const char *name, int at) {
    QVLayer *l = QVLayer::CreateLayer(QVKIND_BITMAP, 0, page, 0);
    l->Create(300, 400, 8, 600, name);
    l->SetName(name);
    l->SetPaletteIndent(1);
    Layers().SimpleInsert(l, at);
    return l;
  }
  QVLayer *Folder(const char *name, double x, const UCRect &area) {
    QVLayer *f = QVLayer::CreateLayer(QVKIND_FRAME_FOLDER, 0, page, 0);
    f->Create(300, 400, 2, 600, name);
    f->SetName(name);
    static_cast<QVFrameFolderLayer *>(f)->SetFrameArea(area);
    // The panel stays unselected; the folder's own selection is what makes it a target.
    Square(f, x, 1, 0);
    f->Select(1);
    Layers().SimpleInsert(f, -1);
    return f;
  }
  // Position -1 puts each layer on top, so contents are added before their folder. Names() reads
  // from the top and gives B, b1, A, a1, a2, then the Crop Marks and Grid layers the page already
  // had.
  FolderPage() {
    Member("a2", -1);
    Member("a1", -1);
    a = Folder("A", 10, UCRect(0, 0, 100, 100));
    Member("b1", -1);
    b = Folder("B", 40, UCRect(100, 50, 200, 150));
    Layers().SetCurrentLayer(a, 1, 1);
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int i = Layers().GetCount() - 1; i >= 0; --i) out.emplace_back(Layers().GetLayer(i)->GetName().GetStr());
    return out;
  }
};

// Merges the two selected folders into a new one that has A's name, holds A's contents above B's
// and takes a single undo.
TEST(FrameLineCommands, FrameFolderMergeIsOneStepWithAsContentsFirst) {
  FolderPage p;
  QVLayer *c = p.Folder("C", 80, UCRect(0, 200, 100, 300));
  p.Current(p.a);
  // Three folders are selected at this point, and the merge is available only once C is taken out
  // and two remain.
  EXPECT_EQ(p.State(40612), APPCMD_DISABLED);
  c->Select(0);
  ASSERT_EQ(p.State(40612), APPCMD_ENABLED);
  const QVBytes before = p.Bytes();
  const int steps = p.History().GetCount();
  ASSERT_EQ(p.Execute(40612), COMMAND_DONE);
  EXPECT_EQ(Boxes(), 0);
  EXPECT_EQ(p.History().GetCount(), steps + 1);
  EXPECT_EQ(p.TopName(), "Merge Frames");
  EXPECT_EQ(p.Names(), (std::vector<std::string>{"C", "A", "a1", "a2", "b1", "Crop Marks", "Grid"}));
  QVLayer *made = p.Layers().GetLayer(p.Layers().GetCount() - 2);
  EXPECT_NE(made, p.a);
  EXPECT_EQ(made->GetLayerType(), QVKIND_FRAME_FOLDER);
  EXPECT_EQ(p.Layers().GetCurrentLayer(), made);
  // The old folders have left the page, but the history still holds them, so the pointers can be
  // used again after the undo.
  EXPECT_EQ(p.Layers().GetIndex(p.a), -1);
  EXPECT_EQ(p.Layers().GetIndex(p.b), -1);
  // Indexes 0 and 1 are Grid and Crop Marks, so 2 to 4 are b1, a2 and a1, all of them contents of
  // the merged folder.
  for (int i = 2; i < 5; ++i) EXPECT_EQ(p.Layers().GetLayer(i)->GetPaletteIndent(), 1);
  // One panel around both squares (10..30 and 40..60 across, 10..30 down), over both frame areas.
  ASSERT_EQ(QVRulerOps::GetRulerCount(made), 1);
  QVRulerObject *r = QVRulerOps::GetRulerObject(made, 0);
  ASSERT_EQ(r->GetVertexCount(), 4);
  // Only the extremes are compared, so it does not matter at which corner the merged panel starts.
  double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
  for (int v = 0; v < 4; ++v) {
    left = std::min(left, r->GetPoint(v).x / kPx);
    right = std::max(right, r->GetPoint(v).x / kPx);
    top = std::min(top, r->GetPoint(v).y / kPx);
    bottom = std::max(bottom, r->GetPoint(v).y / kPx);
  }
  EXPECT_EQ(UCRectD(left, top, right, bottom), UCRectD(10, 10, 60, 30));
  // The areas (0, 0, 100, 100) and (100, 50, 200, 150) together span (0, 0, 200, 150). The frame
  // area is kept in the layer's own coordinates and is converted before comparing.
  EXPECT_EQ(made->LayerToPage(made->GetFrameArea()), UCRect(0, 0, 200, 150));
  const QVBytes after = p.Bytes();
  EXPECT_NE(after, before);

  p.History().Undo(nullptr, 0);
  // Layers back from the history get new file numbers, and the added folder's record leaves the layer
  // below it current; the page is otherwise as it was.
  EXPECT_EQ(p.Layers().GetCurrentLayer(), p.b);
  // The page's bytes depend on the current layer, so A is made current again, as it was when the
  // first bytes were taken.
  p.Layers().SetCurrentLayer(p.a, 1, 1);
  EXPECT_TRUE(FileNumbersMasked(p.Bytes()) == FileNumbersMasked(before));
  EXPECT_EQ(p.Names(), (std::vector<std::string>{"C", "B", "b1", "A", "a1", "a2", "Crop Marks", "Grid"}));
  p.History().Redo(nullptr, 0);
  p.Layers().SetCurrentLayer(made, 1, 1);
  EXPECT_TRUE(FileNumbersMasked(p.Bytes()) == FileNumbersMasked(after));
}

// One vertical cut of A's panel gives two folders named A, each with its own a1 and a2. B is
// deselected first and stays whole.
TEST(FrameLineCommands, SeparationSplitsAFrameFolderInOneStep) {
  FolderPage p;
  auto *a = static_cast<QVFrameFolderLayer *>(p.a);
  p.b->Select(0);
  a->GetRulerData()->ClearAllObjects();  // only the two panels below
  a->GetRulerData()->ClearAllObjects();  // one panel, separated into two below
  std::vector<UCPointD> panel;
  // The panel is 240 pixels wide; less the 71 pixel gutter, about 84 remain for each of the two
  // columns.
  for (UCPointD v : {UCPointD(10, 10), UCPointD(250, 10), UCPointD(250, 200), UCPointD(10, 200)})
    panel.emplace_back(v.x * kPx, v.y * kPx);
  a->AddRulerObject2(qvPanel(panel, 1, kPx));
  const QVBytes before = p.Bytes();
  p.table.SetFlagsForTest(1, 0, 0);
  CCommandRulerFrameLineSeparateData record;
  record.horzOn = 0;
  record.horzCount = 1;
  record.vertOn = 1;
  record.vertCount = 2;
  const int steps = p.History().GetCount();
  ASSERT_EQ(p.Execute(40610, &record), COMMAND_DONE);
  EXPECT_EQ(p.History().GetCount(), steps + 1);
  EXPECT_EQ(p.Names(), (std::vector<std::string>{"B", "b1", "A", "a1", "a2", "A", "a1", "a2", "Crop Marks", "Grid"}));
  // The original folder keeps one of the two new panels and the other lives in the new folder, so
  // the count here is 1 before, after and again on undo.
  EXPECT_EQ(a->GetRulerCount(), 1);
  const QVBytes after = p.Bytes();
  p.History().Undo(nullptr, 0);
  EXPECT_EQ(a->GetRulerCount(), 1);
  p.Layers().SetCurrentLayer(a, 1, 1);
  EXPECT_TRUE(FileNumbersMasked(p.Bytes()) == FileNumbersMasked(before));
  p.History().Redo(nullptr, 0);
  EXPECT_EQ(a->GetRulerCount(), 1);
}

TEST(FrameLineCommands, ACutFolderSplitsInTheStorysReadingOrder) {
  // A vertical cut of a folder with a left and a right panel: the right panel is read first from right
  // to left, so its folder goes above the cut one; from left to right it goes below the cut one's contents.
  struct Case {
    const char *name;
    int pageEnding;  // -1 a page of no story
    int newOnTop;
  } cases[] = {{"no story", -1, 1}, {"right to left", 1, 1}, {"left to right", 0, 0}};
  for (const Case &c : cases) {
    FolderPage p;
    auto *a = static_cast<QVFrameFolderLayer *>(p.a);
    // FolderPage put the left panel at 10, and this adds the right one at 40, as if the cut had
    // just been made.
    p.Square(a, 40, 1, 0);
    CStoryDocHandler *story = nullptr;
    if (c.pageEnding >= 0) {
      story = new CStoryDocHandler;
      story->SetDocument(new QVStoryDocument);
      story->GetStoryDocument()->SetPageEnding(c.pageEnding);
      p.handler->SetStoryDocHandler(story);
    }
    // SeparateFrameFolder is called directly, so this group only collects the parts and never
    // enters the history.
    CDoItemMulti group(p.handler);
    SeparateFrameFolder(p.handler, p.page, a, &group, -1);
    // The handler has to let go of the story before Release gives it up.
    p.handler->SetStoryDocHandler(nullptr);
    if (story) story->Release();
    ASSERT_EQ(p.Names(), (std::vector<std::string>{"B", "b1", "A", "a1", "a2", "A", "a1", "a2", "Crop Marks", "Grid"}))
        << c.name;
    // From the top come B, b1 and the upper A, hence the third from the top. Its two contents
    // follow, so the lower A is three further down.
    const int top = p.Layers().GetCount() - 3;  // the upper "A"
    QVLayer *upper = p.Layers().GetLayer(top), *lower = p.Layers().GetLayer(top - 3);
    // The cut folder keeps the left panel at 10 and the new folder takes the right one at 40.
    // Which of them lies on top is all that the reading order changes.
    EXPECT_EQ(upper == a, !c.newOnTop) << c.name;
    EXPECT_EQ(lower == a, !!c.newOnTop) << c.name;
    EXPECT_EQ(RulerPage::FirstXs(upper), std::vector<double>{c.newOnTop ? 40.0 : 10.0}) << c.name;
    EXPECT_EQ(RulerPage::FirstXs(lower), std::vector<double>{c.newOnTop ? 10.0 : 40.0}) << c.name;
    for (int i = 1; i <= 2; ++i) {
      EXPECT_EQ(p.Layers().GetLayer(top - i)->GetPaletteIndent(), 1) << c.name;
      EXPECT_EQ(p.Layers().GetLayer(top - 3 - i)->GetPaletteIndent(), 1) << c.name;
    }
  }
}

// An open panel cannot be merged. The state does not look for this, so the command stays enabled
// and fails only when executed, without changing the page.
TEST(FrameLineCommands, MergesThatCannotBeMadeAlertAndLeaveNoStep) {
  {
    FolderPage p;
    QVRulerOps::GetRulerObject(p.b, 0)->SetClosed(0);
    ASSERT_EQ(p.State(40612), APPCMD_ENABLED);
    const QVBytes before = p.Bytes();
    EXPECT_EQ(p.Execute(40612), COMMAND_FAILED);
    EXPECT_EQ(Boxes(), 1);
    EXPECT_EQ(p.Bytes(), before);
  }
  // Frame-line mode merges two selected panels of one layer; an open one fails.
  for (int open : {0, 1}) {
    RulerPage p;
    QVLayer *frames = p.Add(QVKIND_FRAME_LINE, "frames");
    RulerPage::Square(frames, 10, 1, 1);
    RulerPage::Square(frames, 40, !open, 1);
    // This panel is not selected and must survive: after a merge it and the merged one make two
    // rulers, after a failure all three are there.
    RulerPage::Square(frames, 70, 1, 0);
    p.Current(frames);
    ASSERT_EQ(p.State(40612), APPCMD_ENABLED);
    const int steps = p.History().GetCount();
    EXPECT_EQ(p.Execute(40612), open ? COMMAND_FAILED : COMMAND_DONE);
    EXPECT_EQ(p.History().GetCount(), steps + (open ? 0 : 1));
    EXPECT_EQ(RulerPage::FirstXs(frames).size(), open ? 3u : 2u);
    if (open) continue;
    p.History().Undo(nullptr, 0);
    EXPECT_EQ(RulerPage::FirstXs(frames), (std::vector<double>{10, 40, 70}));
  }
}

// Only the left side is expanded, so the margins of the other three must come out exactly as they
// went in.
TEST(FrameLineCommands, ExpansionKeepsTheFolderMargins) {
  RulerPage p;
  auto *folder = static_cast<QVFrameFolderLayer *>(p.Add(QVKIND_FRAME_FOLDER, "frame"));
  folder->Create(300, 400, 2, 600, "frame");
  std::vector<UCPointD> panel;
  for (UCPointD v : {UCPointD(100, 100), UCPointD(200, 100), UCPointD(200, 250), UCPointD(100, 250)})
    panel.emplace_back(v.x * kPx, v.y * kPx);
  folder->GetRulerData()->ClearAllObjects();
  folder->AddRulerObject2(qvPanel(panel, 1, kPx));
  folder->Select(1);
  folder->SetFrameSpace(UCLength(1, 2, 600));
  folder->SetFrameMergin(40, 45, 50, 55);
  // Read back from the folder instead of repeating the numbers above, so the comparison starts
  // from what it really holds.
  int kept[4], now[4];
  folder->GetFrameMergin(kept[0], kept[1], kept[2], kept[3]);
  p.Current(folder);
  p.table.SetFlagsForTest(1, 0, 0);
  CCommandRulerFrameLineExpandData record;
  record.side1 = 1;
  ASSERT_EQ(p.Execute(40611, &record), COMMAND_DONE);
  EXPECT_EQ(folder->GetRulerObject(0)->GetBoundingBox().left, 0) << "the left side went to the page edge";
  // The other sides keep theirs; the expanded one's ends at the page.
  folder->GetFrameMergin(now[0], now[1], now[2], now[3]);
  // Index 0 belongs to the expanded left side and is left out; 1 to 3 are the sides that must not
  // move.
  EXPECT_EQ(std::vector<int>(now + 1, now + 4), std::vector<int>(kept + 1, kept + 4));
}

// Needs a running application and a real page window, because placing a guide waits in a message
// loop until the tool ends.
TEST(GuideCommands, ACancelledPlacementAnswersTwoAndUndoesCaptureAndModalState) {
  ShellHome home;
  HostApp app;
  bool ran = false;
  app.body = [&](HostApp &a) {
    ran = true;
    NEWPAGEINFO info;
    info.pageInfo.SetBaseResolution(600);
    info.pageInfo.SetUnit(0);
    info.pageInfo.SetPageSize(UCLength(64, 0, 600), UCLength(48, 0, 600));
    std::unique_ptr<CPageWindowObject> window(new CPageWindowObject);
    ASSERT_EQ(window->New(&info), 1);
    COMMAND_CONTEXT context{};
    context.pageWindow = window.get();
    context.docWindow = window.get();
    // The user leaves the guide tool without placing a guide.
    SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR id, DWORD) {
      // A timer without a window is repeated until it is killed by the ID the system gave it, so
      // it is stopped before it can fire again.
      KillTimer(nullptr, id);
      // The timer fires while Execute is still waiting for the guide, so the cancellation arrives
      // in the middle of the command.
      GetApp()->GetToolManager()->StopGuideTool();
    });
    std::unique_ptr<CCommandBase> c(CreateCommand(40637));
    EXPECT_EQ(c->Execute(&context), COMMAND_CANCELLED);
    // A cancelled command must leave nothing behind: no modal level, no mouse capture, no guide
    // tool and no guide layer on the page.
    EXPECT_EQ(a.GetModalDepth(), 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(a.GetToolManager()->GetGuideTool(), nullptr);
    QVLayerPtrArray guides;
    window->GetPageDocument()->GetLayerArray()->GetTypeLayer(guides, QVKIND_GUIDE);
    EXPECT_EQ(guides.GetSize(), 0);
  };
  RunApplication(app);
  EXPECT_TRUE(ran);
}

// Each filled record is paired with a default one that is read from its bytes, so a field that
// fails to come through shows up as a difference.
TEST(RulerRecords, RoundTripAndDamagedInput) {
  CCommandRulerCreateGuideData guide;
  guide.position = 12.5;
  CCommandRulerFrameLineSeparateData separate;
  separate.mode = 1;
  separate.vertOn = 0;
  separate.vertCount = 1;
  separate.horzCount = 3;
  CCommandRulerFrameLineExpandData expand;
  expand.mode = 1;
  expand.side1 = 1;
  expand.side4 = 1;
  std::vector<std::pair<CCommandDataBase *, std::unique_ptr<CCommandDataBase>>> records;
  records.emplace_back(&guide, std::make_unique<CCommandRulerCreateGuideData>());
  records.emplace_back(&separate, std::make_unique<CCommandRulerFrameLineSeparateData>());
  records.emplace_back(&expand, std::make_unique<CCommandRulerFrameLineExpandData>());
  for (auto &[from, to] : records) {
    // Both byte orders are used, because a field that is not stored through the archive's own
    // conversion would work in only one of them.
    for (uint32_t order : {UCARCHIVE_BIGENDIAN, UCARCHIVE_LITTLEENDIAN}) {
      const RecordBytes bytes = WriteRecord(*from, order);
      ReadRecord(*to, bytes, order);
      // Writing the copy again and comparing bytes covers all stored fields without naming them.
      EXPECT_EQ(WriteRecord(*to, order), bytes);
    }
    // Cut short: an error, and the record keeps what it held.
    RecordBytes bytes = WriteRecord(*from);
    const RecordBytes kept = WriteRecord(*to);
    // Three bytes fewer than the record announces. Reading must throw, and the target, which still
    // holds the values read above, must not be left half filled.
    bytes.resize(bytes.size() - 3);
    EXPECT_THROW(ReadRecord(*to, bytes), UCException);
    EXPECT_EQ(WriteRecord(*to), kept);
  }
  UCString line;
  // vertOn is 0 and horzOn kept its default of 1, so there is the mode line and one count; the
  // next check finds the horizontal 3 in it.
  EXPECT_EQ(separate.GetTextCount(), 2);
  separate.GetText(line, 1);
  EXPECT_EQ(std::string(line.GetStr()), "Down: 3");
  expand.GetText(line, 1);
  // Sides 1 and 4 are on, and since the line lists 2, 4, 1, 3 the two ON words stand in the
  // middle.
  EXPECT_EQ(std::string(line.GetStr()), "Sides 2, 4, 1, 3: OFF, ON, ON, OFF");
  separate.vertOn = 1;
  separate.vertCount = 2;
  EXPECT_EQ(separate.GetTextCount(), 3);
  separate.GetText(line, 0);
  EXPECT_EQ(std::string(line.GetStr()), "Parallel cuts");
  separate.GetText(line, 1);
  EXPECT_EQ(std::string(line.GetStr()), "Across: 2");
}

}  // namespace
