/*
 * Keeps the title, nombre, page number and author of a story as text layers on a page, one set of
 * four for each half. Text attributes 1 to 4 mark the first half's set and 5 to 8 the second's, in
 * the order of Kind, and that attribute is how a text is found again. SetStoryInfo removes texts
 * that no longer apply, makes or refills the rest, then hands each half to ResetStoryInfoPos,
 * which places the kinds it is told to. SetTextAttribute moves texts between the two sets, and
 * GetInsertTextPos finds a spot for an inserted text independently of the story.
 */
#include "core/documents/qvstoryinfo.h"

#include <cstdio>
#include <string>

#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageview.h"
#include "core/documents/qvstorydocument.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextlayer.h"

namespace {

constexpr uint32_t kCoreTextStoryNumber = 3010;
constexpr uint32_t kCoreTextPageNumber = 3011;

// The values are offsets: a text's attribute is the half's base, 1 or 5, plus its kind, so the
// second half's page number is 5 + 2 = 7. Renumbering them would change what the texts already on
// a page mean.
enum Kind { kTitle = 0, kNombre = 1, kNumber = 2, kAuthor = 3 };

// Accepts null. The range check also keeps the attribute a valid index into the nine-slot table in
// SetStoryInfo.
bool IsStoryText(const QVLayer *l) {
  return l && l->GetLayerType() == QVKIND_TEXT && l->GetTextAttribute() >= 1 && l->GetTextAttribute() <= 8;
}

// The table's format with its one integer; only the first "%d" is replaced, the rest stays as text.
UCString FormatNumber(uint32_t textId, int value) {
  UCString format("%d");
  // The preset "%d" is what gets formatted if the load leaves the string as it was.
  qvLoadCoreText(format, textId);
  std::string text(format.GetStr());
  const size_t at = text.find("%d");
  const std::string number = std::to_string(value);
  // A format without "%d" still shows its number, put at the end.
  if (at == std::string::npos) {
    text += number;
  } else {
    text.replace(at, 2, number);
  }
  return UCString(text.c_str());
}

// Rescales a pixel value between resolutions, cutting the fraction toward zero: 10 at 300 becomes
// 2 at 72, from 2.4. A source resolution of zero or less returns the value unscaled, which also
// avoids dividing by zero.
int ToOffset(int v, double from, double to) { return from > 0 ? static_cast<int>(v * to / from) : v; }

// A layer without a resolution of its own is measured at the page's base resolution.
double TextResolution(const QVLayer *l, const QVPageDocument &page) {
  return l->GetResolution() > 0 ? l->GetResolution() : page.GetBaseResolution();
}

UCRect TextArea(QVLayer *l) {
  RECT r{0, 0, 0, 0};
  l->GetExtentRect(r);
  return UCRect(r.left, r.top, r.right, r.bottom);
}

// Saves a changed layer at once if the caller asks for it or the layer's serialize version is
// 0x500 or higher. Layers just created, still new or read-only are left alone, whatever the save
// flag says.
void SaveRule(QVLayer *l, int isNew, int save) {
  if (isNew || !l || l->IsNewDocument() || l->IsReadOnly()) return;
  if (save || l->GetSerializeVersion() >= 0x500) l->OnSaveDocument(nullptr);
}

// A text the person restyled keeps its look: the new string takes the old words' fonts and sizes.
void FillText(QVTextLayer *text, const UCString &value) {
  text->GetTextRef().SetDefaultFont();
  text->GetTextRef().ReplaceTextA(value.GetStr());
  text->SetName(value.GetStr());
  text->RefreshTextBitmap();
  text->PushModify();
}

// The story's nombre font and size on every word; a nombre that has words keeps the first one's style.
void FillNombre(QVTextLayer *text, const UCString &value, const QVStoryDocument &story) {
  UCString font;
  story.GetNombreFont(font);
  const double size = story.GetNombreFontSize();
  if (text->GetWordCount() > 0)
    // Without the line-break bit: a nombre that begins with a break would otherwise turn into breaks only.
    text->SetString(value.GetStr(), font.GetStr(), size, text->GetWord(0).GetStyle() & ~QVTEXTWORD_RETURN);
  else
    text->SetString(value.GetStr(), font.GetStr(), size);
  text->SetName(value.GetStr());
  text->PushModify();
}

}  // namespace

