/*
 * Keeps a caption-ordered list of file-format modules and answers look-ups by type mask, position,
 * extension or path. A library is loaded into a holder that lives only for the call using it; the
 * module keeps a copy of the description, so look-ups and filter texts need no loaded library.
 * Modules enter through the folder search or AddModule, and both are followed by a sort, so an
 * index holds only until the list changes.
 */
#include "core/plugins/qvfpimanager.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "core/documents/qvmain.h"
#include "core/layers/qvlayerkind.h"
#include "core/plugins/qvpluginsearch.h"

namespace {

// Splits a ";"-separated list, dropping empty tokens.
std::vector<std::string> Tokens(const char *text) {
  std::vector<std::string> out;
  std::string current;
  for (const char *p = text; *p; ++p) {
    if (*p == ';') {
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else {
      current += *p;
    }
  }
  // The last token has no ";" behind it: without this line "jpg;jpeg" would lose "jpeg".
  if (!current.empty()) out.push_back(current);
  return out;
}

struct BlendPair {
  int32_t layer, plugin;
};
// No code occurs twice in its column, so a code converted there and back is unchanged: 0x203 gives
// 8, and 8 gives 0x203. Neither column holds 0, which both conversions return for a code they do
// not find.
constexpr BlendPair kBlendModes[] = {{0x101, 1},  {0x102, 2},  {0x103, 3},  {0x104, 4},  {0x105, 5},  {0x201, 6},
                                     {0x202, 7},  {0x203, 8},  {0x204, 9},  {0x205, 10}, {0x301, 11}, {0x302, 12},
                                     {0x303, 13}, {0x304, 14}, {0x305, 15}, {0x306, 16}, {0x401, 17}, {0x402, 18}};

// The caption of the all-formats entry.
constexpr uint32_t kAllFormatsText = 10108;

}  // namespace

QVFPIModule::QVFPIModule(const UCFilePath &path) : m_path(path) {}

// The path stays empty, and that is how Open tells such a module from a library.
QVFPIModule::QVFPIModule(uint32_t type, std::vector<std::string> extensions, const char *caption)
    : m_type(type), m_caption(caption ? caption : ""), m_extensions(std::move(extensions)) {}

QVFPIModule::~QVFPIModule() = default;

int QVFPIModule::Open(QVFPIModuleHolder &holder) {
  if (holder.GetObject()) return 1;
  // CreateObject answers null unless a derived class overrides it; the holder then stays empty and
  // Open gives 0.
  if (m_path.IsEmpty()) return holder.Attach(CreateObject()) ? 1 : 0;
  return holder.Load(static_cast<const char *>(m_path)) ? 1 : 0;
}

// Everything is gathered in locals and stored only after the last query succeeds, so a failure
// half-way leaves the module's fields as they were. The holder unloads the plug-in on every
// return.
int QVFPIModule::Initialize() {
  QVFPIModuleHolder holder;
  if (!Open(holder)) return 0;
  IQVFPIObject *object = holder.GetObject();
  // The plug-in writes at most 64 bytes; the spare ones keep a terminator whatever it does.
  char buffer[QVFPI_TEXT_SIZE + 1] = {};
  uint32_t type = 0;
  int32_t count = 0;
  if (object->GetType(&type) != 0 || object->GetCaption(buffer) != 0) return 0;
  const std::string caption = buffer;
  // The buffer is used twice. If "png" came without a terminator after the caption "Portable",
  // uncleared bytes would make it read "pngtable".
  std::memset(buffer, 0, sizeof buffer);
  if (object->GetExtensions(buffer) != 0) return 0;
  std::vector<std::string> extensions = Tokens(buffer);
  if (object->GetFileTypeCount(&count) != 0) return 0;
  // The code array has ten entries: a reported 12 becomes 10, and -1 becomes 0.
  count = std::clamp(count, 0, QVFPI_MAX_FILE_TYPES);
  uint32_t codes[QVFPI_MAX_FILE_TYPES] = {};
  for (int i = 0; i < count; ++i)
    if (object->GetFileType(&codes[i], i) != 0) return 0;
  m_type = type;
  m_caption = caption;
  m_extensions = std::move(extensions);
  std::copy(codes, codes + QVFPI_MAX_FILE_TYPES, m_fileTypes);
  m_fileTypeCount = count;
  return 1;
}

void QVFPIModule::GetExtension(UCString &out, int index) const {
  out = index >= 0 && index < GetExtensionCount() ? m_extensions[static_cast<size_t>(index)].c_str() : "";
}

uint32_t QVFPIModule::GetFileType(int index) const {
  return index >= 0 && index < m_fileTypeCount ? m_fileTypes[index] : 0;
}

// For a library module an empty extension matches nothing, because Tokens keeps no empty entry.
bool QVFPIModule::HasExtension(const char *extension) const {
  if (!extension) return false;
  for (const std::string &e : m_extensions)
    if (strcasecmp(e.c_str(), extension) == 0) return true;
  return false;
}

UCVOffscreen *QVFPIModule::ReadImage(const UCFilePath &path, double resolution, IUCAbort *abort) {
  QVFPIREADREQUEST request;
  request.path = path;
  request.resolution = resolution;
  request.abort = abort;
  return ReadImage(request);
}

// ---- the manager ----------------------------------------------------------------------------------

QVFPIManager::~QVFPIManager() { Close(); }

int QVFPIManager::Initialize(const UCFilePath &folder) {
  int found = 0;
  // No plug-in folder, however damaged, keeps the program from starting: what was found is kept.
  try {
    if (folder.IsEmpty() || folder.IsExistence() != 1 || !folder.IsFolder()) return 0;
    found = Search(folder);
  } catch (const UCException &e) {
    qvReportPlugInSearch(folder, "the search stopped in the folder", static_cast<int>(e.GetErrorCode()));
    // An exception leaves found at 0, so the list itself tells whether modules were gathered
    // before the search stopped.
    found = m_modules.empty() ? 0 : 1;
  }
  Sort();
  return found;
}

int QVFPIManager::Search(const UCFilePath &folder) { return qvSearchPlugIns(folder, "qsl", m_modules, QVFPITrial); }

// Equal captions give 0 in both directions; the sort needs such a strict order.
int QVFPIManager::SortProc(const QVFPIModule *a, const QVFPIModule *b) {
  UCString ca, cb;
  a->GetCaption(ca);
  b->GetCaption(cb);
  return ca.Compare(cb) < 0 ? 1 : 0;
}

void QVFPIManager::Sort() {
  // Modules with the same caption keep their relative order, which decides the one a look-up by
  // extension meets first.
  std::stable_sort(m_modules.begin(), m_modules.end(),
                   [](const auto &a, const auto &b) { return SortProc(a.get(), b.get()) != 0; });
}

void QVFPIManager::Close() { m_modules.clear(); }

// Ownership passes to the list, and the sort may shift the indexes of modules already there.
void QVFPIManager::AddModule(QVFPIModule *module) {
  if (!module) return;
  m_modules.emplace_back(module);
  Sort();
}

int QVFPIManager::GetFPICount(uint32_t mask) const {
  int n = 0;
  for (const auto &m : m_modules) n += m->Matches(mask);
  return n;
}

// The index counts matching modules only, as it is lowered just after a match. With types 1, 3, 2,
// mask 2 and index 1, the first is skipped, the second lowers the index to 0 and the third is
// returned. An index past the last match ends in null.
QVFPIModule *QVFPIManager::GetFPIModule(int index, uint32_t mask) const {
  if (index < 0 || index >= static_cast<int>(m_modules.size())) return nullptr;
  for (const auto &m : m_modules)
    if (m->Matches(mask) && index-- == 0) return m.get();
  return nullptr;
}

QVFPIModule *QVFPIManager::GetFPIModuleByExtention(const char *extension, uint32_t mask) const {
  for (const auto &m : m_modules)
    if (m->Matches(mask) && m->HasExtension(extension)) return m.get();
  return nullptr;
}

// Goes by the extension in the path alone; the file's content is not looked at.
QVFPIModule *QVFPIManager::GetFPIModule(const UCFilePath &path, uint32_t mask) const {
  UCString name, extension;
  path.GetNameAndExtension(name, extension);
  return GetFPIModuleByExtention(extension.GetStr(), mask);
}

void QVFPIManager::DeleteFPIModule(int index, uint32_t mask) {
  QVFPIModule *module = GetFPIModule(index, mask);
  // With no module at that index the pointer is null and nothing is erased. Otherwise the module
  // is destroyed, so pointers to it obtained earlier must not be used again.
  std::erase_if(m_modules, [module](const auto &m) { return m.get() == module; });
}

// With separator "|", modules BMP (bmp) and TIFF (TIF, tiff) give "BMP (*.bmp)|*.bmp|TIFF
// (*.tif;*.tiff)|*.tif;*.tiff|", and the all-formats entry adds its caption and
// "*.bmp;*.tif;*.tiff".
int QVFPIManager::CreateFilter(UCString &text, uint32_t mask, int allFormats, char separator) const {
  const int n = GetFPICount(mask);
  if (n == 0) return 0;
  std::string out, all;
  const std::string sep(1, separator);
  for (int i = 0; i < n; ++i) {
    const QVFPIModule *m = GetFPIModule(i, mask);
    std::string patterns;
    for (const std::string &e : m->GetExtensions()) patterns += (patterns.empty() ? "*." : ";*.") + e;
    // Only ASCII letters are lowered; bytes from 0x80 up pass unchanged, so the C locale cannot
    // alter them.
    std::transform(patterns.begin(), patterns.end(), patterns.begin(), [](unsigned char c) {
      return static_cast<char>(c < 0x80 ? std::tolower(c) : c);
    });
    all += patterns;
    if (i != n - 1) all += ";";
    out += m->Caption() + " (" + patterns + ")" + sep + patterns + sep;
  }
  if (out.empty()) return 0;
  // With a single module this entry would only repeat that module's patterns.
  if (allFormats && n > 1) {
    UCString caption;
    qvLoadCoreText(caption, kAllFormatsText);
    out += std::string(caption.GetStr()) + sep + all + sep;
  }
  // Passed on as a zero-terminated string, so a separator of 0 would end the text after the first
  // caption and its patterns.
  text = out.c_str();
  return 1;
}

int32_t QVFPIManager::LayerToFPIBlendMode(int32_t layerCode) {
  for (const BlendPair &p : kBlendModes)
    if (p.layer == layerCode) return p.plugin;
  return 0;
}

int32_t QVFPIManager::FPIToLayerBlendMode(int32_t pluginCode) {
  for (const BlendPair &p : kBlendModes)
    if (p.plugin == pluginCode) return p.layer;
  return 0;
}

QVFPIManager *GetFilePlugIns() {
  QVMain *main = QVMain::GetMain();
  return main ? main->m_fpiManager : nullptr;
}
