/*
 * Derives what the tools draw with from the colours the user chose. The chosen colours stay in
 * m_stored; UpdateForCurrentLayer turns them into m_display and the inherited items according to
 * the current layer, so a visit to an ink layer loses no colour. It then settles the enabled slots
 * and the current slot, rebuilds the hint texts and fires the colour event. Call it again after a
 * change of layer, tool or preference, all of which are reached through shellHooks().
 */
#include "app/shell/appcolorset.h"

#include <strings.h>

#include "app/shell/shellhooks.h"
#include "app/shell/toolmanager.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvvectorsetting.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerutility.h"
#include "platform/ulw/ulmath.h"

namespace {

struct SlotKind {
  uint32_t code;
  const char *name;
  int32_t labelId;
};
// The index in this table is the slot number, so the rows must stay in the order drawing, sub,
// transparent, tone.
const SlotKind kSlotKinds[4] = {
    {COLORSLOT_MAIN, "colorMain", 6050},
    {COLORSLOT_SUB, "colorSub", 6051},
    {COLORSLOT_TRANS, "colorTrans", 6052},
    {COLORSLOT_TONE, "colorTone", 6053},
};

int SlotOfKind(uint32_t kind) {
  for (int i = 0; i < 4; ++i)
    if (kSlotKinds[i].code == kind) return i;
  return -1;
}

uint32_t Alpha(uint32_t c) { return c >> 24; }

// Text 4910 with the alpha as a percentage below 24 bits, else text 4911 with alpha and the three bytes.
void AppendColorText(UCString &text, uint32_t c, int depth) {
  UCString format;
  if (depth < 24) {
    format.LoadStringA(4910);
    UCString part;
    part.Format(format, static_cast<double>(Alpha(c)) * 100.0 / 255.0);
    text += part;
  } else {
    format.LoadStringA(4911);
    UCString part;
    part.Format(format, static_cast<int>(Alpha(c)), static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
    text += part;
  }
}

QVLayer *ActiveLayer() {
  QVLayerArray *layers = shellHooks().GetActiveLayerArray();
  return layers ? layers->GetCurrentLayer() : nullptr;
}

}  // namespace

uint32_t ColorSlotKindOfSlot(int slot) { return slot >= 0 && slot < 4 ? kSlotKinds[slot].code : 0; }

uint32_t ColorSlotKindFromName(const char *name) {
  if (!name) return 0;
  for (const SlotKind &k : kSlotKinds)
    if (strcasecmp(k.name, name) == 0) return k.code;
  return 0;
}

const char *ColorSlotKindName(uint32_t kind) {
  int slot = SlotOfKind(kind);
  return slot < 0 ? nullptr : kSlotKinds[slot].name;
}

int ColorSlotKindLabel(UCString &text, uint32_t kind) {
  int slot = SlotOfKind(kind);
  if (slot < 0) return 0;
  text.LoadStringA(static_cast<unsigned>(kSlotKinds[slot].labelId));
  return 1;
}

int ColorDensity(uint32_t color) {
  int c0 = color & 0xFF, c1 = (color >> 8) & 0xFF, c2 = (color >> 16) & 0xFF;
  // A weighted brightness is inverted and scaled by the alpha, in whole numbers: 0xFF0000FF gives
  // 255 / 7 = 36, then 255 - 36 = 219, and full alpha leaves 219.
  return (255 - (c0 + 4 * c1 + 2 * c2) / 7) * static_cast<int>(Alpha(color)) / 255;
}

int ColorSlotDensity(uint32_t color, int slot) {
  // White has density 0 and would make the sub colour vanish, so in slot 1 its alpha counts as the
  // ink amount: 0x80FFFFFF gives 128.
  if (slot == 1 && (color & 0xFFFFFF) == 0xFFFFFF) return static_cast<int>(Alpha(color));
  return ColorDensity(color);
}

// ---- CAppColorSet ---------------------------------------------------------------------------------

CAppColorSet::CAppColorSet() {
  Cleanup();
  // Added in slot order, because GetItem and SetItem are called with slot numbers; the values
  // equal the initial m_stored.
  for (uint32_t c : {0xFF000000u, 0xFFFFFFFFu, 0x00000000u, 0xFF000000u}) AddItem(c);
}

CAppColorSet::~CAppColorSet() {
  Cleanup();
  ClearTone();
}

void CAppColorSet::FireColorEvent() {
  if (shellHooks().IsInitialized()) shellHooks().FireEvent(APP_EVENT_COLOR);
}

void CAppColorSet::SetCurrentSlot(int slot) {
  m_currentSlot = slot;
  FireColorEvent();
}

uint32_t CAppColorSet::GetItemColor(int slot) {
  QVColorItem *item = GetItem(slot);
  return item ? item->GetColor() : 0;
}

uint32_t CAppColorSet::GetItemColorWithOpacity(int slot) {
  uint32_t c = GetItemColor(slot);
  // A negative percentage means that there is none to apply. At 50 percent an alpha of 128 becomes
  // 64, so 0x80123456 turns into 0x40123456.
  if ((slot == 0 || slot == 1) && m_colorPercent >= 0.0f) {
    uint32_t alpha = static_cast<uint32_t>(ulDouble2Int(Alpha(c) * static_cast<double>(m_colorPercent) / 100.0));
    c = (c & 0xFFFFFF) | (alpha << 24);
  }
  return c;
}

void CAppColorSet::SetColor(int slot, uint32_t color) {
  if (slot < 0 || slot > 3 || slot == 2) return;
  SetItem(slot, color);
  m_stored[slot] = color;
}

void CAppColorSet::SetChartColor(uint32_t color) {
  // There the drawing colour is black ink at the colour's density, so white in it would draw nothing.
  QVLayer *layer = ActiveLayer();
  // Bits 0 and 1 of the expression stand for slots 0 and 1, so both must be available. White is
  // recognised by its three colour bytes, whatever the alpha.
  if (layer && m_currentSlot != 2 && layer->GetBitCount() <= 8 && (QVLayerUtility::GetLayerColorExpression(layer) & 3) == 3)
    m_currentSlot = (color & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
  SetCurrentColor(color);
}

void CAppColorSet::GetSlotText(UCString &text, int slot) const {
  text = slot >= 0 && slot < 4 ? m_texts[slot] : UCString();
}

void CAppColorSet::UpdateSlotTexts() {
  for (int slot = 0; slot < 4; ++slot) {
    if (m_enabled[slot])
      BuildSlotText(m_texts[slot], slot);
    else
      m_texts[slot] = "";
  }
}

// With a tool percentage the text has two lines: the percentage times the slot's own colour, then
// the colour that results. Without one just the latter appears. No layer counts as depth 0 and
// takes the short form with the slot's name.
void CAppColorSet::BuildSlotText(UCString &text, int slot) {
  text = "";
  if (slot == 2) {
    ColorSlotKindLabel(text, COLORSLOT_TRANS);
    return;
  }
  QVLayer *layer = ActiveLayer();
  int depth = layer ? layer->GetBitCount() : 0;
  uint32_t c = GetItemColorWithOpacity(slot);
  UCString body;
  if (depth < 24) {
    ColorSlotKindLabel(body, ColorSlotKindOfSlot(slot));
    body += " ";
  }
  AppendColorText(body, c, depth);
  if (m_colorPercent >= 0.0f) {
    UCString word;
    word.LoadStringA(4913);
    text += word;
    UCString percent;
    percent.Format(" %d%%", static_cast<int>(m_colorPercent));
    text += percent;
    text += " x ";
    word.LoadStringA(4912);
    text += word;
    text += " ";
    AppendColorText(text, GetItemColor(slot), depth);
    text += "\n";
  }
  text += body;
}

void CAppColorSet::UpdateForCurrentLayer() {
  QVLayerArray *layers = shellHooks().GetActiveLayerArray();
  CToolManager *tools = shellHooks().GetToolManager();
  CTool *tool = tools ? tools->GetCurrentTool() : nullptr;
  if (!layers || !tool) {
    m_enabled[0] = m_enabled[1] = m_enabled[2] = 1;
    m_enabled[3] = m_toneItem ? 1 : 0;
    FireColorEvent();
    return;
  }
  QVLayer *layer = layers->GetCurrentLayer();
  if (!layer) return;
  int depth = layer->GetBitCount();
  // A vector layer takes 16 bits only to show its lines smoothed: it draws in ink, as at 2 bits.
  const QVMain *core = QVMain::GetMain();
  if (depth == 16 && layer->GetLayerType() == QVKIND_VECTOR_V4 && core && core->m_vectorSetting &&
      core->m_vectorSetting->IsAntiAlias())
    depth = 2;
  uint32_t expr = QVLayerUtility::GetLayerColorExpression(layer);
  // With dithering off this bit must not count, or a layer drawing plain black and white would get
  // partial alphas.
  if ((expr & 0x10000) && !shellHooks().GetUseDither()) expr &= ~0x10000u;
  bool usesPercent = (expr & 0x70000) != 0;
  // Reset first, so a tool that reports no percentage does not inherit the one of the tool before.
  m_colorPercent = -1.0f;
  int32_t percent = 0;
  if (usesPercent && tool->GetColorPercent(percent)) m_colorPercent = static_cast<float>(percent);

  // Writing the items again undoes what an earlier ink layer put into them.
  if (depth > 8) {
    m_display[0] = m_stored[0];
    m_display[1] = m_stored[1];
    SetItem(0, m_stored[0]);
    SetItem(1, m_stored[1]);
  } else {
    // Ink is opaque unless the expression uses a percentage; then the density becomes the alpha,
    // even if the tool reports none. A stored sub colour of 0xFF808080 has density 127 and shows
    // as 0x7FFFFFFF.
    uint32_t a0 = 255, a1 = 255;
    if (usesPercent) {
      a0 = static_cast<uint32_t>(ColorSlotDensity(m_stored[0], 0));
      a1 = static_cast<uint32_t>(ColorSlotDensity(m_stored[1], 1));
    }
    m_display[0] = a0 << 24;
    m_display[1] = (a1 << 24) | 0xFFFFFF;
    // A colourised layer draws in its own two colours with the same alphas, while m_display stays
    // black and white.
    if (layer->IsColorize()) {
      SetItem(0, (layer->GetMainColor() & 0xFFFFFF) | (a0 << 24));
      SetItem(1, (layer->GetSubColor() & 0xFFFFFF) | (a1 << 24));
    } else {
      SetItem(0, m_display[0]);
      SetItem(1, m_display[1]);
    }
  }
  m_enabled[0] = (expr & 1) ? 1 : 0;
  m_enabled[1] = (expr & 2) ? 1 : 0;
  m_enabled[2] = (expr & 4) ? 1 : 0;
  m_enabled[3] = 0;

  // Leaving slot 0, 1 or 2 tries the two others in the order of kPrefer. From slot 3 or an invalid
  // number the scan takes the lowest enabled slot. If none is enabled the number stays.
  if (m_currentSlot < 0 || m_currentSlot > 3 || !m_enabled[m_currentSlot]) {
    static const int kPrefer[4][2] = {{1, 2}, {0, 2}, {0, 1}, {0, 1}};
    int from = m_currentSlot >= 0 && m_currentSlot <= 3 ? m_currentSlot : 3;
    int next = m_currentSlot;
    if (from < 3) {
      for (int candidate : kPrefer[from])
        if (m_enabled[candidate]) {
          next = candidate;
          break;
        }
    }
    if (next < 0 || next > 3 || !m_enabled[next])
      for (int candidate = 0; candidate < 3; ++candidate)
        if (m_enabled[candidate]) {
          next = candidate;
          break;
        }
    m_currentSlot = next;
  }
  UpdateSlotTexts();
  FireColorEvent();
}

int CAppColorSet::HandleSlotKey(uint16_t keyCode) {
  // 0 marks a slot without a key, so it must not match one.
  if (keyCode == 0) return 0;
  // Starts after the current slot and wraps round: from slot 1 it tries 2, 3, 0. Slots sharing one
  // key are thus reached in turn.
  for (int step = 1; step < 4; ++step) {
    int slot = (m_currentSlot + step) % 4;
    if (m_enabled[slot] && m_keys[slot] == keyCode) {
      m_currentSlot = slot;
      FireColorEvent();
      return 1;
    }
  }
  return 0;
}

int CAppColorSet::EditSlotColor(HWND owner, int slot) {
  if (slot == 2) return 0;
  if (slot == 3) {
    shellHooks().ShowToneInMaterials(m_toneItem.get());
    return 1;
  }
  uint32_t color = GetItemColor(slot);
  QVLayer *layer = ActiveLayer();
  if (layer && layer->CanColorize() && layer->IsColorize()) {
    if (shellHooks().EditColor(owner, color) && (color | 0xFF000000u) != GetItemColor(slot)) {
      // Read before the setters run, because the recorded step needs the colours as they were.
      const uint32_t main = layer->GetMainColor(), sub = layer->GetSubColor(), mask = layer->GetMaskColor();
      if (slot == 0)
        layer->SetMainColor(color | 0xFF000000u);
      else
        layer->SetSubColor(color | 0xFF000000u);
      layer->PushModify();
      shellHooks().RecordLayerColor(layer, main, sub, mask);
      shellHooks().UpdateActivePageViews(0x20000);
      UpdateForCurrentLayer();
    }
    return 1;
  }
  if (shellHooks().EditColor(owner, color) && (color | 0xFF000000u) != GetItemColor(slot)) {
    SetCurrentColor(color | 0xFF000000u);
    UpdateForCurrentLayer();
  }
  return 1;
}

uint32_t CAppColorSet::GetKindKey(uint32_t kind) const {
  int slot = SlotOfKind(kind);
  return slot < 0 ? 0 : m_keys[slot];
}

int CAppColorSet::SetKindKey(uint32_t kind, uint16_t keyCode) {
  int slot = SlotOfKind(kind);
  if (slot >= 0) m_keys[slot] = keyCode;
  return slot;
}

void CAppColorSet::SetTone(CBrowseItem *item, HBITMAP bitmap, const char *name) {
  // The set owns both item and bitmap from here on and frees the previous pair first, so neither
  // may be one it already holds.
  ClearTone();
  m_toneItem.reset(item);
  m_toneBitmap = bitmap;
  m_toneName = name ? name : "";
}

void CAppColorSet::ClearTone() {
  m_toneItem.reset();
  if (m_toneBitmap) {
    DeleteObject(m_toneBitmap);
    m_toneBitmap = nullptr;
    m_toneName = "";
  }
}
