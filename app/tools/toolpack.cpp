/*
 * Writes one tool variant into a sectioned pack, and turns such a pack back into an installed
 * variant or a preview picture. Read unpacks the preset, the first icon and the brush patterns
 * into temporary files that the reader owns and Clear deletes; Install and CreatePreview work from
 * those files and refuse when no preset was unpacked. Install settles through InstallPatterns
 * where the patterns go, loads the preset as a new block and saves it under a path of its own.
 * Failures are thrown inside and turned into a result code or null by WriteToolPack, Read, Install
 * and CreatePreview. The resolution of the pack read last is process-wide state shared by the
 * readers.
 */
#include "app/tools/toolpack.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <memory>

#include "app/shell/baseapp.h"
#include "app/tools/brushparam.h"
#include "app/tools/brushpattern.h"
#include "app/tools/brushpatternparam.h"
#include "app/tools/parampreview.h"
#include "app/tools/patternset.h"
#include "app/tools/qvfpimanager.h"
#include "app/tools/tool.h"
#include "app/tools/toolmanager.h"
#include "app/tools/toolparam.h"
#include "app/tools/tooltable.h"
#include "app/tools/toolvalues.h"
#include "common/archive/ucarchivefile.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/bitmap/ucbitmap.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucgdi.h"
#include "core/documents/qvmain.h"
#include "platform/ulw/ulfile.h"

