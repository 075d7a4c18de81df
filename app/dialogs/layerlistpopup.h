// A popup list of layers, each with its name, file and thumbnail: a click on one hides it and tells the
// owner, which reads the chosen entry back. It keeps the size, view mode and sort kind it was given.
#pragma once

#include <cstdint>
#include <vector>

#include "app/controls/layerlistctrl.h"
#include "app/palettes/listpopup.h"

class CWLayerListPopup : public CWViewListPopupT<CLayerListCtrl> {
 public:
  CWLayerListPopup() { SetViewButtons(LayerPopupViewButtons(), 103); }
  void GetWndClassName(UCString &name) override { name = "CWLayerListPopup"; }
  void GetDefaultSize(SIZE &size) override { size = SIZE{161, 200}; }
  void GetMinSize(SIZE &size) override { size = SIZE{161, 200}; }
  // The list takes the entries' thumbnails.
  void SetEntries(const std::vector<CLayerListCtrl::LAYERFILEINFO> &entries) { m_list.SetItems(entries); }
  void SetModes(int viewMode, int sortKind) {
    m_list.SetViewMode(viewMode, 0);
    m_list.SetSortMode(sortKind, 0);
  }
  int GetViewMode() const { return m_list.GetViewMode(); }
  int GetSortKind() const { return m_list.GetSortKind(); }
  // 0 before an entry was chosen.
  int GetChosen(CLayerListCtrl::LAYERFILEINFO &out) const {
    if (!m_hasChoice) return 0;
    out = m_chosen;
    return 1;
  }

 protected:
  int TakeChoice(int index) override {
    m_list.SetSelected(index);
    m_hasChoice = m_list.GetSelectedInfo(m_chosen);
    return m_hasChoice;
  }
  void ForgetChoice() override { m_hasChoice = 0; }

 private:
  CLayerListCtrl::LAYERFILEINFO m_chosen;
  int32_t m_hasChoice = 0;
};
