// What the lists need of tool parameter sets until the tool framework supplies them: a set with its
// name, files and icon colour, the group of a tool kind's sets, the creation time of a set's file and
// the preview maker.
#pragma once

#include <cstdint>
#include <vector>

#include "app/controls/resourceid.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "common/time/uctime.h"

class UCVOffscreen;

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

class CToolParam {
 public:
  virtual ~CToolParam() = default;
  UCString m_name;
  UCFilePath m_path;
  UCFilePath m_thumbnailPath;  // a JPEG; may be empty
  uint32_t m_iconColor = 0;    // 0x00BBGGRR, 0 = none
  CToolStandIn *m_tool = nullptr;
};

// The parameter sets of one tool kind, in order, with the current one.
class CToolParamGroup {
 public:
  int GetCount() const { return static_cast<int>(m_params.size()); }
  CToolParam *GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_params[static_cast<size_t>(index)] : nullptr;
  }
  CToolStandIn *GetTool() const { return m_tool; }

  std::vector<CToolParam *> m_params;  // not owned
  int32_t m_current = -1;
  CToolStandIn *m_tool = nullptr;
};

// The file's creation time in local time; the current time when the file does not exist.
void GetFileCreationTime(UCTime &out, const UCFilePath &path);

struct TOOLPREVIEWREQUEST {
  int32_t bits = 24;
  int32_t width = 0;
  int32_t height = 0;
  double scale1 = 0;
  double scale2 = 0;
};
// None until the tool framework draws previews: the caller then shows the set's icon.
UCVOffscreen *MakeToolPreview(const TOOLPREVIEWREQUEST &request, CToolParam *param, int stroke);
