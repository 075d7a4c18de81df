// The line-drawing tools (pen, magic pen, pencil): their parameter blocks and the choice of how a gesture
// reaches its layer, made once at press.
#pragma once

#include <cstdint>

#include "app/tools/brushparam.h"
#include "app/tools/penop.h"
#include "app/tools/tool.h"

class CAppPreference;

enum class PenKind { pen, magic, pencil, eraser };

class CPenToolParam : public CPenToolParamBase {
 public:
  CPenToolParam();
  void GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) override;
  int GetPaneCount() override { return 4; }
  int GetPaneInfo(PANEINFO &info, int index) override;
  UCWindow *CreatePane(UCWindow *parent, int index) override;
  void AttachPane(UCWindow *dialog, int index) override;
};
class CMagicToolParam : public CPenToolParam {
 public:
  CMagicToolParam();
};
class CPencilToolParam : public CPenToolParam {
 public:
  CPencilToolParam();
};

// What the press knows of the layer, the view and the block.
struct PEN_TARGET_INPUT {
  PenKind kind = PenKind::pen;
  uint32_t layerKind = 0;
  int bitCount = 8;
  int layerOpacity = 256;  // 0-256
  int parentTranslucent = 0;
  int monoTraceType = 0;
  int hasSpotColor = 0;
  uint32_t color = 0xFF000000;  // alpha in the top byte
  int transparent = 0;
  int hasView = 1;
  int selection = 0;
  int snapOn = 0;
  int snapVanish = 0;  // vanishing-point snapping with a target vanishing ruler
  int sampled = 0;     // sampling, taper or sharp corners asked for
  int antiAliasKey = 0;
  int keepAlphaKey = 0;
  int compositeMode = 0;
  int vectorAntiAlias = 0;
  int ditherPref = 0;
};
struct PEN_TARGET_RESULT {
  int drawingMode = 0;  // 0 direct, 1 sampled into the layer, 2 through the scratch layers
  int mergeMode = 0;
  int headKind = 1;
  int antiAlias = 0;
  int keepAlpha = 0;
  int dither = 0;
  int alpha = 255;
  uint32_t color = 0;
  int colorize = 0;
};
void DecidePenTarget(const PEN_TARGET_INPUT &in, PEN_TARGET_RESULT &out);

// The drawer's mode value of a rendering into the layer (intoScratch 0) or into the scratch layer.
int PenDrawerMode(PenKind kind, int bitCount, int alpha, int transparent, int ditherPref, int intoScratch);

// The sampler's head flags of a press.
unsigned PenHeadFlags(const CBrushControlParam *width, const CBrushControlParam *rate,
                      const CBrushControlParam *angle, int sharpCorner, int bitCount, uint32_t color, int scratchy);

// Layer pixels of a rectangle in 1/16 layer pixel.
UCRect PenRectToPixels(const UCRect &r);

class CPenToolBase : public CTool {
 public:
  CPenToolBase(PenKind kind, uint32_t id);
  ~CPenToolBase() override;

  int GetHintText(UCString &text) override;
  int WantsAllPackets() override { return 1; }
  int AllowsColorPick() override { return 1; }
  int AllowsBrushResize() override { return 1; }
  void *GetBrushSizeAccess() override;
  void Initialize() override;
  int CanStart(CPageView *view) override;
  void SetTarget(QVDummyLayerManager *scratch, CPageView *view, QVLayer *layer, QVSelectArea *selection,
                 int flag) override;
  void SetCursor(CPageView *view, int x, int y, UCCursor &cursor) override;
  CGdiCursorDraw *CreateCursorDraw() override;
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  int IsDrawing() const { return m_drawing; }
  const UCRect &GetDirtyRect() const { return m_dirty; }
  double GetViewScale() const { return m_viewScale; }

  PenKind GetPenKind() const { return m_kind; }
  void GetIconID(CResourceID &out) override;
  const PEN_TARGET_RESULT &GetTarget() const { return m_target; }
  CPenOp *GetPenOpAt(int copy) const { return m_pens[copy]; }

  // Fills the brush description from a block; the cursor drawer's fill routine.
  static void FillBrushSize(CToolParam *param, uint32_t cursorState, double viewScale, BRUSHSIZEINFO &info);

 protected:
  // One rendering of a copy's strokes over a 1/16-pixel rectangle, into its scratch layer or the layer.
  void Render(int copy, const UCRect &rect, int intoScratch, int init, QVVStroke *s1, QVVStroke *s2,
              QVVStroke *s3, QVVStroke *s4);
  void Preview(int copy, const UCRect &a, const UCRect &b, const UCRect &c);
  void Merge(int copy);
  void CommitVector(int copy);
  virtual void FillStroke(const CPenToolParamBase &param, const CAppPreference *pref);
  // The eraser's release: its footprint cuts vector lines or is merged erasing.
  virtual void ApplyFootprint(int copy);
  void AddChanged(const UCRect &rect16);
  void AbortCleanUp();
  void FinishGesture();

  PenKind m_kind;
  CPageView *m_view = nullptr;
  QVDummyLayerManager *m_manager = nullptr;
  QVSelectArea *m_selection = nullptr;
  PEN_STROKE_PARAM m_stroke;
  PEN_HEAD_STRUCT m_head{};
  int m_transparent = 0;
  float m_previewAngle = 0;
  int m_usePreviewAngle = 0;
  UCRect m_changed;  // layer pixels, this event's
  QVLayer *m_layer = nullptr;
  QVLayer *m_scratchLayers[CPenOp::kCopies] = {};
  CPenOp *m_pens[CPenOp::kCopies] = {};
  PEN_TARGET_RESULT m_target;
  double m_viewScale = 1.0;
  int m_copies = 1;
  int m_connectDistance = 0;
  int m_removeOverlap = 0;
  int m_drawing = 0;
  int m_strokeBegin = 1;
  UCRect m_dirty;
};

class CPenTool : public CPenToolBase {
 public:
  CPenTool();
  CToolParam *CreateParam() override { return new CPenToolParam; }
};
class CMagicTool : public CPenToolBase {
 public:
  CMagicTool();
  CToolParam *CreateParam() override { return new CMagicToolParam; }
};
class CPencilTool : public CPenToolBase {
 public:
  CPencilTool();
  CToolParam *CreateParam() override { return new CPencilToolParam; }
};
