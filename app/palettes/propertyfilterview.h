// The line-filter views of the property palette: while a focus-line or speed-line filter is set up, the
// view keeps a preview of it on the page, drives the page view's filter handles, keeps numbered presets
// of the parameters in files, and on Apply writes the result into the layer as one undo step. The filter
// command waits in a loop of its own until the view ends the edit.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/palettes/propertyview.h"
#include "common/path/ucfilepath.h"
#include "core/plugins/qvfilterparams.h"

class CPageView;
class CWPropertyDlg;
class QVBitmapLayer;
class QVFilter;
class UCPreferenceFile;

class CPropertyFilterView : public CPropertyView {
 public:
  static int IsFilterKind(int32_t kind) { return kind == 6 || kind == 7 || kind == 8; }
  explicit CPropertyFilterView(CPropertyPalette *palette);
  ~CPropertyFilterView() override;

  RECT GetViewRect() override;
  int GetToolRequest(PROPERTYTOOLREQUEST &request) override;
  void DestroyDialogs() override;
  int CanLeave() override;
  void ShowAt(const RECT &rect) override;
  void Hide() override;
  int HasChanges() override;
  void Apply() override { End(1); }
  void Cancel() override { End(0); }

  virtual void GetUndoName(UCString &out) { out.Empty(); }
  virtual void RevertFilterData() {}
  virtual void LoadPresets(int overwrite) { (void)overwrite; }
  // 0 when a preset could not be written; the files on disk are then as they were.
  virtual int SavePresets(int takeCurrent) {
    (void)takeCurrent;
    return 1;
  }
  virtual void FreePresets() {}
  virtual void OnApplied() {}

  void SetEditMode(int mode);
  void Recompute(int markModified);
  void SetShowImage(int flag);
  // The preset file of the filter kind (1 focus lines, 3 speed lines); 0 for other kinds.
  int OpenPresetFile(UCPreferenceFile &file, uint32_t filterKind, int number, int forWriting);
  int DeletePresetFile(uint32_t filterKind, int number);
  UCFilePath GetPresetPath(uint32_t filterKind, int number, int create);
  void EnterNestedLoop();
  int End(int applying);

  static void CreatePreviewLayer(QVFilter *filter, CPageView *view);
  static void RemovePreviewLayer(QVFilter *filter, CPageView *view, int applying);

  int IsEditing() const { return m_nested; }
  void EndEdit() { m_nested = 0; }
  int GetPresetCount() const { return m_presetCount; }
  QVFilter *GetFilter() const { return m_filter; }
  // The layer whose filter is edited; null once it left its page or its window closed.
  QVBitmapLayer *GetSourceLayer() const { return m_target.GetLayer() ? m_source : nullptr; }
  CWPropertyDlg *GetDialog() const { return m_dialog.get(); }
  // The folder that holds the "SL" and "CL" preset folders; the user's filter folder when empty.
  void SetPresetRoot(const UCFilePath &root) { m_presetRoot = root; }

 protected:
  void Begin(uint32_t filterKind);
  void Isolate();
  // The layer the page shows the edit on: the preview copy while it is bound, else the source.
  QVLayer *ShownLayer() const;
  virtual void SaveParameters() {}

  std::unique_ptr<CWPropertyDlg> m_dialog;
  // The page window and handler of the edit, while the source layer is still on its page.
  CPageWindow *Window() const { return GetSourceLayer() ? m_target.GetWindow() : nullptr; }
  CPageDocHandler *Handler() const { return GetSourceLayer() ? m_target.GetHandler() : nullptr; }

  CPropertyEditTarget m_target;
  QVFilter *m_filter = nullptr;
  QVBitmapLayer *m_source = nullptr;
  int32_t m_reserved = 0;
  int32_t m_busy = 0;
  int32_t m_presetCount = 0;
  volatile int32_t m_nested = 0;
  UCFilePath m_presetRoot;
};

// The presets of one parameter record: a name and the values.
template <class Data>
struct LINEFILTERPRESET {
  UCString name;
  Data data;
};

template <class Data>
class CPropertyLineView : public CPropertyFilterView {
 public:
  CPropertyLineView(CPropertyPalette *palette, uint32_t filterKind, int titleId);

  void GetTitle(UCString &out) override;
  void GetUndoName(UCString &out) override { GetTitle(out); }
  void Update() override { Begin(m_filterKind); }
  void RevertFilterData() override;
  void LoadPresets(int overwrite) override;
  int SavePresets(int takeCurrent) override;
  void FreePresets() override {
    m_presets.clear();
    m_presetCount = 0;
  }
  const std::vector<LINEFILTERPRESET<Data>> &GetPresets() const { return m_presets; }
  std::vector<LINEFILTERPRESET<Data>> &Presets() { return m_presets; }
  const Data &GetSavedParameters() const { return m_saved; }
  // The filter's own record; none for a filter of another kind.
  Data *FilterData() const;

 protected:
  void SaveParameters() override;

  uint32_t m_filterKind;
  int m_titleId;
  Data m_saved;
  std::vector<LINEFILTERPRESET<Data>> m_presets;
};

class CPropertyStreamView : public CPropertyLineView<QVFilterSLData> {
 public:
  explicit CPropertyStreamView(CPropertyPalette *palette);
  void CreateDialogs() override;
  void SetClickModeFor(int mode);
};

class CPropertyConcentrateView : public CPropertyLineView<QVFilterCLData> {
 public:
  explicit CPropertyConcentrateView(CPropertyPalette *palette);
  void CreateDialogs() override;
};

// Reads one preset file: its name and values; 0 when the file does not hold a whole record.
int ReadLinePreset(UCPreferenceFile &file, UCString &name, QVFilterSLData &data);
int ReadLinePreset(UCPreferenceFile &file, UCString &name, QVFilterCLData &data);
void WriteLinePreset(UCPreferenceFile &file, const UCString &name, const QVFilterSLData &data);
void WriteLinePreset(UCPreferenceFile &file, const UCString &name, const QVFilterCLData &data);

// The vanishing-point tab: no dialog of its own, choosing it runs the vanishing-point command.
class CPropertyVanishView : public CPropertyView {
 public:
  using CPropertyView::CPropertyView;
  void GetTitle(UCString &out) override { out = PropertyString(7513); }
};

// The filter plug-in tab: titled by the plug-in, choosing it runs the plug-in again.
class CPropertyPlugInView : public CPropertyView {
 public:
  using CPropertyView::CPropertyView;
  void GetTitle(UCString &out) override { out = m_title; }
  void SetModuleTitle(const UCString &filterName);
  void Rerun(CPageView *view, QVBitmapLayer *layer);

 private:
  UCString m_title;
};

