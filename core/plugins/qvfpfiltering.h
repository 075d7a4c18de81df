// The kit's interactive filtering: a filtering takes the record's layer, keeps a copy of its image,
// works out the area from the frame close-up and the selection (with a 1-bit mask for a free-form one)
// and runs a subclass's pixel work block by block, all at once or one block per idle call. Beside it,
// the running plug-in's process (its name and parameter files) and its list of named presets.
#pragma once

#include <cstdint>

#include "core/plugins/qvfpfilterrecord.h"
#include "core/plugins/qvfpmemory.h"
#include "core/plugins/qvfpparam.h"
#include "core/plugins/qvfpraster.h"

class QVFPFilterPreview;

struct SFilterImageInfo {
  int32_t width;
  int32_t height;
  int32_t bitCount;
  // Dots per inch, 16.16.
  int32_t resolution;
  // The page's (0, 0) in layer pixels.
  int32_t originX;
  int32_t originY;
  // The filter rectangle in layer pixels, right and bottom exclusive; all zero when empty.
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// Colour codes of a filtering's fore and back colour.
enum EQVFPColor : int32_t {
  QVFP_COLOR_TRANSPARENT = 0,
  QVFP_COLOR_BLACK = 1,
  QVFP_COLOR_SECOND = 2,
  QVFP_COLOR_WHITE = 3,
};

inline constexpr int32_t QVFP_NAME_SIZE = 64;
// Cut to 63 bytes and terminated.
void QVFPNameCopy(char *destination, const char *text);

// One per running plug-in; the plug-in keeps its files where it likes.
class QVFPFilterProcess {
 public:
  // Becomes the current process until destroyed.
  QVFPFilterProcess(const char *first, const char *second, uint32_t plugInId, int32_t filterType);
  QVFPFilterProcess(const QVFPFilterProcess &) = delete;
  QVFPFilterProcess &operator=(const QVFPFilterProcess &) = delete;
  virtual ~QVFPFilterProcess();

  virtual int IsExistParamFile(const char *name) = 0;
  virtual void DeleteParamFile(const char *name) = 0;
  virtual void WriteParamFile(const QVFPParam &block, const char *name) = 0;
  // Non-zero on success.
  virtual int ReadParamFile(QVFPParam &block, const char *name) = 0;
  virtual void ReadParamResource(QVFPParam &block, const char *type) = 0;

  static int IsExistFilterProcess() { return GetFilterProcess() != nullptr; }
  static QVFPFilterProcess *GetFilterProcess();

  const char *GetProcessName() const { return m_processName; }
  void SetFilterName(const char *text) { QVFPNameCopy(m_filterName, text); }
  void SetCategoryName(const char *text) { QVFPNameCopy(m_categoryName, text); }
  void GetFilterName(char *text) const { QVFPNameCopy(text, m_filterName); }
  void GetCategoryName(char *text) const { QVFPNameCopy(text, m_categoryName); }
  uint32_t GetPlugInID() const { return m_plugInId; }
  int32_t GetFilterType() const { return m_filterType; }
  // The host's setting parameters (filter type 1 only); 1 on success.
  int SetFilterParam(const QVFPParam &block);
  int GetFilterParam(QVFPParam &block);

 private:
  QVFPFilterProcess *m_previous;
  uint32_t m_plugInId;
  int32_t m_filterType;
  char m_processName[QVFP_NAME_SIZE];
  char m_filterName[QVFP_NAME_SIZE];
  char m_categoryName[QVFP_NAME_SIZE];
};

// The plug-in's named presets, loaded from "preset.fpf" (or its built-in "pst" list) and saved back
// when changed.
class QVFPFilterPreset {
 public:
  QVFPFilterPreset();
  QVFPFilterPreset(const QVFPFilterPreset &) = default;
  QVFPFilterPreset &operator=(const QVFPFilterPreset &) = default;
  virtual ~QVFPFilterPreset();

  void InitPreset();
  void GetNameList(QVFPTMemory<char[QVFP_NAME_SIZE]> &names) const;
  void AddParam(const char *name, const QVFPParam &block);
  void GetParam(int32_t index, QVFPParam &block) const;
  void RemoveParam(int32_t index);
  int IsChanged() const { return m_changed; }
  const QVFPParam &GetList() const { return m_list; }

  static constexpr uint32_t kListId = 987654321;
  static constexpr uint32_t kRecordId = 123454321;

