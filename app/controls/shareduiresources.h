// The application-wide shared UI resources: the bitmap-button image sets, the dialog UI fonts and the
// layer icons (numbered bitmaps for the layer lists and one icon per layer kind). Made once at start-up
// and freed at exit.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/controls/bitmapbutton.h"
#include "app/controls/resourceid.h"
#include "common/bitmap/ucbitmap.h"
#include "common/window/ucfont.h"

class QVLayer;
class UCGdi;

inline constexpr int UI_BUTTON_IMAGE_COUNT = 47;
inline constexpr int UI_FONT_COUNT = 5;
inline constexpr int LAYER_NUMBERED_BITMAPS = 33;
inline constexpr int LAYER_KIND_ICONS = 48;

// What the icons ask of layers whose subsystems answer elsewhere: plug-in layers, groups, tones and text.
class CLayerIconQueries {
 public:
  virtual ~CLayerIconQueries() = default;
  // 1, 2 or 3 for a plug-in layer's object type, 0 without an object.
  virtual int GetPlugInType(QVLayer * /*layer*/) { return 0; }
  // The plug-in module's own icon, or none; owned by the module.
  virtual HBITMAP GetModuleIcon(QVLayer * /*layer*/) { return nullptr; }
  virtual uint32_t GetGroupAttribute(QVLayer * /*layer*/) { return 0; }
  virtual uint32_t GetToneKindWord(QVLayer * /*layer*/) { return 0; }
  virtual bool HasTextLayer(QVLayer * /*layer*/) { return false; }
  virtual uint32_t GetTextWordCount(QVLayer * /*layer*/) { return 0; }
};

class CLayerIconSet {
 public:
  CLayerIconSet();
  ~CLayerIconSet();
  CLayerIconSet(const CLayerIconSet &) = delete;
  CLayerIconSet &operator=(const CLayerIconSet &) = delete;

  int Load();
  static CResourceID GetKindIconID(int index);
  static int GetKindIconIndex(QVLayer *layer);
  const UCBitmap &GetBitmap(int number) const { return m_bitmaps[number]; }
  // None when the index is outside the list or its icon did not load.
  HBITMAP GetKindIcon(int index) const;
  void DrawLockIcon(HWND window, UCGdi *gdi, const RECT &rect, QVLayer *layer) const;
  void DrawMarkIcon(HWND window, UCGdi *gdi, const RECT &rect) const;

  // Installs the queries (null: the defaults, which know no plug-in, group attribute, tone kind or text).
  static CLayerIconQueries *SetQueries(CLayerIconQueries *queries);
  static CLayerIconQueries &Queries();

 private:
  UCBitmap m_bitmaps[LAYER_NUMBERED_BITMAPS];
  std::vector<std::unique_ptr<UCBitmap>> m_kindIcons;
};

class CSharedUIResources {
 public:
  CSharedUIResources() = default;
  ~CSharedUIResources() { Free(); }
  CSharedUIResources(const CSharedUIResources &) = delete;
  CSharedUIResources &operator=(const CSharedUIResources &) = delete;

  // True when every resource loaded; a failed image set stops the loading at once.
  bool Load();
  void Free();
  bool SetButtonImage(int index, const CBitmapButtonRes::RESOURCEDESC &desc);
  void SetFont(int index, const char *face, int style, int size);
  void FreeButtonImages();

  CBitmapButtonRes *GetButtonImage(int index) const;
  UCFont *GetFont(int index) const;
  CLayerIconSet *GetIconSet() const { return m_iconSet.get(); }

  // The kind icon of the layer centred in the rectangle, framed in light grey.
  void DrawLayerIcon(HWND window, UCGdi *gdi, const RECT &rect, QVLayer *layer, COLORREF background) const;

 private:
  std::vector<std::unique_ptr<CBitmapButtonRes>> m_buttonImages;
  std::vector<std::unique_ptr<UCFont>> m_fonts;
  std::unique_ptr<CLayerIconSet> m_iconSet;
};

// Draws a bitmap centred in the rectangle with magenta as the transparent colour.
void DrawCentredBitmap(UCGdi *gdi, const RECT &rect, HBITMAP bitmap);
