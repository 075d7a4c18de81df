// The stroke-correction tool: hidden from the palette, current only while the stroke-correction dialog
// runs. It owns a pen-like sample tool that takes the strokes and draws them on a sampling layer of its
// own, which exists exactly while the sample tool is linked.
#pragma once

#include "app/tools/pentool.h"
#include "app/tools/tool.h"

class QVLayer;
class QVPageDocument;
class CPageWindow;

// The sample pen: size follows pressure and the sampling is fixed.
class CBTSampleToolParam : public CPenToolParam {
 public:
  CBTSampleToolParam();
};

class CBTSampleTool : public CPenToolBase {
 public:
  CBTSampleTool();
  CToolParam *CreateParam() override { return new CBTSampleToolParam; }
  void GetIconID(CResourceID &out) override { out = CResourceID(20149, 1); }
};

class CBrushTrackingTool : public CTool {
 public:
  CBrushTrackingTool();
  ~CBrushTrackingTool() override;
  int32_t GetNameID() override { return 15304; }
  void GetIconID(CResourceID &out) override { out = CResourceID(20149, 1); }
  // The sample stroke is drawn from every packet, and the tablet sends them only to a tool that asks.
  int WantsAllPackets() override { return 1; }
  int Activate() override;
  int Deactivate() override;

  CTool *GetInputTool() const { return m_input; }
  QVLayer *GetSamplingLayer() const { return m_samplingLayer; }
  // The window whose page the sampling layer goes on; the active page window unless a test gives one.
  void SetPageWindowForTests(CPageWindow *window) { m_windowForTests = window; }

 private:
  void CreateSamplingLayer();
  void RemoveSamplingLayer();
  CPageWindow *pageWindow() const;

  CTool *m_input = nullptr;
  CBTSampleTool *m_sample = nullptr;
  CToolParam *m_sampleParam = nullptr;
  QVLayer *m_samplingLayer = nullptr;
  QVPageDocument *m_samplingPage = nullptr;
  int32_t m_previousLayerId = 0;
  CPageWindow *m_windowForTests = nullptr;
};
