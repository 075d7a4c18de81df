// The name and icon picture of a folder in a material store, or the name proposed for a new one.
#pragma once

#include <cstdint>

#include "app/controls/ucwdialogimpl.h"
#include "app/controls/ucwedit.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

class UCVOffscreen;

// A 58 x 58 picture of the image (the caller's): the image itself at that size, else centred on white,
// reduced with its shape kept when a side exceeds 57 pixels. Null for no image.
UCVOffscreen *MakeIconPicture(UCVOffscreen *image);
// The picture of an image file read through its plug-in; null when none reads it.
UCVOffscreen *MakeImageIcon(const UCFilePath &path);

class CWMaterialFolderDlg : public UCWDialogImplT<UCWindow> {
 public:
  enum : uint32_t { MODE_SETTINGS = 0, MODE_NEW = 1 };
  enum : int { ID_NAME = 1013, ID_PICTURE = 2284, ID_CHOOSE = 2317 };

  explicit CWMaterialFolderDlg(uint32_t mode);
  ~CWMaterialFolderDlg() override;
  int GetTemplateID() override { return 264; }
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // The chosen file's picture replaces the shown one; 0, with nothing changed, when it gives none.
  int TakePictureFile(const UCFilePath &path);
  UCVOffscreen *GetPicture() const { return m_picture; }
  HBITMAP GetDefaultBitmap() const { return m_defaultBitmap; }
  void DrawPicture(HDC dc, const RECT &rect) const;

  UCString m_name;
  UCFilePath m_picturePath;
  // Where the name must be free; in settings use the folder's own parent, whose entry of the same name is
  // the folder itself.
  UCFilePath m_parentFolder;
  uint32_t m_mode;

 private:
  void ChoosePicture();
  void ReleasePictures();

  UCString m_currentName;
  UCWEdit m_nameEdit;
  UCVOffscreen *m_picture = nullptr;
  HBITMAP m_defaultBitmap = nullptr;
};
