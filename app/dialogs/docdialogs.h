// The small dialogs of document handling: whether a recorded close step saves, how a pasted panel-frame
// material treats the page's own frames, and where and under which name a story or page is saved.
#pragma once

#include <cstdint>

#include "app/controls/flatbutton.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/controls/ucwedit.h"
#include "common/geometry/ucpoint.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

class CPageDocHandler;
class CStoryDocHandler;
class QVLayerArray;

// The close answer of a recorded step: 6 save first, 7 close without saving.
class CWActionFileCloseDlg : public UCWDialogImplT<UCWindow> {
 public:
  CWActionFileCloseDlg();
  int GetTemplateID() override { return 2550; }
  int DataToControls() override;
  int ControlsToData() override;
  int32_t m_answer = 6;
};

// The run answers 0 (delete the page's frames), 1 (keep them) or 2 (give up the paste).
class CWChangePageFrameDlg : public UCWDialogImplT<UCWindow> {
 public:
  CWChangePageFrameDlg();
  int GetTemplateID() override { return 1173; }
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  int32_t m_choice = 1;
};

enum : uint16_t {
  SAVEAS_STORY = 0x1,
  SAVEAS_PAGE = 0x2,
  SAVEAS_COPY_AND_VERSION = 0x1000,
};

class CWDocSaveAsDlg : public UCWDialogImplT<UCWindow> {
 public:
  enum : int32_t { KIND_STORY = 1, KIND_PAGE = 2 };
  // A story's save.
  CWDocSaveAsDlg(uint16_t options, double resolution, CStoryDocHandler *story);
  // A page's save; the story is the one the page belongs to, or none.
  CWDocSaveAsDlg(uint16_t options, CStoryDocHandler *story, CPageDocHandler *page);
  ~CWDocSaveAsDlg() override;

  int GetTemplateID() override { return (m_options & SAVEAS_COPY_AND_VERSION) ? 226 : 974; }
  void AttachControls() override;
  int DataToControls() override;
  int ValidateControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  void SetFolder(const UCFilePath &folder) { m_folder = folder; }
  void SetName(const char *name) { m_name = name; }
  const UCFilePath &GetFolder() const { return m_folder; }
  const UCString &GetName() const { return m_name; }
  int32_t GetKind() const { return m_kind; }
  int32_t GetCopy() const { return m_copy; }
  int32_t GetOlderVersion() const { return m_older; }
  uint16_t GetVersion() const { return m_version; }
  // folder/name/name.qst or .qpg: the file the answer names.
  UCFilePath GetDocumentPath() const;

  // The name without its trailing ASCII digits; a name of digits only stays whole.
  static UCString WithoutTrailingDigits(const char *name);
  // 32-bit layers of the older raster or the vector kind, groups searched through.
  static int CountOldFormatDeepLayers(QVLayerArray *layers);

 private:
  void UpdateResult();
  // The folder to save in is there, or made after the person agreed; 0 refuses with the dialog kept.
  int FolderReady(const UCFilePath &folder);
  void EnableVersionChoices();
  void OnBrowse();
  void OnKindChosen();
  void ShowKindIcon();

  uint16_t m_options;
  UCFilePath m_folder;
  UCString m_name;
  int32_t m_kind;
  double m_resolution = 0;
  CStoryDocHandler *m_story;
  CPageDocHandler *m_page = nullptr;
  int32_t m_copy = 0;
  int32_t m_older = 0;
  uint16_t m_version = 0x400;
  HICON m_storyIcon = nullptr;
  HICON m_pageIcon = nullptr;
  HICON m_browseIcon = nullptr;
  UCWEdit m_folderEdit;
  UCWEdit m_nameEdit;
  UCWFlatButton m_browse;
};

// The corners a restored image placement takes: those of the last image placement, else those of the
// last template placement (millimetres), in pixels at the page's resolution; 0 when neither was kept
// (all four corners of a placement the same).
int qvReadImageRestoreCorners(const UCPointD image[4], const UCPointD layout[4], double resolution, UCPoint out[4]);
// The adjust-image popup's restore: the placement in progress takes the kept corners, redrawn; 0 when
// there is nothing to restore.
int RestoreReadImagePlacement(int placing, double resolution);
