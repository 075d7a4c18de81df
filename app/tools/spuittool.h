// The colour pick tool: a colour taken off the current layer, the topmost inked layer or the rendered page
// becomes the colour of the current drawing-colour slot (or the sub colour or transparent slot, as the
// layer's kind suggests). While a select-by-colour picking phase is open every pick goes to it instead.
#pragma once

#include <cstdint>

#include "app/tools/tool.h"
#include "common/geometry/ucrect.h"
#include "common/length/uclength.h"

class CSelectColor;
class QVLayer;
class QVLayerArray;
class QVRender;
class UCVOffscreen;

class CSpuitToolParam : public CToolParam {
 public:
  CSpuitToolParam();
  void GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) override;
  int GetPaneInfo(PANEINFO &info, int index) override;
  int CorrectWrongValue() override;
  void ReadValues(UCPreferenceFile &file) override;
  void WriteValues(UCPreferenceFile &file) override;

  int32_t referType = 0;  // "ColorPickReferType": 0 the current layer, 1 the topmost inked layer, 2 the page
  int32_t useRound = 0;   // "ColorPickUseRound": a square around the point instead of one pixel
  UCLength round;         // "ColorPickRound": half the square's side
  int32_t getTone = 0;    // "ColorPickGetTone"
  int32_t getColor = 0;   // "ColorPickGetColor": density from the colour's lightness
};

// One sample: the 2-bit class (0 black, 1 white, 2 transparent), an opacity 0-255 and a 32-bit colour.
struct SPUITSAMPLE {
  int klass = 2;
  int opacity = 0;
  uint32_t colour = 0;
};

class CSpuitTool : public CTool {
 public:
  CSpuitTool();
  CToolParam *CreateParam() override { return new CSpuitToolParam; }
  int32_t GetNameID() override { return 6030; }
  void GetIconID(CResourceID &out) override { out = CResourceID(20107, 1); }
  void GetSubIconID(CResourceID &out) override { out = CResourceID(1012, 1); }
  int HasDoubleClick() override { return 1; }
  int AllowsColorPick() override { return 1; }
  int CanStart(CPageView *view) override;
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  void OnDoubleClick(const TOOL_EVENT &e) override;
  void SetCursor(CPageView *view, int x, int y, UCCursor &cursor) override;

  void PickColor(CPageView *view, int x, int y);
  // layer: its colours when it colours its pixels, its opacity as the scale; none for plain images.
  static SPUITSAMPLE SampleImage(UCVOffscreen *image, QVLayer *layer, int x, int y, int radius);
  // The rendered page sampled at the page point (page pixels, or view pixels when scaled).
  static SPUITSAMPLE PickDisplayColor(CPageView *view, int x, int y, int useRound, const UCLength &round, int scaled);
  // Renders the page around the point into the renderer's cache (page pixels at the page's resolution);
  // without layers, the view's drawing layers. Answers the rendered area.
  static UCRect RenderAround(CPageView *view, QVLayerArray *layers, int x, int y, QVRender &render, int useRound,
                             const UCLength &round);
  static QVLayer *FindToneInk(CPageView *view, QVLayer *layer, int x, int y);

  void SetPickTarget(CSelectColor *target) { m_target = target; }
  CSelectColor *GetPickTarget() const { return m_target; }
  QVLayer *GetPickedToneLayer() const { return m_pickedTone; }
  // The colour of the last pick, after the depth rules.
  uint32_t GetPickedColor() const { return m_picked; }

 private:
  CSpuitToolParam *Param() const;
  int RadiusAt(double resolution) const;
  void Announce();

  QVLayer *m_pickedTone = nullptr;
  CSelectColor *m_target = nullptr;
  uint32_t m_picked = 0;
};
