// The eight palettes bound to window classes of their own: each supplies its class name and description;
// creation, dispatch and the default procedure come from the window base.
#pragma once

#include "app/palettes/palettes.h"

template <class Palette>
class CPaletteObjectT : public Palette {
 public:
  explicit CPaletteObjectT(const char *className) : m_className(className) {}
  void GetWndClassName(UCString &name) override { name = m_className; }
  void GetWndClassInfo(WNDCLASSEXA &wc) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 private:
  const char *m_className;
};

#define QV_PALETTE_OBJECT(Object, Palette)                          \
  class Object : public CPaletteObjectT<Palette> {                  \
   public:                                                          \
    Object() : CPaletteObjectT<Palette>(#Palette) {}                \
  };                                                                \
  extern template class CPaletteObjectT<Palette>;

QV_PALETTE_OBJECT(CToolPaletteObject, CToolPalette)
QV_PALETTE_OBJECT(CToolOptionPaletteObject, CToolOptionPalette)
QV_PALETTE_OBJECT(CLayerPaletteObject, CLayerPalette)
QV_PALETTE_OBJECT(CNavigatorObject, CNavigator)
QV_PALETTE_OBJECT(CPropertyPaletteObject, CPropertyPalette)
QV_PALETTE_OBJECT(CHistoryPaletteObject, CHistoryPalette)
QV_PALETTE_OBJECT(CMaterialPaletteObject, CMaterialPalette)
QV_PALETTE_OBJECT(CColorPaletteObject, CColorPalette)

#undef QV_PALETTE_OBJECT
