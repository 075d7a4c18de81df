// The pen and the pencil in a running application draw with the colour slot the colour palette has
// current: the sub colour's white lays no ink and the transparent colour takes ink away.
#include <gtest/gtest.h>

#include <string>

#include "app/shell/appcolorset.h"
#include "app/shell/testsupport/apphost.h"
#include "app/tools/pentool.h"
#include "app/tools/testsupport/pengesture.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvlayerkind.h"

namespace pencolour_test {

// Reads one pixel as stored, in the layer's own depth, so its result is only comparable with
// another read of the same layer. GetSpan is there to put the cursor on the pixel for GetColor;
// its count is not used.
uint32_t PixelAt(QVLayer *layer, int x, int y) {
  UCVOffscreen *im = layer->GetOffscreenImage();
  UCVOffscreenAutoLock lock(im, 0);
  int count = 0;
  im->GetSpan(x, y, count);
  return im->GetColor();
}

TEST(PenColourInApp, TheSubAndTransparentSlotsDoNotDrawBlack) {
  ShellHome home;
  HostApp app;
  bool ran = false;
  app.body = [&](HostApp &a) {
    ran = true;
    CAppColorSet *slots = a.GetColorSlots();
    ASSERT_NE(slots, nullptr);
    for (int pencil : {0, 1})
      for (int bits : {1, 8, 32})
        for (int slot : {1, 2}) {
          const std::string where = std::string(pencil ? "pencil" : "pen") + ", " + std::to_string(bits) +
                                    " bits, slot " + std::to_string(slot);
          PenGesture g;
          QVLayer *layer = g.AddLayer(QVKIND_RASTER_V3, bits);
          // The ink runs along the stroke's row from x 40 to 260, past both ends of the stroke (80
          // to 220), so the pixel at 150, 150 is black before the pen arrives.
          layer->GetOffscreenImage()->DrawSegment2(40, 150, 260, 150, 80, 0xFF000000u, 0, 0);
          const uint32_t black = PixelAt(layer, 150, 150);
          CPenTool pen;
          CPencilTool pencilTool;
          // The cast gives both arms the base type, so the reference binds to the chosen tool
          // itself.
          CPenToolBase &tool = pencil ? static_cast<CPenToolBase &>(pencilTool) : pen;
          CPencilToolParam pencilParam;
          CPenToolParam penParam;
          CPenToolParam &param = pencil ? pencilParam : penParam;
          param.m_general.m_size = UCLength(20, 0, 600);
          param.m_general.m_sizeControl.m_flags = 0;
          param.Activate();
          tool.SetParam(&param);
          tool.Initialize();
          slots->SetCurrentSlot(slot);
          // Colour and slot are read at each call, so the slot must be set before the first event
          // is made.
          auto at = [&](int x) {
            TOOL_EVENT e = g.At(x, 150);
            e.color = slots->GetCurrentDisplayColor();  // as the page view hands it to the tools
            e.subColor = static_cast<uint32_t>(slots->GetCurrentSlot());
            return e;
          };
          tool.OnLButtonDown(at(80));
          for (int x = 85; x <= 220; x += 5) tool.OnLButtonDrag(at(x));
          tool.OnLButtonUp(at(220));
          const uint32_t got = PixelAt(layer, 150, 150);
          EXPECT_NE(got, black) << where;
          if (slot == 2) {
            // At 32 bits only the alpha byte tells whether ink is left; at the lower depths the
            // whole value must be 0.
            EXPECT_EQ(bits == 32 ? got >> 24 : got, 0u) << where << ": not erased";
          }
          // The parameters are destroyed before the tools, being declared after them, so the tool
          // lets go of them first.
          tool.SetParam(nullptr);
        }
    slots->SetCurrentSlot(0);
  };
  RunApplication(app);
  EXPECT_TRUE(ran);
}

}  // namespace pencolour_test
