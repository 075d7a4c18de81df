// While an action is recorded, a move with the layer move tool is stored as a recordable step: the
// layers' new place, or with "ActionAddMode" 1 the distance moved, in millimetres.
#include <gtest/gtest.h>

#include <memory>

#include "app/commands/commandtable.h"
#include "app/commands/toolreplaydata.h"
#include "app/shell/testsupport/apphost.h"
#include "app/tools/layermovetool.h"
#include "app/tools/testsupport/areagesture.h"
#include "common/image/ucvoffscreen.h"
#include "core/layers/qvlayerkind.h"

namespace {

class RecordingTable : public CCommandTable {
 public:
  RecordingTable() { SetFlagsForTest(0, 1, 0); }
  void RecordStep(int32_t id, CCommandDataBase *data) override {
    lastId = id;
    last.reset(data);
  }
  int32_t lastId = 0;
  std::unique_ptr<CCommandDataBase> last;
};

class RecordingApp : public HostApp {
 public:
  void SwapTable(CCommandTable *&table) { std::swap(commandTable, table); }
};

TEST(LayerMoveRecord, AMoveIsRecordedAsAPlaceOrAsADistance) {
  for (int relative : {0, 1}) {
    ShellHome home;
    RecordingApp app;
    bool ran = false;
    app.body = [&](HostApp &) {
      ran = true;
      RecordingTable table;
      CCommandTable *swapped = &table;
      app.SwapTable(swapped);
      {
        AreaGesture g;
        QVLayer *l = g.AddLayer(QVKIND_RASTER_V3, 8);
        // Ink from 59 pixels (2.5 mm at 600 dpi) in from the page's left and top edges.
        l->GetOffscreenImage()->RectFill(UCRect(59, 59, 80, 80), 0, 0xFF000000u);
        CLayerMoveTool tool;
        CLayerMoveToolParam param;
        param.actionAddMode = relative;
        tool.SetParam(&param);
        tool.OnLButtonDown(g.At(100, 100));
        tool.OnLButtonDrag(g.At(159, 218));
        tool.OnLButtonUp(g.At(159, 218));
        tool.SetParam(nullptr);
      }
      app.SwapTable(swapped);
      ASSERT_EQ(table.lastId, 45405) << relative;
      auto *data = dynamic_cast<CCommandToolLayerMoveData *>(table.last.get());
      ASSERT_NE(data, nullptr);
      EXPECT_EQ(data->relative, relative);
      // 59 and 118 pixels moved: 2.5 and 5 mm; the place is the ink's new corner, 5 and 7.5 mm in.
      const double wantX = relative ? 2.5 : 5.0, wantY = relative ? 5.0 : 7.5;
      EXPECT_NEAR(data->position.x, wantX, 0.05) << relative;
      EXPECT_NEAR(data->position.y, wantY, 0.05) << relative;
    };
    RunApplication(app);
    EXPECT_TRUE(ran);
  }
}

}  // namespace
