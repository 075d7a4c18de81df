// Commands on the layers selected in the layer palette: duplicate, delete, lock, reference layers and
// folder release, with the menu states of the merge, rasterize, type-change and folder commands. Each
// change is one undo step.
#pragma once

#include <cstdint>
#include <vector>

#include "app/commands/commandbase.h"

class CPageDocHandler;
class CPageView;
class QVBitmapLayer;
class QVLayer;
class QVLayerArray;
class QVPageDocument;

inline constexpr unsigned QVALERT_LAYER_COPY_TEXT_GROUP = 0x8080018au;
inline constexpr unsigned QVALERT_LAYER_RELEASE_LOCKED = 0x80800195u;
inline constexpr unsigned QVALERT_LAYER_LOCK_EDITED_FOLDER = 0x808001abu;
inline constexpr unsigned QVALERT_FOLDER_RULERS = 0x80800196u;
inline constexpr unsigned QVALERT_FOLDER_CATEGORIES = 0x80800197u;
inline constexpr unsigned QVALERT_FOLDER_NOT_A_RUN = 0x80800198u;
inline constexpr unsigned QVALERT_FOLDER_NOTHING = 0x80800199u;
inline constexpr unsigned QVALERT_FOLDER_LOCKED = 0x8080019cu;
inline constexpr unsigned QVQUESTION_LAYER_RELEASE_3DLT = 0xd080003cu;
inline constexpr unsigned QVQUESTION_LAYER_RELEASE_2DLT = 0xd080003du;

class CCommandLayerListBase : public CCommandBase {
 public:
  using CCommandBase::CCommandBase;
  int32_t HasDialog() override { return 0; }
  int32_t EditData(CCommandDataBase *) override { return 1; }
  CCommandDataBase *CreateData() override { return nullptr; }
  CCommandDataBase *CloneData(const CCommandDataBase *) override { return nullptr; }
  int32_t Execute(const COMMAND_CONTEXT *) override { return COMMAND_FAILED; }

 protected:
  struct Target {
    CPageWindow *window = nullptr;
    CPageDocHandler *handler = nullptr;
    QVPageDocument *page = nullptr;
    QVLayerArray *layers = nullptr;
    CPageView *view = nullptr;
  };
  // 1 with a page window whose handler holds a page; the view may be missing.
  static int Find(const COMMAND_CONTEXT *context, Target &t);
  // The shared guard: 0 without a page, or while the handler's editing mode is 1.
  static int Guard(const COMMAND_CONTEXT *context, Target &t);
  static int SelectedCount(const QVLayerArray &layers);
};

class CCommandLayerCopy : public CCommandLayerListBase {
 public:
  explicit CCommandLayerCopy(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandLayerDelete : public CCommandLayerListBase {
 public:
  // variant 0 asks first, 1 does not.
  CCommandLayerDelete(int32_t id, int32_t variant);
  int32_t NeedsDialog(CCommandDataBase *) override { return 1; }
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t variant;
};

class CCommandLayerLock : public CCommandLayerListBase {
 public:
  explicit CCommandLayerLock(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandLayerSetMainLine : public CCommandLayerListBase {
 public:
  explicit CCommandLayerSetMainLine(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

// Opens the property palette on the layer's own view.
class CCommandLayerProperty : public CCommandLayerListBase {
 public:
  explicit CCommandLayerProperty(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

// Opens the palette view that fits the current layer.
class CCommandLayerSetting : public CCommandLayerListBase {
 public:
  explicit CCommandLayerSetting(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;

 protected:
  int32_t SettingState(const COMMAND_CONTEXT *context);
};

// Opens the palette view of its tab kind.
class CCommandLayerSettingTab : public CCommandLayerSetting {
 public:
  CCommandLayerSettingTab(int32_t id, int32_t tabKind);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t tabKind;
};

class CCommandLayerFolderringCancel : public CCommandLayerListBase {
 public:
  explicit CCommandLayerFolderringCancel(int32_t id);
  int32_t NeedsDialog(CCommandDataBase *) override { return 1; }
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

// The commands whose runs come with the merge engine, the folder dialog and the type change; their menu
// states are known now.
// The runs of these four live in layermergecommands.cpp and layertypechange.cpp.
class CCommandLayerTypeChange : public CCommandLayerListBase {
 public:
  explicit CCommandLayerTypeChange(int32_t id);
  int32_t HasDialog() override { return 1; }
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *data) override;
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;
  // The four conversions: 1 done, 2 cancelled, 3 failed or nothing changed.
  int32_t ConvertLayer(QVLayer *source, CPageView *view, const COMMAND_CONTEXT *context);
  int32_t ConvertFrameLineLayer(QVLayer *frameLines, CPageView *view, const COMMAND_CONTEXT *context);
  int32_t ConvertRulerLayer(QVLayer *rulers, CPageView *view, const COMMAND_CONTEXT *context);
  int32_t ConvertPlaceholderLayer(QVLayer *placeholder, CPageView *view, const COMMAND_CONTEXT *context);
};

class CCommandLayerRasterize : public CCommandLayerListBase {
 public:
  explicit CCommandLayerRasterize(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *data) override;
};

class CCommandLayerMerge : public CCommandLayerListBase {
 public:
  explicit CCommandLayerMerge(int32_t id);
  int32_t HasDialog() override { return 1; }
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *data) override;
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;
};

class CCommandLayerMergeLower : public CCommandLayerMerge {
 public:
  explicit CCommandLayerMergeLower(int32_t id);
  int32_t HasDialog() override { return 0; }
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandLayerFolderring : public CCommandLayerListBase {
 public:
  // variant 0 with the folder settings, 1 a plain folder at once.
  CCommandLayerFolderring(int32_t id, int32_t variant);
  int32_t HasDialog() override { return 1; }
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *data) override;
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;
  int32_t noSettings;
};

class CCommandLayerColorize : public CCommandLayerListBase {
 public:
  explicit CCommandLayerColorize(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  // The layer whose flag stands for the layer: itself, or for a folder its first colorizable unlocked
  // layer inside; none else.
  static QVLayer *FindColorizeTarget(QVLayerArray *layers, QVLayer *layer);
};

// For the palettes: the layer takes the opacities (percent), one undo step that puts the old ones back.
// 0 without a view or a page handler.
int32_t SetLayerOpacityWithUndo(CPageView *view, QVLayer *layer, int32_t oldOpacity, int32_t oldMaskOpacity,
                                int32_t opacity, int32_t maskOpacity);
// The caller has given the layer its new colours already; the undo step puts the old ones back. 0 without
// a view or a document, or when the step cannot be made.
int32_t SetLayerColorWithUndo(CPageView *view, QVLayer *layer, uint32_t oldMainColor, uint32_t oldSubColor,
                              uint32_t oldMaskColor);

