// The Edit menu's transforms: scale, rotate, free, shear and perspective start the interactive transform
// of the page's target layers; the two flips start a free transform and mirror it at once. Each waits for
// the transform to end and answers how it ended.
#pragma once

#include <cstdint>

#include "app/commands/commandbase.h"

class CCommandTransformBase : public CCommandBase {
 public:
  // flip 0 none, 1 horizontal, 2 vertical.
  CCommandTransformBase(int32_t id, int32_t mode, int32_t flip = 0);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  // Tells the table's callers that the command runs a transform of its own.
  virtual int32_t IsTransformCommand() { return 1; }

  const int32_t mode;
  const int32_t flip;
};

class CCommandTransformZoom : public CCommandTransformBase {
 public:
  explicit CCommandTransformZoom(int32_t id);
};

class CCommandTransformRotate : public CCommandTransformBase {
 public:
  explicit CCommandTransformRotate(int32_t id);
};

class CCommandTransformFree : public CCommandTransformBase {
 public:
  explicit CCommandTransformFree(int32_t id);
};

class CCommandTransformShear : public CCommandTransformBase {
 public:
  explicit CCommandTransformShear(int32_t id);
};

class CCommandTransformPerspective : public CCommandTransformBase {
 public:
  explicit CCommandTransformPerspective(int32_t id);
};

class CCommandTransformInvertHorizontal : public CCommandTransformBase {
 public:
  explicit CCommandTransformInvertHorizontal(int32_t id);
};

class CCommandTransformInvertVertical : public CCommandTransformBase {
 public:
  explicit CCommandTransformInvertVertical(int32_t id);
};
