// The tablet library's query of the platform edition: no system here is a pen edition of the platform.
#pragma once

class QVDigiManager {
 public:
  static bool IsWindowsXPTabletPCEdition() { return false; }
};
