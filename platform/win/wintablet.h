// Pen samples as the tablet messages carry them. The tablet library posts a batch of packets (wParam
// the array, lParam the count), a pen-down and a pen-up (wParam one packet, lParam 1) to the window it
// is attached to; the packets stay valid until the message has been dispatched.
#pragma once

#include <cstdint>

#include "platform/win/windef.h"

struct QVDPacket {
  int32_t x;  // window client pixels
  int32_t y;
  double fx;  // the same with the fraction
  double fy;
  double pressure;       // 0 to 1; a mouse gives 1
  double tiltDirection;  // degrees, 0 to 360
  double tiltAngle;      // degrees, 0 to 90
  double rotation;       // degrees
  uint8_t button;        // on a pen-down: 1 when the press is not a left press
  uint8_t pointerKind;   // QVD_POINTER_*
  uint8_t penKind;       // QVD_ANGLES_VALID when tilt and rotation are measured
  uint8_t reserved[5];
};
static_assert(sizeof(QVDPacket) == 64, "the views read the packet at fixed offsets");

enum : UINT { WM_QVD_PACKETS = 1125, WM_QVD_PENDOWN = 1126, WM_QVD_PENUP = 1127 };
enum : uint8_t { QVD_POINTER_PEN = 1, QVD_POINTER_ERASER = 3 };
inline constexpr uint8_t QVD_ANGLES_VALID = 7;

// The tablet library's hook: while a sink is installed every tablet batch goes to it, in screen
// coordinates, instead of to the window under the point. Null removes it.
using QVDTabletSink = void (*)(void *context, UINT msg, const QVDPacket *packets, int count);
void qvdSetTabletSink(QVDTabletSink sink, void *context);
// Posts a copy of the batch (client coordinates) to the window; it stays valid until the message has
// been dispatched. FALSE for an unknown window or an empty batch.
BOOL qvdPostPackets(HWND hwnd, UINT msg, const QVDPacket *packets, int count);
