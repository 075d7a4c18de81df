#include "core/plugins/qvlpimodule.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "core/plugins/qvpluginlibrary.h"
#include "core/plugins/qvpluginsearch.h"
#include "platform/win/menu/winmenu.h"

namespace {

// A text field the plug-in wrote: at most its 64 bytes, whether or not it ended them.
UCString FieldText(const char *field) {
  char text[QVLPI_NAME_SIZE + 1] = {};
  std::memcpy(text, field, QVLPI_NAME_SIZE);
  return UCString(text);
}

// Opens the module for the length of a call when it was closed, and closes it again.
class OpenForCall {
 public:
  explicit OpenForCall(QVLPIModule &module) : m_module(module), m_wasOpen(module.IsOpen()) {
    if (!m_wasOpen) m_module.Open();
  }
  ~OpenForCall() {
    if (!m_wasOpen) m_module.Close();
  }
  OpenForCall(const OpenForCall &) = delete;
  OpenForCall &operator=(const OpenForCall &) = delete;
  bool IsOpen() const { return m_module.IsOpen() != 0; }

 private:
  QVLPIModule &m_module;
  bool m_wasOpen;
};

}  // namespace

int QVLPITrial(HMODULE library) {
  auto entry = reinterpret_cast<QVLPIEntryProc>(GetProcAddress(library, QVLPI_ENTRY_NAME));
  if (!entry) return 1;
  QVFilterRecord record;
  if (entry(QVLPI_OPEN, record) != 0) return 1;
  if (entry(QVLPI_INFO, record) == 0 && (record.GetInfo()->flags & QVLPI_USE_SETTING_PARAM)) {
    UCHandle setting;
    record.SetSettingParam(&setting);
    entry(QVLPI_INIT_SETTING_PARAM, record);
  }
  entry(QVLPI_CLOSE, record);
  return 1;
}

QVLPIModule::QVLPIModule(const UCFilePath &path) : m_path(path) { m_section.Initialize(); }

QVLPIModule::QVLPIModule(uint32_t id, uint32_t flags, QVLPIEntryProc entry, const char *category, const char *name)
    : m_entry(entry), m_ownEntry(entry), m_id(id), m_flags(flags), m_category(category ? category : ""),
      m_name(name ? name : "") {
  m_section.Initialize();
}

QVLPIModule::~QVLPIModule() {
  Close();
  m_section.Delete();
}

int QVLPIModule::Open() {
  if (!m_entry) {
    if (m_path.IsEmpty()) return 0;
    m_library = qvLoadPlugInLibrary(static_cast<const char *>(m_path), QVLPITrial);
    if (!m_library) return 0;
    m_entry = reinterpret_cast<QVLPIEntryProc>(GetProcAddress(m_library, QVLPI_ENTRY_NAME));
    if (!m_entry) {
      FreeLibrary(m_library);
      m_library = nullptr;
      return 0;
    }
  }
  QVFilterRecord record;
  if (m_entry(QVLPI_OPEN, record) == 0) return 1;
  Close();
  return 0;
}

void QVLPIModule::Close() {
  if (m_entry) {
    QVFilterRecord record;
    m_entry(QVLPI_CLOSE, record);
  }
  if (m_library) FreeLibrary(m_library);
  m_library = nullptr;
  m_entry = m_ownEntry;
}

int32_t QVLPIModule::CallPlugIn(int32_t selector, _FILTERRECORD *record) {
  return m_entry ? m_entry(selector, record) : QVLPI_RESULT_FAILED;
}

void QVLPIModule::ShowPendingError(QVFilterRecord &record) {
  QVErrorInfoCallbacks *error = record.GetErrorInfo();
  if (error->IsError()) error->ShowError(nullptr);
}

int QVLPIModule::Initialize() {
  OpenForCall open(*this);
  QVFilterRecord record;
  if (!open.IsOpen()) {
    ShowPendingError(record);
    return 0;
  }
  if (CallPlugIn(QVLPI_INFO, record) != 0) {
    ShowPendingError(record);
    return 0;
  }
  const _FILTERPLUGININFO &info = *record.GetInfo();
  m_id = info.id;
  m_flags = info.flags;
  m_category = FieldText(info.category);
  m_name = FieldText(info.name);
  if (info.icon) m_icon.Attach(info.icon, 1);
  if (IsUseSettingParam()) {
    record.SetSettingParam(&m_settingParam);
    if (CallPlugIn(QVLPI_INIT_SETTING_PARAM, record) != 0) {
      ShowPendingError(record);
      return 0;
    }
  }
  return 1;
}

