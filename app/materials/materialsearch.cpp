#include "app/materials/materialsearch.h"

#include <memory>
#include <string>
#include <vector>

#include "app/materials/browseitem.h"
#include "app/materials/materialfolderinfo.h"
#include "common/base/ucalert.h"
#include "core/tones/qvtone.h"
#include "platform/win/windows.h"

namespace {

// Latin letters, plain, accented and full-width, folded to lower case.
char16_t Fold(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 0x20);
  if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 0x20);
  return c;
}

std::u16string Folded(std::u16string text) {
  for (char16_t &c : text) c = Fold(c);
  return text;
}

std::vector<std::u16string> Words(const std::u16string &text) {
  std::vector<std::u16string> words;
  std::u16string word;
  for (char16_t c : text) {
    if (c == u' ' || c == 0x3000) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

int Alert(HWND owner, unsigned id) {
  UCAlert alert;
  alert.SetAlertID(id, 0);
  alert.doAlert(owner);
  return 0;
}

CBrowseItem *ItemOf(const UCFilePath &path) {
  auto *item = new CBrowseItem;
  item->SetPath(path);
  return item;
}

}  // namespace

int MatchSearchName(const char *text, const char *name, int wholeName, int matchCase) {
  std::u16string t = WideText(text), n = WideText(name);
  if (!matchCase) {
    t = Folded(t);
    n = Folded(n);
  }
  if (wholeName) return t == n;
  for (const std::u16string &word : Words(t))
    if (n.find(word) != std::u16string::npos) return 1;
  return 0;
}

int MatchSearchKeywords(const char *text, const char *keywords, int all) {
  const std::u16string k = Folded(WideText(keywords));
  const std::vector<std::u16string> words = Words(Folded(WideText(text)));
  if (words.empty()) return all ? 1 : 0;
  for (const std::u16string &word : words) {
    const bool found = k.find(word) != std::u16string::npos;
    if (all && !found) return 0;
    if (!all && found) return 1;
  }
  return all ? 1 : 0;
}

CSearchMaterialThread::CSearchMaterialThread() = default;

CSearchMaterialThread::~CSearchMaterialThread() {
  if (IsCreateThread()) {
    Stop();
    WaitForSignal();
    CloseThread();
  }
  m_folders.AllDelete();
  m_results.AllDelete();
}

int CSearchMaterialThread::SetCondition(HWND owner, int32_t mode, const SEARCHCONDITION &c) {
  const bool tones = mode == MODE_TONES;
  if (c.useName && c.name.IsEmpty()) return Alert(owner, SEARCHMATERIAL_ALERT_NO_NAME);
  if (!c.useName && !c.useKeyword && !c.useKind && !c.useLineRange) return 0;
  if (c.useKeyword && c.keyword.IsEmpty()) return Alert(owner, SEARCHMATERIAL_ALERT_NO_KEYWORD);
  if (c.useKind) {
    if (tones && !c.toneType1 && !c.toneType2 && !c.toneType3 && !c.toneType45)
      return Alert(owner, SEARCHMATERIAL_ALERT_NO_TONE_TYPE);
    if (!tones && c.materialKinds == 0) return Alert(owner, SEARCHMATERIAL_ALERT_NO_MATERIAL_KIND);
  }
  if (tones && c.useLineRange && c.lineUpper < c.lineLower) return Alert(owner, SEARCHMATERIAL_ALERT_LINE_RANGE);
  SEARCHCONDITION taken;
  taken.useName = c.useName;
  taken.useKeyword = c.useKeyword;
  taken.useKind = c.useKind;
  taken.useLineRange = tones ? c.useLineRange : 0;
  taken.name = c.name;
  taken.keyword = c.keyword;
  taken.wholeName = c.wholeName;
  taken.matchCase = c.matchCase;
  taken.subFolders = c.subFolders;
  taken.allKeywords = c.allKeywords;
  taken.combineWithOr = c.combineWithOr;
  if (tones) {
    taken.toneType1 = c.toneType1;
    taken.toneType2 = c.toneType2;
    taken.toneType3 = c.toneType3;
    taken.toneType45 = c.toneType45;
    taken.lineLower = c.lineLower;
    taken.lineUpper = c.lineUpper;
  } else {
    taken.materialKinds = c.materialKinds;
    taken.carried = c.carried;
    taken.textMaterialsOnly = c.textMaterialsOnly;
  }
  m_condition = taken;
  return 1;
}

void CSearchMaterialThread::SetFolders(int32_t mode, UCTPtrArray<UCFilePath *> &folders) {
  m_mode = mode;
  m_stop.store(0);
  m_results.AllDelete();
  m_folders.AllDelete();
  for (int i = 0; i < folders.GetSize(); ++i) m_folders.Add(folders[i]);
  folders.SetSize(0);
}

int CSearchMaterialThread::Start() {
  if (IsCreateThread()) {
    WaitForSignal();
    CloseThread();
  }
  return CreateThread();
}

void CSearchMaterialThread::Post(int code, CBrowseItem *item) const {
  if (!m_window || !PostMessageA(m_window, SEARCHMATERIAL_MESSAGE, static_cast<WPARAM>(code),
                                 reinterpret_cast<LPARAM>(item)))
    delete item;
}

int CSearchMaterialThread::RunThread(void *) {
  m_busy.store(1);
  m_entered.Clear();
  Post(SEARCHMATERIAL_STARTED, nullptr);
  for (int i = 0; i < m_folders.GetSize(); ++i)
    if (m_folders[i]) SearchFolder(*m_folders[i]);
  m_busy.store(0);
  Post(SEARCHMATERIAL_ENDED, nullptr);
  return 0;
}

int CSearchMaterialThread::SearchFolder(const UCFilePath &folder) {
  if (folder.IsEmpty() || !folder.IsExistence() || !m_entered.Enter(folder)) return 0;
  Post(SEARCHMATERIAL_FOLDER, ItemOf(folder));
  CBrowseItem parent(folder);
  int hits = 0;
  for (CBrowseItem *child = parent.FindFirstChild(); child; child = parent.FindNextChild()) {
    std::unique_ptr<CBrowseItem> owned(child);
    bool hit = false;
    if (m_mode == MODE_MATERIALS && child->IsMaterial()) {
      hit = IsMaterialHit(*child);
    } else if (m_mode == MODE_TONES && child->IsTone()) {
      hit = IsToneHit(*child);
    } else if (m_condition.subFolders && child->IsFolder()) {
      UCFilePath path;
      if (child->GetFilePath(path)) hits += SearchFolder(path);
    }
    if (hit) {
      UCFilePath path;
      child->GetFilePath(path);
      m_results.Add(owned.release());
      Post(SEARCHMATERIAL_FOUND, ItemOf(path));
      ++hits;
    }
    if (m_stop.load() != 0) break;
  }
  return hits;
}

int CSearchMaterialThread::IsMaterialHit(CBrowseItem &item) const {
  const MATERIALFOLDERINFO *info = item.GetMaterialInfo();
  if (!info) return 0;
  const SEARCHCONDITION &c = m_condition;
  const bool name = !c.useName || c.name.IsEmpty() || MatchSearchName(c.name, info->name, c.wholeName, c.matchCase);
  const bool keyword =
      !c.useKeyword || c.keyword.IsEmpty() || MatchSearchKeywords(c.keyword, info->keywords, c.allKeywords);
  bool kind = true;
  if (c.useKind && c.materialKinds != 0)
    kind = (info->materialKind & c.materialKinds) != 0 && (!c.textMaterialsOnly || info->IsTextMaterial());
  return (c.combineWithOr ? name || keyword : name && keyword) && kind;
}

int CSearchMaterialThread::IsToneHit(CBrowseItem &item) const {
  const QVTone *tone = item.GetTone();
  if (!tone) return 0;
  const SEARCHCONDITION &c = m_condition;
  const bool name =
      !c.useName || c.name.IsEmpty() || MatchSearchName(c.name, tone->GetName(), c.wholeName, c.matchCase);
  const bool keyword =
      !c.useKeyword || c.keyword.IsEmpty() || MatchSearchKeywords(c.keyword, tone->GetDescription(), c.allKeywords);
  bool type = true;
  if (c.useKind) {
    const int32_t t = tone->GetToneType();
    type = (t == 1 && c.toneType1) || (t == 2 && c.toneType2) || (t == 3 && c.toneType3) ||
           ((t == 4 || t == 5) && c.toneType45);
  }
  const bool lines = !c.useLineRange || (tone->GetLine() >= c.lineLower && tone->GetLine() <= c.lineUpper);
  return (c.combineWithOr ? name || keyword : name && keyword) && type && lines;
}

namespace {

int Collect(UCTPtrArray<CBrowseItem *> &out, CEnteredFolders &entered, const UCFilePath &folder, uint32_t kinds,
            uint32_t layerKind, int unique, int firstOnly) {
  if (folder.IsEmpty() || !folder.IsExistence() || !entered.Enter(folder)) return 0;
  CBrowseItem parent(folder);
  int count = 0;
  bool collecting = true;
  for (CBrowseItem *child = parent.FindFirstChild(); child; child = parent.FindNextChild()) {
    std::unique_ptr<CBrowseItem> owned(child);
    if (child->IsMaterial()) {
      if (!collecting) continue;
      const MATERIALFOLDERINFO *info = child->GetMaterialInfo();
      if (!info) continue;
      const uint32_t low = kinds & 0xFFFFu;
      if (low && (info->materialKind & ~low)) continue;
      if ((kinds & (MATERIAL_KIND_LAYER | MATERIAL_KIND_LAYER_SET)) && layerKind && info->layerKind != layerKind)
        continue;
      if (unique) {
        bool taken = false;
        for (int i = 0; i < out.GetSize() && !taken; ++i) taken = out[i]->GetPath() == child->GetPath();
        if (taken) continue;
      }
      out.Add(owned.release());
      ++count;
      if (firstOnly == 1) collecting = false;
    } else if (child->IsFolder()) {
      UCFilePath path;
      if (child->GetFilePath(path)) count += Collect(out, entered, path, kinds, layerKind, unique, firstOnly);
    }
  }
  return count;
}

}  // namespace

int CollectMaterialsByKind(UCTPtrArray<CBrowseItem *> &out, const UCFilePath &folder, uint32_t kinds,
                           uint32_t layerKind, int unique, int firstOnly) {
  CEnteredFolders entered;
  return Collect(out, entered, folder, kinds, layerKind, unique, firstOnly);
}
