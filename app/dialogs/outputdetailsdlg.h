// The finer output choices: which parts of the page are output (a pane inside the output pane) and the
// colours they are output in (a dialog over it). Both write into the caller's details as the user clicks
// and, with a page view, show the change in the view's output preview at once.
#pragma once

#include <cstdint>

#include "app/controls/ucwdialogimpl.h"
#include "core/documents/qvoutputdetails.h"

class CPageView;

// The details into the core's print settings (form 1) or write settings, and the view redrawn.
void PushOutputDetails(const QVOutputDetails &details, CPageView *view, int32_t form);

// The pane made a child of the dialog on the rectangle of the placeholder, which it hides; 1 when it was made.
int PlacePaneOn(HWND dialog, UCWDialogImplT<UCWindow> &pane, int placeholder);

enum : int {
  QV_DETAILS_DRAFT = 1092,
  QV_DETAILS_FINISH = 1093,
  QV_DETAILS_TONE = 1094,
  QV_DETAILS_TEXT = 1095,
  QV_DETAILS_PAPER = 1096,
  QV_DETAILS_TEMPLATE = 1097,
  QV_DETAILS_TOMBOW = 1098,
  QV_DETAILS_PAGE_NUMBER = 1099,
  QV_DETAILS_STORY_NAME = 1100,
  QV_DETAILS_EDGE = 1102,
  QV_DETAILS_GRID = 1115,
  QV_DETAILS_NOMBRE = 1520,
  QV_DETAILS_CMYK = 1654,
};

class CWOutputLayerDetailsDlg : public UCWDialogImplT<UCWindow> {
 public:
  // Form 1: the print settings' pane.
  explicit CWOutputLayerDetailsDlg(int32_t form);
  int GetTemplateID() override { return 912; }
  void SetData(QVOutputDetails *details, CPageView *view);
  int DataToControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 private:
  void PaperRule();
  void OnClick();

  QVOutputDetails *m_details = nullptr;
  QVOutputDetails m_copy;
  CPageView *m_view = nullptr;
  int32_t m_form = 0;
};

class CWOutputColorDetailsDlg : public UCWDialogImplT<UCWindow> {
 public:
  CWOutputColorDetailsDlg(QVOutputDetails *details, CPageView *view, int32_t form);
  int GetTemplateID() override { return 407; }
  int DataToControls() override;
  int ControlsToData() override;
  int OnCancel() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 private:
  void Apply();
  void ToCore();

  QVOutputDetails *m_details;
  QVOutputDetails m_copy;
  CPageView *m_view;
  int32_t m_form;
};
