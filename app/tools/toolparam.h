// What the lists need of tool parameter sets until the tool framework supplies them: a set with its
// name, files and icon colour, the group of a tool kind's sets, the creation time of a set's file and
// the preview maker.
#pragma once

#include <cstdint>
#include <vector>

#include "app/controls/resourceid.h"
#include "common/memory/uctarray.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "common/time/uctime.h"


// A tool whose kind names its icon resource.
class CToolStandIn {
 public:
  CToolStandIn(uint32_t kind, const CResourceID &icon) : m_kind(kind), m_icon(icon) {}
  virtual ~CToolStandIn() = default;
  uint32_t GetKind() const { return m_kind; }
  virtual CResourceID GetIconID() const { return m_icon; }

 private:
  uint32_t m_kind;
  CResourceID m_icon;
};

struct TOOLKINDINFO;
class CTool;
class UCPreferenceFile;
class UCRegKey;
class UCWindow;

// The kind and shade of one option pane of the tool option palette.
struct PANEVIEWSTATE {
  uint32_t kind = 0;
  int32_t shade = 0;
  bool operator==(const PANEVIEWSTATE &o) const { return kind == o.kind && shade == o.shade; }
};

struct PARAM_COMMAND {
  uint32_t id;
  uint32_t changeKind;  // 0 when passed in
};

struct PANEINFO {
  uint32_t kind;
  uint16_t style;
  char title[64];
};

// A block's brush patterns and images; the variant files fill it in.
class CToolVariant {
 public:
  virtual ~CToolVariant() = default;
  UCFilePath folder;
};

// One preset of one tool kind: its file, name, icon colour and header, and the option panes it shows.
class CToolParam {
 public:
  CToolParam();
  explicit CToolParam(const TOOLKINDINFO *descriptor);
  CToolParam(const CToolParam &) = delete;
  CToolParam &operator=(const CToolParam &) = delete;

  virtual ~CToolParam();
  virtual int HasVariantData() { return 0; }
  virtual int LoadVariant();
  // A short text for the lists of sets, appended to text, and the picture that goes with it (left
  // alone when the block has none).
  virtual void GetSummaryText(UCString & /*text*/, CResourceID & /*icon*/) {}
  virtual int DoCommand(PARAM_COMMAND & /*command*/) { return 1; }
  virtual int Activate() { return 1; }
  virtual int Deactivate() { return 1; }
  virtual int Resume() { return 1; }
  virtual int Suspend() { return 1; }
  virtual void GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes);
  virtual int GetPaneCount() { return 1; }
  virtual int GetPaneInfo(PANEINFO &info, int index);
  virtual UCWindow *CreatePane(UCWindow *parent, int index);
  virtual void AttachPane(UCWindow *dialog, int index);
  virtual int CorrectWrongValue() { return 0; }
  virtual void ReadValues(UCPreferenceFile & /*file*/) {}
  virtual int ReadHeader(UCPreferenceFile &file);
  virtual int ReadExtra(UCPreferenceFile & /*file*/) { return 1; }
  virtual void WriteValues(UCPreferenceFile & /*file*/) {}
  virtual void WriteHeader(UCPreferenceFile &file);
  virtual void WriteExtra(UCPreferenceFile & /*file*/) {}

  int LoadFile(const UCFilePath &path);
  // Null: the block's own path. The old file stays until the new one is complete.
  int SaveFile(const UCFilePath *path);
  void GetInitialCopyPath(UCFilePath &out) const;
  void GetImagePath(UCFilePath &out) const;
  void GetBackgroundImagePath(UCFilePath &out) const;
  void GetPresetFolder(UCFilePath &out) const;
  void LoadPaneState(UCRegKey &folder, UCTArray<PANEVIEWSTATE> &panes, int32_t &active);
  void SavePaneState(UCRegKey &folder, const UCTArray<PANEVIEWSTATE> &panes, int32_t active);
  int CorrectWrongValueQV();

  const TOOLKINDINFO *GetKindInfo() const { return m_descriptor; }
  CToolVariant *GetVariant() const { return m_variant; }

  UCString m_name;
  UCFilePath m_path;
  UCFilePath m_thumbnailPath;  // a JPEG; may be empty
  uint32_t m_iconColor = 0;    // 0x00BBGGRR, 0 = none
  CToolStandIn *m_tool = nullptr;

 protected:
  const TOOLKINDINFO *m_descriptor;
  CToolVariant *m_variant = nullptr;
};

// The user data folder of kind Tool (created when missing); tests may point it elsewhere.
void GetToolDataFolder(UCFilePath &out);
void SetToolDataFolderForTests(const UCFilePath *folder);

// The parameter sets of one tool kind, in order, with the current one.
class CToolParamGroup {
 public:
  int GetCount() const { return static_cast<int>(m_params.size()); }
  CToolParam *GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_params[static_cast<size_t>(index)] : nullptr;
  }
  CToolStandIn *GetTool() const { return m_tool; }
  int IndexOf(const CToolParam *param) const;
  CToolParam *GetCurrent() const { return GetAt(m_current); }
  // Deactivates the tool, sets the block and activates it again; 0 when the block is not here or
  // already current, or the tool refuses.
  int Select(CToolParam *param);
  int SelectIndex(int index);

  std::vector<CToolParam *> m_params;  // the tool manager deletes them
  int32_t m_current = -1;
  CToolStandIn *m_tool = nullptr;
  CTool *m_owner = nullptr;
};

// The file's creation time in local time; the current time when the file does not exist.
void GetFileCreationTime(UCTime &out, const UCFilePath &path);

