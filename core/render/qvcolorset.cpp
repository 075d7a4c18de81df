/*
 * Keeps colour palettes as documents and moves whole folders of them between disk and memory. A
 * set starts with the built-in colours and name and is stored as nested archive sections, which
 * Read and Write must go through in the same order. The collection owns its sets through raw
 * pointers and remembers the files they came from. Load fills a separate collection and swaps it
 * in, while Save renames the remembered files, writes the sets anew and undoes both steps on
 * failure.
 */
#include "core/render/qvcolorset.h"


#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "common/file/ucfindfile.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvlayerkind.h"

namespace {

// The array size is fixed, so a list with too few values would still compile and end in zero
// colours.
constexpr uint32_t kDefaultColors[128] = {
    0xFF000000, 0xFFFFFFFF, 0x00000000, 0xFF0C0C0C, 0xFF191919, 0xFF262626, 0xFF333333, 0xFF4C4C4C,
    0xFF666666, 0xFF7F7F7F, 0xFF999999, 0xFFB3B3B3, 0xFFCCCCCC, 0xFFD9D9D9, 0xFFE6E6E6, 0xFFF3F3F3,
    0xFF0000FF, 0xFF00FFFF, 0xFF00FF00, 0xFFFFFF00, 0xFFFF0000, 0xFFFF00FF, 0xFF302C2A, 0xFF554B46,
    0xFFA88B79, 0xFFC8B0A7, 0xFFE4CFC8, 0xFF2D3236, 0xFF3D4956, 0xFF45576B, 0xFF7B8FB5, 0xFF92A2C0,
    0xFF9999FF, 0xFF99BCFF, 0xFF99DBFF, 0xFF99FFFF, 0xFF99FFCB, 0xFFA9FF99, 0xFFE9FF99, 0xFFFFDB99,
    0xFFFFBC99, 0xFFFF9999, 0xFFFF99BA, 0xFFFF99DB, 0xFFED99FF, 0xFFBE99FF, 0xFFE2E7FB, 0xFFDBE6FE,
    0xFF4C4CE5, 0xFF4C81E5, 0xFF4CAFE5, 0xFF4CE5E4, 0xFF4CE597, 0xFF64E54C, 0xFFC3E54C, 0xFFE5AF4C,
    0xFFE5814C, 0xFFF06060, 0xFFE54C7E, 0xFFE54CAF, 0xFFCA4CE5, 0xFF844CE5, 0xFFDBE1F7, 0xFFCFDFFF,
    0xFF241CED, 0xFF0058FF, 0xFF00A5FF, 0xFF00F2FF, 0xFF00FF7E, 0xFF3FE421, 0xFFC7FF00, 0xFFFFA500,
    0xFFFF5800, 0xFFFF0000, 0xFFFF0052, 0xFFFF00A5, 0xFF8C00EC, 0xFF5D00FF, 0xFFC3C9E5, 0xFFB6C8EC,
    0xFF333399, 0xFF335699, 0xFF337599, 0xFF339999, 0xFF339965, 0xFF439933, 0xFF829933, 0xFF997533,
    0xFF995633, 0xFF993333, 0xFF993354, 0xFF993375, 0xFF873399, 0xFF583399, 0xFFC8DCFF, 0xFF8CA9DC,
    0xFF0D0D59, 0xFF0D2759, 0xFF0D3E59, 0xFF0D5959, 0xFF0D5932, 0xFF19590D, 0xFF48590D, 0xFF593E0D,
    0xFF59270D, 0xFF590D0D, 0xFF590D26, 0xFF590D3E, 0xFF4B0D59, 0xFF290D59, 0xFFAFCCFF, 0xFF7594CC,
    0xFF05053A, 0xFF051025, 0xFF061F2D, 0xFF062D2D, 0xFF062D19, 0xFF0C2D06, 0xFF252D06, 0xFF2D1F06,
    0xFF2D1306, 0xFF2D0606, 0xFF2D0613, 0xFF2D061F, 0xFF26062D, 0xFF14062D, 0xFF9EBDF3, 0xFF5E7CB2,
};

constexpr uint32_t kDefaultNameText = 5000;
// Each item is a section of its own: a 4-byte length and the colour.
constexpr uint32_t kItemBytes = 8;

// A free function, since the result is needed as an argument of the base-class constructor.
// Without a main object the creator code is 0.
uint32_t CreatorCode() {
  const QVMain *main = QVMain::GetMain();
  return main ? main->m_productCode : 0;
}

bool IsSetFile(UCFindFile &find, const char *extension) {
  return !find.IsFolder() && find.GetFilePath().IsExtensionFile(extension);
}

}  // namespace

