// The eraser: a pen gesture whose footprint clears pixels, or cuts, deletes or trims vector lines.
#pragma once

#include "app/tools/pentool.h"

class CEraserToolParam : public CPenToolParamBase {
 public:
  CEraserToolParam();
  void GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) override;
  int GetPaneCount() override { return 4; }
  int GetPaneInfo(PANEINFO &info, int index) override;
  UCWindow *CreatePane(UCWindow *parent, int index) override;
  void AttachPane(UCWindow *dialog, int index) override;
  int CorrectWrongValue() override;
  void ReadValues(UCPreferenceFile &file) override;
  void WriteValues(UCPreferenceFile &file) override;

  int32_t m_vectorEraseLine = 0;  // 0 parts under the eraser, 1 whole lines, 2 up to the crossings
  int32_t m_trimReferAllLayer = 0;
};

// Whether the eraser goes through the scratch layers (merge mode 5) or cuts straight from the layer.
int EraserUsesScratch(int hasView, int selection, int antiAlias, uint32_t layerKind, int snapOn);
// The cut's (mode, trim) arguments of a vector erase mode.
void EraserCutArguments(int eraseMode, int trimAllLayers, unsigned &mode, int &trim);

class CEraserTool : public CPenToolBase {
 public:
  CEraserTool();
  CToolParam *CreateParam() override { return new CEraserToolParam; }
  void SetTarget(QVDummyLayerManager *scratch, CPageView *view, QVLayer *layer, QVSelectArea *selection,
                 int flag) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;

 protected:
  void FillStroke(const CPenToolParamBase &param, const CAppPreference *pref) override;
  void ApplyFootprint(int copy) override;
  // A copy's change over a 1/16-pixel rectangle: the whole footprint into the scratch layer, or the
  // sampled stroke cut straight out of the layer.
  void RenderChange(int copy, const UCRect &rect, int init);
  // Whether a copy's snap still waits for the stroke's direction.
  int Waiting(int copy) const;

 private:
  int m_eraseMode = 0;
  int m_trim = 0;
};
