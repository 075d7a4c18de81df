/*
 * Stores a tool view's non-fixed items as a little-endian record stream and turns such a stream
 * back into items. A file holds a version, a four-byte mark in versions after the first, a name, a
 * record count and then records whose payload depends on their kind. Reading drops with an alert
 * the tools and commands it cannot accept, and hands the list to the writer when the file has to
 * be brought up to date. Scanning shares the header reader but stops after the name.
 */
#include "app/palettes/toolsettingfile.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "app/shell/baseapp.h"
#include "app/shell/toolmanager.h"
#include "app/shell/userenvironment.h"
#include "common/archive/ucarchivefile.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/file/ucfindfile.h"
#include "common/fileop/ucfileop.h"
#include "core/documents/qvmain.h"
#include "platform/ulw/ulfile.h"

namespace {

constexpr uint32_t kFirstVersion = 0x00010000u;
constexpr uint32_t kColorKeyVersion = 0x00010002u;
constexpr uint32_t kCommandVersion = 0x00010003u;
constexpr char kMagic[4] = {'C', 'T', 'P', 'S'};

int &writeFault() {
  static int fault = -1;
  return fault;
}

void alert(uint32_t id, const UCFilePath &path, const char *text = "") {
  UCAlert a;
  a.SetAlertID(id, 0, path, text);
  a.doAlert(GetApp() ? GetApp()->GetMainWindow() : nullptr);
}

void readHeader(UCArchive &ar, uint32_t &version, UCString &name) {
  ar >> version;
  // Files of the first version go straight from version to name; testing the mark there would eat
  // the start of the name.
  if (version > kFirstVersion) {
    char magic[4] = {};
    if (ar.Read(magic, 4) != 4 || std::memcmp(magic, kMagic, 4) != 0) ucThrowError(13);
  }
  ar >> name;
}

CToolItem *newItem(UCTArray<CToolItem *> &items, int kind) {
  auto *item = new CToolItem(kind);
  // Listed before its fields are filled, so the cleanup in ReadToolSettingFile finds the item if a
  // later read throws.
  items.Add(item);
  return item;
}

// The tool of a tool table key and its variant of the name; a tool's default variant may be stored
// under the word "default".
bool findToolVariant(CToolManager *tools, const UCString &key, const UCString &name, CTool *&tool,
                     CToolParam *&variant) {
  tool = nullptr;
  variant = nullptr;
  if (!tools) return false;
  if (tools->FindParamByKindName(tool, variant, key, name)) return variant != nullptr;
  // A failed lookup can still have set the tool; only then, and only for the word "default", is a
  // second try made under the tool's display name.
  if (!tool || name != UCString("default")) return false;
  UCString display;
  if (tool->GetNameID()) display.LoadStringA(static_cast<unsigned>(tool->GetNameID()));
  CTool *again = nullptr;
  return tools->FindParamByKindName(again, variant, key, display) && variant;
}

bool isBadCommand(uint32_t id) { return id == 40082 || id == 40083 || id == 41032; }

}  // namespace

void SetToolSettingWriteFaultForTests(int record) { writeFault() = record; }