// ---- QVColorSet ------------------------------------------------------------------------------------

QVColorSet::QVColorSet() : UCDocument(CreatorCode(), QVCOLORSET_FILE_TYPE, QVCOLORSET_VERSION) { SetDefault(); }

QVColorSet::QVColorSet(const QVColorSet &src) : UCDocument(src), m_items(src.m_items), m_name(src.m_name) {}

// Both this and the copy constructor list the members by hand, so a new field has to be added in
// each.
QVColorSet &QVColorSet::operator=(const QVColorSet &src) {
  if (this != &src) {
    CopyMembers(src);
    m_items = src.m_items;
    m_name = src.m_name;
  }
  return *this;
}

int QVColorSet::OnNewDocument(void *) {
  SetDefault();
  return 1;
}

void QVColorSet::SetDefault() {
  SetDefaultColor();
  SetDefaultName();
}

void QVColorSet::SetDefaultColor() {
  m_items.clear();
  for (uint32_t color : kDefaultColors) m_items.emplace_back(color);
}

void QVColorSet::SetDefaultName() {
  qvLoadCoreText(m_name, kDefaultNameText);
}

void QVColorSet::SetItem(int index, const QVColorItem &item) {
  if (CheckIndexRange(index)) m_items[index] = item;
}

// An index equal to the count appends; a negative or larger one is ignored.
void QVColorSet::InsertItem(int index, const QVColorItem &item) {
  if (index >= 0 && index <= GetItemCount()) m_items.insert(m_items.begin() + index, item);
}

void QVColorSet::RemoveItem(int index) {
  if (CheckIndexRange(index)) m_items.erase(m_items.begin() + index);
}

void QVColorSet::Serialize(UCArchive &ar) {
  if (ar.IsLoading())
    Read(ar);
  else
    Write(ar);
}

// Reads into locals and takes them over only at the end, so an exception on the way leaves the
// colours and the name untouched.
void QVColorSet::Read(UCArchive &ar) {
  std::vector<QVColorItem> items;
  UCString name;
  qvReadStoredForm([&] {
    ReadVersionInfo(ar);
    ar.BeginSection();
    ar >> name;
    ar.EndSection();
    int32_t count = 0;
    ar.BeginSection();
    ar >> count;
    ar.EndSection();
    // Checked before the cast below, which would turn -1 into a huge unsigned number.
    if (count < 0) ucThrowError(UC_ERR_FILE_FORMAT);
    if (count > 0) {
      ar.BeginSection();
      // The product is taken in 64 bits: a count of 536870912 times 8 is 2^32, which would wrap to
      // 0 in 32 bits and pass.
      if (static_cast<uint64_t>(count) * kItemBytes > ar.GetRemainingSectionSize()) ucThrowError(UC_ERR_FILE_FORMAT);
      // No room is taken for the count: the section's length is only declared, and a few bytes can declare
      // gigabytes.
      for (int32_t i = 0; i < count; ++i) {
        uint32_t color = 0;
        ar.BeginSection();
        ar >> color;
        ar.EndSection();
        items.emplace_back(color);
      }
      ar.EndSection();
    }
  });
  m_items.swap(items);
  m_name = name;
}

void QVColorSet::Write(UCArchive &ar) {
  WriteVersionInfo(ar);
  ar.BeginSection();
  ar << m_name;
  ar.EndSection();
  ar.BeginSection();
  ar << int32_t(GetItemCount());
  ar.EndSection();
  // Read opens no item section for a count of 0, so none is written.
  if (m_items.empty()) return;
  ar.BeginSection();
  for (const QVColorItem &item : m_items) {
    ar.BeginSection();
    ar << item.GetColor();
    ar.EndSection();
  }
  ar.EndSection();
}

// ---- QVColorSets -----------------------------------------------------------------------------------

QVColorSets::QVColorSets(const QVColorSets &src) : m_current(src.m_current), m_files(src.m_files) {
  // The destructor does not run for an object whose constructor throws, so the sets copied so far
  // are freed here.
  try {
    for (const QVColorSet *set : src.m_sets) m_sets.push_back(new QVColorSet(*set));
  } catch (...) {
    Destroy();
    throw;
  }
}

