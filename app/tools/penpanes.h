// The option panes of the line tools' blocks (pen, magic pen, pencil, eraser). Their layouts come from
// the resource library; until they do, each is the plain pane over the block it edits.
#pragma once

#include "app/tools/tooloptiondlg.h"

class CWToolSettingDlg : public CWToolOptionDlg {};
class CWBrushCommonToolDlg : public CWToolOptionDlg {};
class CWPenGeneralToolDlg : public CWToolOptionDlg {};
class CWPenShapeToolDlg : public CWToolOptionDlg {};
class CWEraserGeneralToolDlg : public CWToolOptionDlg {};

// The pane of an index (0-3) for a block, its general pane (index 2) of the eraser's kind when asked;
// null for another index or when the window cannot be made.
UCWindow *CreatePenPane(CToolParam *param, UCWindow *parent, int index, int eraser);
// Binds an existing pane of the index's class to the block; a pane of another class is left alone.
void AttachPenPane(CToolParam *param, UCWindow *dialog, int index, int eraser);
// The title of a pane index: text 15501 for the general pane, 15502 for the shape pane, else none.
void PenPaneTitle(int index, char (&title)[64]);
