// Commands that add a new layer to the active page: one-step commands of one kind that take their
// settings from the stored presets, and the new-layer dialog with its four category forms. Each run is
// one undo step.
#pragma once

#include <cstdint>

#include "app/commands/commandbase.h"
#include "core/layers/qvlayer.h"

class CDoItemMulti;
class CPageDocHandler;
class CPageView;
class QVPageDocument;
class CCommandLayerNewData;

// What every command here shares: the state rule and the undo step of the layers a run inserted.
class CCommandLayerNewBase : public CCommandBase {
 public:
  using CCommandBase::CCommandBase;
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  // The bit count that the page mode asks for: 0x10 two bits, else 0x20 eight, else 0x40 32, else 2.
  static int32_t PageModeBitCount(QVPageDocument *page);
  // The 8-bit raster settings of a new layer (also of merged and converted ones).
  static void ApplyMonoTrace(QVLayer *layer, int32_t monoTraceType, int32_t threshold);

 protected:
  // The page the context acts on; 0 without a page window, page document or page view.
  struct Target {
    CPageWindow *window = nullptr;
    CPageDocHandler *handler = nullptr;
    QVPageDocument *page = nullptr;
    CPageView *view = nullptr;
  };
  static int Find(const COMMAND_CONTEXT *context, Target &target);
  // The grouping undo item of a run, named from the text.
  virtual CDoItemMulti *CreateGroup(CPageDocHandler *handler, int32_t textId);
  // Adds one added-layer item per layer of the list to the group and the group to the history. Should
  // that fail, the group goes, the layers leave the page again and the error passes on: the page never
  // keeps a layer that cannot be undone.
  void RecordAdded(const Target &target, QVLayerPtrArray &layers, CDoItemMulti *group);
  // While the table records: a copy of the record with the command's id to the table.
  void HandOver(const COMMAND_CONTEXT *context, const CCommandLayerNewData &record);
  // The new layer with the layers below it in its indent tree.
  static void CollectTree(QVPageDocument *page, QVLayer *layer, QVLayerPtrArray &out);
  // The name made unique in the page, scoped by the view's target layer.
  static void UniqueName(const Target &target, UCString &name);
  // Sets the display name: text 3302, the core's kind text and, when given, "/" and a sub-kind text.
  void SetKindName(int32_t coreTextId, int32_t subTextId, int32_t slash = 1);
};

// The one-step commands. Each takes name, resolution and bit count from the preset of its kind.
class CCommandLayerPresetNew : public CCommandLayerNewBase {
 public:
  // preset: the kind whose preset is loaded; kindWord: the layer made; category: the category asked for.
  CCommandLayerPresetNew(int32_t id, int32_t code, uint32_t preset, uint32_t kindWord, uint32_t category);
  int32_t HasDialog() override { return 0; }
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *) override { return 1; }
  CCommandDataBase *CreateData() override { return nullptr; }
  CCommandDataBase *CloneData(const CCommandDataBase *) override { return nullptr; }

 protected:
  struct Choice {
    int32_t bitCount = 0;
    double resolution = 0;
    int32_t monoTraceType = 0;
    int32_t threshold = -1;
    int32_t parameter = -1;
    int32_t draft = 0;
    UCString name;
  };
  // The preset's values; a command adjusts them.
  virtual void Choose(const Target &target, Choice &choice);
  void ChooseFrom(const Target &target, Choice &choice, uint32_t presetKind);
  // What the record keeps of the run.
  virtual void FillRecord(const Choice &choice, QVLayer *layer, CCommandLayerNewData &record);
  virtual void Refresh(const Target &target, QVLayer *previous, QVLayer *layer, const Choice &choice);

  uint32_t preset;
  uint32_t kindWord;
  uint32_t category;
  int32_t refreshFlags = 2;
  int32_t refreshCode = 0x10000;
  // The selection kind makes its undo group before the layer.
  int32_t groupFirst = 0;
  int32_t recordFromLayer = 0;
  int32_t recordResolution = 1;
  int32_t reviseResolution = 1;
};

class CCommandLayerRasterLayerNew : public CCommandLayerPresetNew {
 public:
  CCommandLayerRasterLayerNew(int32_t id, int32_t bitCount, int32_t monoTraceType, int32_t variant);
  int32_t bitCount, monoTraceType, variant;

 protected:
  void Choose(const Target &target, Choice &choice) override;
  void FillRecord(const Choice &choice, QVLayer *layer, CCommandLayerNewData &record) override;
  void Refresh(const Target &target, QVLayer *previous, QVLayer *layer, const Choice &choice) override;
};

class CCommandLayerVectorLayerNew : public CCommandLayerPresetNew {
 public:
  CCommandLayerVectorLayerNew(int32_t id, int32_t bitCount);
  int32_t bitCount;

 protected:
  void Choose(const Target &target, Choice &choice) override;
};

class CCommandLayerSelectAreaLayerNew : public CCommandLayerPresetNew {
 public:
  CCommandLayerSelectAreaLayerNew(int32_t id, int32_t bitCount);
  int32_t bitCount;

 protected:
  void Choose(const Target &target, Choice &choice) override;
};

class CCommandLayerRasAndFLLayerNew : public CCommandLayerPresetNew {
 public:
  explicit CCommandLayerRasAndFLLayerNew(int32_t id);

 protected:
  void Choose(const Target &target, Choice &choice) override;
  void FillRecord(const Choice &choice, QVLayer *layer, CCommandLayerNewData &record) override;
};

