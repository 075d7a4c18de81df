// The Ruler menu: ruler cut, copy and paste, the selection from closed rulers, point deletion, the two
// alignments and the guide commands. Every member works on the active page window's view, page and
// history, and answers its state with APPCMD_ENABLED or APPCMD_DISABLED.
#pragma once

#include <cstdint>

#include "app/commands/commandbase.h"

class CDoItemMulti;
class CPageDocHandler;
class CPageEditView;
class CPageWindow;
class QVLayer;
class QVPageDocument;
class QVRulerFunction;

// The active page window's parts; page is null when any of them is missing.
struct RULERPAGE {
  explicit RULERPAGE(const COMMAND_CONTEXT *context);
  CPageWindow *window = nullptr;
  CPageDocHandler *handler = nullptr;
  CPageEditView *view = nullptr;
  QVPageDocument *page = nullptr;
};

// The rulers' share of a layer, null for a layer without rulers.
QVRulerFunction *RulersOf(QVLayer *layer);
// Rebuilds a layer's ruler image; 1 when the layer asks for a full refresh of the views.
int RefreshRulers(QVLayer *layer);
// A frame folder whose panels were cut becomes one folder per panel, each new folder a part of the
// group; direction is the cut's: -1 mostly vertical, 1 mostly horizontal, 0 neither.
void SeparateFrameFolder(CPageDocHandler *handler, QVPageDocument *page, QVLayer *folder, CDoItemMulti *group,
                         int direction);

class CCommandRulerCut : public CCommandBase {
 public:
  explicit CCommandRulerCut(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandRulerCopy : public CCommandBase {
 public:
  explicit CCommandRulerCopy(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandRulerPaste : public CCommandBase {
 public:
  explicit CCommandRulerPaste(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandRulerSelectArea : public CCommandBase {
 public:
  explicit CCommandRulerSelectArea(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandRulerDeletePoint : public CCommandBase {
 public:
  explicit CCommandRulerDeletePoint(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandRulerVertical : public CCommandBase {
 public:
  explicit CCommandRulerVertical(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandRulerHorizonal : public CCommandBase {
 public:
  explicit CCommandRulerHorizonal(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

// Places one guide with the guide tool, or at the replayed record's position.
class CCommandRulerCreateGuide : public CCommandBase {
 public:
  // Direction 0 horizontal, any other vertical.
  CCommandRulerCreateGuide(int32_t id, int32_t direction);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;

  uint32_t direction;
};

// Deletes the selected guides of the visible unlocked guide layers, or all of their guides.
class CCommandRulerClearGuide : public CCommandBase {
 public:
  explicit CCommandRulerClearGuide(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

// Panel frames: the targets, then the separation and expansion that the commands and the dialogs'
// previews run (1 when a history step was recorded).
int CheckSeparateTarget(const COMMAND_CONTEXT *context, int &any, int &someBad, int &allBad);
int CheckExpandTarget(const COMMAND_CONTEXT *context, int &someNotFit, int &allNotFit, int &someOutside, int &any);
int SeparateFrameLines(CPageEditView *view, int vertCount, int horzCount, int mode, int splitFolders);
int ExpandFrameLines(CPageEditView *view, int side1, int side2, int side3, int side4, int mode);

class CCommandRulerFrameLineSeparate : public CCommandBase {
 public:
  explicit CCommandRulerFrameLineSeparate(int32_t id);
  int32_t HasDialog() override { return 1; }
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *data) override;
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;
};

class CCommandRulerFrameLineExpand : public CCommandBase {
 public:
  explicit CCommandRulerFrameLineExpand(int32_t id);
  int32_t HasDialog() override { return 1; }
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *data) override;
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;
};

class CCommandRulerFrameLineMerge : public CCommandBase {
 public:
  explicit CCommandRulerFrameLineMerge(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};
