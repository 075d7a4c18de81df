// The assistant's tone tab: eleven selection and drawing tools, the tool option band, a search tab for
// the screen tones and the strip of favourite tones at the bottom.
#pragma once

#include "app/assistant/easysearchview.h"

class CEasyFavoriteToneView;

inline constexpr int EASYTONE_TOOL_COUNT = 11;

class CEasyToneView : public CEasySearchView {
 public:
  static const EASYSEARCHTABINFO kInfo;
  static const uint32_t kTools[EASYTONE_TOOL_COUNT];
  static constexpr int kToolOptionId = 1002, kFavoriteId = 1007;
  static constexpr int kOptionTop = 68, kOptionBottom = 206;

  CEasyToneView();
  void ResetControls() override;
  void OnSize(int cx, int cy) override;
  void BuildSearch(const UCString &text, UCTPtrArray<UCFilePath *> &folders, SEARCHCONDITION &condition) override;

  CBaseWindow *GetToolOptionView() const { return m_toolOption; }
  CEasyFavoriteToneView *GetFavoriteView() const { return m_favorites; }

 private:
  CBaseWindow *m_toolOption = nullptr;
  CEasyFavoriteToneView *m_favorites = nullptr;
};

class CEasyToneViewObject : public CEasyToneView {
 public:
  void GetWndClassName(UCString &name) override { name = "CEasyToneView"; }
};