// A kind whose preset is used as it stands.
template <int32_t Code, uint32_t Preset, uint32_t KindWord, uint32_t Category, int32_t CoreText>
class CCommandLayerKindNew : public CCommandLayerPresetNew {
 public:
  explicit CCommandLayerKindNew(int32_t id) : CCommandLayerPresetNew(id, Code, Preset, KindWord, Category) {
    SetKindName(CoreText, 0);
    // The folders keep what was asked for, the rest what was made; rulers and guides have no resolution.
    recordFromLayer = Preset != 267 && Preset != 1025;
    recordResolution = Preset != 769 && Preset != 770 && Preset != 1025;
    reviseResolution = Preset != 1025;
    if (Preset == 770) {
      refreshFlags = 0;
      refreshCode = 0x30000;
    }
  }
};

using CCommandLayerReverseLayerNew = CCommandLayerKindNew<537, 272, 0x200001, 1, 1073>;
using CCommandLayerFolderLayerNew = CCommandLayerKindNew<538, 267, 0x10001, 1, 1074>;
using CCommandLayerTextFolderLayerNew = CCommandLayerKindNew<539, 268, 0x20001, 1, 1075>;
using CCommandLayerMaskingLayerNew = CCommandLayerKindNew<523, 1537, 0x100001, 1, 1064>;
using CCommandLayerRulerLayerNew = CCommandLayerKindNew<525, 769, 0x2000001, 0, 1057>;
using CCommandLayerFrameLineLayerNew = CCommandLayerKindNew<526, 770, 0x400001, 0x2000001, 1058>;
using CCommandLayerGuideLayerNew = CCommandLayerKindNew<530, 1025, 0x400, 1, 1059>;

// One frame folder on a single page, two on a spread, inserted together as one step.
class CCommandLayerFrameFolderLayerNew : public CCommandLayerNewBase {
 public:
  explicit CCommandLayerFrameFolderLayerNew(int32_t id);
  int32_t HasDialog() override { return 0; }
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *) override { return 1; }
  CCommandDataBase *CreateData() override { return nullptr; }
  CCommandDataBase *CloneData(const CCommandDataBase *) override { return nullptr; }
};

// A new layer of any kind the new-layer dialog offers.
class CCommandLayerNew : public CCommandLayerNewBase {
 public:
  explicit CCommandLayerNew(int32_t id);
  int32_t HasDialog() override { return 1; }
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *data) override;
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;

 protected:
  // The dialog's category mode for the page's current layer.
  virtual int32_t CategoryMode(const Target &target);
  virtual uint32_t CreationCategory() const { return 0; }
  // The creation parameter: printability for raster kinds.
  virtual int32_t Parameter(uint32_t kindWord, int32_t draft) const;

  int32_t isCategory = 0;
  int32_t resolutionTest = 1;
  int32_t refreshFlags = 0;
  int32_t refreshCode = 0x30000;
};

// The same dialog restricted to one category of layers.
class CCommandLayerBitmapTypeLayerNew : public CCommandLayerNew {
 public:
  explicit CCommandLayerBitmapTypeLayerNew(int32_t id);

 protected:
  int32_t CategoryMode(const Target &target) override;
  uint32_t CreationCategory() const override { return 1; }
  int32_t Parameter(uint32_t kindWord, int32_t draft) const override;
};

class CCommandLayerSelectAreaTypeLayerNew : public CCommandLayerNew {
 public:
  explicit CCommandLayerSelectAreaTypeLayerNew(int32_t id);

 protected:
  int32_t CategoryMode(const Target &target) override;
  uint32_t CreationCategory() const override { return 0x1000001; }
  int32_t Parameter(uint32_t, int32_t) const override { return -1; }
};

class CCommandLayerRulerTypeLayerNew : public CCommandLayerNew {
 public:
  explicit CCommandLayerRulerTypeLayerNew(int32_t id);

 protected:
  int32_t CategoryMode(const Target &) override { return 4; }
  uint32_t CreationCategory() const override { return 0x2000001; }
  int32_t Parameter(uint32_t, int32_t) const override { return -1; }
};

class CCommandLayerGuideTypeLayerNew : public CCommandLayerNew {
 public:
  explicit CCommandLayerGuideTypeLayerNew(int32_t id);

 protected:
  int32_t CategoryMode(const Target &) override { return 5; }
  uint32_t CreationCategory() const override { return 0x400; }
  int32_t Parameter(uint32_t, int32_t) const override { return -1; }
};

class QVTone;
class UCRect;

// A tone layer previewed while the simple tone dialog runs; accepted, it joins an equal tone layer of
// the same panel or goes into the page: into the view's target panel, else over a selection into the
// panel under it, else beside the current layer.
class CCommandLayerToneLayerNew : public CCommandLayerNewBase {
 public:
  explicit CCommandLayerToneLayerNew(int32_t id);
  int32_t HasDialog() override { return 0; }
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *) override { return 1; }
  CCommandDataBase *CreateData() override { return nullptr; }
  CCommandDataBase *CloneData(const CCommandDataBase *) override { return nullptr; }

 protected:
  virtual int HasSelection(const Target &target);
  // Paints the selection black into the layer; 0 when it cannot, changed receives the painted bounds.
  virtual int FillSelection(const Target &target, QVLayer *layer, UCRect &changed);
  // The topmost drawable tone layer of the panel folder (none: the page) whose tone equals the tone.
  static QVLayer *FindEqualTone(const Target &target, const QVTone &tone, QVLayer *panel);
  // The panel folder under the middle of the selection; none when no panel lies there.
  virtual QVLayer *PanelUnderSelection(const Target &target);
};
