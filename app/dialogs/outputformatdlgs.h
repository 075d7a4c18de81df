// The options of an export's file format: the layer structure of a Photoshop file, the quality of a PDF
// or JPEG file, and CMYK output of a TIFF file with its colour profiles. Each edits its own copy of the
// output details; the caller copies them back on OK.
#pragma once

#include <cstdint>

#include "app/controls/flatbutton.h"
#include "app/controls/popupslider.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/controls/ucwedit.h"
#include "core/documents/qvoutputdetails.h"

class CPageView;

enum : int {
  QV_FORMAT_MERGE = 1654,
  QV_FORMAT_KEEP_LAYERS = 1655,
  QV_FORMAT_LAYER_SETS = 1565,
  QV_FORMAT_SETS_TOP = 1566,
  QV_FORMAT_TEXT_LAYERS = 1567,
  QV_FORMAT_SETS_NESTED = 1568,
  QV_FORMAT_QUALITY = 1654,
  QV_FORMAT_QUALITY_BUTTON = 1900,
  QV_FORMAT_CMYK = 1654,
  QV_FORMAT_CMYK_PROFILE = 1634,
  QV_FORMAT_RGB_PROFILE = 1633,
  QV_FORMAT_INTENT = 1632,
};

// The caption of the chosen format's options dialog run over owner with a copy of the details; 1 when
// the user confirmed and the copy replaced them, 0 when nothing changed.
int RunFormatOptions(const char *caption, QVOutputDetails &details, CPageView *view, HWND owner);

class CWOutputFormatDlgBase : public UCWDialogImplT<UCWindow> {
 public:
  CWOutputFormatDlgBase();
  // Put before the template's title ("TIFF Options").
  void SetTitlePrefix(const char *prefix) { m_titlePrefix = prefix ? prefix : ""; }
  int DataToControls() override;

  QVOutputDetails m_details;

 protected:
  UCString m_titlePrefix;
};

class CWOutputPhotoshopDlg : public CWOutputFormatDlgBase {
 public:
  int GetTemplateID() override { return 1107; }
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 private:
  void EnableLayerChoices(int whole);
};

// The PDF and JPEG dialogs: one quality field.
class CWOutputQualityDlg : public CWOutputFormatDlgBase {
 public:
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 private:
  UCWEdit m_quality;
  UCWFlatButton m_qualityButton;
  UCWPopupSlider m_qualitySlider;
};

class CWOutputPDFDlg : public CWOutputQualityDlg {
 public:
  int GetTemplateID() override { return 1111; }
};

class CWOutputJPEGDlg : public CWOutputQualityDlg {
 public:
  int GetTemplateID() override { return 1108; }
};

class CWOutputTiffDlg : public CWOutputFormatDlgBase {
 public:
  explicit CWOutputTiffDlg(CPageView *view) : m_view(view) {}
  int GetTemplateID() override { return 1109; }
  int DataToControls() override;
  int ControlsToData() override;
  int OnCancel() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 private:
  void Apply();
  void AfterChange();
  // The preferences into the core's profile paths and intent.
  static void ProfilesToCore();

  CPageView *m_view;
  int32_t m_openedCmyk = 0;
  UCString m_openedCmykName, m_openedRgbName;
  int32_t m_openedIntent = 0;
};
