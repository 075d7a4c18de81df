// The select-paint and tone registration dialogs in their least form; select-paint has one value field
// and the drawing-colour choice, over the fields of a paint record.
#pragma once

#include <cstdint>

#include "app/controls/ucwdialogimpl.h"
#include "common/string/ucstring.h"

struct SELECTPAINTDLG_VALUES {
  int32_t monoColour = 0;  // 0 black, 1 white, 2 transparent
  int32_t grayPercent = 100;
  uint32_t colour = 0xFF000000u;
  int32_t colourTransparent = 0;
  int32_t useDrawingColour = 0;
};

class CWSelectPaintDlg : public UCWDialogImplT<UCWindow> {
 public:
  explicit CWSelectPaintDlg(const SELECTPAINTDLG_VALUES &values);
  int GetTemplateID() override { return 2470; }
  int DataToControls() override;
  int ValidateControls() override;
  SELECTPAINTDLG_VALUES m_values;

 protected:
  virtual void ShowValue() = 0;
  // 0 keeps the dialog open.
  virtual int TakeValue(const char *text) = 0;
};

class CWSelectPaintMonoDlg : public CWSelectPaintDlg {
 public:
  // allowed: bits 0, 1 and 2 for black, white and transparent.
  CWSelectPaintMonoDlg(const SELECTPAINTDLG_VALUES &values, uint32_t allowed)
      : CWSelectPaintDlg(values), m_allowed(allowed) {}

 protected:
  void ShowValue() override;
  int TakeValue(const char *text) override;
  uint32_t m_allowed;
};

class CWSelectPaintGrayDlg : public CWSelectPaintDlg {
 public:
  using CWSelectPaintDlg::CWSelectPaintDlg;

 protected:
  void ShowValue() override;
  int TakeValue(const char *text) override;
};

// "-" stands for transparency.
class CWSelectPaintColorDlg : public CWSelectPaintDlg {
 public:
  using CWSelectPaintDlg::CWSelectPaintDlg;

 protected:
  void ShowValue() override;
  int TakeValue(const char *text) override;
};

// The tone's name and folder; an empty name keeps the dialog open.
class CWRegistPatternToneDlg : public UCWDialogImplT<UCWindow> {
 public:
  CWRegistPatternToneDlg(const UCString &name, const UCString &folder);
  int GetTemplateID() override { return 2471; }
  int DataToControls() override;
  int ValidateControls() override;
  UCString m_name, m_folder;
};
