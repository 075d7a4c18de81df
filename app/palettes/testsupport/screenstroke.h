// The page side of the palettes' screen tests: the user-interface face replaced by the fixture font, and
// a pen stroke along page points given as a tablet would give it.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "app/history/domanager.h"
#include "app/palettes/testsupport/injectedclick.h"
#include "app/view/pageeditview.h"
#include "platform/win/windriver.h"

namespace palettetest {

// Texts drawn in the program's user-interface face come out the same on every machine.
inline void useFixtureFace() {
  const char *root = std::getenv("QV_SOURCE_DIR");
  const std::string font = std::string(root ? root : ".") + "/platform/win/testdata/DejaVuSansMono.ttf";
  winDriverSubstituteFace("MS UI Gothic", winDriverAddFont(font.c_str()));
}

// Down, moves and up at the pressure; returns once the stroke's step is recorded and the view has drawn.
inline void penStroke(CPageEditView &view, CDoManager &steps, const std::vector<UCPointD> &pagePoints,
                      double pressure) {
  std::vector<WinTabletSample> samples;
  for (const UCPointD &at : pagePoints) {
    UCPointD w;
    view.PageToWindowPointD(w, at.x, at.y);
    POINT p{static_cast<int>(w.x), static_cast<int>(w.y)};
    ::ClientToScreen(view, &p);
    samples.push_back(WinTabletSample{double(p.x), double(p.y), pressure, 0, 0, 0, false, false, false});
  }
  if (samples.empty()) return;
  const int before = steps.GetCount();
  winInjectTabletDown(samples.front());
  pump(2);
  winInjectTabletMoves(samples.data() + 1, static_cast<int>(samples.size()) - 1);
  pump(2);
  winInjectTabletUp(samples.back());
  // The stroke's pieces are gathered into one step once the pen rests.
  for (int i = 0; i < 200 && steps.GetCount() == before; ++i) pump(1);
  for (int i = 0; i < 100 && view.GetPendingBlocks().GetSize(); ++i) pump(1);
}

}  // namespace palettetest
