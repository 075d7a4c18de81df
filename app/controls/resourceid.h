// A value that names an image, cursor or icon: one of the resource library, one of the program's own
// module, or a system cursor by its predefined name.
#pragma once

#include <cstdint>

#include "common/window/uccursor.h"
#include "platform/win/windows.h"

class CResourceID {
 public:
  // A system resource's predefined name (the MAKEINTRESOURCE value).
  struct System {
    uintptr_t name;
  };

  constexpr CResourceID() = default;
  constexpr CResourceID(int32_t id, int32_t fromResLib) : m_fromResLib(fromResLib), m_id(id) {}
  constexpr explicit CResourceID(System system) : m_name(system.name) {}
  explicit CResourceID(LPCSTR systemName) : m_name(reinterpret_cast<uintptr_t>(systemName)) {}

  constexpr int GetID() const { return m_id; }
  constexpr int IsFromResLib() const { return m_fromResLib; }
  constexpr bool IsSystem() const { return m_name != 0; }
  // Usable directly as a resource-name argument: the system name when set, else the id.
  LPCSTR GetName() const {
    return m_name ? reinterpret_cast<LPCSTR>(m_name)
                  : MAKEINTRESOURCEA(static_cast<uintptr_t>(static_cast<uint32_t>(m_id)));
  }
  // A system cursor has no id, so it is not valid.
  constexpr bool IsValid() const { return m_id != 0; }
  // The resource library when it is already loaded (never loaded here), else the program's instance.
  HINSTANCE GetModuleHandle() const;

 private:
  int32_t m_fromResLib = 0;
  int32_t m_id = 0;
  uintptr_t m_name = 0;
};

class CCursor : public UCCursor {
 public:
  explicit CCursor(HWND hwnd) : UCCursor(hwnd) {}
  ~CCursor() override = default;
  // A system cursor by its name, else the id from the resource library or the program. Non-zero when loaded.
  int Load(const CResourceID &id);
};
