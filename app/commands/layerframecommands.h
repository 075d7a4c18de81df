// Commands on panel-frame folders, balloons, tone display and the selection made from a layer's pixels.
#pragma once

#include <cstdint>

#include "app/commands/layercommands.h"

// The current frame folder edited in a page window of its own, or its window brought forward.
class CCommandLayerFrameOpen : public CCommandLayerListBase {
 public:
  explicit CCommandLayerFrameOpen(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

// The frames of the selected frame folders hidden (1) or shown (0), one undo item per folder.
class CCommandLayerFrameInvisible : public CCommandLayerListBase {
 public:
  CCommandLayerFrameInvisible(int32_t id, int32_t invisible);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;

 private:
  int32_t m_invisible;
};

// The frame of the selected frame folder moved onto a raster layer of its own (separate 1), or that
// layer taken away again (separate 0); the rasterizing variant copies the frame's image and mask onto
// layers of their own and hides the frame.
class CCommandLayerFrameSeparate : public CCommandLayerListBase {
 public:
  CCommandLayerFrameSeparate(int32_t id, int32_t separate, int32_t rasterize);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;

 private:
  int32_t m_separate;
  int32_t m_rasterize;
};

// The text of the current balloon moved onto a text layer of its own above an emptied balloon
// (separate 1), or such a pair joined back into one balloon (separate 0), found from either of them.
class CCommandLayerTextSeparate : public CCommandLayerListBase {
 public:
  CCommandLayerTextSeparate(int32_t id, int32_t separate);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;

 private:
  int32_t m_separate;
};

// The tone layers of the view's target frame (or the whole page) shown with a view type or mask area.
class CCommandLayerToneBase : public CCommandLayerListBase {
 public:
  using CCommandLayerListBase::CCommandLayerListBase;
  int32_t GetState(const COMMAND_CONTEXT *context) override;

 protected:
  int32_t Apply(const COMMAND_CONTEXT *context, int mask, int value);
};

class CCommandLayerToneAuto : public CCommandLayerToneBase {
 public:
  explicit CCommandLayerToneAuto(int32_t id);
  int32_t Execute(const COMMAND_CONTEXT *context) override { return Apply(context, 0, 1); }
};

class CCommandLayerTonePoint : public CCommandLayerToneBase {
 public:
  explicit CCommandLayerTonePoint(int32_t id);
  int32_t Execute(const COMMAND_CONTEXT *context) override { return Apply(context, 0, 3); }
};

class CCommandLayerToneGray : public CCommandLayerToneBase {
 public:
  explicit CCommandLayerToneGray(int32_t id);
  int32_t Execute(const COMMAND_CONTEXT *context) override { return Apply(context, 0, 2); }
};

class CCommandLayerToneMask : public CCommandLayerToneBase {
 public:
  CCommandLayerToneMask(int32_t id, int32_t on);
  int32_t Execute(const COMMAND_CONTEXT *context) override { return Apply(context, 1, m_on); }

 private:
  int32_t m_on;
};

// The current layer's pixels become the page's selection. A layer finer than the page's base resolution
// is refused: its pixels do not fall on whole mask pixels.
class CCommandLayerCreateSelectArea : public CCommandLayerListBase {
 public:
  explicit CCommandLayerCreateSelectArea(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};
