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
#include "swatchloader/engine/mtdestination.h"
#include "swatchloader/engine/mtinstaller.h"
#include "swatchloader/engine/mttonedata.h"
#include "swatchloader/shared/mttexts.h"

namespace {

constexpr int kYes = 6;

void MakeFolder(const UCFilePath &path) {
  if (!path.IsFolder()) path.CreateFolder();
}

// The marker that tells a tone folder; 1 when it was made now.
int MakeMarker(const UCFilePath &folder, UCFilePath &marker) {
  marker = MTChild(folder, "tzw.fif");
  if (marker.IsExistence()) return 0;
  UCFile file;
  file.Create(marker, 0, 0, static_cast<int>(GENERIC_WRITE), 0, CREATE_NEW, 0);
  const unsigned char zeros[8] = {};
  file.Write(zeros, sizeof zeros);
  file.Close();
  return 1;
}

}  // namespace

int MTInstaller::CanImportTones() const { return !m_userDataPath.IsEmpty() && m_userDataPath.IsFolder(); }

int MTInstaller::CollectToneFiles(MTFilePathArray &items, int &count, int &units, int64_t &bytes,
                                  const UCFilePath &folder) {
  return MTWalkFolder(*this, folder, [&](const UCFilePath &entry, int isFolder) {
    if (isFolder) {
      const int at = items.GetSize(), before = count;
      items.Append(entry);
      if (!CollectToneFiles(items, count, units, bytes, entry)) return 0;
      // A folder without tone-data files is not made.
      if (count == before) {
        delete items.GetAt(at);
        items.RemoveAt(at);
      }
      return 1;
    }
    int64_t length = 0;
    int fileUnits = 0;
    if (!MTGetToneDataSize(entry, length, fileUnits)) return 1;
    items.Append(entry);
    SetProgressItemText(entry);
    ++count;
    bytes += length;
    units += fileUnits;
    return 1;
  });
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

  std::vector<MTDestination> made;
  std::vector<UCFilePath> markers;
  bool failed = false;
  try {
    UCFilePath root = MTChild(m_userDataPath, "Tone");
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
      MTDestination m(item, source, root);
      if (item.IsFolder()) {
        if (!m.EnterFolder()) {
          failed = true;
          break;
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
      MTTakeBack(made, *this);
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
