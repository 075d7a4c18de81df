// The installer's tone-data import: a folder of older tone-data files into tone files under the user's
// data folder, the sub-folders mirrored.
#include <memory>
#include <vector>

#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/file/ucfile.h"
#include "common/file/ucfindfile.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "platform/ulw/ulfile.h"
#include "swatchloader/engine/mtinstaller.h"
#include "swatchloader/engine/mttonedata.h"
#include "swatchloader/shared/mttexts.h"

namespace {

constexpr int kYes = 6;

UCFilePath Child(const UCFilePath &folder, const char *name) {
  UCFilePath p(folder);
  p += name;
  return p;
}

void MakeFolder(const UCFilePath &path) {
  if (!path.IsFolder()) path.CreateFolder();
}

// The marker that tells a tone folder; 1 when it was made now.
int MakeMarker(const UCFilePath &folder, UCFilePath &marker) {
  marker = Child(folder, "tzw.fif");
  if (marker.IsExistence()) return 0;
  UCFile file;
  file.Create(marker, 0, 0, static_cast<int>(GENERIC_WRITE), 0, CREATE_NEW, 0);
  const unsigned char zeros[8] = {};
  file.Write(zeros, sizeof zeros);
  file.Close();
  return 1;
}

struct Made {
  UCFilePath path;
  int created = 0;
};

}  // namespace

int MTInstaller::CanImportTones() const { return !m_userDataPath.IsEmpty() && m_userDataPath.IsFolder(); }

int MTInstaller::CollectToneFiles(MTFilePathArray &items, int &count, int &units, int64_t &bytes,
                                  const UCFilePath &folder) {
  try {
    UCFindFile find;
    if (!find.First(folder)) return 1;
    do {
      if (find.IsParentFolder()) continue;
      if (IsCancelled()) return 0;
      const UCFilePath entry = find.GetFilePath();
      if (find.IsFolder()) {
        // A link back up the tree would be followed without end.
        if (MTIsFolderLink(entry)) continue;
        const int at = items.GetSize();
        items.Append(entry);
        const int before = count;
        if (!CollectToneFiles(items, count, units, bytes, entry)) return 0;
        if (count == before) {
          delete items.GetAt(at);
          items.RemoveAt(at);
        }
        continue;
      }
      int64_t length = 0;
      int fileUnits = 0;
      if (!MTGetToneDataSize(entry, length, fileUnits)) continue;
      items.Append(entry);
      SetProgressItemText(entry);
      ++count;
      bytes += length;
      units += fileUnits;
    } while (find.Next());
    return 1;
  } catch (const UCException &) {
    return 0;
  }
}

void MTInstaller::ImportTones() {
  if (!m_imageMemoryMade) {
    UCFilePath swap(m_vmemoryPath);
    _CREATEVMPARAM param{};
    param.m_nSize = 16;
    param.m_pSwapFolder = !swap.IsEmpty() && swap.IsFolder() ? &swap : nullptr;
    const bool percent = m_vmemoryPercent >= 0 && m_vmemoryPercent <= 100;
    param.m_nMode = percent ? 1 : 0;
    param.m_nPercent = percent ? m_vmemoryPercent : 50;
    ucCreateVirtualMemory(&param);
    m_imageMemoryMade = 1;
  }
  UCString text;
  m_messages.LoadStringA(text, MTTEXT_CHOOSE_TONE_FOLDER);
  UCFilePath source;
  if (!ChooseFolder(source, text.GetStr())) return;

  ShowProgress(1);
  EnableCancel(1);
  m_messages.LoadStringA(text, MTTEXT_PHASE_COLLECTING);
  SetProgressText(text.GetStr());
  StartProgress(0, 0);
  MTFilePathArray items;
  int count = 0, units = 0;
  int64_t bytes = 0;
  if (!CollectToneFiles(items, count, units, bytes, source)) {
    ShowProgress(0);
    ShowAlert("", MTALERT_INSTALL_CANCELLED);
    return;
  }
  const int64_t remaining = static_cast<int64_t>(GetFreeSpace(m_userDataPath)) - bytes;
  if (remaining < MTINSTALL_REFUSE_BYTES) {
    ShowProgress(0);
    ShowAlert("", MTALERT_NO_SPACE);
    return;
  }
  if (remaining < MTINSTALL_ASK_BYTES) {
    ShowProgress(0);
    if (ShowAlert("", MTALERT_LOWSPACE_CONTINUE) != kYes) return;
    ShowProgress(1);
  }

  std::vector<Made> made;
  std::vector<UCFilePath> markers;
  bool failed = false;
  try {
    UCFilePath root = Child(m_userDataPath, "Tone");
    MakeFolder(root);
    m_messages.LoadStringA(text, MTTEXT_IMPORT_FOLDER);
    root += text.GetStr();
    MakeFolder(root);
    UCFilePath marker;
    MakeMarker(root, marker);

    m_messages.LoadStringA(text, MTTEXT_PHASE_INSTALLING);
    SetProgressText(text.GetStr());
    StartProgress(count, units);
    MTTONEPROGRESS progress;
    progress.engine = this;
    QVMain main;
    for (int i = 0; i < items.GetSize() && !failed; ++i) {
      const UCFilePath &item = *items.GetAt(i);
      SetProgressItemText(item);
      UCString relative;
      UCFilePath::MakeRelativePath(relative, source, item);
      Made m;
      m.path.RemakePath(relative, root);
      if (item.IsFolder()) {
        if (m.path.IsExistence() && !m.path.IsFolder()) {
          failed = true;
          break;
        }
        if (!m.path.IsExistence()) {
          m.path.CreateFolder();
          m.created = 1;
        }
        made.push_back(m);
        if (MakeMarker(m.path, marker)) markers.push_back(marker);
      } else {
        UCFilePath folder;
        m.path.GetFolderPath(folder);
        m.path.GetSequencialFilePath(folder, 4, "tne", "tzw");
        m.created = 1;
        made.push_back(m);
        if (MTConvertToneData(item, m.path, &progress)) {
          UCFile in, out;
          in.Open(item, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
          out.Open(m.path, static_cast<int>(GENERIC_READ | GENERIC_WRITE), 0, OPEN_EXISTING, 0);
          out.CopyTime(in);
        }
        if (progress.stop) {
          failed = true;
          break;
        }
        ++progress.copied;
        StepProgress(progress.copied, progress.units);
      }
      if (IsCancelled()) failed = true;
    }
  } catch (const UCException &e) {
    failed = true;
    if (e.GetAlertID() != 0) {
      ShowProgress(0);
      UCAlert alert(e.GetAlert());
      alert.doAlert(m_alertOwner, &m_messages);
      ShowProgress(1);
    }
  }

  EnableCancel(0);
  m_messages.LoadStringA(text, MTTEXT_PHASE_FINISHING);
  SetProgressText(text.GetStr());
  if (failed) {
    try {
      for (const UCFilePath &m : markers)
        if (m.IsExistence() && !m.IsFolder()) m.Delete();
      for (size_t i = made.size(); i-- > 0;) {
        const Made &m = made[i];
        if (m.created && m.path.IsExistence() && (!m.path.IsFolder() || m.path.IsFolderEmpty())) m.path.Delete();
        IsCancelled();
      }
    } catch (const UCException &) {
      // What could not be removed stays; the run still ends as cancelled.
    }
    ShowProgress(0);
    ShowAlert("", MTALERT_INSTALL_CANCELLED);
    return;
  }
  ShowProgress(0);
  ShowAlert("", MTALERT_INSTALL_DONE);
  RefreshPackList();
}
