// The tool base as the views and the shell see it: its kind id, name text, single key and descriptors,
// and the operations a page view calls, in the order they stand among the tool's virtual operations.
// The tool framework gives the operations their behaviour; here each answers "not taken".
#pragma once

#include <cstdint>
#include <cstring>

#include "common/length/uclength.h"

class CPageView;
class QVDummyLayerManager;
class QVLayer;
class QVSelectArea;
struct TOOL_EVENT;

// What a tool is: its family, its own id, its name and the name of its class.
struct TOOLDESCRIPTOR {
  uint32_t kind;  // 0: a tool of no family
  uint32_t toolId;
  const char *name;
  const char *className;
};

// The tool table's descriptor of a tool; the third word is the tool id the core is told.
struct TOOLKINDINFO {
  uint32_t version = 0;
  uint32_t group = 0;
  uint32_t toolId = 0;
  char kindName[32] = {};
  char folderName[32] = {};

  void Set(uint32_t v, uint32_t g, uint32_t id, const char *kind, const char *folder) {
    version = v;
    group = g;
    toolId = id;
    std::memset(kindName, 0, sizeof kindName);
    if (kind) std::strncpy(kindName, kind, sizeof kindName - 1);
    std::memset(folderName, 0, sizeof folderName);
    if (folder) std::strncpy(folderName, folder, sizeof folderName - 1);
  }
};

class CTool {
 public:
  CTool(uint32_t kindId, int32_t nameId, uint16_t key = 0, bool hidden = false)
      : m_kindId(kindId), m_nameId(nameId), m_key(key), m_hidden(hidden) {
    m_kindInfo.toolId = kindId;
  }
  explicit CTool(const TOOLDESCRIPTOR &descriptor)
      : m_kindId(descriptor.toolId), m_nameId(0), m_key(0), m_hidden(false), m_descriptor(descriptor) {
    m_kindInfo.toolId = descriptor.toolId;
  }
  virtual ~CTool() = default;
  const TOOLDESCRIPTOR &GetDescriptor() const { return m_descriptor; }
  const TOOLKINDINFO &GetKindInfo() const { return m_kindInfo; }
  void SetKindInfo(const TOOLKINDINFO &info) { m_kindInfo = info; }

  uint32_t GetKindId() const { return m_kindId; }
  int32_t GetNameId() const { return m_nameId; }
  bool IsHidden() const { return m_hidden; }
  uint16_t GetSingleKey() const { return m_key; }
  void SetSingleKey(uint16_t key) { m_key = key; }
  // Non-zero when the tool handled the command.
  virtual int OnCommand(int32_t /*commandId*/) { return 0; }
  // The colour percentage of the tool's parameters; false when they carry no colour setting.
  virtual bool GetColorPercent(int32_t & /*percent*/) const { return false; }

  // What the views call; non-zero answers mean taken, wanted or allowed.
  virtual int HasClickAction() { return 0; }
  virtual int UsesPenPackets() { return 0; }
  virtual int AllowsPickSwitch() { return 0; }
  virtual int AllowsSpecialOp() { return 0; }
  virtual int CanStart(CPageView * /*view*/) { return 0; }
  virtual int IsIdle() { return 1; }
  virtual int OnLButtonDown(TOOL_EVENT & /*event*/) { return 0; }
  virtual int OnLButtonDrag(TOOL_EVENT & /*event*/) { return 0; }
  virtual int OnLButtonUp(TOOL_EVENT & /*event*/) { return 0; }
  virtual int OnClick(TOOL_EVENT & /*event*/) { return 0; }
  virtual int OnRButtonDown(TOOL_EVENT & /*event*/) { return 0; }
  virtual int OnRButtonDrag(TOOL_EVENT & /*event*/) { return 0; }
  virtual int OnRButtonUp(TOOL_EVENT & /*event*/) { return 0; }
  virtual int OnHover(TOOL_EVENT & /*event*/) { return 0; }
  virtual int OnMouseLeave(TOOL_EVENT & /*event*/) { return 0; }
  virtual int OnKeyDown(TOOL_EVENT & /*event*/) { return 0; }
  virtual int OnKeyUp(TOOL_EVENT & /*event*/) { return 0; }
  virtual int OnContextClick(TOOL_EVENT & /*event*/) { return 0; }
  virtual int OnWheel(TOOL_EVENT & /*event*/) { return 0; }
  virtual int OnHoverTimer(TOOL_EVENT & /*event*/) { return 0; }
  // The state hand-over when the current layer or the active view changes.
  virtual void SetContext(QVDummyLayerManager * /*layers*/, CPageView * /*view*/, QVLayer * /*current*/,
                          QVSelectArea * /*selection*/, int /*flag*/) {}

  // The object-selection tool's snapping of guides it makes.
  int32_t snapToGrid = 0;
  UCLength snapInterval;

 private:
  uint32_t m_kindId;
  int32_t m_nameId;
  uint16_t m_key;
  bool m_hidden;
  TOOLDESCRIPTOR m_descriptor{0, 0, "", ""};
  TOOLKINDINFO m_kindInfo;
};
