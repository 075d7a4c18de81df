/*
 * Shows a preview stroke of the current tool, with taper toggles and colour chips over it. Update
 * calls the worker's Restart, which takes over the tool's parameters and renders: brushes on a
 * thread, everything else at once on the calling thread. A finished render sets the ready flag and
 * posts STROKE_RENDERED; Draw then copies the canvas into m_preview and clears the flag. The
 * canvas is shared under the control's lock, and a render is stopped through an abort count it
 * checks between its steps.
 */
#include "app/controls/strokectrl.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "app/controls/cachedctrl.h"
#include "app/controls/colorchip.h"
#include "app/shell/appcolorset.h"
#include "app/shell/shellhooks.h"
#include "app/windows/basewindow.h"
#include "app/tools/brushparam.h"
#include "app/tools/parampreview.h"
#include "app/tools/rasterbrushtool.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/mixer/ucpixelmixer.h"
#include "common/mixer/ucvoffpixelmixer.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucgdi.h"
#include "core/render/qvbitmap.h"

namespace {
constexpr int kCancelled = 1223;  // the render was asked to stop
constexpr int kChipSide = 17;
constexpr int kChipStep = 20;

std::mutex &rendererLock() {
  static std::mutex lock;
  return lock;
}
CStrokeControlThread::BrushRenderer &testRenderer() {
  static CStrokeControlThread::BrushRenderer renderer;
  return renderer;
}
UCVOffscreen *renderBrush(const PREVIEWGEOMETRY &geometry, const CBrushPreviewEngine &engine) {
  CStrokeControlThread::BrushRenderer renderer;
  {
    // The renderer is copied under the lock and called outside it, so a long render does not hold
    // up SetBrushRendererForTests.
    std::lock_guard<std::mutex> g(rendererLock());
    renderer = testRenderer();
  }
  if (renderer) return renderer(geometry, engine);
  // The picture overwrites blocks of its drawing parameters, and image tips come from the engine's own
  // copy of the shape, never from the block the user-interface thread works with.
  UCPatternDrawParam draw(engine.draw);
  UCPatternDrawParam::PDPARAM_PATTERN pattern;
  draw.GetPatternParam(pattern);
  if (pattern.nKind == UCPatternDrawParam::KIND_IMAGES) FillDrawPatterns(draw, engine.shape.GetPatternParam());
  return MakeRasterStrokePreview(geometry, draw);
}
}  // namespace

// ---- the worker

CStrokeControlThread::CStrokeControlThread() = default;

// The thread must have ended before the canvas it draws into is deleted.
CStrokeControlThread::~CStrokeControlThread() {
  Stop();
  UCVOffscreen::DeleteOffscreen(m_canvas);
}

void CStrokeControlThread::SetBrushRendererForTests(BrushRenderer renderer) {
  std::lock_guard<std::mutex> g(rendererLock());
  testRenderer() = std::move(renderer);
}

// Ends a render and waits for its thread. It must not be called with the control's lock held: the
// thread needs that lock to get into Render, so the wait would never finish.
void CStrokeControlThread::Stop() {
  if (!IsCreateThread()) return;
  // Asked even before the render has begun, so the wait is never for a whole render.
  m_abortCount.fetch_add(1);
  WaitForSignal();
  CloseThread();
}

// Afterwards at most one of the two engines exists, and Restart chooses its way by it. A parameter
// of neither type leaves both empty, and Render then draws no stroke. The pointer itself is kept,
// so the object must stay alive for later Restart calls.
void CStrokeControlThread::SetToolParam(CToolParam *param) {
  Stop();
  m_brush.reset();
  m_pen.reset();
  m_param = param;
  if (!param) return;
  if (auto *raster = dynamic_cast<CRasterbrushToolParam *>(param)) {
    m_brush = std::make_unique<CBrushPreviewEngine>();
    m_brush->SetShape(raster->m_shape);
  } else if (auto *pen = dynamic_cast<CShapeToolParamBase *>(param)) {
    m_pen = std::make_unique<CPenPreviewEngine>(&pen->m_sizeRange);
  }
}

