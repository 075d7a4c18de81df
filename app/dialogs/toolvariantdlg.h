// The variant dialogs: the name and the icon of a tool variant (a colour behind the tool's icon, or a
// picture); the custom brush's adds the brush kind. They only collect the values; the callers make,
// store and rename the variant.
#pragma once

#include <cstdint>
#include <vector>

#include "app/controls/flatbutton.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/controls/ucwedit.h"
#include "app/controls/ucwstatic.h"
#include "app/dialogs/colorselectbutton.h"
#include "common/bitmap/ucbitmap.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

class CToolParam;
class UCVOffscreen;

// Controls of the variant templates.
enum : int {
  TOOLVARIANT_NAME = 1013,
  TOOLVARIANT_PREVIEW = 2284,
  TOOLVARIANT_COLOR = 2099,
  TOOLVARIANT_IMAGE = 2289,
  TOOLVARIANT_CLEAR = 2316,
  TOOLVARIANT_KIND = 1076,
  TOOLVARIANT_KIND_TEXT = 2318,
};

// The tool's icon centred on a 48 by 48 picture filled with the colour (0: magenta, shown as transparent).
void DrawVariantToolIcon(UCBitmap &bitmap, HWND window, const CToolParam *variant, uint32_t colour);

class CWToolVariantDlg : public UCWDialogImplT<UCWindow> {
 public:
  // For a new variant beside the files of newFolder.
  CWToolVariantDlg(const UCFilePath &newFolder, CToolParam *variant);
  // For changing the variant.
  explicit CWToolVariantDlg(CToolParam *variant);
  ~CWToolVariantDlg() override;
  int GetTemplateID() override { return 980; }
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  UCString m_name;
  uint32_t m_iconColor = 0;  // 0: none; a picked colour has 0xFF in its high byte
  uint32_t m_faceColor;
  int32_t m_iconChanged = 0;  // a colour was picked or the icon cleared
  UCFilePath m_imagePath;     // the picture chosen as the icon, or empty
  UCFilePath m_newFolder;
  CToolParam *m_variant;

  const UCBitmap &GetPreview() const { return m_preview; }
  const UCVOffscreen *GetImage() const { return m_image; }

 protected:
  void OnColorPicked();
  void OnLoadImage();
  void OnClearIcon();
  void PaintPreview(const DRAWITEMSTRUCT &item);

  UCBitmap m_preview;
  UCVOffscreen *m_image = nullptr;
  UCWEdit m_nameEdit;
  UCWStatic m_previewStatic;
  CWColorSelectButton m_colorButton;
  UCWFlatButton m_imageButton;
};

class CWCustombrushVariantDlg : public CWToolVariantDlg {
 public:
  CWCustombrushVariantDlg(const UCFilePath &newFolder, CToolParam *variant);
  explicit CWCustombrushVariantDlg(CToolParam *variant);
  int GetTemplateID() override { return 981; }
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // The rows of the kind list in order; -1 is the separator.
  std::vector<int32_t> m_kinds;
  // In: the kind to preselect; out: the chosen one (0 keeps the copied variant's).
  int32_t m_kind;

 private:
  void OnKindChanged();
  UCWListBox m_kindList;
  UCWStatic m_kindText;
};
