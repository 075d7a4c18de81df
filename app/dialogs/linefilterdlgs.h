// The property palette's dialogs of the focus-line and speed-line filters: every change goes into the
// filter's record at once and the filter draws again on its layer; OK keeps the edit as one undo step,
// Cancel puts the filter back.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/controls/flatbutton.h"
#include "app/controls/valueedit.h"
#include "app/dialogs/propertydialogs.h"
#include "app/palettes/propertyview.h"
#include "core/plugins/qvfilterparams.h"

class CPropertyFilterView;
class CPropertyView;
class QVFilterLineBase;

// One edit of a line filter's record: its slider, the field it shows, its range and, for a random
// spread, the variation flag and box a value above 0 turns on.
template <class Data>
struct LINEFILTEREDIT {
  int32_t id, slider;
  UCLength Data::*length;
  double Data::*decimal;
  int32_t Data::*integer;
  double maximum, minimum, defaultValue;
  int32_t Data::*use;
  int32_t useBox;
};

// One check box of the record.
template <class Data>
struct LINEFILTERCHECK {
  int32_t id;
  int32_t Data::*field;
};

template <class Data>
class CWLineFilterDlg : public CPropertySnapshotDlg {
 public:
  CWLineFilterDlg(CPropertyView *view, std::vector<LINEFILTEREDIT<Data>> edits,
                  std::vector<LINEFILTERCHECK<Data>> checks, std::vector<int32_t> tools);
  void AttachControls() override;
  int DataToControls() override;
  int ValidateControls() override { return 1; }
  void UpdateControls() override;
  int CanLeave() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  Data *Record() const;
  QVFilterLineBase *Filter() const;
  CValueEdit *NumberEdit(int id);
  CLengthValueEdit *LengthEdit(int id);

  CPropertyFilterView *view;

 protected:
  // The dialog's own controls; 1 when the change was handled.
  virtual int OwnCommand(int id, int code) = 0;
  virtual void OwnRefresh() {}
  // Whether the edit is checked when leaving: the spread edits only while their variation is on.
  virtual int InUse(const LINEFILTEREDIT<Data> &edit) const;
  void Stored();
  void Edited(const LINEFILTEREDIT<Data> &edit);
  void SelectTool(int tool);

  std::vector<LINEFILTEREDIT<Data>> m_edits;
  std::vector<LINEFILTERCHECK<Data>> m_checks;
  std::vector<int32_t> m_tools;
  // One of the two per edit of the table, in its order.
  std::vector<std::unique_ptr<CValueEdit>> m_numbers;
  std::vector<std::unique_ptr<CLengthValueEdit>> m_lengths;
  UCWFlatButton m_toolButtons[4]{UCWFlatButton(0x10000000), UCWFlatButton(0x10000000), UCWFlatButton(0x10000000),
                                 UCWFlatButton(0x10000000)};
};

class CWPropertyConcentrateDlg : public CWLineFilterDlg<QVFilterCLData> {
 public:
  explicit CWPropertyConcentrateDlg(CPropertyView *view);
  int GetTemplateID() override { return 1204; }

 protected:
  int OwnCommand(int id, int code) override;
  void OwnRefresh() override;
  int InUse(const LINEFILTEREDIT<QVFilterCLData> &edit) const override;
};

class CWPropertyStreamDlg : public CWLineFilterDlg<QVFilterSLData> {
 public:
  explicit CWPropertyStreamDlg(CPropertyView *view);
  int GetTemplateID() override { return 1205; }

 protected:
  int OwnCommand(int id, int code) override;
  void OwnRefresh() override;
};
