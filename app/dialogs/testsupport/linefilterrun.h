// A focus-line or speed-line filter started on a new raster layer of a property page; the body drives
// the filter's property dialog while the edit waits, and the edit is cancelled after it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "app/commands/filtercommands.h"
#include "app/palettes/propertyfilterview.h"
#include "app/palettes/testsupport/propertypage.h"
#include "core/plugins/qvfilterlines.h"

// True when the dialog showed and the body ran.
inline bool DriveLineFilter(PropertyPage &p, uint32_t kind, int bits,
                            const std::function<void(CPropertyFilterView &, QVFilterLineBase &, HWND)> &body) {
  QVLayer *layer = p.Add(QVKIND_RASTER_V3, bits);
  EXPECT_NE(layer, nullptr);
  if (!layer) return false;
  struct Driver : UCWIdleHandler {
    CPropertyPalette *palette = nullptr;
    std::function<void(CPropertyFilterView &)> act;
    BOOL OnIdle() override {
      auto *view = dynamic_cast<CPropertyFilterView *>(palette->GetCurrentView());
      if (!view || !view->IsEditing() || !act) return FALSE;
      auto run = std::move(act);
      act = nullptr;
      run(*view);
      view->Cancel();
      return FALSE;
    }
  } driver;
  driver.palette = p.palette;
  bool drove = false;
  driver.act = [&](CPropertyFilterView &view) {
    auto *filter = dynamic_cast<QVFilterLineBase *>(view.GetFilter());
    CWPropertyDlg *dialog = view.GetDialog();
    ASSERT_NE(filter, nullptr);
    ASSERT_TRUE(dialog && dialog->IsValid());
    drove = true;
    body(view, *filter, *dialog);
  };
  GetApp()->AddIdleHandler(&driver);
  p.MakeCurrent(layer);
  RunLineFilter(p.window->GetPageView(), kind, 1, kind == QVFILTER_SPEED_LINE ? 5378 : 5377, nullptr);
  GetApp()->RemoveIdleHandler(&driver);
  return drove;
}
