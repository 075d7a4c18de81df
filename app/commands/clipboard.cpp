#include "app/commands/clipboard.h"

#include <algorithm>

#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerkind.h"

CClipboard::CClipboard() : m_page(new QVPageDocument) {}

CClipboard::~CClipboard() {
  ClearLayers();
  delete m_page;
}

CClipboard *CClipboard::GetInstance() {
  static CClipboard instance;
  return &instance;
}

void CClipboard::Reset(QVPageDocument *source) {
  bounds = UCRect();
  if (source) *m_page->GetPageInfo() = *source->GetPageInfo();
  ClearLayers();
}

void CClipboard::ClearLayers() {
  for (int i = m_layers.GetSize() - 1; i >= 0; --i) delete m_layers[i];
  m_layers.SetSize(0);
}

void CClipboard::AddLayer(QVLayer *layer) {
  if (!layer) return;
  layer->SetPageDocument(m_page);
  m_layers.Add(layer);
}

void CClipboard::AddLayers(const QVLayerPtrArray &layers) {
  for (int i = 0; i < layers.GetSize(); ++i) AddLayer(layers[i]);
}

void CClipboard::EndCopy(CSelectArea *, int) {}

int CClipboard::GetSystemFormat() const { return 0; }

int CClipboard::HasData() const { return GetSystemFormat() != 0 || m_layers.GetSize() > 0; }

int CClipboard::GetLayerCount() const { return GetSystemFormat() ? 1 : m_layers.GetSize(); }

QVLayer *CClipboard::GetLayer(int index) const {
  if (GetSystemFormat() || index < 0 || index >= m_layers.GetSize()) return nullptr;
  return m_layers[index];
}

int CClipboard::GetContainLayerCount() const {
  if (GetSystemFormat()) return 1;
  int n = 0;
  for (int i = 0; i < m_layers.GetSize(); ++i) n += m_layers[i]->GetContainLayerCount();
  return n;
}

double CClipboard::GetMaxResolution(int mode) const {
  if (GetSystemFormat()) return m_page->GetPageInfo()->GetBaseResolution();
  double best = 0;
  for (int i = 0; i < m_layers.GetSize(); ++i) best = std::max(best, m_layers[i]->GetContainLayerResolution(mode));
  return best;
}

int CClipboard::HasFrameLayer() const {
  if (GetSystemFormat()) return 0;
  for (int i = 0; i < m_layers.GetSize(); ++i) {
    const uint32_t kind = m_layers[i]->GetLayerType();
    if (kind == QVKIND_FRAME_GROUP || kind == QVKIND_FRAME_FOLDER) return 1;
  }
  return 0;
}

int CClipboard::IsRulerOnly() const {
  if (GetSystemFormat()) return 0;
  for (int i = 0; i < m_layers.GetSize(); ++i)
    if (!m_layers[i]->IsRulerLayer() || m_layers[i]->IsBalloonLayer()) return 0;
  return 1;
}

int CClipboard::IsCommonLayer() const {
  if (GetSystemFormat() || m_layers.GetSize() == 0) return 0;
  return m_layers[0]->IsCommonLayer();
}

uint64_t CClipboard::GetUsedMemory(int mode) const {
  if (GetSystemFormat()) return 0;
  uint64_t sum = 0;
  for (int i = 0; i < m_layers.GetSize(); ++i) sum += m_layers[i]->GetUsedMemory(mode);
  return sum;
}

int CClipboard::ImportSystem(QVPageDocument *) { return 1; }

CClipboardLock::CClipboardLock(CClipboard *clipboard) : m_clipboard(clipboard) {
  if (m_clipboard) ++m_clipboard->m_lockCount;
}

CClipboardLock::~CClipboardLock() {
  if (m_clipboard && --m_clipboard->m_lockCount < 0) m_clipboard->m_lockCount = 0;
}
