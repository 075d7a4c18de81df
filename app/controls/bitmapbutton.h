// The windowless push, toggle and radio button: it shows one of its image sets, tracks a press in a loop
// that polls the mouse, and posts 0 after a click and 1 after a double click.
#pragma once

#include <cstdint>

#include "app/controls/basecontrol.h"
#include "app/controls/resourceid.h"
#include "common/bitmap/ucbitmap.h"
#include "common/memory/uctarray.h"

// The images of the button states; the normal one is the object itself.
class CBitmapButtonRes : public UCBitmap {
 public:
  CBitmapButtonRes() = default;
  ~CBitmapButtonRes() override = default;

  struct RESOURCEDESC;
  // 0 at the first image that does not load.
  int LoadImages(const RESOURCEDESC &desc);
  // The normal image from an icon, with its alpha.
  int Load(const CResourceID &id);
  void SetBitmap(HBITMAP bitmap);
  void Copy(const CBitmapButtonRes &other);
  HBITMAP GetBitmap() const { return *this; }
  HBITMAP GetDisabledBitmap();
  UCString GetCaption() const { return m_caption; }
  UCString GetLabel() const { return m_label; }
  void SetCaption(const char *text) { m_caption = text; }

  UCBitmap m_hot;
  UCBitmap m_disabled;
  UCBitmap m_pressed;
  UCBitmap m_checked;
  UCString m_caption;
  COLORREF m_mask = RGB(255, 0, 255);
  int32_t m_width = 0;
  int32_t m_height = 0;
  UCString m_label;
  int32_t m_user = 0;
  int32_t m_alpha = 0;
};

enum : uint32_t {
  BBR_SHARED = 0x2,
  BBR_NORMAL = 0x1,
  BBR_NORMAL_RECT = 0x20,
  BBR_HOT = 0x4,
  BBR_HOT_RECT = 0x40,
  BBR_PRESSED = 0x400,
  BBR_PRESSED_RECT = 0x800,
  BBR_CHECKED = 0x4000,
  BBR_CHECKED_RECT = 0x8000,
  BBR_CAPTION_ID = 0x8,
  BBR_CAPTION = 0x10,
  BBR_LABEL_ID = 0x80,
  BBR_LABEL = 0x100,
  BBR_USER = 0x200,
  BBR_ICON = 0x10000,
  BBR_OWN_SHARED = 0x1000,
  BBR_CURRENT = 0x2000,
};

struct CBitmapButtonRes::RESOURCEDESC {
  uint32_t flags = 0;
  CBitmapButtonRes *shared = nullptr;
  CResourceID normal;
  const RECT *normalRect = nullptr;
  CResourceID hot;
  const RECT *hotRect = nullptr;
  CResourceID pressed;
  const RECT *pressedRect = nullptr;
  CResourceID checked;
  const RECT *checkedRect = nullptr;
  uint32_t captionId = 0, captionIndex = 0;
  char caption[128] = {};
  uint32_t labelId = 0, labelIndex = 0;
  char label[128] = {};
  int32_t user = 0;
};

enum : uint32_t {
  BB_TOGGLE = 0x2,
  BB_ARROW = 0x4,
  BB_MARKER = 0x8,
  BB_DOUBLECLICK = 0x10,
  BB_FLAT = 0x20,
  BB_RADIO = 0x40,
  BB_CAPTION_LEFT = 0x1000000,
  BB_CAPTION_RIGHT = 0x2000000,
  BB_HORIZONTAL = 0x10000000,
  BB_VERTICAL = 0x20000000,
};

class CBitmapButton : public CBaseControl {
 public:
  using RESOURCEDESC = CBitmapButtonRes::RESOURCEDESC;
  struct RESOURCEINFO {
    CBitmapButtonRes *set;
    int32_t owned;
  };

  explicit CBitmapButton(uint32_t flags);
  ~CBitmapButton() override;

  int IsAttached() const override;
  void Destroy() override;
  void Draw(UCGdi *gdi, const RECT *clip) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  void OnMouseMove(POINT pt) override;
  void OnMouseLeave() override;
  void Update() override;

  virtual void Render();
  virtual void Present(UCGdi *gdi, const RECT *rect);
  virtual int OnClick() { return 1; }
  virtual int OnDoubleClick() { return 1; }
  virtual int OnLongPress() { return 0; }

  void SetButtonFlags(uint32_t flags);
  uint32_t GetButtonFlags() const { return m_flags; }
  // 1 when an entry was added.
  int AddResource(const RESOURCEDESC &desc);
  int GetResourceCount() const { return m_entries.GetSize(); }
  CBitmapButtonRes *GetResource(int index) const { return m_entries[index]->set; }
  void SetCurrent(int index, int redraw);
  int GetCurrent() const { return m_current; }
  void SetCheck(int checked, int redraw);
  int IsChecked() const { return m_checked; }
  int IsHot() const { return m_hot; }
  int IsPressed() const { return m_pressed; }

 protected:
  // Answers the caption rectangle through out; 0 when no image was drawn.
  int DrawImage(UCGdi *gdi, const RECT &content, RECT *caption);
  void DrawCaption(UCGdi *gdi, const RECT &caption);
  void DrawArrow(UCGdi *gdi, const RECT &content);
  void DeleteEntries();
  static uint32_t WithOrientation(uint32_t flags);

  int32_t m_current = 0;
  UCTArray<RESOURCEINFO *> m_entries;
  UCBitmap m_composition;
  int32_t m_hot = 0;
  int32_t m_checked = 0;
  int32_t m_pressed = 0;
  uint32_t m_flags;
};

// An image for a button: an icon with its alpha, or a bitmap, whole or the part under a rectangle (a
// 32-bit copy). 1 when loaded; the size comes back in width and height.
int LoadButtonImage(UCBitmap &out, const CResourceID &id, const RECT *part, int icon, int32_t &width,
                    int32_t &height);