int WriteToolSettingFile(const UCFilePath &path, const ToolSettingFileInfo &record,
                         const UCTArray<CToolItem *> &items) {
  if (path.IsEmpty()) return 0;
  // The file is replaced by a rename, which on POSIX systems asks for write access to the folder
  // and not to the file, so the read-only state has to be tested here.
  if (path.IsExistence() && UCFileOperation::GetReadOnly(path)) return 0;
  // Written beside the file and renamed over it: a failure leaves the old file whole.
  UCFilePath temp = path;
  if (!temp.MakeTempPath("tps", 1)) return 0;
  try {
    {
      // The inner block ends the archive's life before ReplaceFile moves the temporary file or the
      // handler deletes it.
      UCArchiveFile ar(UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN, UCARCHIVE_CACHESIZE);
      const QVMain *core = QVMain::GetMain();
      ar.FileCreate(temp, core ? core->m_productCode : 0, 0, static_cast<int>(GENERIC_WRITE), 0, CREATE_ALWAYS, 0);
      uint32_t count = 0;
      // The count comes before the records and the reader loops by it, so it must skip the same
      // fixed items as the loop below: ten items with two fixed give 8.
      for (int i = 0; i < items.GetSize(); ++i) count += items[i]->fixed ? 0 : 1;
      ar << TOOLSETTING_VERSION;
      ar.Write(kMagic, 4);
      ar << record.name << count;
      int written = 0;
      for (int i = 0; i < items.GetSize(); ++i) {
        const CToolItem *item = items[i];
        if (item->fixed) continue;
        if (written++ == writeFault()) ucThrowError(static_cast<int>(ERROR_DISK_FULL));
        ar << static_cast<uint32_t>(item->kind);
        switch (item->kind) {
          case TOOLITEM_COLOR:
          case TOOLITEM_TONE: ar << ToolColorKey(item->colorCode); break;
          case TOOLITEM_TOOL: {
            CTool *tool = item->GetTool(0);
            CToolParam *variant = item->GetFirstParam();
            // Both strings are written even when the tool or variant is null, because the reader
            // takes two strings for each tool record.
            ar << (tool ? tool->GetKindInfo().kindName : "") << (variant ? variant->m_name : UCString());
            break;
          }
          case TOOLITEM_COMMAND: ar << static_cast<uint32_t>(item->commandId) << item->text; break;
          default: break;
        }
      }
      ar.FileClose();
    }
    UCFileOperation::ReplaceFile(path, temp);
  } catch (const UCException &) {
    try {
      UCFileOperation::Delete(temp, 0);
    } catch (const UCException &) {
    }
    return 0;
  }
  return 1;
}

