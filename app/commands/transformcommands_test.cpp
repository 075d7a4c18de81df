/*
 * Runs the transform commands through the factory against a small test page. The tests check the
 * mode and state of each command, the refusal when the page has no layers, and a horizontal flip
 * from its start to the end of its wait. Message boxes and the message queue are shared by the
 * process, so the tests count boxes by difference and take their quit message out again.
 */
#include "app/commands/transformcommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/commands/commandfactory.h"
#include "app/commands/testsupport/layerpage.h"
#include "app/commands/testsupport/programtexts.h"
#include "app/view/transform.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/windriver.h"
#include "platform/win/winuser.h"

namespace {

int32_t RunCommand(LayerPage &p, int32_t id) {
  std::unique_ptr<CCommandBase> c(CreateCommand(id));
  COMMAND_CONTEXT context = p.Context();
  return c->Execute(&context);
}

TEST(TransformCommands, StatesAndModes) {
  LayerPage p;
  // Pairs of command id and expected mode. The last two, the flips, share mode 5 with the free
  // transform 40112.
  const int32_t modes[][2] = {{40110, 2}, {40111, 3}, {40112, 5}, {40113, 4}, {40114, 6}, {40115, 5}, {40116, 5}};
  for (const auto &m : modes) {
    std::unique_ptr<CCommandBase> c(CreateCommand(m[0]));
    auto *t = dynamic_cast<CCommandTransformBase *>(c.get());
    ASSERT_NE(nullptr, t) << m[0];
    EXPECT_EQ(m[1], t->mode);
    EXPECT_EQ(1, t->IsTransformCommand());
    COMMAND_CONTEXT context = p.Context();
    EXPECT_EQ(APPCMD_ENABLED, c->GetState(&context));
    // Without a window the command is disabled, and running it regardless fails instead of
    // crashing.
    context.pageWindow = nullptr;
    EXPECT_EQ(APPCMD_DISABLED, c->GetState(&context));
    EXPECT_EQ(COMMAND_FAILED, c->Execute(&context));
  }
}

TEST(TransformCommands, FlipWithoutTargetAlertsAndDoesNotStart) {
  AddProgramTexts();
  LayerPage p;
  while (p.Layers().GetCount()) p.Layers().Delete(0, 1);
  // Taken before the run, so boxes from earlier tests don't count.
  const size_t boxes = winDriverMessageBoxes().size();
  EXPECT_EQ(COMMAND_FAILED, RunCommand(p, 40115));
  ASSERT_EQ(boxes + 1, winDriverMessageBoxes().size());
  EXPECT_EQ(nullptr, p.handler->GetTransform());
}

TEST(TransformCommands, FlipMirrorsTheRunningTransformAndPassesTheWaitOn) {
  LayerPage p;
  while (p.Layers().GetCount()) p.Layers().Delete(0, 1);
  QVLayer *ink = qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "ink");
  ink->GetOffscreenImage()->RectFill(UCRect(20, 30, 60, 70), 0, 0xFF000000u);
  ink->Select(1);
  p.Layers().SetCurrentLayer(ink, 0, 0);
  // The quit ends the wait at once: its answer, 0, is the command's.
  PostQuitMessage(4);
  EXPECT_EQ(0, RunCommand(p, 40115));
  MSG m;
  // The wait must put the quit back for the outer loop. Removing it here keeps it from ending a
  // later wait.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), m.message);
  CTransform *t = p.handler->GetTransform();
  ASSERT_NE(nullptr, t);
  EXPECT_EQ(TRANSFORM_MODE_FREE, t->GetMode());
  // Mirrored about the vertical axis: the left corners now lie right.
  EXPECT_GT(t->GetCorners()[0].x, t->GetCorners()[3].x);
  // The quit ended the wait but not the transform, which is still running and has to be ended
  // here.
  p.handler->EndTransform(0, 1);
}

}  // namespace
