// The icon image of a button, owned (destroyed on release) or only referred to.
#pragma once

#include "common/geometry/ucrect.h"
#include "platform/win/windows.h"

// Loads an icon resource by numeric id at its own size with the default colours.
HICON ulLoadButtonIconResource(HINSTANCE instance, int id);
// Loads a bitmap resource by numeric id as a bitmap compatible with the owner window's screen (none: the
// screen's); null when it is missing. The caller deletes it.
HBITMAP ulwOpenResourceDDB(HWND owner, HINSTANCE instance, int id);
// A new bitmap compatible with the owner window's screen (none: the screen's) holding a plain copy of the
// rectangle of the source at its origin; null for an empty rectangle or when it cannot be made.
HBITMAP ulwCopyBitmapRect(HWND owner, HBITMAP source, int x, int y, int width, int height);
// The modal colour chooser, started at the colour; non-zero when the user confirmed, with the chosen
// colour written back. The main window owns it when no owner is given.
int ulwColorDialog(HWND owner, HWND mainWnd, COLORREF &colour);

class UCButtonIcon {
 public:
  UCButtonIcon() = default;
  UCButtonIcon(HICON icon) { Attach(icon, 0); }
  UCButtonIcon(const UCButtonIcon &other) = default;
  UCButtonIcon operator=(const UCButtonIcon &other);
  UCButtonIcon &operator=(HICON icon) {
    Attach(icon, 0);
    return *this;
  }
  virtual ~UCButtonIcon() { Cleanup(); }
  operator HICON() const { return m_hIcon; }
  int IsValid() const { return m_hIcon != nullptr; }

  void Attach(HICON icon, int own);
  void Cleanup();
  void Destroy();
  void Detach();
  // From the module, or the executable when it is null; 1 when loaded.
  int LoadIconA(int id, HINSTANCE instance);

  void GetSize(UCRect &size) const;
  int GetWidth() const;
  int GetHeight() const;
  int GetBitCount() const;

 private:
  int32_t m_owned = 0;
  int32_t m_attached = 0;
  HICON m_hIcon = nullptr;
};
