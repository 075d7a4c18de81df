/*
 * Passes tablet packets from a registered sink on to the attached window as posted messages. Open
 * registers the sink and Close removes it. A pen-down inside the client area starts a stroke;
 * until its pen-up, packets follow even from outside the window, shifted from screen to client
 * coordinates.
 */
#include "platform/digit/qvdigimanager.h"

#include <vector>

#include "platform/win/winuser.h"

int QVDigiManager::Open(const DIGI_OPEN_DESCRIPT &descript) {
  if (!m_open) {
    m_descript = descript;
    m_open = 1;
    m_enabled = 1;
    qvdSetTabletSink(&QVDigiManager::Receive, this);
  }
  return 1;
}

void QVDigiManager::Close() {
  if (m_open) qvdSetTabletSink(nullptr, nullptr);
  m_open = 0;
  m_mode = 0;
  m_stroke = 0;
}

int32_t QVDigiManager::DigitizingMode(int32_t mode) {
  const int32_t before = m_mode;
  m_mode = mode;
  return before;
}

void QVDigiManager::Attach(HWND window) {
  m_window = window;
  m_stroke = 0;
}

QVDPacket QVDigiManager::MousePacket(int x, int y) {
  QVDPacket p{};
  p.x = x;
  p.y = y;
  p.fx = x;
  p.fy = y;
  p.pressure = 1.0;
  p.pointerKind = QVD_POINTER_PEN;
  return p;
}

void QVDigiManager::Receive(void *self, UINT msg, const QVDPacket *packets, int count) {
  static_cast<QVDigiManager *>(self)->Deliver(msg, packets, count);
}

void QVDigiManager::Deliver(UINT msg, const QVDPacket *packets, int count) {
  // Noted ahead of every test, so a pen counts as seen even with the mode off.
  for (int i = 0; i < count; ++i) m_penSeen |= packets[i].penKind == QVD_ANGLES_VALID;
  if (msg == WM_QVD_PENDOWN) {
    m_stroke = 0;
    if (!m_enabled || !m_mode || !m_window || !IsWindow(m_window) || count < 1) return;
    POINT at{packets[0].x, packets[0].y};
    RECT client{};
    GetClientRect(m_window, &client);
    ScreenToClient(m_window, &at);
    // Right and bottom are exclusive: in a client area 200 wide, x 199 starts a stroke and 200
    // does not.
    if (at.x < client.left || at.x >= client.right || at.y < client.top || at.y >= client.bottom) return;
    m_stroke = 1;
  }
  if (!m_stroke) return;
  if (!m_enabled || !m_mode || !m_window || !IsWindow(m_window)) {
    m_stroke = 0;
    return;
  }
  POINT origin{0, 0};
  ClientToScreen(m_window, &origin);
  std::vector<QVDPacket> local(packets, packets + count);
  for (QVDPacket &p : local) {
    p.fx -= origin.x;
    p.fy -= origin.y;
    p.x -= origin.x;
    p.y -= origin.y;
  }
  qvdPostPackets(m_window, msg, local.data(), count);
  // Cleared after posting, so the pen-up itself still reaches the window.
  if (msg == WM_QVD_PENUP) m_stroke = 0;
}
