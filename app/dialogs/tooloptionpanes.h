// The option panes of the tools whose blocks list their panes by four-character code: the pane class
// of each code, made over a block or bound to another.
#pragma once

#include <cstdint>

class CToolParam;
class CWToolOptionDlg;
class UCWindow;

// A new pane of the code's class, its window not yet made; null for a code without a pane of its own.
CWToolOptionDlg *NewToolOptionPane(uint32_t code);
// 1 when the code has a pane class of its own.
int HasToolOptionPane(uint32_t code);
// 1 when the pane is of the code's class.
int IsToolOptionPaneOf(UCWindow *pane, uint32_t code);
// The code's pane over the block, made in the parent; null when the code has none or the window cannot
// be made.
UCWindow *CreateToolOptionPane(uint32_t code, CToolParam *param, UCWindow *parent);
// Binds a pane of the code's class to the block; a pane of another class is left alone.
void AttachToolOptionPane(uint32_t code, CToolParam *param, UCWindow *pane);