// Starts from the page's zero-based place in the story, or counts as page 1 if the story does not
// hold it. On a spread, the half that is read second gets one more: with n = 1, page start 0 gives
// 1 and 2 for halves 0 and 1, page start 1 gives 2 and 1.
int qvStoryHalfPageNumber(QVPageDocument &page, QVStoryDocument &story, int half) {
  int n = 1;
  int found = 0;
  if (story.GetPageNumberFromDocument(found, &page, 0)) n = found + 1;
  if (page.GetPageInfo()->GetStructure() == 0) {
    const int32_t start = story.GetPageStart();
    if ((half == 0 && start == 1) || (half == 1 && start == 0)) ++n;
  }
  return n;
}

// A refresh flag of 1 rewrites a text that exists; a missing text is made whatever its flag says.
// Texts of a second half are removed from a single page even when story is null, because that step
// comes before the null check.
void QVPageDocument::SetStoryInfo(QVStoryDocument *story, int refreshTitle,
                                   int refreshNumber, int refreshNombre, int refreshAuthor, int save) {
  QVLayerArray *layers = GetLayerArray();
  const bool single = GetPageInfo()->GetStructure() == 1;
  if (single) {
    // Counting down keeps the indexes still to be visited valid after a deletion.
    for (int i = layers->GetCount() - 1; i >= 0; --i) {
      QVLayer *l = layers->GetLayer(i);
      if (IsStoryText(l) && l->GetTextAttribute() >= 5) layers->Delete(i, 1);
    }
  }
  if (!story) return;
  // With the nombre switched off, both halves' nombres go before the table below is filled, so the
  // table cannot hold a pointer to a deleted layer.
  if (!story->GetViewNombre()) {
    for (int i = layers->GetCount() - 1; i >= 0; --i) {
      QVLayer *l = layers->GetLayer(i);
      if (IsStoryText(l) && (l->GetTextAttribute() == 2 || l->GetTextAttribute() == 6)) layers->Delete(i, 1);
    }
    refreshNombre = 0;
  }

  // By attribute; scanning down, the lowest of a repeated attribute counts.
  QVTextLayer *found[9] = {};
  for (int i = layers->GetCount() - 1; i >= 0; --i) {
    QVLayer *l = layers->GetLayer(i);
    if (IsStoryText(l)) found[l->GetTextAttribute()] = dynamic_cast<QVTextLayer *>(l);
  }

  const int halves = single ? 1 : 2;
  for (int half = 0; half < halves; ++half) {
    const uint32_t base = half == 0 ? 1 : 5;
    const int n = qvStoryHalfPageNumber(*this, *story, half);
    int created[4] = {0, 0, 0, 0};
    // Returns the half's text of this kind, creating it on first need. A new one is recorded in
    // created, which keeps SaveRule from saving it before it is placed and tells ResetStoryInfoPos
    // to place it; a text that was already there keeps its position. Returns null if no text layer
    // could be made.
    auto make = [&](int kind) -> QVTextLayer * {
      const uint32_t attribute = base + static_cast<uint32_t>(kind);
      // A reference into found, so storing the new layer here makes the table current as well.
      QVTextLayer *&slot = found[attribute];
      if (slot) return slot;
      QVLayer *layer = CreateNewLayer(0, 0, 2, GetBaseResolution(), nullptr, QVKIND_TEXT, 0xFFFFFFFFu);
      auto *text = dynamic_cast<QVTextLayer *>(layer);
      if (!text) {
        delete layer;
        return nullptr;
      }
      text->SetLayerCategory(QVTEXT_STORY_CATEGORY);
      text->SetTextAttribute(attribute);
      // Across, whichever way new texts run by default: run down from below the frame, a title leaves the page.
      text->GetTextRef().ModifyStyle(QVTEXT_VERTICAL, 0);
      InsertLayer(text, -1, 0);
      created[kind] = 1;
      slot = text;
      return text;
    };

    // The line is title, story number and subtitle with a space after each of the first two, and
    // an empty title or a number of 0 drops out together with its space. A title alone therefore
    // ends in a space: "Harbour ".
    if (!found[base + kTitle] || refreshTitle == 1) {
      UCString title, sub;
      story->GetTitle(title);
      story->GetSubTitle(sub);
      UCString line;
      if (title.GetLength() > 0) {
        line += title;
        line += " ";
      }
      if (story->GetStoryNumber() > 0) {
        line += FormatNumber(kCoreTextStoryNumber, story->GetStoryNumber());
        line += " ";
      }
      line += sub;
      if (QVTextLayer *t = make(kTitle)) {
        FillText(t, line);
        SaveRule(t, created[kTitle], save);
      }
    }
    if (!found[base + kNumber] || refreshNumber == 1) {
      if (QVTextLayer *t = make(kNumber)) {
        FillText(t, FormatNumber(kCoreTextPageNumber, n));
        SaveRule(t, created[kNumber], save);
      }
    }
    if (story->GetViewNombre() && (!found[base + kNombre] || refreshNombre == 1)) {
      UCString left, right;
      story->GetNombreLeft(left);
      story->GetNombreRight(right);
      UCString nombre(left);
      // The story's start number shifts the nombre but not the page number text: on page 5 with
      // start number 3 the nombre reads 5 + 3 - 1 = 7.
      nombre += std::to_string(n + story->GetStartNumber() - 1).c_str();
      nombre += right;
      if (QVTextLayer *t = make(kNombre)) {
        FillNombre(t, nombre, *story);
        SaveRule(t, created[kNombre], save);
      }
    }
    if (!found[base + kAuthor] || refreshAuthor == 1) {
      UCString author;
      story->GetAuthor(author);
      if (QVTextLayer *t = make(kAuthor)) {
        FillText(t, author);
        SaveRule(t, created[kAuthor], save);
      }
    }
    // Runs after all four texts are filled, because the title and author positions depend on the
    // widths and heights of the others.
    ResetStoryInfoPos(story, half, created[kTitle], created[kNumber], created[kNombre], created[kAuthor], save);
  }
}