// The copy is made in the parameter before anything changes; after the swap it carries the old
// sets and deletes them.
QVColorSets &QVColorSets::operator=(QVColorSets src) {
  Swap(src);
  return *this;
}

// An index out of range, such as -1, appends. The collection owns the set afterwards.
void QVColorSets::InsertAt(int index, QVColorSet *set) {
  if (index < 0 || index > GetCount()) index = GetCount();
  m_sets.insert(m_sets.begin() + index, set);
}

// The set's file stays in m_files, so the next Save still removes it from the folder.
void QVColorSets::RemoveAt(int index) {
  if (!CheckIndexRange(index)) return;
  delete m_sets[index];
  m_sets.erase(m_sets.begin() + index);
}

void QVColorSets::Swap(QVColorSets &other) {
  m_sets.swap(other.m_sets);
  std::swap(m_current, other.m_current);
  m_files.swap(other.m_files);
}

void QVColorSets::Destroy() {
  for (QVColorSet *set : m_sets) delete set;
  m_sets.clear();
  m_current = -1;
}

// The recursion shares one target, so the limit counts the sets of all folders together. Sets read
// before an exception stay in it, and the caller decides by the 0 whether to use them.
int QVColorSets::LoadFiles(const UCFilePath &folder, QVColorSets &into) {
  try {
    UCFindFile find;
    for (int more = find.First(folder); more && into.GetCount() < QVCOLORSETS_MAX_LOAD; more = find.Next()) {
      // Following the parent entry would lead the recursion back up.
      if (find.IsParentFolder()) continue;
      if (find.IsFolder()) {
        // The result is not looked at, so a failing subfolder does not stop this one.
        LoadFiles(find.GetFilePath(), into);
      } else if (IsSetFile(find, "qls")) {
        UCFilePath path = find.GetFilePath();
        auto *set = new QVColorSet;
        try {
          if (!set->OnOpenDocument(path)) {
            delete set;
            continue;
          }
        } catch (...) {
          delete set;
          throw;
        }
        into.m_sets.push_back(set);
        // Only files whose set was loaded are listed, which is why Save leaves the others alone.
        into.m_files.push_back(path);
      }
    }
    return 1;
  } catch (const UCException &) {
    return 0;
  }
}

int QVColorSets::Load(const UCFilePath &folder) {
  if (!folder.IsFolder()) return 0;
  QVColorSets loaded;
  if (!LoadFiles(folder, loaded)) return 0;
  loaded.m_current = 0;
  Swap(loaded);
  return 1;
}

int QVColorSets::Save(const UCFilePath &folder) {
  if (!folder.IsFolder()) return 0;
  // The old files step aside under "ql0" and are deleted only once every set is written.
  std::vector<UCFilePath> parked, written;
  // The new files go first, since they may hold the names the old ones return to, as 001.qls does
  // for 001.ql0. Each step has its own try, so one failure does not stop the rest.
  const auto putBack = [&] {
    for (const UCFilePath &path : written) {
      try {
        path.Delete();
      } catch (const UCException &) {
      }
    }
    for (UCFilePath &path : parked) {
      UCString name, ext;
      path.GetNameAndExtension(name, ext);
      name += ".qls";
      try {
        path.Rename(name.GetStr());
      } catch (const UCException &) {
      }
    }
  };
  try {
    for (const UCFilePath &file : m_files) {
      if (!file.IsExistence()) continue;
      UCFilePath path = file;
      UCString name, ext;
      path.GetNameAndExtension(name, ext);
      name += ".ql0";
      path.Rename(name.GetStr());
      // Recorded only after the rename, so putBack touches no file that still has its old name.
      parked.push_back(path);
    }
    for (QVColorSet *set : m_sets) {
      UCFilePath path;
      // With the old files parked, their numbers are free again for the new ones.
      if (!path.GetSequencialFilePath(folder, 3, "qls", nullptr)) ucThrowError(UC_ERR_FILE_FORMAT);
      if (!set->OnSaveDocument(&path)) ucThrowError(UC_ERR_FILE_FORMAT);
      written.push_back(path);
    }
  } catch (const UCException &) {
    putBack();
    return 0;
  }
  // Every set is written by now, so a parked file that cannot be deleted does not fail the save.
  for (const UCFilePath &path : parked) {
    try {
      path.Delete();
    } catch (const UCException &) {
    }
  }
  // Changed only on success; after a failure the list still names the old files.
  m_files = written;
  return 1;
}