namespace {

constexpr uint32_t kCustomBrush = ToolFourCC("CSBR");
constexpr int kDefaultSetText = 4802;
constexpr unsigned kAlertNotHere = 0x808001FD;
constexpr unsigned kAlertNotImported = 0x808001F8;
constexpr unsigned kAlertInstallPatterns = 0xD0800068;
constexpr unsigned kAlertSetPresent = 0xD280006A;
constexpr unsigned kAlertPatternPresent = 0xD4800069;

// Read raises different for a pack of another resolution, and the destructor of the reader that
// raised it lowers it again.
struct PackState {
  double resolution = TOOLPACK_RESOLUTION;
  int different = 0;
};
PackState &packState() {
  static PackState s;
  return s;
}

// Loads a file completely or throws: a short read counts as a failure. An empty file gives an
// empty vector without a Read call.
std::vector<unsigned char> readWhole(const UCFilePath &path) {
  UCArchiveFile in(UCARCHIVE_LOAD | UCARCHIVE_LITTLEENDIAN, 0);
  in.FileOpen(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
  std::vector<unsigned char> bytes(in.GetLength());
  if (!bytes.empty() && in.Read(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size())
    ucThrowError(UC_ERR_PARAMETER);
  in.FileClose();
  return bytes;
}

// CREATE_ALWAYS cuts off whatever the path held before, so the file ends up with exactly these
// bytes; an empty vector leaves an empty file.
void writeWhole(const UCFilePath &path, const std::vector<unsigned char> &bytes) {
  UCArchiveFile out(UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN, 0);
  out.FileCreate(path, 0, 0, static_cast<int>(GENERIC_WRITE), 0, CREATE_ALWAYS, 0);
  if (!bytes.empty()) out.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  out.FileClose();
}

// An embedded file is a 32-bit byte count followed by the bytes, so a file of 5 bytes takes 9;
// readFileBlock is the counterpart. The source is read first, so one that cannot be read throws
// before its count is written.
void writeFileBlock(UCArchive &ar, const UCFilePath &source) {
  const std::vector<unsigned char> bytes = readWhole(source);
  ar << static_cast<uint32_t>(bytes.size());
  if (!bytes.empty()) ar.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

std::string fileNameOf(const UCFilePath &path) {
  UCString name;
  path.GetFileName(name);
  return static_cast<const char *>(name);
}

// Every read is held to what the section and the file still hold, so that a damaged length never
// allocates or copies past them.
uint32_t fileLeft(const UCArchive &ar) {
  const uint32_t at = ar.GetPosition(), length = ar.GetLength();
  // A position at or past the end gives 0, as the unsigned difference would wrap to a huge count.
  return at < length ? length - at : 0;
}

// Throws unless the bytes fit in both the open section and the file, so a caller may allocate or
// read that many right after it.
void need(UCArchive &ar, uint32_t bytes) {
  if (bytes > ar.GetRemainingSectionSize() || bytes > fileLeft(ar)) ucThrowError(UC_ERR_PARAMETER);
}

// Peeks at the 16-bit length, checks that the text fits, then seeks back, because the string
// operator reads the length itself. For "Ink" it checks 2 bytes, reads the length 3, checks 3
// bytes and rewinds by 2.
void readString(UCArchive &ar, UCString &out) {
  need(ar, 2);
  const uint32_t at = ar.GetPosition();
  uint16_t n = 0;
  ar >> n;
  need(ar, n);
  ar.Seek(static_cast<int32_t>(at), 0);
  ar >> out;
}

// A nested section must fit in the one around it as well as in the file.
void beginSection(UCArchive &ar, int nested = 0) {
  const uint32_t room = nested ? ar.GetRemainingSectionSize() : fileLeft(ar);
  // A section starts with its own 4-byte length. Fewer bytes cannot hold one, and the test also
  // keeps room - 4 from wrapping.
  if (room < 4) ucThrowError(UC_ERR_PARAMETER);
  ar.BeginSection();
  // With 20 bytes of room the section may claim at most 16, as its length field used 4. The claim
  // is tested before any of the content is read.
  if (ar.GetSectionSize() > std::min(room - 4, fileLeft(ar))) ucThrowError(UC_ERR_PARAMETER);
}

// The count is checked before the vector is sized, so a corrupt one throws instead of allocating
// up to 4 GB. A count of 0 is valid and gives an empty file.
std::vector<unsigned char> readFileBlock(UCArchive &ar) {
  need(ar, 4);
  uint32_t n = 0;
  ar >> n;
  need(ar, n);
  std::vector<unsigned char> bytes(n);
  if (n && ar.Read(bytes.data(), n) != n) ucThrowError(UC_ERR_PARAMETER);
  return bytes;
}

// The caller takes over the file with the returned path. When the write fails it is deleted here,
// since no caller knows the path yet.
UCFilePath tempFileWith(const char *prefix, const std::vector<unsigned char> &bytes) {
  UCFilePath temp;
  if (!temp.MakeTempPath(prefix, 0)) ucThrowError(UC_ERR_PARAMETER);
  try {
    writeWhole(temp, bytes);
  } catch (...) {
    temp.SafeDelete();
    throw;
  }
  return temp;
}

// The fixed text stands in when the resource is missing, because the result serves as a folder
// name and must not be empty.
std::string defaultSetText() {
  UCString t;
  t.LoadStringA(kDefaultSetText);
  return t.IsEmpty() ? std::string("Imported Patterns") : std::string(static_cast<const char *>(t));
}

// The alert has no owner window when there is no application object. InstallPatterns compares the
// returned button with IDYES.
int ask(unsigned id, const char *a1 = "", const char *a2 = "") {
  UCAlert alert;
  alert.SetAlertID(id, 0, a1, a2);
  CBaseApp *app = GetApp();
  return alert.doAlert(app ? app->GetMainWindow() : nullptr);
}

// The readable pattern documents of one folder, not below it; none when it cannot be listed.
std::vector<PATTERNFILEINFO> patternsIn(const UCFilePath &folder) {
  std::vector<PATTERNFILEINFO> entries;
  // Cleared after a failed scan as well, so that a partial listing is not taken for the folder's
  // content.
  if (!folder.IsExistence() || !ScanPatternFolder(folder, entries, 0)) entries.clear();
  return entries;
}

// The first entry of that name wins. The pointer leads into entries and is good only while that
// vector is unchanged.
const PATTERNFILEINFO *findPattern(const std::vector<PATTERNFILEINFO> &entries, const UCString &name) {
  for (const PATTERNFILEINFO &e : entries)
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace

// The separators ':', '\' and '/' all end up as '/': "Inks:Wet" becomes "Inks/Wet". "Inks" alone
// has no separator and is replaced by the default folder.
UCString CorrectPackSetPath(const UCString &stored, UCString *name) {
  std::string path = static_cast<const char *>(stored);
  std::replace(path.begin(), path.end(), ':', '\\');
  // More than 4 characters are asked for, so a bare ".pff" is no set file. The result also picks
  // the form of the fallback path at the end.
  const bool setFile = path.size() > 4 && path.compare(path.size() - 4, 4, ".pff") == 0;
  std::replace(path.begin(), path.end(), '\\', '/');
  // Every part must name a folder or file below the pattern folder.
  bool usable = !path.empty() && path.front() != '/' && path.find('/') != std::string::npos;
  // The condition from <= size also visits the empty part after a trailing separator. For "Inks/"
  // the first part ends at 4, from becomes 5, and the part found there is empty, so the path is
  // refused.
  for (size_t from = 0; usable && from <= path.size();) {
    size_t to = path.find('/', from);
    if (to == std::string::npos) to = path.size();
    const std::string part = path.substr(from, to - from);
    if (part.empty() || part == "." || part == "..") usable = false;
    from = to + 1;
  }
  UCString corrected(path.c_str());
  if (usable) UCFilePath::ConvertCannotUseCharactors(corrected, setFile ? 1 : 0);
  if (name) {
    // The name is the first part even of a refused path: "Inks" alone answers the name "Inks"
    // together with the default path.
    const std::string c = usable ? static_cast<const char *>(corrected) : path;
    *name = UCString(c.substr(0, c.find('/')).c_str());
  }
  if (usable) return corrected;
  // A refused set file becomes "Imported Patterns/Imported Patterns.pff" and a refused folder
  // "Imported Patterns", when that is the default text.
  const std::string d = defaultSetText();
  return UCString((setFile ? d + "/" + d + ".pff" : d).c_str());
}

// The block is saved to a temporary file, which is then embedded in the archive. The order header,
// preset, icon, patterns is the one Read expects, so the two must change together.
int WriteToolPack(CToolParam *param, const UCFilePath &path) {
  if (!param || !param->GetKindInfo()) return 0;
  const uint32_t toolId = param->GetKindInfo()->id;
  CBrushPatternParam *patterns = nullptr;
  if (toolId == kCustomBrush)
    if (auto *brush = dynamic_cast<CBrushToolParam *>(param)) patterns = brush->m_shape.GetPatternParam();
  // Patterns past the limit are left out, because Read refuses a larger count: a brush with 40
  // patterns writes 32.
  const int32_t patternCount = patterns ? std::min(patterns->GetCount(), TOOLPACK_MAX_PATTERNS) : 0;
  // The flag stays up while SaveFile runs and is lowered at the end after success and failure
  // alike, which is why the catch block below does not return.
  if (patterns) patterns->m_packWriting = 1;

  const UCFilePath kept = param->m_path;
  UCFilePath temp, written;
  int done = 0;
  try {
    if (!temp.MakeTempPath("tvpk", 0)) ucThrowError(UC_ERR_PARAMETER);
    const int saved = param->SaveFile(&temp);
    // Put back before a failed save throws and before GetImagePath is asked, so that the block
    // goes on naming its own file whatever SaveFile did to the path.
    param->m_path = kept;
    if (!saved) ucThrowError(UC_ERR_PARAMETER);
    UCFilePath icon;
    param->GetImagePath(icon);
    // An icon counts only when the block has a path of its own and the icon path names an existing
    // file, not a folder.
    const int hasIcon = !kept.IsEmpty() && icon.IsExistence() && !icon.IsFolder();

    // Written beside the target first, so that a failure keeps an older pack of that name.
    written = path;
    if (!written.MakeTempPath("tvpk", 1)) ucThrowError(UC_ERR_PARAMETER);
    UCArchiveFile ar(UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN, UCARCHIVE_CACHESIZE);
    const QVMain *core = QVMain::GetMain();
    ar.FileCreate(written, core ? core->m_productCode : 0, 0, static_cast<int>(GENERIC_WRITE), 0, CREATE_ALWAYS, 0);
    ar.BeginSection();
    // The two counts announce how many icon and pattern sections follow; Read loops by them.
    ar << param->m_name << toolId << static_cast<int32_t>(hasIcon) << patternCount << TOOLPACK_RESOLUTION;
    if (patternCount) {
      std::string setPath = static_cast<const char *>(patterns->m_setPath);
      std::replace(setPath.begin(), setPath.end(), '/', '\\');
      // The pattern set is nested in the header section, so that a reader which does not want it
      // skips it along with the header.
      ar.BeginSection();
      // The first value is a flag, not the mode itself: mode 0 is stored as 1, which Read takes as
      // a single pattern.
      ar << static_cast<int32_t>(patterns->m_mode == 0) << patterns->m_installed << UCString(setPath.c_str())
         << patterns->m_displayName;
      ar.EndSection();
    }
    ar.EndSection();
    ar.BeginSection();
    // Read passes over this file name to reach the block and makes no other use of it.
    ar << UCString(fileNameOf(kept).c_str());
    writeFileBlock(ar, temp);
    ar.EndSection();
    if (hasIcon) {
      ar.BeginSection();
      ar << UCString(fileNameOf(icon).c_str());
      writeFileBlock(ar, icon);
      ar.EndSection();
    }
    for (int i = 0; i < patternCount; ++i) {
      const CBrushPattern *p = patterns->GetAt(i);
      ar.BeginSection();
      ar << UCString(fileNameOf(p->GetFilePath()).c_str()) << p->GetName();
      writeFileBlock(ar, p->GetFilePath());
      ar.EndSection();
    }
    ar.FileClose();
    // The archive is closed before the move, so the pack is complete on disk when it takes its
    // final name. MoveFileA takes the target first, as CopyFileA does below, the reverse of the
    // Win32 functions.
    UCFilePath::MoveFileA(path, written, 0);
    // Emptied because the temporary name no longer belongs to a file, so the cleanup below has
    // nothing to delete.
    written.Empty();
    done = 1;
  } catch (...) {
    // SaveFile may have thrown before the path was put back above.
    param->m_path = kept;
    done = 0;
  }
  if (!written.IsEmpty()) {
    try {
      written.SafeDelete();
    } catch (...) {
    }
  }
  if (patterns) patterns->m_packWriting = 0;
  if (!temp.IsEmpty()) {
    try {
      temp.SafeDelete();
    } catch (...) {
    }
  }
  return done;
}

CToolMaterialFileAccess::CToolMaterialFileAccess(CToolManager *tools) : m_tools(tools) {
  if (!m_tools)
    if (CBaseApp *app = GetApp()) m_tools = app->GetToolManager();
}

CToolMaterialFileAccess::~CToolMaterialFileAccess() {
  Clear();
  // Only a reader that switched the conversion on switches it off; one that read a pack of the
  // usual resolution leaves it alone.
  if (m_ownsResolution) {
    packState().different = 0;
    SetLengthConversion(0, TOOLPACK_RESOLUTION);
  }
}

// Each deletion is guarded by itself, so one that fails neither keeps the others from running nor
// lets an exception out of the destructor. The paths are emptied, so a second call finds nothing
// to delete.
void CToolMaterialFileAccess::Clear() {
  auto drop = [](UCFilePath &p) {
    if (p.IsEmpty()) return;
    try {
      p.SafeDelete();
    } catch (...) {
    }
    p.Empty();
  };
  drop(m_presetFile);
  drop(m_iconFile);
  for (UCFilePath &p : m_patternFiles) drop(p);
  m_patternFiles.clear();
  m_patternNames.clear();
}

double CToolMaterialFileAccess::GetPackResolution() { return packState().resolution; }
int CToolMaterialFileAccess::IsPackResolutionDifferent() { return packState().different; }
void CToolMaterialFileAccess::ResetPackResolutionForTests() {
  packState() = PackState{};
  SetLengthConversion(0, TOOLPACK_RESOLUTION);
}

// A tool whose current block is missing or holds no variant data is treated like an unknown id,
// and Read answers -1 for both.
CTool *CToolMaterialFileAccess::FindVariantTool(uint32_t id) {
  CTool *tool = m_tools ? m_tools->FindTool(id) : nullptr;
  if (!tool) return nullptr;
  CToolParam *current = m_tools->GetCurrentParam(id);
  return current && current->HasVariantData() ? tool : nullptr;
}

// The inner try closes the archive before the exception goes on; the outer one turns it into 0.
int CToolMaterialFileAccess::Read(const UCFilePath &path) {
  if (!path.IsExtensionFile("tos")) return 0;
  Clear();
  int result = 0;
  try {
    UCArchiveFile ar(UCARCHIVE_LOAD | UCARCHIVE_LITTLEENDIAN, UCARCHIVE_CACHESIZE);
    ar.FileOpen(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
    try {
      beginSection(ar);
      readString(ar, m_variantName);
      // Tool id, two counts and the resolution are checked together as 20 bytes.
      need(ar, 4 + 4 + 4 + 8);
      int32_t icons = 0, patterns = 0;
      double resolution = 0;
      ar >> m_toolId >> icons >> patterns >> resolution;
      // Zeroed before the range test, so a pen pack that claims 500 patterns still reads. Its set
      // section lies in the header and is skipped by EndSection.
      if (m_toolId != kCustomBrush) patterns = 0;
      // Icons need no upper limit: each one must open a section of at least 4 bytes, so a count
      // that is too large fails at the end of the file.
      if (icons < 0 || patterns < 0 || patterns > TOOLPACK_MAX_PATTERNS) ucThrowError(UC_ERR_PARAMETER);
      packState().resolution = resolution;
      // An exact comparison will do, as the writer stores this same constant and 600 has an exact
      // double form. The conversion goes on here because Install and CreatePreview load the preset
      // later.
      if (resolution != TOOLPACK_RESOLUTION) {
        packState().different = 1;
        m_ownsResolution = 1;
        SetLengthConversion(1, resolution);
      }
      if (patterns) {
        beginSection(ar, 1);
        need(ar, 8);
        int32_t single = 0, application = 0;
        ar >> single >> application;
        m_singlePattern = single ? 1 : 0;
        m_applicationSet = application ? 1 : 0;
        UCString stored;
        readString(ar, stored);
        UCString derived;
        m_setPath = CorrectPackSetPath(stored, &derived);
        // The set name is optional: when the section ends after the path, the first part of the
        // path serves instead.
        if (ar.GetRemainingSectionSize() > 0) readString(ar, m_setName);
        else m_setName = derived;
        ar.EndSection();
      }
      ar.EndSection();

      // Looked up before any file is unpacked, so a pack for an unknown tool costs no temporary
      // file.
      m_tool = FindVariantTool(m_toolId);
      if (!m_tool) {
        result = -1;
      } else {
        UCString name;
        beginSection(ar);
        readString(ar, name);
        m_presetFile = tempFileWith("tv", readFileBlock(ar));
        ar.EndSection();
        // Later icon sections are opened and closed unread, because the patterns lie behind them.
        for (int i = 0; i < icons; ++i) {
          beginSection(ar);
          if (i == 0) {
            readString(ar, name);
            m_iconFile = tempFileWith("tvic", readFileBlock(ar));
          }
          ar.EndSection();
        }
        for (int i = 0; i < patterns; ++i) {
          beginSection(ar);
          UCString patternName;
          readString(ar, name);
          readString(ar, patternName);
          // Names and files are parallel lists. If unpacking throws between the two pushes they
          // differ in length, but the Clear at the end of Read empties both.
          m_patternNames.push_back(patternName);
          m_patternFiles.push_back(tempFileWith("tvpt", readFileBlock(ar)));
          ar.EndSection();
        }
        result = 1;
      }
    } catch (...) {
      ar.FileClose();
      throw;
    }
    ar.FileClose();
  } catch (...) {
    result = 0;
  }
  // A damaged pack leaves no temporary file behind.
  if (result != 1) Clear();
  return result;
}

// Answers 1 when the set is in place, copied now or found installed, and 0 when nothing is copied;
// a failure throws. Install ignores the number and passes on what is left in m_setPath, m_setName,
// m_applicationSet and m_patternFileName.
int CToolMaterialFileAccess::InstallPatterns(int *answer, const UCFilePath &presetPath) {
  (void)presetPath;
  UCFilePath user;
  if (!GetUserBrushPatternFolder(user)) return 0;
  std::string relative = static_cast<const char *>(m_setPath);
  // A set file is cut to its folder: "Inks/Inks.pff" becomes "Inks".
  if (relative.size() > 4 && relative.compare(relative.size() - 4, 4, ".pff") == 0) {
    const size_t cut = relative.rfind('/');
    relative = cut == std::string::npos ? std::string() : relative.substr(0, cut);
  }
  // A set of the application's own folder needs no copy when this installation has all its patterns.
  if (m_applicationSet) {
    UCFilePath installed;
    if (GetInstalledBrushPatternFolder(installed)) {
      if (!relative.empty()) installed += relative.c_str();
      const std::vector<PATTERNFILEINFO> present = patternsIn(installed);
      bool all = !m_patternNames.empty();
      for (const UCString &name : m_patternNames) all = all && findPattern(present, name);
      if (all) {
        // The lookup cannot be null here, since all has just shown that each name is present.
        if (m_patternNames.size() == 1) findPattern(present, m_patternNames[0])->path.GetFileName(m_patternFileName);
        return 1;
      }
    }
    // From here on the set counts as the user's own, even when the question below is declined.
    m_applicationSet = 0;
  }
  // Any button but Yes counts as declined, and the 2 is kept for the later packs of the import.
  if (*answer == 0) *answer = ask(kAlertInstallPatterns) == IDYES ? 1 : 2;
  if (*answer == 2) return 0;
  // A single pattern goes into the shared default folder under the default set name, not under the
  // one stored in the pack.
  if (m_singlePattern || relative.empty()) {
    relative = defaultSetText();
    m_setName = UCString(relative.c_str());
  }
  UCFilePath destination = user;
  destination += relative.c_str();
  // The set path was checked on reading; the joined folder must still lie inside the user's folder.
  if (!user.IsChildFolder(destination)) ucThrowError(UC_ERR_PARAMETER);

  std::vector<PATTERNSETFILEINFO> sets;
  // For a single pattern the list stays empty, which also skips the renaming below and lets the
  // default set keep its name.
  if (!m_singlePattern) EnumPatternSetFolder(user, sets);
  std::vector<UCFilePath> files;
  // A new folder is simply made, a single pattern joins the folder already there, and a whole set
  // goes into a numbered folder beside it.
  if (!destination.IsExistence()) {
    destination.CreateFolder2();
  } else if (m_singlePattern) {
    const std::vector<PATTERNFILEINFO> present = patternsIn(destination);
    if (const PATTERNFILEINFO *same = m_patternNames.empty() ? nullptr : findPattern(present, m_patternNames[0])) {
      if (m_patternNames.size() == 1) same->path.GetFileName(m_patternFileName);
      if (ask(kAlertPatternPresent, static_cast<const char *>(m_setName), static_cast<const char *>(m_patternNames[0])) !=
          IDYES) {
        // The variant takes the pattern already there.
        UCString folderName;
        destination.GetFileName(folderName);
        m_setPath = folderName;
        return 0;
      }
      // The patterns already there are listed again, so that the rewritten set file keeps them:
      // two present and one new give three entries.
      for (const PATTERNFILEINFO &e : present) files.push_back(e.path);
    }
  } else {
    // The question names the set already there, as the user knows it.
    UCString present = m_setName;
    for (const PATTERNSETFILEINFO &set : sets) {
      UCFilePath folder;
      set.path.GetFolderPath(folder);
      if (set.path == destination || folder == destination) {
        present = set.name;
        break;
      }
    }
    // After No the variant keeps the set path it read from the pack, and nothing is copied.
    if (ask(kAlertSetPresent, static_cast<const char *>(present)) != IDYES) return 0;
    UCFilePath fresh;
    // Tries "Inks1", "Inks2" and so on until one is free. DivideSubPath takes the last part off,
    // so the number joins the folder's name instead of adding a level.
    for (int n = 1;; ++n) {
      fresh = destination;
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, "%d", n);
      UCString last;
      fresh.DivideSubPath(last);
      last += suffix;
      fresh += static_cast<const char *>(last);
      if (!fresh.IsExistence()) break;
    }
    fresh.CreateFolder2();
    destination = fresh;
  }
  if (!sets.empty()) {
    UCString unique;
    MakeUniquePatternSetName(unique, sets, m_setName);
    m_setName = unique;
  }
  for (const UCFilePath &source : m_patternFiles) {
    UCFilePath target;
    // Asked anew after each copy, because the next free number depends on the files already there:
    // three patterns in an empty folder become 0001.brp to 0003.brp.
    if (!GetSequentialPatternFilePath(target, destination)) ucThrowError(UC_ERR_PARAMETER);
    UCFilePath::CopyFileA(target, source, 1);
    files.push_back(target);
    if (m_patternFiles.size() == 1) target.GetFileName(m_patternFileName);
  }
  PATTERNSETFILEINFO existing;
  UCFilePath setFile;
  // A set file already in the folder is rewritten in place; otherwise it takes the folder's name,
  // as in "Inks/Inks.pff".
  if (FindPatternSetFile(destination, existing)) {
    setFile = existing.path;
  } else {
    UCString folderName;
    destination.GetFileName(folderName);
    setFile = destination;
    setFile += static_cast<const char *>(folderName);
    setFile.ChangeExtension("pff");
  }
  if (!WritePatternSetFile(m_setName, files, setFile)) ucThrowError(UC_ERR_PARAMETER);
  UCString rel;
  // Stored relative to the user's folder: a set that went beside an older one gets
  // "Inks1/Inks1.pff".
  UCFilePath::MakeRelativePath(rel, user, setFile);
  m_setPath = rel;
  return 1;
}

int CToolMaterialFileAccess::Install(int *answer) {
  int scratch = 0;
  // Without an answer from the caller a local 0 is used, so the question is asked for this pack
  // alone.
  int &shared = answer ? *answer : scratch;
  if (!m_tool || !m_tools || m_presetFile.IsEmpty()) return 3;
  // Tested before any file is made, so a 2 leaves nothing to undo.
  if (!m_tools->CanAddParam(m_toolId)) return 2;
  UCFilePath preset;
  if (!m_tools->MakeNewParamPath(preset, m_toolId)) return 3;
  UCFilePath icon, single;
  CToolParam *param = nullptr;
  try {
    if (!m_iconFile.IsEmpty()) {
      icon = preset;
      icon.ChangeExtension("jpg");
      UCFilePath::CopyFileA(icon, m_iconFile, 0);
    }
    if (!m_patternFiles.empty()) {
      // The single pattern is copied beside the preset under the same base name even when the user
      // declined the patterns.
      if (m_singlePattern && m_patternFiles.size() == 1) {
        single = preset;
        single.ChangeExtension("brp");
        UCFilePath::CopyFileA(single, m_patternFiles[0], 0);
      }
      // A whole set still goes in after a decline, because InstallPatterns accepts an application
      // set found here before it looks at the answer.
      if (!(m_singlePattern && shared == 2)) InstallPatterns(&shared, preset);
    }
    UCString name = m_variantName;
    // Chosen before LoadParam adds the block, so it is compared with the variants that were there
    // before.
    m_tools->MakeUniqueParamName(name, m_toolId, 0);
    param = m_tools->LoadParam(m_presetFile, m_tool);
    CToolParamGroup *group = m_tools->FindToolParamGroup(m_toolId);
    // A block that is not in the group still belongs to this function and is deleted here. The
    // pointer is cleared so that the handler below does not touch it again.
    if (!param || !group || group->IndexOf(param) < 0) {
      delete param;
      param = nullptr;
      ucThrowError(UC_ERR_PARAMETER);
    }
    param->m_name = name;
    param->CorrectWrongValueQV();
    if (!icon.IsEmpty()) param->m_thumbnailPath = icon;
    if (!m_patternFiles.empty())
      if (auto *brush = dynamic_cast<CBrushToolParam *>(param))
        if (CBrushPatternParam *patterns = brush->m_shape.GetPatternParam())
          patterns->LoadFromRecord(single, m_applicationSet, m_setPath, preset, m_patternFileName, m_setName);
    // The block came from the temporary preset, which goes with the reader, so it must name its
    // lasting file.
    param->m_path = preset;
    if (!param->SaveFile(&preset)) ucThrowError(UC_ERR_PARAMETER);
    UCFilePath initial;
    param->GetInitialCopyPath(initial);
    UCFilePath::CopyFileA(initial, preset, 0);
    m_tools->SelectToolParam(param);
  } catch (...) {
    // A failed install leaves no half variant: neither its block nor the files made for it.
    if (param)
      if (CToolParamGroup *group = m_tools->FindToolParamGroup(m_toolId)) {
        const int at = group->IndexOf(param);
        // The group's current block is left alone. Removing an earlier one shifts the index: with
        // current 3, removing 1 gives 2.
        if (at >= 0 && at != group->m_current) {
          group->m_params.erase(group->m_params.begin() + at);
          if (at < group->m_current) --group->m_current;
          delete param;
        }
      }
    for (const UCFilePath *made : {&icon, &single, &preset}) {
      try {
        if (!made->IsEmpty() && made->IsExistence()) made->SafeDelete();
      } catch (...) {
      }
    }
    return 3;
  }
  return 1;
}

int ImportVariantPack(const UCFilePath &path, int *answer, CToolManager *tools) {
  // Lives until Install has returned, as the temporary files and the length conversion go with it.
  CToolMaterialFileAccess access(tools);
  const int read = access.Read(path);
  if (read != 1) {
    ask(read == -1 ? kAlertNotHere : kAlertNotImported);
    return 3;
  }
  return access.Install(answer);
}

namespace {

constexpr double kIconPreviewDpi = 150.0;
constexpr int kSmallPreviewWidth = 70;

struct OffscreenDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using OffscreenPtr = std::unique_ptr<UCVOffscreen, OffscreenDeleter>;

OffscreenPtr newOffscreen(int bits, int width, int height) {
  OffscreenPtr image(UCVOffscreen::CreateOffscreen(bits));
  if (image) image->Create(ucGetVirtualMemory(), width, height, kIconPreviewDpi);
  return image;
}

// The tool's icon at its own size over white, or null when the tool has none.
OffscreenPtr toolIconPicture(CTool *tool) {
  CResourceID id;
  tool->GetIconID(id);
  if (!id.GetName()) return nullptr;
  HICON icon = LoadIconA(id.GetModuleHandle(), id.GetName());
  if (!icon) return nullptr;
  ICONINFO info{};
  // The system icon size serves when the icon has no colour bitmap or cannot be queried.
  int w = GetSystemMetrics(SM_CXICON), h = GetSystemMetrics(SM_CYICON);
  if (GetIconInfo(icon, &info)) {
    BITMAP b{};
    if (info.hbmColor && GetObjectA(info.hbmColor, sizeof b, &b)) {
      w = b.bmWidth;
      h = b.bmHeight;
    }
    // GetIconInfo hands out copies of both bitmaps, which the caller must delete.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
  }
  if (w <= 0 || h <= 0) return nullptr;
  UCBitmap bitmap;
  bitmap.Create(nullptr, w, h, 32, 1);
  UCGdi *gdi = bitmap.GetGDI(nullptr);
  if (!gdi) return nullptr;
  gdi->RectFill(0, 0, w, h, RGB(255, 255, 255));
  gdi->DrawIcon(0, 0, w, h, icon);
  bitmap.ReleaseGDI(gdi);
  OffscreenPtr picture = newOffscreen(32, w, h);
  if (!picture || !bitmap.CopyToOffscreen(picture.get(), 0, 0)) return nullptr;
  return picture;
}

}  // namespace

// Loads the preset into a throwaway block that never joins the manager. The caller owns the
// picture and frees it with DeleteOffscreen.
UCVOffscreen *CToolMaterialFileAccess::CreatePreview(int width, int height) {
  if (!m_tool || m_presetFile.IsEmpty() || width <= 0 || height <= 0) return nullptr;
  std::unique_ptr<CToolParam> block;
  try {
    block.reset(m_tool->CreateParam());
    if (!block || !block->LoadFile(m_presetFile) || !block->GetVariant()) return nullptr;

    OffscreenPtr picture;
    if (auto *brush = dynamic_cast<CBrushToolParam *>(block.get())) {
      // The block is ours alone: its selection takes the pack's patterns and goes with it.
      if (CBrushPatternParam *patterns = brush->m_shape.GetPatternParam(); patterns && !m_patternFiles.empty())
        patterns->LoadPatterns(m_patternFiles, 0);
    }
    if (dynamic_cast<CBrushToolParam *>(block.get()) || dynamic_cast<CShapeToolParamBase *>(block.get())) {
      PARAMPREVIEWREQUEST request;
      request.bits = 24;
      request.width = width;
      request.height = height;
      picture.reset(MakeParamPreview(request, block.get(), width > kSmallPreviewWidth ? 1 : 0));
    }
    if (picture) return picture.release();

    picture = newOffscreen(24, width, height);
    if (!picture) return nullptr;
    OffscreenPtr icon;
    if (!m_iconFile.IsEmpty()) {
      icon.reset(ReadPreviewJPEG(m_iconFile));
      if (icon && icon->GetWidth() > 0 && icon->GetHeight() > 0) {
        // The 1.0 keeps small icons from being enlarged. A 160 by 80 icon in a 40 by 40 picture
        // has scale 0.25 and is drawn 40 by 20 at (0, 10).
        const double scale = std::min({static_cast<double>(width) / icon->GetWidth(),
                                       static_cast<double>(height) / icon->GetHeight(), 1.0});
        // At least one pixel, as a very flat or narrow icon would round down to nothing.
        const int w = std::max(1, static_cast<int>(icon->GetWidth() * scale));
        const int h = std::max(1, static_cast<int>(icon->GetHeight() * scale));
        picture->StretchCopy((width - w) / 2, (height - h) / 2, w, h, icon.get(), 0, 0, icon->GetWidth(), icon->GetHeight());
        return picture.release();
      }
    }
    if (OffscreenPtr tool = toolIconPicture(m_tool)) {
      // The tool's icon is cropped about its middle rather than scaled: 32 pixels into 20 start at
      // source column 6.
      const int w = std::min(width, tool->GetWidth()), h = std::min(height, tool->GetHeight());
      picture->CommonCopy((width - w) / 2, (height - h) / 2, w, h, tool.get(), (tool->GetWidth() - w) / 2,
                          (tool->GetHeight() - h) / 2, 0, 0, 0);
    }
    return picture.release();
  } catch (...) {
    return nullptr;
  }
}

UCVOffscreen *ReadToolPackPreview(const UCFilePath &path, int width, int height, UCString *name, int *toolId,
                                  CToolManager *tools) {
  CToolMaterialFileAccess pack(tools);
  if (pack.Read(path) != 1) return nullptr;
  // Name and id are handed out once the pack is read, even if no picture can be made afterwards.
  if (name) *name = pack.GetVariantName();
  if (toolId) *toolId = static_cast<int>(pack.GetToolId());
  return pack.CreatePreview(width, height);
}
