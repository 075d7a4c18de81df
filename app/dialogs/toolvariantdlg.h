// The variant dialogs in their least form: the name, the icon colour, a picture file for the icon and,
// when changing a variant that has one, the choice to drop its picture; the custom brush's adds its
// brush style.
#pragma once

#include <cstdint>

#include "app/controls/ucwdialogimpl.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

enum : int {
  TOOLVARIANT_NAME = 1000,
  TOOLVARIANT_COLOR = 1001,
  TOOLVARIANT_PICTURE = 1002,
  TOOLVARIANT_NO_PICTURE = 1003,
  TOOLVARIANT_BRUSH_STYLE = 1004,
};

class CWToolVariantDlg : public UCWDialogImplT<UCWindow> {
 public:
  // change: 1 for an existing variant (the no-picture choice is offered).
  CWToolVariantDlg(const UCString &name, uint32_t color, int change);
  int GetTemplateID() override { return 980; }
  int DataToControls() override;
  int ControlsToData() override;

  UCString m_name;
  uint32_t m_color;
  UCFilePath m_picture;
  int32_t m_noPicture = 0;

 protected:
  int m_change;
};

class CWCustombrushVariantDlg : public CWToolVariantDlg {
 public:
  // style: the raster brush's style word (pen 1 to ribbon 4).
  CWCustombrushVariantDlg(const UCString &name, uint32_t color, int change, int32_t style);
  int GetTemplateID() override { return 981; }
  int DataToControls() override;
  int ControlsToData() override;

  int32_t m_brushStyle;
};