void CStrokeControlThread::Restart(CStrokeCtrl *control, int width, int height) {
  Stop();
  if (auto *raster = dynamic_cast<CRasterbrushToolParam *>(m_param); raster && m_brush) {
    m_brush->SetShape(raster->m_shape);
    // Starting from a fresh block keeps settings of the last stroke out of this one. It is filled
    // here, while no render is running.
    m_brush->draw = UCPatternDrawParam();
    raster->FillDrawParam(m_brush->draw, nullptr, nullptr);
  } else if (auto *tool = dynamic_cast<CShapeToolParamBase *>(m_param); tool && m_pen) {
    m_pen->general = tool->m_general;
    m_pen->shape = tool->m_shape;
    m_pen->color = tool->m_color;
    m_pen->sampling = tool->m_sampling;
    m_pen->pen = dynamic_cast<CPenToolParamBase *>(tool) ? 1 : 0;
  }
  if (m_canvas && (m_canvas->GetWidth() != width || m_canvas->GetHeight() != height)) {
    // TakeOverCanvas reads the canvas under this lock, so it is also deleted under it.
    UCCriticalSectionAutoLeave guard(control ? &control->GetLock() : nullptr);
    UCVOffscreen::DeleteOffscreen(m_canvas);
    m_canvas = nullptr;
  }
  m_control = control;
  m_width = width;
  m_height = height;
  // Stop may have raised the count; left above 0, it would cancel the new render at its first
  // CheckAbort.
  m_abortCount.store(0);
  // A stopped or failed render leaves this at 1, and Render would then refuse to start.
  m_running.store(0);
  // What an earlier render left is older than these parameters.
  m_ready.store(0);
  if (m_brush) {
    CreateThread(nullptr);
    return;
  }
  int done = 0;
  {
    UCCriticalSectionAutoLeave guard(control ? &control->GetLock() : nullptr);
    done = Render();
  }
  if (done && control) control->PostNotify(STROKE_RENDERED);
}

int CStrokeControlThread::RunThread(void *) {
  int done = 0;
  {
    // The lock is held for the whole render, since it draws into the canvas and reads the
    // control's sample.
    UCCriticalSectionAutoLeave guard(m_control ? &m_control->GetLock() : nullptr);
    done = Render();
  }
  // The lock is free again here, so a handler of the notice can go on to TakeOverCanvas without
  // waiting for this thread.
  if (done && m_control) m_control->PostNotify(STROKE_RENDERED);
  return 0;
}

// The throw ends in Render's catch, which answers 0, so a stopped render posts no notice and never
// becomes ready.
void CStrokeControlThread::CheckAbort() const {
  if (m_abortCount.load() != 0) ucThrowError(kCancelled);
}

// Draws sample and stroke into the canvas and answers 1 when it is complete. The caller holds the
// control's lock and does the notifying. The exchange lets one render in at a time.
int CStrokeControlThread::Render() {
  int expected = 0;
  if (!m_running.compare_exchange_strong(expected, 1)) return 0;
  try {
    CheckAbort();
    if (m_canvas && (m_canvas->GetWidth() != m_width || m_canvas->GetHeight() != m_height)) {
      UCVOffscreen::DeleteOffscreen(m_canvas);
      m_canvas = nullptr;
    }
    if (m_canvas) {
      m_canvas->RectFill(m_canvas->GetRect(), 1, 0);
    } else {
      if (m_width <= 0 || m_height <= 0) return 0;
      m_canvas = UCVOffscreen::CreateOffscreen(24);
      m_canvas->Create(ucGetVirtualMemory(), m_width, m_height, 150.0);
    }
    UCVOffscreen *sample = m_control ? m_control->GetSample() : nullptr;
    if (m_control && (m_control->m_flags & STROKE_SAMPLE) && sample) {
      const int w = sample->GetWidth(), h = sample->GetHeight();
      // Centred: a sample 64 wide in a canvas of 200 starts at (200 - 64) / 2 = 68.
      m_canvas->Copy((m_width - w) / 2, (m_height - h) / 2, w, h, sample, 0, 0, 0);
    }
    CheckAbort();
    if (m_pen || m_brush) {
      PREVIEWGEOMETRY geometry;
      geometry.bits = 32;
      geometry.width = m_width;
      geometry.height = m_height;
      // The address is passed, not the value, so that a Stop made during the drawing can be seen
      // there.
      geometry.abortCount = &m_abortCount;
      // Pen tools draw the S-curve, shape tools the straight line.
      UCVOffscreen *stroke = m_pen ? MakeVectorStrokePreview(geometry, &m_pen->general, &m_pen->shape, &m_pen->color,
                                                             &m_pen->sampling, m_pen->pen)
                                   : renderBrush(geometry, *m_brush);
      // A missing stroke may mean a stop or a failure. A stop throws here; after a failure the
      // canvas goes on without a stroke and still becomes ready.
      if (!stroke) CheckAbort();
      if (stroke) {
        UCPixelMixerBlend blend;
        UCVOffPixelMixer mixer;
        mixer.SetDstOffscreen(m_canvas);
        mixer.SetNode(&blend);
        try {
          m_canvas->CommonCopy3(0, 0, m_width, m_height, stroke, 0, 0, &mixer, 0xFF000000u, 0);
        } catch (...) {
          // The stroke is owned here, so it is deleted on this way out as well as on the normal
          // one.
          UCVOffscreen::DeleteOffscreen(stroke);
          throw;
        }
        UCVOffscreen::DeleteOffscreen(stroke);
      }
      CheckAbort();
    }
  } catch (const UCException &) {
    return 0;  // stopped or failed: running stays set until the next restart
  }
  // Draw takes the canvas only with running at 0 and ready at 1, so between these two stores it
  // still shows the old preview.
  m_running.store(0);
  m_ready.store(1);
  return 1;
}