int QVLPIModule::InitSettingParam(UCHandle &handle) {
  OpenForCall open(*this);
  QVFilterRecord record;
  if (open.IsOpen() && CallPlugIn(QVLPI_INFO, record) == 0) {
    record.SetSettingParam(&handle);
    if (CallPlugIn(QVLPI_INIT_SETTING_PARAM, record) == 0) return 1;
  }
  ShowPendingError(record);
  return 0;
}

int QVLPIModule::Serialize(UCArchive &ar, UCHandle &handle) {
  UCCriticalSectionAutoLeave lock(&m_section);
  OpenForCall open(*this);
  if (!open.IsOpen()) return 0;
  QVFilterRecord record;
  record.SetArchive(&ar);
  record.SetSettingParam(&handle);
  try {
    if (CallPlugIn(QVLPI_SERIALIZE, record) == 0) return 1;
  } catch (...) {
    // A plug-in that lets an exception out has failed; the layer keeps no settings of it.
    return 0;
  }
  ShowPendingError(record);
  return 0;
}

void QVLPIModule::CopySettingParam(UCHandle &handle) const {
  const DWORD size = m_settingParam.GetMemSize();
  if (!m_settingParam.IsValid() || size == 0) {
    handle.Free();
    return;
  }
  handle.ReAlloc(size);
  handle.Copy(m_settingParam, size);
}

// ---- the manager ----------------------------------------------------------------------------------

QVLPIManager::~QVLPIManager() { Close(); }

int QVLPIManager::Initialize(const UCFilePath &folder) {
  int found = 0;
  // No plug-in folder, however damaged, keeps the program from starting: what was found is kept.
  try {
    if (folder.IsEmpty() || folder.IsExistence() != 1 || !folder.IsFolder()) return 0;
    found = Search(folder);
  } catch (const UCException &e) {
    qvReportPlugInSearch(folder, "the search stopped in the folder", static_cast<int>(e.GetErrorCode()));
    found = m_modules.empty() ? 0 : 1;
  }
  Sort();
  return found;
}

int QVLPIManager::Search(const UCFilePath &folder) { return qvSearchPlugIns(folder, "qfl", m_modules, QVLPITrial); }

int QVLPIManager::SortProc(const QVLPIModule *a, const QVLPIModule *b) {
  const int category = a->GetCategoryName().Compare(b->GetCategoryName());
  if (category != 0) return category < 0 ? 1 : 0;
  return a->GetFilterName().Compare(b->GetFilterName()) < 0 ? 1 : 0;
}

void QVLPIManager::Sort() {
  std::stable_sort(m_modules.begin(), m_modules.end(),
                   [](const auto &a, const auto &b) { return SortProc(a.get(), b.get()) != 0; });
}

void QVLPIManager::Close() { m_modules.clear(); }

void QVLPIManager::AddModule(QVLPIModule *module) {
  if (!module) return;
  m_modules.emplace_back(module);
  Sort();
}

QVLPIModule *QVLPIManager::GetLPIModule(uint32_t value, int kind) const {
  if (kind < 0 || kind > 2) return nullptr;
  for (size_t i = 0; i < m_modules.size(); ++i) {
    const QVLPIModule *m = m_modules[i].get();
    const uint32_t key = kind == 0 ? static_cast<uint32_t>(i) : kind == 1 ? m->GetMenuID() : m->GetID();
    if (key == value) return m_modules[i].get();
  }
  return nullptr;
}

void QVLPIManager::InsertMenuA(HMENU menu, int position) const {
  if (!menu || position < 0) return;
  while (GetMenuItemCount(menu) > position) DeleteMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
  if (m_modules.empty()) return;
  ::InsertMenuA(menu, static_cast<UINT>(position), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  int lastCategory = position;  // the separator, then each category popup after it
  for (const auto &m : m_modules) {
    HMENU popup = nullptr;
    for (int i = position + 1; i <= lastCategory && !popup; ++i) {
      char text[256] = {};
      GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      if (m->GetCategoryName() == text) popup = GetSubMenu(menu, i);
    }
    const bool created = popup == nullptr;
    if (created) popup = CreatePopupMenu();
    char item[QVLPI_NAME_SIZE + 8];
    std::snprintf(item, sizeof item, "%s...", m->GetFilterName().GetStr());
    AppendMenuA(popup, MF_STRING, m->GetMenuID(), item);
    if (created) {
      ++lastCategory;
      ::InsertMenuA(menu, static_cast<UINT>(lastCategory), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup),
                    m->GetCategoryName().GetStr());
    }
  }
}
