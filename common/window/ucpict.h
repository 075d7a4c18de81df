// A picture (a bitmap) held by an object that either owns it (deletes it on release) or only refers to
// it, with its size and a colour replacement.
#pragma once

#include "platform/win/windows.h"

// A bitmap resource of the module by numeric id as a picture the caller deletes; null when it cannot be
// loaded.
HBITMAP ulLoadPictResource(HINSTANCE module, int id);

class UCPict {
 public:
  UCPict() = default;
  UCPict(HBITMAP picture) { Attach(picture, 0); }
  // A copy takes all four fields: only one of the two may own the picture.
  UCPict(const UCPict &other) = default;
  UCPict &operator=(const UCPict &other) = default;
  HBITMAP operator=(const HBITMAP &picture);
  ~UCPict() { Clear(); }

  void Destroy();
  void Detach();
  void Clear();
  void Attach(HBITMAP picture, int own);
  // A bitmap resource of the module (the program's own module for null); 0 when it cannot be loaded,
  // and then the object is empty.
  int Load(int id, HINSTANCE module);
  // Every pixel of the old colour becomes the new one; both are 0x00BBGGRR.
  void ReplaceColor(uint32_t newColour, uint32_t oldColour);

  int IsValid() const { return m_hPict != nullptr; }
  operator HBITMAP() const { return m_hPict; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }

 private:
  HBITMAP m_hPict = nullptr;
  int32_t m_owned = 0;
  int m_width = 0;
  int m_height = 0;
};
