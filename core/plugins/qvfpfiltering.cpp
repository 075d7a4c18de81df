/*
 * Runs a filter over a layer block by block and keeps what it needs to restart, resume or undo the
 * run. The constructor copies the layer to a backup, works out the filter rectangle and selection
 * mask, and lists the blocks they touch. Filtering goes through that list in one run,
 * IdleFiltering one block per call, and both share the step count, position and done flags. A
 * changed parameter sets the step count to 0, and the next run then starts over from the backup or
 * a cleared layer. The process object and preset list supply the stored parameters.
 */
#include "core/plugins/qvfpfiltering.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <vector>

#include "common/window/ucgdi.h"
#include "core/plugins/qvfpfilterpreview.h"

namespace {

// The current process. Each one remembers its predecessor, so they nest like a stack.
QVFPFilterProcess *g_process = nullptr;

constexpr const char *kParamFile = "param.fpf";
constexpr const char *kPresetFile = "preset.fpf";
constexpr const char *kPresetResource = "pst";

bool Meets(const RECT &a, const SFilterImageInfo &b) {
  // Right and bottom are exclusive, so rectangles that only share an edge do not meet.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A selection pixel of any depth as 0 or 1.
int Selected(const QVFPRaster &image, int32_t x, int32_t y) {
  switch (image.GetBitCount()) {
    case 1:
      return image.Get1BitColor(x, y);
    case 2:
      return image.Get2BitColor(x, y) != 0;
    case 8:
      return image.Get8BitColor(x, y) != 0;
    default:
      return image.Get32BitColor(x, y) != 0;
  }
}

const _FILTERRECORD *Record() {
  QVFPFilterRecord *current = QVFPFilterRecord::GetFilterRecord();
  return current ? current->GetRecord() : nullptr;
}

// The order of the tests matters: the record must exist before its suite pointer can be read.
bool HasPage(const QVFPPage &page) { return Record() && Record()->pageSuite && static_cast<void *>(page); }
bool HasLayer(const QVLayerClass &layer) { return Record() && Record()->layerSuite && static_cast<void *>(layer); }

}  // namespace

// Null gives an empty name and longer text is cut at QVFP_NAME_SIZE - 1 bytes, so the terminator
// fits a field of that size. The two buffers may overlap.
void QVFPNameCopy(char *destination, const char *text) {
  const size_t n = text ? strnlen(text, QVFP_NAME_SIZE - 1) : 0;
  if (n) std::memmove(destination, text, n);
  destination[n] = 0;
}

// ---- the process ----------------------------------------------------------------------------------

QVFPFilterProcess::QVFPFilterProcess(const char *first, const char *second, uint32_t plugInId, int32_t filterType)
    : m_previous(g_process), m_plugInId(plugInId), m_filterType(filterType) {
  // The two texts together are bounded at 255 bytes before the name is cut to its field.
  char joined[256];
  const size_t a = first ? strnlen(first, 255) : 0;
  // The second text gets what the first leaves: after 200 bytes, at most 55.
  const size_t b = second ? strnlen(second, 255 - a) : 0;
  if (a) std::memcpy(joined, first, a);
  if (b) std::memcpy(joined + a, second, b);
  joined[a + b] = 0;
  QVFPNameCopy(m_processName, joined);
  m_filterName[0] = 0;
  m_categoryName[0] = 0;
  g_process = this;
}

QVFPFilterProcess::~QVFPFilterProcess() {
  // Only the current process hands back to its predecessor, so processes have to end in the
  // reverse order of their construction.
  if (g_process == this) g_process = m_previous;
}

QVFPFilterProcess *QVFPFilterProcess::GetFilterProcess() { return g_process; }

int QVFPFilterProcess::SetFilterParam(const QVFPParam &block) {
  if (m_filterType != 1) return 0;
  QVFPHandle handle;
  if (!handle.IsAttach()) return 0;
  const int32_t size = block.GetSize();
  // The handle holds a 4-byte length and then the data: a 20-byte block takes 24 bytes.
  if (!handle.Alloc(static_cast<uint32_t>(size) + 4)) return 0;
  auto *bytes = static_cast<unsigned char *>(handle.Lock());
  if (!bytes) return 0;
  std::memcpy(bytes, &size, 4);
  if (size) std::memcpy(bytes + 4, block.GetData(), size);
  handle.Unlock();
  return 1;
}

int QVFPFilterProcess::GetFilterParam(QVFPParam &block) {
  block.SetSize(0);
  if (m_filterType != 1) return 0;
  QVFPHandle handle;
  if (!handle.IsAttach()) return 0;
  const uint32_t have = handle.GetSize();
  if (have <= 3) return 0;
  auto *bytes = static_cast<const unsigned char *>(handle.Lock());
  if (!bytes) return 0;
  int32_t size;
  std::memcpy(&size, bytes, 4);
  // The stored length is not relied on: a length of 100 in a 24-byte handle is cut to 20 and a
  // negative one to 0. The check above guarantees that the subtraction cannot go below 0.
  size = std::clamp<int64_t>(size, 0, int64_t(have) - 4);
  block.SetBytes(bytes + 4, size);
  handle.Unlock();
  return 1;
}

// ---- presets --------------------------------------------------------------------------------------

namespace {

// The index-th preset entry of the list; the reader stands on it when found.
bool FindPreset(QVFPGetParam &reader, int32_t index) {
  if (index < 0) return false;
  int32_t n = 0;
  while (reader.NextParam()) {
    // Skipped entries do not count, which keeps the index equal to the position in GetNameList.
    if (reader.GetID() != 1 || reader.GetType() != QVFP_PARAM_BINARY) continue;
    if (n++ == index) return true;
  }
  return false;
}

}  // namespace

QVFPFilterPreset::QVFPFilterPreset() {
  QVFPFilterProcess *process = QVFPFilterProcess::GetFilterProcess();
  if (!process) return;
  if (process->IsExistParamFile(kPresetFile)) {
    process->ReadParamFile(m_list, kPresetFile);
  } else {
    process->ReadParamResource(m_list, kPresetResource);
    // Marks the built-in list as changed, so that the destructor writes it out as the preset file.
    m_changed = 1;
  }
}

QVFPFilterPreset::~QVFPFilterPreset() {
  QVFPFilterProcess *process = QVFPFilterProcess::GetFilterProcess();
  if (!m_changed || !process) return;
  // A failed write is dropped here, as an exception must not leave a destructor.
  try {
    process->WriteParamFile(m_list, kPresetFile);
  } catch (const QVFPError &) {
  }
}

void QVFPFilterPreset::InitPreset() {
  if (QVFPFilterProcess *process = QVFPFilterProcess::GetFilterProcess()) process->DeleteParamFile(kPresetFile);
  m_list.SetSize(0);
  // With the flag down, the destructor does not write the emptied list, and the next preset object
  // finds no file and reads the resource.
  m_changed = 0;
}

void QVFPFilterPreset::GetNameList(QVFPTMemory<char[QVFP_NAME_SIZE]> &names) const {
  names.SetCount(0);
  QVFPGetParam reader(m_list);
  if (reader.GetHeaderID() != kListId) return;
  std::vector<std::array<char, QVFP_NAME_SIZE>> found;
  while (reader.NextParam()) {
    if (reader.GetID() != 1 || reader.GetType() != QVFP_PARAM_BINARY) continue;
    std::array<char, QVFP_NAME_SIZE> name{};
    QVFPGetParam record(reader.GetBinaryData(), reader.GetBinarySize());
    if (record.GetHeaderID() == kRecordId && record.FindParam(1, QVFP_PARAM_STRING))
      record.GetString(name.data(), QVFP_NAME_SIZE);
    // An entry whose record cannot be read is still added, with an empty name; leaving it out
    // would shift the indexes that GetParam and RemoveParam take.
    found.push_back(name);
  }
  names.SetCount(static_cast<int32_t>(found.size()));
  for (size_t i = 0; i < found.size(); ++i) std::memcpy(names[static_cast<int32_t>(i)], found[i].data(), QVFP_NAME_SIZE);
}

// Wraps name and parameters in a record of their own and appends that as one binary entry. Names
// are not compared, so a repeated name makes a second entry.
void QVFPFilterPreset::AddParam(const char *name, const QVFPParam &block) {
  QVFPParam record;
  QVFPSetParam writer(record, kRecordId);
  writer.AddString(1, name);
  writer.AddBinary(2, block.GetData(), block.GetSize());
  if (QVFPGetParam(m_list).GetHeaderID() != kListId) QVFPSetParam(m_list, kListId);
  QVFPResetParam(m_list).AddBinary(1, record.GetData(), record.GetSize());
  m_changed = 1;
}

void QVFPFilterPreset::GetParam(int32_t index, QVFPParam &block) const {
  QVFPGetParam reader(m_list);
  // On a bad index or an unreadable record the caller's block stays as it was.
  if (!FindPreset(reader, index)) return;
  QVFPGetParam record(reader.GetBinaryData(), reader.GetBinarySize());
  if (record.GetHeaderID() != kRecordId || !record.FindParam(2, QVFP_PARAM_BINARY)) return;
  block.SetBytes(record.GetBinaryData(), record.GetBinarySize());
}

void QVFPFilterPreset::RemoveParam(int32_t index) {
  QVFPGetParam reader(m_list);
  if (!FindPreset(reader, index)) return;
  QVFPGetParam record(reader.GetBinaryData(), reader.GetBinarySize());
  if (record.GetHeaderID() != kRecordId) return;
  // Both offsets are taken before the list shrinks, because the reader stands on the bytes being
  // removed.
  const int32_t start = reader.GetParamStart(), end = reader.GetParamEnd();
  m_list.RemoveSize(start, end - start);
  m_changed = 1;
}

// ---- the filtering --------------------------------------------------------------------------------

QVFPFiltering::QVFPFiltering(int32_t) {
  QVFPLayer layer;
  void *image = HasLayer(layer) ? layer.GetOffscreen() : nullptr;
  if (!image) {
    // With no layer there is nothing to put back, and this keeps the destructor from trying.
    m_fixed = 1;
    return;
  }
  m_layer.AttachOffscreen(image, 0);
  const int32_t width = m_layer.GetWidth(), height = m_layer.GetHeight(), bits = m_layer.GetBitCount();
  const double resolution = m_layer.GetResolution();
  m_backup.CreateOffscreen(width, height, bits, resolution);
  // The copy is made before any block is touched; Restore and GetBackupImage both depend on it.
  m_backup.CopyAll(image);

  QVFPPage page;
  if (!HasPage(page)) QVFPError::Throw(1);
  // The work area starts as the whole page in page pixels. The frame and then the selection's
  // bounds can only narrow it: a frame starting at -10 leaves the left edge at 0.
  RECT work{0, 0, page.GetWidth(), page.GetHeight()};
  if (page.IsFrameCloseup()) {
    RECT frame{};
    page.GetFrameRect(&frame);
    if (frame.left > 0) work.left = frame.left;
    if (frame.top > 0) work.top = frame.top;
    if (frame.right < work.right) work.right = frame.right;
    if (frame.bottom < work.bottom) work.bottom = frame.bottom;
  }
  if (page.IsValidSelectArea()) {
    RECT select{}, onPage{};
    page.GetSelectRect(&select);
    page.LayerToPageRect(&onPage, &select, page.GetSelectArea());
    work.left = std::max(work.left, onPage.left);
    work.top = std::max(work.top, onPage.top);
    work.right = std::min(work.right, onPage.right);
    work.bottom = std::min(work.bottom, onPage.bottom);
  }
  RECT filter{};
  page.PageToLayerRect(&filter, &work, static_cast<void *>(layer));
  const POINT zero{0, 0};
  POINT origin{};
  page.PageToLayerPoint(&origin, &zero, static_cast<void *>(layer));
  m_info = {width, height, bits, static_cast<int32_t>(resolution * 65536.0), origin.x, origin.y,
            filter.left, filter.top, filter.right, filter.bottom};
  // The clip must precede the mask and the block list, since both read m_info.
  ClipFilterRect(m_info);
  GetSelectArea(m_mask);

  std::vector<int32_t> listed;
  const int32_t count = m_layer.GetBlockCount();
  for (int32_t i = 0; i < count; ++i) {
    RECT r{};
    m_layer.GetBlockRect(&r, i);
    // Only blocks that meet the filter rectangle are listed. From here on a position means a place
    // in this list, and m_blocks turns it into the layer's block index.
    if (Meets(r, m_info)) listed.push_back(i);
  }
  m_total = static_cast<int32_t>(listed.size());
  m_blocks.SetCount(m_total);
  m_done.SetCount(m_total);
  for (int32_t i = 0; i < m_total; ++i) {
    m_blocks[i] = listed[static_cast<size_t>(i)];
    m_done[i] = 0;
  }
}

QVFPFiltering::~QVFPFiltering() {
  if (!m_fixed) {
    try {
      Restore();
    } catch (const QVFPError &) {
    }
  }
}

void QVFPFiltering::Restore() {
  // Does nothing unless both images are attached, so it can be called on a filtering that found no
  // layer.
  if (m_layer.IsAttachOffscreen() && m_backup.IsAttachOffscreen()) m_layer.CopyAll(static_cast<void *>(m_backup));
}

const QVFPRaster &QVFPFiltering::GetBackupImage() {
  if (m_backupImage.IsEmpty() && m_backup.IsAttachOffscreen()) m_backupImage.Create(m_backup, 1);
  return m_backupImage;
}

void QVFPFiltering::ClipFilterRect(SFilterImageInfo &info) {
  info.left = std::clamp(info.left, 0, info.width);
  info.right = std::clamp(info.right, 0, info.width);
  info.top = std::clamp(info.top, 0, info.height);
  info.bottom = std::clamp(info.bottom, 0, info.height);
  // Any empty result becomes all zeros. On a 300-pixel width, 310 to 350 is first clamped to 300
  // to 300 and then cleared.
  if (info.left >= info.right || info.top >= info.bottom) info.left = info.top = info.right = info.bottom = 0;
}

int QVFPFiltering::ClipFilterRect(RECT &rect) const {
  rect.left = std::max<int32_t>(rect.left, m_info.left);
  rect.top = std::max<int32_t>(rect.top, m_info.top);
  rect.right = std::min<int32_t>(rect.right, m_info.right);
  rect.bottom = std::min<int32_t>(rect.bottom, m_info.bottom);
  // On 0 the rectangle may be left with its edges crossed and should not be used.
  return rect.left < rect.right && rect.top < rect.bottom;
}

int QVFPFiltering::GetSelectArea(QVFPOffscreen &mask) {
  QVFPPage page;
  // A rectangular selection needs no mask, as the constructor has already cut the filter rectangle
  // to its bounds.
  if (!HasPage(page) || !page.IsValidSelectArea() || page.IsRectangleSelectArea()) return 0;
  if (m_info.left >= m_info.right || m_info.top >= m_info.bottom) return 0;
  QVFPLayer layer;
  QVFPSelectArea area;
  if (!HasLayer(area)) return 0;
  QVFPOffscreen selection(area.GetOffscreen(), 0);
  if (!selection.IsAttachOffscreen()) return 0;
  const RECT filter{m_info.left, m_info.top, m_info.right, m_info.bottom};
  RECT onPage{}, source{};
  // The layer and the selection have their own coordinates, so the rectangle goes through the page
  // to get from one to the other.
  page.LayerToPageRect(&onPage, &filter, static_cast<void *>(layer));
  page.PageToLayerRect(&source, &onPage, static_cast<void *>(area));

  mask.CreateOffscreen(m_info.width, m_info.height, 1, m_layer.GetResolution());
  const int32_t selWidth = selection.GetWidth(), selHeight = selection.GetHeight();
  if (selection.GetResolution() == m_layer.GetResolution()) {
    int32_t dx = filter.left, dy = filter.top, sx = source.left, sy = source.top;
    int32_t w = filter.right - filter.left, h = filter.bottom - filter.top;
    // A source starting outside the selection image moves the target along: sx = -5 with width 96
    // becomes sx = 0, width 91 and dx 5 further right.
    if (sx < 0) dx -= sx, w += sx, sx = 0;
    if (sy < 0) dy -= sy, h += sy, sy = 0;
    w = std::min(w, selWidth - sx);
    h = std::min(h, selHeight - sy);
    if (w > 0 && h > 0) mask.Copy(dx, dy, w, h, static_cast<void *>(selection), sx, sy);
    return 1;
  }

  // Selection pixels per layer pixel in 16.16 fixed point: 48 over 96 gives 32768, so offset 10
  // reads offset 5. The products need 64 bits, and the early return on an empty rectangle keeps
  // the divisor above 0.
  const int64_t xStep = (int64_t(source.right - source.left) * 65536) / (filter.right - filter.left);
  const int64_t yStep = (int64_t(source.bottom - source.top) * 65536) / (filter.bottom - filter.top);
  QVFPOffscreenImage picture;
  picture.Create(selection, 0);
  QVFPProgressBar progress(mask.GetBlockCount(), "");
  const int32_t count = mask.GetBlockCount();
  for (int32_t i = 0; i < count; ++i) {
    RECT r{};
    mask.GetBlockRect(&r, i);
    if (Meets(r, m_info)) {
      QVFPBlock block(mask, i, 1);
      if (block.IsBlock()) {
        const RECT &b = block.GetBlockRect();
        const int32_t x0 = std::max<int32_t>(b.left, filter.left), x1 = std::min<int32_t>(b.right, filter.right);
        const int32_t y0 = std::max<int32_t>(b.top, filter.top), y1 = std::min<int32_t>(b.bottom, filter.bottom);
        for (int32_t y = y0; y < y1; ++y) {
          const int64_t sy = source.top + (((y - filter.top) * yStep) >> 16);
          if (sy < 0 || sy >= selHeight) continue;
          unsigned char *row = block.GetLine(y - b.top);
          for (int32_t x = x0; x < x1; ++x) {
            const int64_t sx = source.left + (((x - filter.left) * xStep) >> 16);
            if (sx < 0 || sx >= selWidth || !Selected(picture, int32_t(sx), int32_t(sy))) continue;
            const int32_t bx = x - b.left;
            // The leftmost pixel is the highest bit: bx = 10 sets 0x20 in byte 1. Bits are only
            // ever set here, so pixels outside the selection image stay unselected.
            row[bx >> 3] |= static_cast<unsigned char>(0x80 >> (bx & 7));
          }
        }
      }
    }
    // Blocks that were passed over count as well, since the bar was sized for all of them.
    progress.StepIt();
  }
  return 1;
}

void QVFPFiltering::DoFilter(int32_t index) {
  RECT rect{};
  m_layer.GetBlockRect(&rect, index);
  if (!ClipFilterRect(rect)) return;
  if (m_mask.IsAttachOffscreen()) {
    // The same index serves both images because the mask was created with the layer's width and
    // height.
    QVFPBlock maskBlock(m_mask, index, 0);
    // No block here means that nothing in it is selected, so the layer's block is not even opened.
    if (!maskBlock.IsBlock()) return;
    QVFPBlock destination(m_layer, index, 1);
    m_destinationImage.SetBlock(destination, rect, 1);
    m_maskImage.SetBlock(maskBlock, rect, 1);
    DoFilterHaveMask(m_destinationImage, m_maskImage);
    // The filter works on m_destinationImage; this step carries the result back into the layer's
    // block.
    m_destinationImage.GetBlock(destination);
  } else {
    QVFPBlock destination(m_layer, index, 1);
    m_destinationImage.SetBlock(destination, rect, 1);
    DoFilterNoMask(m_destinationImage);
    m_destinationImage.GetBlock(destination);
  }
}

// Only a restart starts over: a run resumed after a cancel keeps the blocks it has done.
void QVFPFiltering::PreFilter() {
  if (m_steps != 0) return;
  if (m_layerClear) {
    if (m_layer.IsAttachOffscreen()) m_layer.Clear();
  } else {
    // Blocks must be filtered from the original pixels, not on top of an earlier result.
    Restore();
  }
  m_position = 0;
  for (int32_t i = 0; i < m_total; ++i) m_done[i] = 0;
}

void QVFPFiltering::ChangeParam() {
  // Only marks the run for a restart; the layer keeps its old result until the next PreFilter.
  m_steps = 0;
  if (m_preview) {
    m_preview->DeleteOffscreen();
    m_preview->Redraw();
  }
}

void QVFPFiltering::FilterBlockAt(int32_t position) {
  // The block is marked done only after DoFilter returns, so one that threw is taken up again by a
  // later run.
  DoFilter(m_blocks[position]);
  m_done[position] = 1;
  ++m_steps;
  m_position = position;
}

int QVFPFiltering::Filtering() {
  QVFPFilterProcess *process = QVFPFilterProcess::GetFilterProcess();
  try {
    QVFPParam block;
    GetParam(block);
    // The parameters reach the file even if the run is cancelled later, while the host gets them
    // only after a complete run. A failure of either does not stop the filtering.
    if (process) process->WriteParamFile(block, kParamFile);
  } catch (const QVFPError &) {
  }
  PreFilter();
  char name[QVFP_NAME_SIZE] = "";
  if (process) process->GetFilterName(name);
  QVFPProgressBar progress(m_total, name);
  // Brings the bar up to date when resuming: with 3 of 10 blocks done it starts at 3.
  for (int32_t i = 0; i < m_steps; ++i) progress.StepIt();
  for (int32_t i = m_position; i < m_total; ++i) {
    if (m_done[i]) continue;
    FilterBlockAt(i);
    progress.StepIt();
    // The finished block is already counted, so the next call goes on after it unless a parameter
    // changes.
    if (progress.Abort()) return 0;
  }
  try {
    QVFPParam block;
    GetParam(block);
    if (process) process->SetFilterParam(block);
  } catch (const QVFPError &) {
  }
  return 1;
}

void QVFPFiltering::IdleFiltering() {
  if (m_steps >= m_total) return;
  PreFilter();
  for (int32_t i = m_position; i < m_total; ++i) {
    if (m_done[i]) continue;
    FilterBlockAt(i);
    // Returns while blocks remain; the call that finishes the last one goes on to the redraw
    // below.
    if (m_steps < m_total) return;
    break;
  }
  // If no open block was found, the count is set to the total, or later calls would keep
  // searching.
  if (m_steps < m_total) m_steps = m_position = m_total;
  if (m_preview) m_preview->Redraw();
}

uint32_t QVFPFiltering::GetPlugInID() const {
  QVFPFilterProcess *process = QVFPFilterProcess::GetFilterProcess();
  return process ? process->GetPlugInID() : 0;
}

void QVFPFiltering::FormerParam() {
  QVFPFilterProcess *process = QVFPFilterProcess::GetFilterProcess();
  if (!process) return;
  QVFPParam file;
  // The file is applied first and the host's parameters second, so where both hold a value the
  // host's wins.
  if (process->ReadParamFile(file, kParamFile)) SetParam(file, 1);
  QVFPParam host;
  if (process->GetFilterParam(host) && host.GetSize() > 0) SetParam(host, 0);
}

void QVFPFiltering::GetStartupRect(RECT &rect) {
  const RECT filter{m_info.left, m_info.top, m_info.right, m_info.bottom};
  QVFPPage page;
  QVFPLayer layer;
  // Without a page the rectangle stays in layer coordinates.
  rect = filter;
  if (HasPage(page)) page.LayerToPageRect(&rect, &filter, static_cast<void *>(layer));
}

int QVFPFiltering::CanUseColor(int32_t code) const {
  switch (code) {
    case QVFP_COLOR_TRANSPARENT:
    case QVFP_COLOR_BLACK:
      return 1;
    case QVFP_COLOR_SECOND:
      return m_info.bitCount == 2;
    case QVFP_COLOR_WHITE:
      // White is refused on a cleared layer, and the second colour on layers other than 2-bit
      // ones.
      return !m_layerClear;
    default:
      return 0;
  }
}

void QVFPFiltering::SetForeColor(int32_t code) {
  if (!CanUseColor(code)) code = QVFP_COLOR_BLACK;
  if (code == m_foreColor) return;
  m_foreColor = code;
  // The two colours must differ, so the other one gives way: with fore 1 and back 0, setting fore
  // to 0 turns back to 1.
  if (m_foreColor == m_backColor) m_backColor = code == 0 ? 1 : 0;
  ChangeParam();
}

void QVFPFiltering::SetBackColor(int32_t code) {
  if (!CanUseColor(code)) code = QVFP_COLOR_TRANSPARENT;
  if (code == m_backColor) return;
  m_backColor = code;
  if (m_backColor == m_foreColor) m_foreColor = m_foreColor == 1 ? 0 : 1;
  ChangeParam();
}

void QVFPFiltering::SetLayerClear(int flag) {
  flag = flag ? 1 : 0;
  if (flag == m_layerClear) return;
  m_layerClear = flag;
  // Setting the colours again checks them against the new flag: a white background on a layer now
  // cleared falls back to transparent. The final ChangeParam covers the case where neither colour
  // changes.
  SetForeColor(m_foreColor);
  SetBackColor(m_backColor);
  ChangeParam();
}

void QVFPFiltering::SetPosition(const POINT &point) {
  QVFPPage page;
  const double resolution = HasPage(page) ? page.GetResolution() : 0;
  if (resolution <= 0) return;
  // Page pixels become millimetres in 16.16 fixed point: 300 pixels at 300 dpi are 25.4 mm, stored
  // as 1664614. The centre thus does not depend on the page's resolution.
  SetCenter(static_cast<int32_t>(point.x * 25.4 / resolution * 65536.0),
            static_cast<int32_t>(point.y * 25.4 / resolution * 65536.0));
}

void QVFPFiltering::GetPosition(POINT &point) {
  // A filtering that keeps no centre leaves the point as it is.
  const int32_t unset = INT32_MIN;
  // INT32_MIN marks a coordinate that GetCenter did not fill in.
  int32_t x = unset, y = unset;
  GetCenter(x, y);
  if (x == unset || y == unset) return;
  QVFPPage page;
  const double resolution = HasPage(page) ? page.GetResolution() : 0;
  point.x = static_cast<int32_t>(resolution * (x / 65536.0 / 25.4));
  point.y = static_cast<int32_t>(resolution * (y / 65536.0 / 25.4));
}

void QVFPFiltering::DrawPosition(HDC dc, const POINT &point) {
  UCGdi gdi(dc);
  // A COLORREF keeps red in its lowest byte.
  constexpr COLORREF kRed = 255;
  gdi.DrawLine2(point.x - 3, point.y - 3, point.x + 3, point.y + 3, 2, kRed);
  gdi.DrawLine2(point.x + 3, point.y - 3, point.x - 3, point.y + 3, 2, kRed);
}
