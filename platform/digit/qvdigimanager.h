// The tablet manager: opened once at start with the program's tablet choices, told the digitizing mode
// the current tool wants, closed at the end. The pen's packets come from the window system's tablet input;
// a mouse's are made from its messages, so that every tool sees the same samples from either.
#pragma once

#include <cstdint>

#include "platform/win/windef.h"
#include "platform/win/wintablet.h"

struct DIGI_OPEN_DESCRIPT {
  int32_t useWintab;
  int32_t useTabletPC;
  int32_t getMousePos;
  int32_t reserved1;
  int32_t reserved2;
};

class QVDigiManager {
 public:
  QVDigiManager() = default;
  QVDigiManager(const QVDigiManager &) = delete;
  QVDigiManager &operator=(const QVDigiManager &) = delete;
  virtual ~QVDigiManager() { Close(); }

  // No system here is a pen edition of the platform.
  static bool IsWindowsXPTabletPCEdition() { return false; }
  static bool IsTabletPCComponentsSupported() { return false; }

  // 1 when open; opening again keeps the first choices.
  int Open(const DIGI_OPEN_DESCRIPT &descript);
  void Close();
  int IsOpen() const { return m_open; }
  const DIGI_OPEN_DESCRIPT &GetDescript() const { return m_descript; }
  // Answers the mode in force before.
  int32_t DigitizingMode(int32_t mode);
  int32_t GetDigitizingMode() const { return m_mode; }
  // The window that receives the pen's packets in its client coordinates; null detaches.
  void Attach(HWND window);
  HWND GetAttached() const { return m_window; }
  void Enable(int enable) { m_enabled = enable ? 1 : 0; }
  // 1 once a pen was seen.
  int GetDigitizer() const { return m_penSeen; }
  void OnDisplayChange() {}
  // What a mouse at a client point gives: the pen tip at full pressure, its angles not measured.
  static QVDPacket MousePacket(int x, int y);

 private:
  static void Receive(void *self, UINT msg, const QVDPacket *packets, int count);
  void Deliver(UINT msg, const QVDPacket *packets, int count);

  int32_t m_open = 0;
  int32_t m_mode = 0;
  int32_t m_enabled = 1;
  int32_t m_penSeen = 0;
  int32_t m_stroke = 0;  // a pen-down over the window began a stroke
  HWND m_window = nullptr;
  DIGI_OPEN_DESCRIPT m_descript{};
};
