// The joint line tool: inside an area marked with the filter tool's gestures, line ends closer than the
// joint width to the end of another line are joined by a short line in the drawing colour.
#pragma once

#include <cstdint>

#include "app/tools/filtertool.h"

class CJointLineParam : public CCommonParamBase {
 public:
  CJointLineParam();
  int DoCommand(PARAM_COMMAND &) override { return 0; }
  int CorrectWrongValue() override;
  int Load(UCPreferenceFile &file) override;
  void Save(UCPreferenceFile &file) override;
  void SetDefault() override;
  void CopyFrom(const CCommonParamBase &other) override;

  int32_t m_jointColor = 0;  // "JointColor", 0-2
  UCLength m_jointWidth;     // "JointWidth"
};

class CJointLineToolParam : public CToolParam {
 public:
  CJointLineToolParam();
  int HasVariantData() override { return 1; }
  void GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) override;
  int GetPaneCount() override { return 3; }
  int GetPaneInfo(PANEINFO &info, int index) override;
  UCWindow *CreatePane(UCWindow *parent, int index) override;
  void AttachPane(UCWindow *dialog, int index) override;
  int DoCommand(PARAM_COMMAND &command) override { return m_area.DoCommand(command); }
  int CorrectWrongValue() override;
  void ReadValues(UCPreferenceFile &file) override;
  void WriteValues(UCPreferenceFile &file) override;

  CFilterToolParam m_area;
  CJointLineParam m_joint;
};

class CJointLineTool : public CFilterTool {
 public:
  CJointLineTool();
  CToolParam *CreateParam() override { return new CJointLineToolParam; }
  int32_t GetNameID() override { return 6023; }
  void GetIconID(CResourceID &out) override { out = CResourceID(20116, 1); }
  CFilterToolParam *GetFilterParam() override;
  int ApplyFilter(CPageView *view, UCVOffscreen *mask, int wholeRect) override;
};