// ---- the control

CStrokeCtrl::CStrokeCtrl() : CBaseControl(CONTROL_STYLE_VISIBLE | CONTROL_STYLE_ENABLED),
                             m_worker(std::make_unique<CStrokeControlThread>()) {
  m_lock.Initialize();
}

// A render reads m_sample and runs under m_lock, so both have to outlive the thread.
CStrokeCtrl::~CStrokeCtrl() {
  m_worker.reset();  // joins a running render first
  UCVOffscreen::DeleteOffscreen(m_sample);
  m_lock.Delete();
}

void CStrokeCtrl::SetToolParam(CToolParam *param) {
  m_toolParam = param;
  m_worker->SetToolParam(param);
}

void CStrokeCtrl::SetSampleImage(const CResourceID *id) { m_sampleImage = id ? *id : CResourceID(); }

// Turns a bitmap into an offscreen image that the caller owns, or answers null when the bitmap is
// unusable or a step fails.
UCVOffscreen *CStrokeCtrl::MakeSample(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !GetObjectA(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return nullptr;
  int w = info.bmWidth, h = info.bmHeight;
  const int longer = std::max(w, h);
  // Small pictures are enlarged until the longer side is 64, keeping the proportions: 48 x 32
  // becomes 64 x 32 * 64 / 48 = 42. Larger ones keep their size.
  if (longer < 64) {
    w = w * 64 / longer;
    h = h * 64 / longer;
  }
  UCBitmap copy;
  copy.Create(nullptr, w, h, 24, 1);
  UCGdi *to = copy.GetGDI(nullptr);
  if (!to) return nullptr;
  HDC from = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(from, bitmap);
  StretchBlt(*to, 0, 0, w, h, from, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  // The bitmap is the caller's, so it is taken out of the DC before the DC goes.
  SelectObject(from, old);
  DeleteDC(from);
  copy.ReleaseGDI(to);
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(24);
  try {
    image->Create(ucGetVirtualMemory(), w, h, 150.0);
    if (!copy.CopyToOffscreen(image, 0, 0)) ucThrowError(13);
    // White pixels become magenta.
    image->ReplaceColor(0x00FFFFFFu, 0x00FF00FFu);
  } catch (const UCException &) {
    UCVOffscreen::DeleteOffscreen(image);
    return nullptr;
  }
  return image;
}

// The thread is ended first because a render reads m_sample. Nothing is rendered again here; that
// takes another Update. Without STROKE_SAMPLE an earlier sample stays loaded, but Render passes it
// over.
void CStrokeCtrl::ReloadSample() {
  m_worker->Stop();
  if (!(m_flags & STROKE_SAMPLE)) return;
  UCVOffscreen::DeleteOffscreen(m_sample);
  // Cleared at once, since the returns below would otherwise leave a pointer to a deleted image.
  m_sample = nullptr;
  if (!m_sampleImage.IsValid()) return;
  UCBitmap picture;
  if (!picture.LoadImageA(static_cast<UINT>(m_sampleImage.GetID()), m_sampleImage.GetModuleHandle(), 1)) return;
  m_sample = MakeSample(picture);
}

void CStrokeCtrl::Update() {
  if (IsAttached() && IsVisible()) m_worker->Restart(this, m_rect.Width(), m_rect.Height());
}

void CStrokeCtrl::TakeOverCanvas() {
  UCCriticalSectionAutoLeave guard(&m_lock);
  UCVOffscreen *canvas = m_worker->GetCanvas();
  if (canvas && PrepareControlImage(m_preview, m_rect)) {
    UCAutoGDI gdi(m_owner, m_preview);
    if (gdi) {
      const int w = m_rect.Width(), h = m_rect.Height();
      QVBitmap::DrawOffscreenToGDI(gdi, 0, 0, w, h, canvas, 0, 0, w, h, 0);
      // The frame is drawn into the preview, so later paints bring it along without drawing it
      // again.
      if (m_flags & STROKE_FRAME) static_cast<UCGdi *>(gdi)->FrameRect(0, 0, w, h, 1, GetSysColor(COLOR_3DDKSHADOW));
    }
  }
  // Cleared even if no preview could be prepared, so the same canvas is not tried again at each
  // paint.
  m_worker->ClearReady();
}

// While a render runs, the last preview stays on show. The canvas is fetched before the validity
// test, because the first one creates m_preview.
void CStrokeCtrl::Draw(UCGdi *gdi, const RECT *clip) {
  if (!m_worker->IsRunning() && m_worker->IsReady()) TakeOverCanvas();
  if (!m_preview.IsValid() || !IsAttached() || !IsVisible()) return;
  PresentControlImage(*this, gdi, clip, m_preview);
  // Without a GDI from the caller the toggles and chips need one of their own; the optional keeps
  // it open to the end of the method.
  std::optional<UCAutoGDI> own;
  if (!gdi) own.emplace(m_owner);
  UCGdi *to = gdi ? gdi : static_cast<UCGdi *>(*own);
  if (!to) return;
  if (m_flags & STROKE_TOGGLES) {
    DrawToggles(to);
  } else {
    m_toggleOn.Destroy();
    m_toggleOff.Destroy();
  }
  DrawChips(to);
}

// Answers false when the tool has no taper toggles. It also loads the two bitmaps on first use,
// which DrawToggles relies on, and the size of the first one sets both rectangles.
bool CStrokeCtrl::ToggleRects(RECT &in, RECT &out) {
  if (!(m_flags & STROKE_TOGGLES)) return false;
  CBrushSamplingParam *options = GetStrokeOptions(m_toolParam);
  if (!options || !(options->GetFlags() & CBrushSamplingParam::kHasTaperToggles)) return false;
  if (!m_toggleOn.IsValid()) m_toggleOn.LoadImageA(1082, CResourceID(1082, 1).GetModuleHandle(), 1);
  if (!m_toggleOff.IsValid()) m_toggleOff.LoadImageA(1083, CResourceID(1083, 1).GetModuleHandle(), 1);
  const int w = m_toggleOn.IsValid() ? m_toggleOn.GetWidth() : 16, h = m_toggleOn.IsValid() ? m_toggleOn.GetHeight() : 16;
  // One toggle sits at the left above the middle and one at the right below it. For a control from
  // 0 to 60 with 16-pixel bitmaps, cy is 30, so they span 10 to 26 and 34 to 50.
  const int cy = (m_rect.top + m_rect.bottom) / 2;
  in = RECT{m_rect.left + 4, cy - h - 4, m_rect.left + 4 + w, cy - 4};
  out = RECT{m_rect.right - w - 4, cy + 4, m_rect.right - 4, cy + 4 + h};
  return true;
}

void CStrokeCtrl::DrawToggles(UCGdi *gdi) {
  RECT in, out;
  if (!ToggleRects(in, out)) return;
  const CBrushSamplingParam *options = GetStrokeOptions(m_toolParam);
  DrawMaskedBitmap(gdi, in, options->m_taperIn ? m_toggleOn : m_toggleOff);
  DrawMaskedBitmap(gdi, out, options->m_taperOut ? m_toggleOn : m_toggleOff);
}

// Without a colour set this answers 0 for each slot, and DrawChips and HitTest then skip the chip.
int CStrokeCtrl::IsSlotAllowed(int slot) {
  CAppColorSet *slots = shellHooks().GetColorSlots();
  return slots && slots->IsSlotEnabled(slot);
}

void CStrokeCtrl::DrawChips(UCGdi *gdi) {
  CAppColorSet *slots = shellHooks().GetColorSlots();
  // A square of 17 pixels, 3 away from the left and bottom edges; the step of 20 leaves a gap of
  // 3.
  RECT chip{m_rect.left + 3, m_rect.bottom - 20, m_rect.left + 20, m_rect.bottom - 3};
  HFONT font = GetSharedUIFont(1);
  if (font) gdi->PushFont(font);
  for (int i = 0; i < 3; ++i) {
    // A skipped slot takes no room, so the chips after it move to the left.
    if (!(m_flags & (STROKE_CHIP0 << i)) || !IsSlotAllowed(i)) continue;
    const uint32_t color = slots ? slots->GetDisplayColor(i) : 0xFF000000u;
    DrawColorChip(gdi, chip, color, IsEnabled(), slots && slots->GetCurrentSlot() == i);
    OffsetRect(&chip, kChipStep, 0);
    if (m_labels[i].IsEmpty()) continue;
    const SIZE s = gdi->GetTextSize(m_labels[i]);
    gdi->DrawString(chip.left, (chip.top + chip.bottom - s.cy) / 2, m_labels[i], RGB(0, 0, 0));
    // The chip has already moved by 20, so with a label 30 wide the next one starts 20 + 30 + 3 =
    // 53 after the last.
    OffsetRect(&chip, s.cx + 3, 0);
  }
  if (font) gdi->PopFont();
}

void CStrokeCtrl::RedrawChips() {
  UCAutoGDI own(m_owner);
  if (UCGdi *gdi = own) DrawChips(gdi);
}

// The toggles are asked first, so they win where they overlap a chip. The chips are then walked in
// drawing order, under the same flag and slot tests as in DrawChips.
int CStrokeCtrl::HitTest(POINT pt) {
  RECT in, out;
  if (ToggleRects(in, out)) {
    if (PtInRect(&in, pt)) return STROKE_PART_IN;
    if (PtInRect(&out, pt)) return STROKE_PART_OUT;
  }
  // No paint is in progress here, so the labels are measured on a screen DC, with the same font
  // the drawing uses.
  HDC dc = GetDC(nullptr);
  UCGdi measure(dc);
  HFONT font = GetSharedUIFont(1);
  if (font) measure.PushFont(font);
  int left = m_rect.left + 3, hit = STROKE_PART_NONE;
  for (int i = 0; i < 3 && hit == STROKE_PART_NONE; ++i) {
    if (!(m_flags & (STROKE_CHIP0 << i)) || !IsSlotAllowed(i)) continue;
    const int label = m_labels[i].IsEmpty() ? 0 : static_cast<int>(measure.GetTextSize(m_labels[i]).cx);
    const RECT r{left, m_rect.bottom - 20, left + kChipSide + label, m_rect.bottom - 3};
    if (PtInRect(&r, pt)) hit = STROKE_PART_CHIP + i;
    left += label + kChipStep;  // the drawing moves 3 more past a label
  }
  if (font) measure.PopFont();
  // The wrapper lets go of the DC before it is released, and the font is popped before that.
  measure.Detach();
  ReleaseDC(nullptr, dc);
  return hit;
}

int CStrokeCtrl::OnLButtonDown(POINT pt, int doubleClick) {
  if (!IsAttached() || !IsEnabled()) return 1;
  m_hotPart = m_pressedPart = HitTest(pt);
  if (m_pressedPart == STROKE_PART_NONE) return 1;
  SetCapture();
  // A chip acts on the press itself, a toggle only on the release. The second click of a double
  // click selects nothing but still takes the capture.
  if (!doubleClick && m_pressedPart >= STROKE_PART_CHIP) {
    if (CAppColorSet *slots = shellHooks().GetColorSlots()) slots->SetCurrentSlot(m_pressedPart - STROKE_PART_CHIP);
    shellHooks().FireEvent(3);
  }
  return 1;
}

int CStrokeCtrl::OnLButtonUp(POINT pt) {
  m_hotPart = HitTest(pt);
  // Without the capture there was no press on a part of this control, so the release only resets
  // the state.
  if (HasCapture()) {
    ReleaseCapture();
    // The toggle answers wherever the button comes up.
    if (m_pressedPart == STROKE_PART_IN || m_pressedPart == STROKE_PART_OUT) {
      shellHooks().DispatchCommand(m_pressedPart == STROKE_PART_IN ? CMD_CHECK_SMOOTH_IN : CMD_CHECK_SMOOTH_OUT);
      Invalidate();
    }
  }
  m_pressedPart = STROKE_PART_NONE;
  return 1;
}

void CStrokeCtrl::OnMouseMove(POINT pt) {
  m_hotPart = HitTest(pt);
  // During a press the tip stays as it is.
  if (HasCapture()) return;
  UCString tip;
  if (m_hotPart == STROKE_PART_IN) tip.LoadStringA(31304);
  if (m_hotPart == STROKE_PART_OUT) tip.LoadStringA(31305);
  // Away from the toggles the text is empty, which replaces the tip of the part just left.
  SetToolTipText(tip, 0, nullptr);
}