// Places the kinds whose flag is set and leaves the others where they are, though it still
// measures them all to keep the texts clear of each other. Layer offsets are in the offset
// resolution, so each rectangle and size is converted to it first.
void QVPageDocument::ResetStoryInfoPos(QVStoryDocument *story, int half, int placeTitle,
                                        int placeNumber, int placeNombre, int placeAuthor, int save) {
  if (!story) return;
  const QVPageInfo *info = GetPageInfo();
  const double baseRes = info->GetBaseResolution(), offRes = info->GetOffsetResolution();
  const bool single = info->GetStructure() == 1;
  const int code = single ? 2 : half;
  // Takes the left rectangle for a single page or the first half and the right one for the second
  // half, scaled from base to offset resolution.
  auto pick = [&](int leftOn, const UCRect &l, int, const UCRect &r) {
    (void)leftOn;
    const UCRect &chosen = (single || half == 0) ? l : r;
    return UCRect(ToOffset(chosen.left, baseRes, offRes), ToOffset(chosen.top, baseRes, offRes),
                  ToOffset(chosen.right, baseRes, offRes), ToOffset(chosen.bottom, baseRes, offRes));
  };
  int lo = 0, ro = 0;
  UCRect l, r;
  info->GetEdgePos(100, code, lo, l, ro, r);
  const UCRect e = pick(lo, l, ro, r);
  info->GetFinishPos(100, code, 1, 0, lo, l, ro, r);
  const UCRect f0 = pick(lo, l, ro, r);
  info->GetFinishPos(100, code, 1, 1, lo, l, ro, r);
  const UCRect f1 = pick(lo, l, ro, r);

  QVTextLayer *texts[4] = {};
  const uint32_t base = half == 0 ? 1 : 5;
  QVLayerArray *layers = GetLayerArray();
  for (int i = layers->GetCount() - 1; i >= 0; --i) {
    QVLayer *x = layers->GetLayer(i);
    if (!IsStoryText(x)) continue;
    const uint32_t a = x->GetTextAttribute();
    if (a >= base && a < base + 4) texts[a - base] = dynamic_cast<QVTextLayer *>(x);
  }
  QVTextLayer *title = texts[kTitle], *nombre = texts[kNombre], *number = texts[kNumber], *author = texts[kAuthor];

  const int g = UCLength(2.0, 2).GetAsPixel(offRes);
  // A missing text measures 0 and so takes up no room in the sums below.
  auto areaW = [&](QVTextLayer *t) {
    return t ? ToOffset(TextArea(t).Width(), TextResolution(t, *this), offRes) : 0;
  };
  auto areaH = [&](QVTextLayer *t) {
    return t ? ToOffset(TextArea(t).Height(), TextResolution(t, *this), offRes) : 0;
  };
  const int wt = areaW(title), wa = areaW(author), hn = areaH(number);
  const int wn = number ? ToOffset(number->GetWidth(), TextResolution(number, *this), offRes) : 0;
  const int hb = nombre ? ToOffset(nombre->GetHeight(), TextResolution(nombre, *this), offRes) : 0;
  const int wb = nombre ? ToOffset(nombre->GetWidth(), TextResolution(nombre, *this), offRes) : 0;
  const uint32_t titlePos = story->GetTitlePos(), authorPos = story->GetAuthorPos();
  const uint32_t numberPos = story->GetNumberPos(), nombrePos = story->GetNombrePos();

  // Passes 0 as isNew so that a text SetStoryInfo has just created can be saved here, now that its
  // position is known; the other conditions of SaveRule still hold.
  auto place = [&](QVTextLayer *t, int x, int y) {
    t->SetOffset(UCPoint(x, y));
    SaveRule(t, 0, save);
  };
  if (placeTitle && title) {
    if (titlePos != 0) {
      // With the author also at the right, the title ends one gap before it: for a right edge of
      // 1000, title width 200, author width 100 and gap 10, the title spans 690 to 890 and the
      // author starts at 900. A page number on the same side pushes the line down by its height.
      const int x = authorPos == 1 ? f0.right - (wa + wt + g) : f0.right - wt;
      place(title, x, f1.bottom + (numberPos == 2 ? hn : 0) + g);
    } else {
      place(title, f0.left, f1.bottom + (numberPos == 0 ? hn : 0) + g);
    }
  }
  if (placeAuthor && author) {
    if (authorPos != 0) {
      place(author, f0.right - wa, f1.bottom + (numberPos == 2 ? hn : 0) + g);
    } else if (titlePos != 0) {
      place(author, f0.left, f1.bottom + (numberPos == 0 ? hn : 0) + g);
    } else {
      // Both stand at the left, so the author follows the title after one gap.
      place(author, f0.left + wt + g, f1.bottom + (numberPos == 0 ? hn : 0) + g);
    }
  }
  if (placeNumber && number) {
    int x = f0.right - wn;
    if (numberPos == 0) x = f0.left;
    if (numberPos == 1) x = (f0.left + f0.right) / 2 - wn / 2;
    place(number, x, f1.bottom + g);
  }
  if (placeNombre && nombre) {
    const int n = qvStoryHalfPageNumber(*this, *story, half);
    // The side comes from the page number in the book and not from the half, so single pages
    // mirror their nombres too. Positions 0 and 2 swap edges between sides, and the default puts
    // the nombre inside the bottom edge instead of below it.
    const bool leftSide = story->GetBookLayout(n, 0) == 4;
    switch (nombrePos) {
      case 0:
        place(nombre, leftSide ? e.right - wb : e.left, e.bottom + g);
        break;
      case 1:
        place(nombre, (e.left + e.right) / 2 - wb / 2, e.bottom + g);
        break;
      case 2:
        place(nombre, leftSide ? e.left : e.right - wb, e.bottom + g);
        break;
      default:
        place(nombre, leftSide ? f0.right - wb : f0.left, e.bottom - hb);
        break;
    }
  }
}

