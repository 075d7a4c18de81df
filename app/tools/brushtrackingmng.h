// The brush-tracking recorder as the page edit view asks it, until stroke correction is built: whether the
// recording tool is current and which tool takes the input (the current one).
#pragma once

class CTool;
class CToolManager;

class CBrushTrackingMng {
 public:
  explicit CBrushTrackingMng(CToolManager *manager) : m_manager(manager) {}
  int IsTrackingToolCurrent() const;
  CTool *GetInputTool() const;

 private:
  CToolManager *m_manager;
};