int ReadToolSettingFile(const UCFilePath &path, ToolSettingFileInfo &record, UCTArray<CToolItem *> &items,
                        CToolManager *tools) {
  if (path.IsEmpty()) return 0;
  // Marks where this read's items begin; entries below it belong to the caller and survive a
  // failed read.
  const int before = items.GetSize();
  uint32_t version = 0;
  bool rewrite = false;
  try {
    UCArchiveFile ar(UCARCHIVE_LOAD | UCARCHIVE_LITTLEENDIAN, UCARCHIVE_CACHESIZE);
    ar.FileOpen(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
    readHeader(ar, version, record.name);
    uint32_t count = 0;
    ar >> count;
    for (uint32_t n = 0; n < count; ++n) {
      uint32_t kind = 0;
      ar >> kind;
      switch (kind) {
        case TOOLITEM_SEPARATOR: newItem(items, TOOLITEM_SEPARATOR); break;
        case TOOLITEM_COLOR:
        case TOOLITEM_TONE: {
          // Before 0x00010002 a colour record has no payload and stands for the whole block, so
          // one record becomes three colour items and one tone item.
          if (version < kColorKeyVersion) {
            for (uint32_t code : {TOOLCOLOR_MAIN, TOOLCOLOR_SUB, TOOLCOLOR_TRANS})
              newItem(items, TOOLITEM_COLOR)->colorCode = code;
            newItem(items, TOOLITEM_TONE)->colorCode = TOOLCOLOR_TONE;
            break;
          }
          UCString key;
          ar >> key;
          const uint32_t code = ToolColorCodeOfKey(key);
          // The key has been consumed by now, so an unknown colour is skipped without shifting the
          // next record.
          if (!code) break;
          // The code outranks the stored kind: a tone key under TOOLITEM_COLOR still becomes a
          // tone item.
          newItem(items, code == TOOLCOLOR_TONE ? TOOLITEM_TONE : static_cast<int>(kind))->colorCode = code;
          break;
        }
        case TOOLITEM_TOOL: {
          UCString key, name;
          ar >> key >> name;
          CTool *tool = nullptr;
          CToolParam *variant = nullptr;
          if (!findToolVariant(tools, key, name, tool, variant)) {
            UCString text("[");
            text += name;
            text += "]";
            UCString shown = key;
            shown += text;
            alert(TOOLSETTING_ALERT_NO_TOOL, path, shown);
            rewrite = true;
            break;
          }
          newItem(items, TOOLITEM_TOOL)->AddTool(tool, variant);
          break;
        }
        case TOOLITEM_COMMAND: {
          // In 0x00010001 and 0x00010002 a command record is two strings. They must be read to
          // reach the next record, and no item is made from them.
          if (version == 0x00010001u || version == kColorKeyVersion) {
            UCString a, b;
            ar >> a >> b;
            break;
          }
          uint32_t id = 0;
          UCString label;
          ar >> id >> label;
          if (version >= kCommandVersion && (id == 0 || isBadCommand(id))) {
            alert(id == 0 ? TOOLSETTING_ALERT_NO_COMMAND : TOOLSETTING_ALERT_BAD_COMMAND, path, label);
            rewrite = true;
            break;
          }
          CToolItem *item = newItem(items, TOOLITEM_COMMAND);
          item->commandId = static_cast<int32_t>(id);
          item->text = label;
          break;
        }
        default: break;
      }
    }
    ar.FileClose();
  } catch (const UCException &) {
    // Only what this read appended goes: the view's own items stay.
    for (int i = items.GetSize() - 1; i >= before; --i) delete items[i];
    items.SetSize(before);
    alert(TOOLSETTING_ALERT_UNREADABLE, path);
    return 0;
  }
  // The archive is closed by now, so the file can be replaced. The write's result is ignored: the
  // items were read, and a read-only file still returns 1.
  if (rewrite || version < TOOLSETTING_VERSION) WriteToolSettingFile(path, record, items);
  return 1;
}

int ScanToolSettingFiles(const UCFilePath &folder, UCTArray<ToolSettingFileInfo *> &list) {
  UCFindFile find;
  if (!find.First(folder)) return 0;
  do {
    // In a do-while, continue goes to the condition, so find.Next() still advances.
    if (find.IsParentFolder()) continue;
    const UCFilePath entry = find.GetFilePath();
    if (find.IsFolder()) {
      std::string native;
      struct stat st{};
      // A linked folder may lead back up the tree.
      if (ulPathToNative(entry, native) && lstat(native.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
        ScanToolSettingFiles(entry, list);
      continue;
    }
    UCString name, extension;
    entry.GetNameAndExtension(name, extension);
    if (extension.CompareNoCase("tps") != 0) continue;
    auto *info = new ToolSettingFileInfo;
    info->path = entry;
    // Listed before the header is read, so an unreadable file keeps its entry. The entries are
    // allocated here and left to the caller to delete.
    list.Add(info);
    try {
      UCArchiveFile ar(UCARCHIVE_LOAD | UCARCHIVE_LITTLEENDIAN, UCARCHIVE_CACHESIZE);
      ar.FileOpen(entry, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
      uint32_t version = 0;
      readHeader(ar, version, info->name);
      ar.FileClose();
    } catch (const UCException &) {
    }
  } while (find.Next());
  return 1;
}

int ListToolSettingFiles(UCTArray<ToolSettingFileInfo *> &list) {
  CBaseApp *app = GetApp();
  CUserEnvironment *env = app ? app->GetUserEnvironment() : nullptr;
  if (!env) return 0;
  UCFilePath folder;
  env->GetUserDataPath(folder, UE_CUSTOMDATA, 1);
  return folder.IsEmpty() ? 0 : ScanToolSettingFiles(folder, list);
}

int MakeNewToolSettingPath(UCFilePath &out) {
  CBaseApp *app = GetApp();
  CUserEnvironment *env = app ? app->GetUserEnvironment() : nullptr;
  if (!env) return 0;
  UCFilePath folder;
  env->GetUserDataPath(folder, UE_CUSTOMDATA, 1);
  return !folder.IsEmpty() && out.GetSequencialFilePath(folder, 3, "tps", "") ? 1 : 0;
}