// Direction 0 moves attributes 1 to 4 up to 5 to 8, direction 1 moves them back, and a text
// already in the target set is skipped, so repeating a call changes nothing. With nameOnly set,
// attributes stay and each story text just takes its string as its name.
void QVPageDocument::SetTextAttribute(int direction, int nameOnly) {
  QVLayerArray *layers = GetLayerArray();
  for (int i = layers->GetCount() - 1; i >= 0; --i) {
    QVLayer *l = layers->GetLayer(i);
    if (!IsStoryText(l)) continue;
    auto *text = dynamic_cast<QVTextLayer *>(l);
    if (nameOnly) {
      if (text) l->SetName(text->GetString().GetStr());
      l->PushModify();
      continue;
    }
    const uint32_t a = l->GetTextAttribute();
    uint32_t to = a;
    if (direction == 0 && a <= 4) to = a + 4;
    if (direction == 1 && a >= 5) to = a - 4;
    if (to == a) continue;
    l->SetTextAttribute(to);
    if (text) l->SetName(text->GetString().GetStr());
    l->PushModify();
  }
}

// Moves the layer to the next free spot in the area, starting at the right edge for side 8 and at
// the left otherwise. The area and the previous rectangle are in page pixels at base resolution;
// an empty previous means this is the first text.
void QVPageDocument::GetInsertTextPos(QVPageView *view, const UCRect &area, int side,
                                       QVLayer *layer, const UCRect &previous) {
  if (!layer) return;
  const QVPageInfo *info = GetPageInfo();
  UCRect a = area;
  if (a.IsRectEmpty()) {
    // The host's view state word 1: the view shows a page area.
    if (view && view->GetHostViewState() == 1) {
      UCRect client;
      view->GetViewRect(client, 1);
      view->WindowToPageRect(a, client);
    } else {
      a = UCRect(0, 0, info->GetWidthAsPixel(), info->GetHeightAsPixel());
      QVLayer *current = view ? GetCurrentLayer() : nullptr;
      QVLayer *frame = nullptr;
      if (current && current->GetLayerType() == QVKIND_FRAME_FOLDER && current->IsOpen()) {
        frame = current;
      } else if (current) {
        frame = current->IsFrameChild();
      }
      // With no view showing a page area, the frame that is open or holds the current layer
      // narrows the target from the whole page to its own area.
      if (frame) a = frame->LayerToPage(frame->GetFrameArea());
    }
  }
  int w = 0, h = 0;
  if (layer->GetLayerType() == QVKIND_TEXT) {
    w = layer->GetWidth();
    h = layer->GetHeight();
  } else if (layer->GetLayerType() == QVKIND_TEXT_FRAME_V4) {
    const UCRect r = layer->GetOffsetRect();
    w = r.Width();
    h = r.Height();
  }
  const bool hasPrevious = !previous.IsRectEmpty();
  UCPoint p;
  if (side == 8) {
    if (!hasPrevious) {
      p = UCPoint(a.right - w, a.top);
    } else {
      p = UCPoint(a.right - w, previous.bottom);
      if (previous.bottom + h >= a.bottom) {
        p = UCPoint(previous.left - w, previous.top);
        if (previous.left >= a.right) p = UCPoint(a.right - w, a.top);
      }
    }
  } else {
    if (!hasPrevious) {
      p = UCPoint(a.left, a.top);
    } else {
      p = UCPoint(a.left, previous.bottom);
      // In a 100 by 100 area, a 20 by 10 text after one ending at y 95 would reach 105, so it
      // starts a new column at the previous text's right and top. If that column would reach the
      // right edge too, it goes back to the corner.
      if (previous.bottom + h >= a.bottom) {
        p = UCPoint(previous.right, previous.top);
        if (previous.right + w >= a.right) p = UCPoint(a.left, a.top);
      }
    }
  }
  const double baseRes = info->GetBaseResolution(), offRes = info->GetOffsetResolution();
  const UCPoint target(ToOffset(p.x, baseRes, offRes), ToOffset(p.y, baseRes, offRes));
  const UCPoint now = layer->GetOffset();
  // OffsetOffset moves by a distance, hence the difference from the present offset.
  layer->OffsetOffset(UCPoint(target.x - now.x, target.y - now.y));
}
