// The filter kit's exception. Kit code throws it for a failed allocation or host object (code 1); a
// plug-in's entry point catches it, so it never crosses into the host.
#pragma once

#include <cstdint>

class QVFPError {
 public:
  explicit QVFPError(uint32_t code) : m_code(code) {}
  uint32_t GetErrorCode() const { return m_code; }
  // Nothing for 0.
  static void Throw(uint32_t code) {
    if (code != 0) throw QVFPError(code);
  }

 private:
  uint32_t m_code;
};
