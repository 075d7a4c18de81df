// The brush-tracking manager as the edit view sees it: whether the tracking tool is current, the tool it
// works through, the sample tool's begin, add and end, and the collector every packet passes. The
// tracking tools fill it in; until then nothing is tracked.
#pragma once

#include "platform/win/wintablet.h"

class CTool;

class CBrushTrackingMng {
 public:
  virtual ~CBrushTrackingMng() = default;
  virtual int IsTrackingToolCurrent() { return 0; }
  // Null when the tracking tool works through no tool of its own.
  virtual CTool *GetWorkingTool() { return nullptr; }
  virtual void BeginSample() {}
  virtual void AddSample(const QVDPacket & /*packet*/) {}
  virtual void EndSample() {}
  virtual void CollectPacket(const QVDPacket & /*packet*/) {}

  // The process's manager; a test may put its own in place (null restores the plain one).
  static CBrushTrackingMng &Get();
  static void SetForTests(CBrushTrackingMng *manager);
};
