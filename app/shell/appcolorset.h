// The application's drawing colour state: the drawing, sub, transparent and tone slots, the current slot,
// which slots the current layer allows and the colours shown for them there, one single key and one hint
// text per slot, and the current tool's colour percentage. The items of the colour set are the colours
// the tools draw with.
#pragma once

#include <cstdint>
#include <memory>

#include "app/materials/browseitem.h"
#include "common/string/ucstring.h"
#include "core/render/qvcolorset.h"
#include "platform/win/windows.h"

enum : uint32_t {
  COLORSLOT_MAIN = 0x434C4D41u,   // 'CLMA'
  COLORSLOT_SUB = 0x434C5342u,    // 'CLSB'
  COLORSLOT_TRANS = 0x434C5452u,  // 'CLTR'
  COLORSLOT_TONE = 0x434C544Eu,   // 'CLTN'
};
inline constexpr int32_t APP_EVENT_COLOR = 3;

uint32_t ColorSlotKindOfSlot(int slot);
uint32_t ColorSlotKindFromName(const char *name);
const char *ColorSlotKindName(uint32_t kind);
int ColorSlotKindLabel(UCString &text, uint32_t kind);
// The ink amount of a colour on gray and monochrome layers.
int ColorDensity(uint32_t color);
int ColorSlotDensity(uint32_t color, int slot);


class CAppColorSet : public QVColorSet {
 public:
  CAppColorSet();
  ~CAppColorSet() override;

  int GetCurrentSlot() const { return m_currentSlot; }
  void SetCurrentSlot(int slot);
  int IsSlotEnabled(int slot) const { return slot >= 0 && slot < 4 ? m_enabled[slot] : 0; }
  uint32_t GetCurrentColor() const { return m_stored[m_currentSlot & 3]; }
  uint32_t GetCurrentDisplayColor() const { return m_display[m_currentSlot & 3]; }
  uint32_t GetOtherDisplayColor() const { return m_currentSlot == 1 ? m_display[0] : m_display[1]; }
  uint32_t GetDisplayColor(int slot) const { return m_display[slot & 3]; }
  uint32_t GetStoredColor(int slot) const { return m_stored[slot & 3]; }
  uint32_t GetItemColor(int slot);
  uint32_t GetItemColorWithOpacity(int slot);
  // Slot 2 never changes. Neither fires an event nor adapts the display colours.
  void SetColor(int slot, uint32_t color);
  void SetCurrentColor(uint32_t color) { SetColor(m_currentSlot, color); }
  // A ready colour picked from a chart: as SetCurrentColor, except on a layer that draws black and white
  // ink, where pure white goes to the sub colour and any other colour to the drawing colour, and that
  // slot becomes current.
  void SetChartColor(uint32_t color);
  float GetColorPercent() const { return m_colorPercent; }

  void GetSlotText(UCString &text, int slot) const;
  void UpdateSlotTexts();
  void BuildSlotText(UCString &text, int slot);
  void UpdateForCurrentLayer();
  // 1 when the key selected a slot other than the current one.
  int HandleSlotKey(uint16_t keyCode);
  // 0 for the transparent slot.
  int EditSlotColor(HWND owner, int slot);

  uint32_t GetKindKey(uint32_t kind) const;
  // The slot number, or -1 for a code that names no slot.
  int SetKindKey(uint32_t kind, uint16_t keyCode);

  void SetTone(CBrowseItem *item, HBITMAP bitmap, const char *name);
  CBrowseItem *GetToneItem() const { return m_toneItem.get(); }
  void ClearTone();

 private:
  void FireColorEvent();

  int32_t m_currentSlot = 0;
  int32_t m_enabled[4] = {0, 0, 0, 0};
  uint16_t m_keys[4] = {0, 0, 0, 0};
  uint32_t m_stored[4] = {0xFF000000u, 0xFFFFFFFFu, 0, 0xFF000000u};
  uint32_t m_display[4] = {0xFF000000u, 0xFFFFFFFFu, 0, 0xFF000000u};
  UCString m_texts[4];
  float m_colorPercent = 100.0f;
  HBITMAP m_toneBitmap = nullptr;
  UCString m_toneName;
  std::unique_ptr<CBrowseItem> m_toneItem;
};
