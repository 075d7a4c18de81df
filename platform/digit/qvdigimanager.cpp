#include "platform/digit/qvdigimanager.h"

int QVDigiManager::Open(const DIGI_OPEN_DESCRIPT &descript) {
  if (!m_open) {
    m_descript = descript;
    m_open = 1;
  }
  return 1;
}

void QVDigiManager::Close() {
  m_open = 0;
  m_mode = 0;
}

int32_t QVDigiManager::DigitizingMode(int32_t mode) {
  const int32_t before = m_mode;
  m_mode = mode;
  return before;
}