 private:
  int m_changed = 0;
  QVFPParam m_list;
};

class QVFPFiltering {
 public:
  explicit QVFPFiltering(int32_t unused);
  // A copy would share the backup and the mask with the original.
  QVFPFiltering(const QVFPFiltering &) = delete;
  QVFPFiltering &operator=(const QVFPFiltering &) = delete;
  virtual ~QVFPFiltering();

  virtual void Restore();
  virtual void GetMinMax(QVFPParam &) {}
  virtual void InitParam() {}
  virtual void SetParam(const QVFPParam &, int /*fromFile*/) {}
  virtual void GetParam(QVFPParam &) {}
  virtual void SetFixedParam(int32_t /*id*/, int32_t /*value*/) {}
  virtual void SetBoolParam(int32_t /*id*/, int32_t /*value*/) {}
  virtual void SetEnumParam(int32_t /*id*/, int32_t /*number*/, int32_t /*value*/) {}
  virtual int IsPosition() { return 0; }
  // Page pixels; the centre is kept in millimetres, 16.16.
  virtual void SetPosition(const POINT &point);
  virtual void GetPosition(POINT &point);
  virtual int IsDrawPosition(int flag) { return flag && IsPosition() ? 1 : 0; }
  virtual void DrawPosition(HDC dc, const POINT &point);
  virtual void SetCenter(int32_t /*x*/, int32_t /*y*/) {}
  virtual void GetCenter(int32_t & /*x*/, int32_t & /*y*/) {}
  virtual void ChangeParam();
  virtual void PreFilter();
  virtual void DoFilter(int32_t block);
  virtual void DoFilterNoMask(QVFPBlockImage &destination) = 0;
  virtual void DoFilterHaveMask(QVFPBlockImage &destination, QVFPBlockImage &mask) = 0;

  void SetIntParam(int32_t id, int32_t value) { SetFixedParam(id, value * 65536); }
  void SetFloatParam(int32_t id, double value) { SetFixedParam(id, static_cast<int32_t>(value * 65536.0)); }
  // 1 when every block was filtered, 0 when cancelled.
  int Filtering();
  void IdleFiltering();
  int IsFilterFinish() const { return m_steps >= m_total; }
  int32_t GetFilterStep() const { return m_steps; }
  int32_t GetFilterTotal() const { return m_total; }
  void FixFiltering() { m_fixed = 1; }
  int IsFixed() const { return m_fixed; }
  void SetPreview(QVFPFilterPreview *preview) { m_preview = preview; }
  void RemovePreview() { m_preview = nullptr; }
  uint32_t GetPlugInID() const;
  void FormerParam();
  void GetStartupRect(RECT &rect);
  int ClipFilterRect(RECT &rect) const;
  static void ClipFilterRect(SFilterImageInfo &info);
  int CanUseColor(int32_t code) const;
  void SetForeColor(int32_t code);
  int32_t GetForeColor() const { return m_foreColor; }
  void SetBackColor(int32_t code);
  int32_t GetBackColor() const { return m_backColor; }
  void SetLayerClear(int flag);
  int IsLayerClear() const { return m_layerClear; }
  const SFilterImageInfo &GetImageInfo() const { return m_info; }
  // The image block numbers the filter rectangle meets, ascending.
  const QVFPTMemory<int32_t> &GetBlockList() const { return m_blocks; }
  int HasMask() const { return m_mask.IsAttachOffscreen(); }
  QVFPOffscreen &GetMask() { return m_mask; }
  QVFPOffscreen &GetLayerImage() { return m_layer; }

 protected:
  // 1 when a mask was built.
  int GetSelectArea(QVFPOffscreen &mask);
  // The unfiltered image in memory, a byte a pixel below 8 bits; made on first use.
  const QVFPRaster &GetBackupImage();

 private:
  void FilterBlockAt(int32_t position);

  QVFPOffscreen m_backup;
  QVFPOffscreen m_mask;
  SFilterImageInfo m_info{};
  int32_t m_steps = 0;
  int32_t m_position = 0;
  int32_t m_total = 0;
  QVFPTMemory<int32_t> m_done;
  QVFPTMemory<int32_t> m_blocks;
  QVFPFilterPreview *m_preview = nullptr;
  QVFPBlockImage m_destinationImage;
  QVFPBlockImage m_maskImage;
  int m_layerClear = 0;
  int32_t m_foreColor = 0;
  int32_t m_backColor = 0;
  int m_fixed = 0;
  // The layer's own image, not owned.
  QVFPOffscreen m_layer;
  QVFPOffscreenImage m_backupImage;
};
