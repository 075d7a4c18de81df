// Tool pack files (".tos"): one tool variant in a little-endian archive of sections — a header (name,
// tool id, icon and pattern counts, resolution, and for a custom brush its pattern set), the preset file,
// the icon picture and the brush pattern files. CToolMaterialFileAccess reads a pack into temporary files
// and installs it as a new variant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

class CTool;
class CToolManager;
class CToolParam;
class UCVOffscreen;

inline constexpr double TOOLPACK_RESOLUTION = 600.0;
inline constexpr int TOOLPACK_MAX_PATTERNS = 32;

// 1 written; 0 for a null block or any failure (no temporary file is left).
int WriteToolPack(CToolParam *param, const UCFilePath &path);

// The reader's check of a stored pattern set path: ':' become separators, unusable characters are
// mended, and a path with an empty, ".", ".." or absolute part, or without a folder, becomes the
// default set folder. Answers the path in native form and sets name to its display name when asked.
UCString CorrectPackSetPath(const UCString &stored, UCString *name);

class CToolMaterialFileAccess {
 public:
  // Null: the running application's tool manager.
  explicit CToolMaterialFileAccess(CToolManager *tools = nullptr);
  CToolMaterialFileAccess(const CToolMaterialFileAccess &) = delete;
  CToolMaterialFileAccess &operator=(const CToolMaterialFileAccess &) = delete;
  virtual ~CToolMaterialFileAccess();

  // 1 read; -1 the pack's tool is not here or keeps no variants; 0 not a pack or damaged.
  int Read(const UCFilePath &path);
  // 1 installed, 2 the tool has no room for another variant, 3 failed. answer: 0 not asked yet,
  // 1 patterns are installed, 2 the user declined (shared by the packs of one import).
  int Install(int *answer);

  // A picture of the read pack: the block's stroke (one stamp up to 70 pixels wide), else its icon
  // picture or the tool's icon in the middle of a 24-bit picture; null when its preset cannot be loaded.
  UCVOffscreen *CreatePreview(int width, int height);

  const UCString &GetVariantName() const { return m_variantName; }
  uint32_t GetToolId() const { return m_toolId; }
  CTool *GetTool() const { return m_tool; }
  const UCFilePath &GetPresetFile() const { return m_presetFile; }
  const UCFilePath &GetIconFile() const { return m_iconFile; }
  const std::vector<UCFilePath> &GetPatternFiles() const { return m_patternFiles; }
  const std::vector<UCString> &GetPatternNames() const { return m_patternNames; }
  int IsSinglePattern() const { return m_singlePattern; }
  int IsApplicationSet() const { return m_applicationSet; }
  const UCString &GetSetPath() const { return m_setPath; }
  const UCString &GetSetName() const { return m_setName; }

  // The resolution of the last pack read; its switch stays on until that reader is gone.
  static double GetPackResolution();
  static int IsPackResolutionDifferent();
  static void ResetPackResolutionForTests();

 protected:
  // The tool of the id when it keeps variants, else null.
  virtual CTool *FindVariantTool(uint32_t id);

 private:
  void Clear();
  int InstallPatterns(int *answer, const UCFilePath &presetPath);

  CToolManager *m_tools;
  UCFilePath m_presetFile;
  UCFilePath m_iconFile;
  std::vector<UCFilePath> m_patternFiles;
  std::vector<UCString> m_patternNames;
  int m_singlePattern = 0;
  int m_applicationSet = 0;
  UCString m_setPath;
  UCString m_setName;
  CTool *m_tool = nullptr;
  uint32_t m_toolId = 0;
  UCString m_variantName;
  UCString m_patternFileName;
  int m_ownsResolution = 0;
};

// The pack's picture (null when it cannot be read) and, when asked, its variant name and tool id.
UCVOffscreen *ReadToolPackPreview(const UCFilePath &path, int width, int height, UCString *name, int *toolId,
                                  CToolManager *tools = nullptr);

// Read, then install: 3 (after alert 0x808001FD or 0x808001F8) when reading failed.
int ImportVariantPack(const UCFilePath &path, int *answer, CToolManager *tools = nullptr);
