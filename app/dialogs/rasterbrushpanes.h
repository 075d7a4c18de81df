// The option panes of the raster brushes' blocks and of the joint line block. Their layouts come from
// the resource library; until they do, each is the plain pane over what it edits.
#pragma once

#include "app/dialogs/penpanes.h"

class CCommonParamBase;

class CWRasterbrushGeneralToolDlg : public CWToolOptionDlg {};
class CWRasterbrushShapeToolDlg : public CWToolOptionDlg {};
class CWRasterbrushAirbrushToolDlg : public CWToolOptionDlg {};

// A pane over one part of a block; the block stays its parameter block.
class CWToolPartDlg : public CWToolOptionDlg {
 public:
  void SetPart(CCommonParamBase *part) { m_part = part; }
  CCommonParamBase *GetPart() const { return m_part; }

 private:
  CCommonParamBase *m_part = nullptr;  // not owned
};
class CWFilterAreaToolDlg : public CWToolPartDlg {};
class CWJointLineToolDlg : public CWToolPartDlg {};

// The raster brush panes 0-4 (0 settings, 1 brush common, 2 general, 3 shape, 4 airbrush); an index at or
// past the block's pane count, or a window that cannot be made, gives null.
UCWindow *CreateRasterbrushPane(CToolParam *param, UCWindow *parent, int index);
// Binds an existing pane of the index's class to the block; a pane of another class is left alone.
void AttachRasterbrushPane(CToolParam *param, UCWindow *dialog, int index);

// The joint line panes: 0 settings over the block, 1 the filter area over the area part, 2 the joint
// line pane over the joint part.
UCWindow *CreateJointLinePane(CToolParam *param, CCommonParamBase *area, CCommonParamBase *joint, UCWindow *parent,
                              int index);
void AttachJointLinePane(CToolParam *param, CCommonParamBase *area, CCommonParamBase *joint, UCWindow *dialog,
                         int index);
