// Fixture pages of listed layers for the combining layer commands, and runs that are undone and
// redone with the page's bytes compared.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/commandfactory.h"
#include "app/commands/layerundogroup.h"
#include "app/commands/testsupport/commandtestapp.h"
#include "app/commands/testsupport/layerpage.h"
#include "app/commands/testsupport/programtexts.h"
#include "app/dialogs/testsupport/newlayeranswer.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvrulerfunction.h"
#include "platform/win/dialog/windialog.h"
#include "core/layers/testsupport/qvtestpanel.h"

// One layer of a fixture, bottom first.
struct FixtureLayer {
  uint32_t kind;
  int indent = 0;
  int selected = 0;
  int locked = 0;
  int bits = 8;
};

// The page's own layers make way for the listed ones, named L0, L1, ...; the top one is current.
inline void FillLayers(LayerPage &p, const std::vector<FixtureLayer> &layers) {
  while (p.Layers().GetCount()) p.Layers().Delete(0, 1);
  int n = 0;
  for (const FixtureLayer &l : layers) {
    const std::string name = "L" + std::to_string(n++);
    QVLayer *made = nullptr;
    if (l.kind == QVKIND_FRAME_LINE) {
      made = NewRulerKindLayer(l.kind, p.page);
      made->SetName(name.c_str());
      made->SetPaletteIndent(l.indent);
      p.Layers().SimpleInsert(made, -1);
    } else {
      made = qvAddLayer(*p.page, l.kind, l.bits, name.c_str(), l.indent);
    }
    ASSERT_NE(made, nullptr) << l.kind;
    made->Select(l.selected);
    if (l.locked) made->Lock(1);
  }
  p.Layers().SetCurrentIndex(p.Layers().GetCount() - 1, 1, 1);
  p.Layers().RefreshLowerStatus();
}

// Names, kinds and indents, bottom first.
inline std::string LayerShape(LayerPage &p) {
  std::string out;
  for (int i = 0; i < p.Layers().GetCount(); ++i) {
    QVLayer *l = p.Layers().GetLayer(i);
    char kind[16];
    std::snprintf(kind, sizeof kind, "%x", l->GetLayerType());
    out += std::string(l->GetName().GetStr()) + ":" + kind + "/" + std::to_string(l->GetPaletteIndent()) +
           (l->IsVisibility() ? "" : "h") + " ";
  }
  return out;
}

// A layer file comes back from its temporary file under a new number.
inline QVBytes MaskedFileNumbers(QVBytes b) {
  for (size_t i = 1; i + 1 < b.size(); ++i)
    if (b[i] == '.' && b[i + 1] == 'q')
      for (size_t k = i - 1; k > 0 && std::isdigit(b[k]); --k) b[k] = '0';
  return b;
}

struct LayerRun {
  int32_t result;
  std::string shape;  // after the run
  int steps;          // history steps the run added
};

// Runs the command; a run that added a step is undone (the bytes must come back) and redone (the
// shape must come back).
inline LayerRun RunLayerCommand(LayerPage &p, CCommandBase &command, const COMMAND_CONTEXT &context) {
  const QVBytes before = p.Bytes();
  const std::string shapeBefore = LayerShape(p);
  std::vector<QVLayer *> selected;
  for (int i = 0; i < p.Layers().GetCount(); ++i)
    if (p.Layers().GetLayer(i)->IsSelected()) selected.push_back(p.Layers().GetLayer(i));
  QVLayer *current = p.Layers().GetCurrentLayer();
  const int count = p.History().GetCount();
  LayerRun run{command.Execute(&context), LayerShape(p), p.History().GetCount() - count};
  if (run.steps == 0) {
    EXPECT_EQ(LayerShape(p), shapeBefore) << "no step, no change";
    return run;
  }
  p.History().Undo(nullptr, 0);
  // The selection and the current layer are the palette's, not the history's.
  if (p.Layers().IsContainLayer(current)) p.Layers().SetCurrentLayer(current, 1, 1);
  for (int i = 0; i < p.Layers().GetCount(); ++i) {
    QVLayer *l = p.Layers().GetLayer(i);
    l->Select(std::find(selected.begin(), selected.end(), l) != selected.end());
  }
  EXPECT_TRUE(MaskedFileNumbers(p.Bytes()) == MaskedFileNumbers(before)) << "undone: " << LayerShape(p);
  p.History().Redo(nullptr, 0);
  EXPECT_EQ(LayerShape(p), run.shape) << "redone";
  return run;
}

inline LayerRun RunLayerCommand(LayerPage &p, int32_t id) {
  std::unique_ptr<CCommandBase> command(CreateCommand(id));
  const COMMAND_CONTEXT context = p.Context();
  return RunLayerCommand(p, *command, context);
}

// Answers the new-layer dialog with the kind, bit depth, name and keep box; ok 0 cancels.
inline void AnswerNewLayer(uint32_t layerKind, int bits, const char *name, int ok = 1, int keep = 0) {
  winDriverOnDialog("#314", [=](HWND d) {
    if (!qvAnswerNewLayer(d, static_cast<int>(layerKind), name, ok, bits, keep))
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
}

// How many message boxes showed the alert's text.
inline int AlertsShown(unsigned alertId) {
  UCString text;
  text.LoadStringA(alertId & 0xFFFF);
  int n = 0;
  for (const WinDriverMessageBox &b : winDriverMessageBoxes()) n += b.text.find(text.GetStr()) != std::string::npos;
  return n;
}

// A square ruler of the side at the point, in layer pixels.
inline QVRulerObject *SquareRuler(double x, double y, double side, int closed = 1) {
  return qvPanel({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, closed, 96);
}

// Program texts loaded, no message box or dialog answer and no injected failure left over; Run gives
// the body an application.
class LayerCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddProgramTexts();
    winDriverClearMessageBoxes();
    LayerUndoFaultsForTest() = LAYERUNDO_FAULTS();
  }
  void TearDown() override {
    winDriverClearDialogScripts();
    winDriverClearMessageBoxes();
    LayerUndoFaultsForTest() = LAYERUNDO_FAULTS();
  }
  template <class Body>
  void Run(Body body) {
    CommandTestApp app;
    app.Run([&](CommandTestApp &) { body(); });
  }
};
