// The record a page view hands to one call of a tool's pointer or key operations; built on the view's
// stack, cleared to zero before it is filled, never kept by the tool.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "platform/win/wintablet.h"

class CPageView;

struct TOOL_EVENT {
  CPageView *view = nullptr;
  UCPoint window;  // client pixels
  UCPoint canvas;  // window plus scroll minus the view rectangle's origin
  UCPoint page;
  uint32_t color = 0;
  uint32_t subColor = 0;
  uint32_t key = 0;  // virtual key of key events, else 0
  QVDPacket packet{};
};
