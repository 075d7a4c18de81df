// The options of a Photoshop import, asked after the file is read and before anything is made: which of
// its layers come in (a tree with check boxes), what each becomes (the new-layer pane), and whether all
// are merged into one picture, white becomes transparent, and one layer's settings serve for all.
#pragma once

#include <cstdint>

#include "app/controls/listviewctrl.h"
#include "app/controls/ucwstatic.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/dialogs/newlayerctrl.h"
#include "app/fileio/psdfile.h"
#include "common/length/uclength.h"
#include "common/path/ucfilepath.h"

class CPageView;

class CWImportPSDDlg : public UCWDialogImplT<UCWindow> {
 public:
  enum : int {
    kTemplate = 848,
    kLayerList = 1442,
    kGroupNote = 1561,
    kPanePlace = 1608,
    kMergeCheck = 1557,
    kWhiteCheck = 1274,
    kShareCheck = 1445,
  };
  static constexpr uint32_t kNoImportableLayer = 0x80800184u;

  CWImportPSDDlg(CPageView *view, CPSDFile *reader, const UCFilePath &path, const UCLength &width,
                 const UCLength &height, int32_t bitCountHint, double baseResolution);

  int GetTemplateID() override { return kTemplate; }
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // The import-list index of the n-th row (top of the file's stack first), -1 when there is none.
  int ListIndexToRecord(int row) const;
  void FillLayerList();
  void LoadRecordToPane();
  void ApplyPaneToRecord();
  void OnLayerListChanged(const NMLISTVIEW &change);
  void OnMergeClicked();
  int HasImportableLayer() const;
  void UpdateShareCheck();

  CWNewLayerCtrl &GetPane() { return m_pane; }
  int GetCurrentRow() const { return m_current; }

 private:
  CPSDFile::IMPORT_LAYERINFO *Record(int row) const;
  void StoreCheck(int row);
  int Checked(int id) const;

  UCWListViewCtrl m_list;
  UCWStatic m_groupNote;
  UCFilePath m_path;
  CPSDFile *m_reader;
  int32_t m_current = 0;
  int32_t m_listReady = 0;
  CWNewLayerCtrl m_pane;
};
