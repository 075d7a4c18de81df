// Render arrays: the layers to draw in drawing order, each with the colour and opacity it is drawn
// with once its folders' opacities are applied; the print and export rearrangements; the text export.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/file/ucfile.h"
#include "common/string/uccodepage.h"
#include "core/documents/qvpagedocument.h"
#include "core/text/qvtextlayer.h"

namespace {

// Needs both the kind and the category: a text outside the template category is ordinary page text
// and is exported.
bool IsStoryInformation(const QVLayer *layer) {
  return layer->GetLayerType() == QVKIND_TEXT && layer->GetLayerCategory() == QVCATEGORY_TEMPLATE;
}

// The comparisons are strict, so rectangles that only share an edge do not meet: a right of 100
// against a left of 100 is false.
bool Meets(const RECT &a, const UCRect &b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Marks the folder's members as inside a text frame and repeats the folder below them as the frame.
// Returns the index of the repeated entry.
int RepeatTextFrame(QVLayerArray &array, int index) {
  // For [a, b, folder] and index 2, n is 2: a and b are marked, the folder is inserted at 0 and 0
  // is returned. The members are marked before the insertion moves them up. A caller walking down
  // goes on below the returned index and so passes over the members.
  QVLayer *folder = array.GetLayer(index);
  const int n = array.GetLowerIndentLayer(folder, 0);
  for (int k = 1; k <= n; ++k) array.SetTextFrameInclude(index - k, 1);
  const int at = index - n;
  array.SimpleInsert(folder, at);
  array.SetTextFrame(at, 1);
  return at;
}

}  // namespace

// Walks the source from top to bottom. A folder lies above its members, so its opacity is in the
// table before they are reached. The results are written into the layers themselves, so a later
// call for the same layers replaces them.
void QVPageDocument::CreateRenderArray(QVLayerArray &out, QVLayerArray &source, QVLayer *editLayer, int,
                                       int noPreview, int showTitle, int showNumber, int showNombre, int takeAll) {
  // Opacity per palette indent, 0-256.
  int table[256] = {};
  table[0] = 256;
  if (editLayer)
    for (int k = 1; k <= std::min(editLayer->GetPaletteIndent() + 1, 255); ++k) table[k] = 256;
  QVLayer *current = source.GetCurrentLayer();
  bool currentReached = false;
  std::vector<QVLayer *> story;

  for (int i = source.GetCount() - 1; i >= 0; --i) {
    QVLayer *layer = source.GetLayer(i);
    const uint32_t kind = layer->GetLayerType();
    const bool folder = layer->IsFolderLayer() == 1;
    // Moves i to the folder's lowest member; the loop's own step then goes on to the layer below
    // it.
    const auto skipMembers = [&] {
      if (folder) i -= source.GetLowerIndentLayer(layer, 0);
    };
    if (kind == QVKIND_TEXT && layer->GetLayerCategory() == QVCATEGORY_TEMPLATE) {
      const uint32_t a = layer->GetTextAttribute();
      const bool titleOrAuthor = a == 1 || a == 5 || a == 4 || a == 8;
      const bool number = a == 3 || a == 7, nombre = a == 2 || a == 6;
      if (!((titleOrAuthor && !showTitle) || (number && !showNumber) || (nombre && !showNombre)))
        story.push_back(layer);
      // Story texts leave the loop here, before the visibility, opacity and edit layer checks; the
      // show flags alone decide about them.
      continue;
    }
    const bool frameOrGrid = kind == QVKIND_TOMBOW || kind == QVKIND_GRID;
    if (kind == QVKIND_TOMBOW && !m_pageInfo.IsEnableDimension()) continue;
    if (folder) {
      // The edit folder does not pass its own transparency on to its members: they are drawn as if
      // it were opaque.
      if (layer == editLayer) {
        for (int k = 0; k <= std::min(layer->GetPaletteIndent(), 255); ++k) table[k] = 256;
      } else {
        QVLayerArray::SetTransMatrix(layer, table);
      }
    }
    // The current layer passes even when hidden, so it gets render settings, but the insertion
    // further down still asks for its visibility.
    if (!layer->IsVisibility() && !frameOrGrid && layer != editLayer && layer != current && !takeAll) {
      skipMembers();
      continue;
    }
    const int level = std::min(layer->GetPaletteIndent(), 255);
    // 256 is full opacity, so the shift by 8 keeps the scale: 128 in a folder at 128 gives 64.
    // Small values can vanish: 3 times 3 gives 0, and the layer is dropped.
    const int effective = (layer->GetTransparency() * table[level]) >> 8;
    const bool rulerIn = layer->IsRulerInLayer() == 1;
    // A ruler-in layer is not judged by its own opacity, because inside a bitmap folder it takes
    // colours and opacity from that folder.
    if (!rulerIn) {
      if (layer->GetTransparency() <= 0) continue;
      if (effective <= 0) {
        skipMembers();
        continue;
      }
    }
    QVLayer *holder = nullptr;
    if (rulerIn)
      if (QVLayer *up = source.GetUpperIndentLayer(layer); up && up->IsBitmapFolderLayer() == 1) holder = up;
    // An edit layer stands with what lies inside it: a panel prints with its ink.
    if (editLayer && !layer->IsCommonLayer() && layer != editLayer && !editLayer->IsThisParentLayer(layer) &&
        !layer->IsThisParentLayer(editLayer))
      continue;

    layer->SetInRender(1);
    if (holder) {
      // The holder is one level up, so its own factor is at level - 1; at level 0 there is no such
      // entry.
      const int opacity =
          level == 0 ? holder->GetTransparency() : (holder->GetTransparency() * table[level - 1]) >> 8;
      layer->SetRenderSettings(holder->IsColorize(), holder->GetMainColor(), holder->GetSubColor(), opacity);
    } else {
      layer->SetRenderSettings(layer->IsColorize(), layer->GetMainColor(), layer->GetSubColor(), effective);
    }
    if (layer == current) currentReached = true;
    // Inserting at 0 while walking down keeps the source's order, bottom first.
    if (takeAll || layer->IsEssentialVisibility() == 1 || frameOrGrid) out.SimpleInsert(layer, 0);
    // A folder drawn from its preview stands for its members.
    if (layer->IsNormalFolderLayer() == 1 && layer != editLayer && noPreview != 1 && layer->IsUsePreview() == 1 &&
        !layer->IsOpen() && !layer->IsEdit())
      skipMembers();
  }
  // Each text goes on top of the array. They were gathered from the top down, so the lowest story
  // text in the source ends up topmost.
  for (QVLayer *s : story) out.SimpleInsert(s, -1);
  // The current layer may have got settings without being inserted, in which case the index is -1.
  if (currentReached) out.SetSimpleCurrentIndex(out.GetIndex(current), nullptr);
}

// Call it once per array: the folder's upper entry stays unmarked and would be repeated again.
// CreatePrintArray already makes this call.
void QVPageDocument::CreateOutputArray(QVLayerArray &array) {
  for (int i = array.GetCount() - 1; i >= 0; --i)
    if (array.GetLayer(i)->GetLayerType() == QVKIND_TEXT_FOLDER && !array.GetTextFrame(i))
      i = RepeatTextFrame(array, i);
}

void QVPageDocument::CreatePrintArray(QVLayerArray &array) {
  CreateOutputArray(array);
  QVLayer *tombow = array.GetTypeLayer(QVKIND_TOMBOW, 0);
  if (!tombow) return;
  // Taken out before the search, so that the index found is valid for the array it goes back into.
  // If no story text is found, lowest stays -1 and the marks go on top.
  array.SimpleDelete(tombow, 0);
  int lowest = -1;
  for (int i = 0; i < array.GetCount() && lowest < 0; ++i) {
    const QVLayer *layer = array.GetLayer(i);
    // Story kinds only: a pasted text keeps its attribute 9 and is drawn where it lies.
    if (layer->GetLayerType() == QVKIND_TEXT && layer->GetTextAttribute() >= 1 && layer->GetTextAttribute() <= 8)
      lowest = i;
  }
  array.SimpleInsert(tombow, lowest);
}

void QVPageDocument::CreatePSDArray(QVLayerArray &array) {
  for (int i = array.GetCount() - 1; i >= 0; --i) {
    QVLayer *layer = array.GetLayer(i);
    // The copy is inserted below i, so the walk meets it later; its stop mark keeps it from being
    // repeated in turn.
    if (layer->GetLayerType() == QVKIND_REVERSE && !array.GetReverseStop(i)) {
      const int indent = layer->GetPaletteIndent();
      if (indent <= 0) {
        array.SimpleInsert(layer, 0);
        array.SetReverseStop(0, 1);
        ++i;  // everything above moved up by one
      } else {
        // The copy goes to the bottom of the layer's own group, just above the nearest lower layer
        // of smaller indent. With indents 0, 1, 1 and the reverse layer at index 2, it is inserted
        // at 1.
        for (int j = i - 1; j >= 0; --j) {
          if (array.GetLayer(j)->GetPaletteIndent() < indent) {
            array.SimpleInsert(layer, j + 1);
            array.SetReverseStop(j + 1, 1);
            ++i;
            break;
          }
        }
      }
    } else if (layer->GetLayerType() == QVKIND_TEXT_FOLDER && !array.GetTextFrame(i)) {
      i = RepeatTextFrame(array, i);
    }
  }
}

// Writes the texts from the topmost layer down. The side counts only on a spread, and a value
// other than 0 or 1 takes both sides.
void QVPageDocument::ExportTextFile(QVLayerArray *array, UCFile &file, int side) {
  std::unique_ptr<QVLayerArray> own;
  if (!array) {
    own = std::make_unique<QVLayerArray>(0);
    // noPreview is 1 so that texts inside a folder drawn from its preview are still reached.
    CreateRenderArray(*own, m_layers, nullptr, 0, 1, 0, 0, 0, 0);
    array = own.get();
  }
  const bool spread = m_pageInfo.GetStructure() != 1;
  const int half = m_pageInfo.GetWidthAsPixel() / 2;
  int aOn = 0, bOn = 0, unused = 0;
  UCRect a, b, none;
  // Two calls, one per side: a and aOn serve side 0, b and bOn side 1, and the other outputs are
  // discarded.
  m_pageInfo.GetFinishPos(100, 0, 1, 0, aOn, a, unused, none);
  m_pageInfo.GetFinishPos(100, 1, 1, 0, unused, none, bOn, b);

  for (int i = array->GetCount() - 1; i >= 0; --i) {
    QVLayer *layer = array->GetLayer(i);
    if (layer->IsEssentialVisibility() != 1) continue;
    QVLayer *text = nullptr;
    if (layer->GetLayerType() == QVKIND_TEXT && !IsStoryInformation(layer)) {
      text = layer;
    } else if (layer->GetLayerType() == QVKIND_TEXT_FRAME_V4) {
      text = layer->GetTextLayer();
    }
    auto *words = dynamic_cast<QVTextLayer *>(text);
    if (!words) continue;
    if (spread && (side == 0 || side == 1)) {
      RECT e;
      words->GetExtentRect(e);
      const bool own = side == 0 ? aOn && Meets(e, a) : bOn && Meets(e, b);
      const bool other = side == 0 ? bOn && Meets(e, b) : aOn && Meets(e, a);
      // A text that meets its own side's area is written even if it also meets the other. One that
      // meets neither is judged by the middle of the page, and if it straddles the middle it goes
      // to both sides.
      if (!own && (other || (side == 0 ? e.left > half : e.right < half))) continue;
    }
    std::string out;
    for (int w = 0; w < words->GetWordCount(); ++w) {
      const QVTextWord &word = words->GetWord(w);
      if (word.IsReturnCode()) {
        out += "\r\n";
      } else {
        std::string converted;
        bool replaced = false;
        ucUTF16ToAnsi(word.GetText().GetStr(), static_cast<size_t>(word.GetText().GetLength()), converted, &replaced);
        out += converted;
      }
    }
    out += "\r\n";
    // The blank line depends on the array index, not on whether another text follows, so a text
    // above index 0 gets it even when those below are left out.
    if (i != 0) out += "\r\n";
    file.Write(out.data(), static_cast<DWORD>(out.size()));
  }
}
