/*
 * Keeps an effect's point records in step with the page view's lightning control, and drives the
 * effect's passes. SetupEffectPoints acts by pointMode: it places three starting points and moves
 * on to mode 1, reads the control's active points back, or writes the records out. Two of the pass
 * drivers share run, which puts the steps between Start and Finish and lets parts choose which of
 * the two groups runs.
 */
#include "app/filters/effectdrivers.h"

#include "app/canvas/bitmapcontrol.h"
#include "app/view/pageview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"

namespace {
CLightningControl *lightning(CPageView *view) {
  return view ? dynamic_cast<CLightningControl *>(view->GetControlLayer(PAGEVIEW_CONTROL_LIGHTNING)) : nullptr;
}

// Runs Start, the first part's steps with their parameters, the second part's step, and Finish.
template <class FirstPart>
int run(CCanvasEffect *effect, FirstPart &&firstPart) {
  effect->busy = 1;
  effect->pointMode = 1;
  if (!effect->enable) return 0;
  effect->Start();
  effect->stepParameter = 0;
  effect->stepWord = 11;
  // The caller's steps and the closing step at parameter 10 are separate parts: with parts at 2
  // the first is skipped, so a list passed in then has no effect.
  if (effect->parts == 0 || effect->parts == 1) firstPart();
  if (effect->parts == 0 || effect->parts == 2) {
    effect->stepParameter = 10;
    effect->Step(1);
  }
  effect->Finish();
  effect->busy = 0;
  return 1;
}
}  // namespace

int SetupEffectPoints(CCanvasEffect *effect, CPageView *view) {
  CLightningControl *control = lightning(view);
  switch (effect->pointMode) {
    case 2: {
      effect->pointCount = 3;
      for (int i = 0; i < 3; ++i) {
        EffectPoint &p = effect->points[i];
        p.active = p.second = 1;
        p.radius = 150.0;
        p.innerRadius = 30.0;
      }
      if (!view) return 1;
      UCRect &r = effect->referenceRect;
      if (r.IsRectEmpty())
        if (CPageDocHandler *handler = view->GetDocHandler())
          handler->GetSelectArea()->GetLayerRect(r, view->GetCurrentLayer());
      // Points sit at quarter positions. For the rectangle 20, 40 to 120, 241 w is 25 and h is 50,
      // so the first lies at 45, 90; at a scale of 3 / 2 it is stored as 67, 135, the fraction
      // being cut off.
      const int w = r.Width() / 4, h = r.Height() / 4;
      const int at[3][2] = {{r.left + w, r.top + h}, {r.left + 3 * w, r.top + 2 * h}, {r.left + 2 * w, r.top + 3 * h}};
      const double scale = effect->scale2 / effect->scale1;
      for (int i = 0; i < 3; ++i) {
        EffectPoint &p = effect->points[i];
        p.x = static_cast<int32_t>(at[i][0] * scale);
        p.y = static_cast<int32_t>(at[i][1] * scale);
        if (control) control->SetPointPosition(i, UCPoint(p.x, p.y));
      }
      effect->pointMode = 1;
      return control ? control->SetPointCount(3) : 0;
    }
    case 1: {
      effect->pointCount = 0;
      for (int i = 0; i < CLightningControl::kPointCount; ++i) {
        if (!control || !control->IsPointActive(i)) continue;
        // Active control points are packed to the front, so a record's index differs from the
        // control's once an inactive point has been skipped.
        EffectPoint &p = effect->points[effect->pointCount++];
        p.active = p.second = 1;
        p.radius = control->GetPointRadius(i);
        p.innerRadius = p.radius / 5 * 3;
        const UCPoint at = control->GetPointPosition(i);
        p.x = at.x;
        p.y = at.y;
      }
      for (int i = effect->pointCount; i < 10; ++i) effect->points[i].active = 0;
      return effect->pointCount == 10 ? 1 : 0;
    }
    case 0:
      for (int i = 0; i < effect->pointCount && i < 10; ++i) {
        EffectPoint &p = effect->points[i];
        p.innerRadius = p.radius / 5 * 3;
        if (control) control->SetPointRecord(i, p.second, p.radius, UCPoint(p.x, p.y));
      }
      return 0;
    default:
      return effect->pointMode;
  }
}

int RunEffectPasses(CCanvasEffect *effect, int parameter) {
  return run(effect, [&] {
    effect->stepParameter = parameter;
    effect->Step(1);
  });
}

int RunEffectPassList(CCanvasEffect *effect, const std::vector<int32_t> &list) {
  return run(effect, [&] {
    for (const int32_t entry : list) {
      effect->stepParameter = entry;
      effect->Step(1);
    }
  });
}

void RunEffectOnce(CCanvasEffect *effect) {
  if (!effect->enable) return;
  effect->Start();
  effect->Step(1);
  effect->Finish();
}
