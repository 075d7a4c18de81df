// Fonts and text: faces found through the font database with a substitution table for the program's
// UI faces, shaped by the text layout, drawn without antialiasing as one colour through the clip.
//
// Sections: face resolution and font objects; measuring; drawing a run (horizontal, rotated by the
// escapement, or upright in an @ face); DrawTextA/W.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <optional>
#include <string>

#include <iconv.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTransform>

#include "platform/ulw/ultext.h"
#include "platform/win/core/surface_p.h"
#include "platform/win/core/wincore_p.h"
#include "platform/win/gdi/gdi_p.h"
#include "platform/win/windriver.h"

namespace qvw {

namespace {

// ---- Face resolution and font objects ----

std::string fromCP932(const char *text, size_t len) {
  iconv_t cd = iconv_open("UTF-8", ulAnsiCodePageName());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text, len);
  std::string out(len * 3 + 4, '\0');
  char *in = const_cast<char *>(text);
  char *o = out.data();
  size_t inLeft = len, outLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1)) {
      // A byte that is no CP932 character shows as the replacement mark and the rest goes on.
      if (outLeft < 3) break;
      std::memcpy(o, "\xEF\xBF\xBD", 3);
      o += 3;
      outLeft -= 3;
      ++in;
      --inLeft;
    }
  }
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

QString textOf(const char *text, int len) {
  if (!text) return QString();
  if (len < 0) len = static_cast<int>(std::strlen(text));
  return QString::fromStdString(fromCP932(text, static_cast<size_t>(len)));
}

QString textOf(const WCHAR *text, int len) {
  if (!text) return QString();
  if (len < 0) len = static_cast<int>(std::char_traits<char16_t>::length(text));
  return QString(reinterpret_cast<const QChar *>(text), len);
}

struct FaceTable {
  std::mutex lock;
  // Keyed by the lower-case face; names keeps each face as the program spells it.
  std::map<QString, QString> substitutes;
  std::map<QString, QString> names;
  std::set<QString> interfaceFaces;  // the system's own faces, whatever they are mapped to later
  void Add(const QString &face, const QString &installed) {
    substitutes[face.toLower()] = installed;
    if (!face.isEmpty()) names[face.toLower()] = face;
  }
  FaceTable() {
    const QString jp = QString::fromUtf8("Noto Sans CJK JP");
    for (const char *f : {"MS UI Gothic", "MS PGothic", "MS Gothic", "MS Shell Dlg", "MS Shell Dlg 2", "System"})
      Add(QString::fromUtf8(f), jp);
    Add(QString::fromUtf8("ＭＳ Ｐゴシック"), jp);
    Add(QString::fromUtf8("ＭＳ ゴシック"), jp);
    Add(QString::fromUtf8("ＭＳ 明朝"), QString::fromUtf8("Noto Serif CJK JP"));
    Add(QString::fromUtf8("宋体"), QString::fromUtf8("Noto Sans CJK SC"));
    Add(QString::fromUtf8("Tahoma"), QString::fromUtf8("DejaVu Sans"));
    Add(QString(), jp);
    for (const auto &[key, installed] : substitutes) interfaceFaces.insert(key);
  }
};

FaceTable &faces() {
  static FaceTable t;
  return t;
}

// The installed face for one the program names, and whether the name is one of the system's faces.
QString resolveFace(const QString &face, bool *system = nullptr) {
  std::lock_guard<std::mutex> g(faces().lock);
  auto it = faces().substitutes.find(face.toLower());
  if (system) *system = faces().interfaceFaces.count(face.toLower()) > 0;
  return it == faces().substitutes.end() ? face : it->second;
}

// The text cell: the baseline lies ascent below its top, descent above its bottom. Ink may reach past it
// by inkAbove and inkBelow, which the run's mask keeps.
struct Cell {
  int ascent = 0, descent = 0, inkAbove = 0, inkBelow = 0;
  int height() const { return ascent + descent; }
};

struct Resolved {
  bool ok = false;  // false where no font can be made: before the GUI exists, off the main thread
  QFont font;
  bool vertical = false;  // an @ face
  int escapement = 0;     // tenths of a degree, counter-clockwise
  bool typographic = false;  // an interface face: its cell is the typographic ascent and descent
  Cell cell;
};

int16_t bigEndian16(const QByteArray &table, int at) {
  return static_cast<int16_t>((static_cast<uint8_t>(table[at]) << 8) | static_cast<uint8_t>(table[at + 1]));
}

// Dialogs and palettes are laid out for system faces whose em is their whole cell, while the faces that
// stand in for them add room for accents above and below in their line metrics; their typographic ascent
// and descent give the cell the layouts expect. Page text (asked in proof quality) and installed faces
// keep their line metrics, so a page sets as it always did.
Cell cellOf(const QFont &font, bool typographic) {
  QFontMetrics m(font);
  Cell c{m.ascent(), m.descent(), 0, 0};
  if (!typographic) return c;
  const QRawFont raw = QRawFont::fromFont(font);
  const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
  const qreal em = raw.isValid() ? raw.unitsPerEm() : 0;
  if (os2.size() < 72 || em <= 0) return c;  // no typographic metrics: the line metrics stand
  const int ascender = bigEndian16(os2, 68), descender = -bigEndian16(os2, 70);
  if (ascender <= 0 || descender < 0) return c;
  // The split falls on a whole pixel with the baseline rounded up, so descenders keep their row.
  const qreal scale = font.pixelSize() / em;
  c.ascent = std::max(1, static_cast<int>(std::floor(ascender * scale)));
  c.descent = static_cast<int>(std::ceil((ascender + descender) * scale - 1e-6)) - c.ascent;
  c.inkAbove = std::max(0, m.ascent() - c.ascent);
  c.inkBelow = std::max(0, m.descent() - c.descent);
  return c;
}

Resolved resolve(const LOGFONTA &lf) {
  Resolved r;
  if (!ensureGui()) return r;
  r.ok = true;
  QString face = textOf(lf.lfFaceName, static_cast<int>(strnlen(lf.lfFaceName, LF_FACESIZE)));
  if (face.startsWith(QLatin1Char('@'))) {
    r.vertical = true;
    face = face.mid(1);
  }
  bool system = false;
  r.font = QFont(resolveFace(face, &system));
  r.typographic = system && lf.lfQuality != PROOF_QUALITY;
  r.font.setStyleStrategy(static_cast<QFont::StyleStrategy>(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  r.font.setHintingPreference(QFont::PreferFullHinting);
  r.font.setKerning(false);
  int height = lf.lfHeight;
  if (height == 0) height = -16;
  if (height < 0) {
    r.font.setPixelSize(-height);
  } else {
    // A positive height is the cell: ascent and descent together.
    r.font.setPixelSize(height);
    int cell = cellOf(r.font, r.typographic).height();
    if (cell > 0) r.font.setPixelSize(std::max(1, height * height / cell));
  }
  if (lf.lfWeight > 0) r.font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 100, 900)));
  r.font.setItalic(lf.lfItalic);
  r.font.setUnderline(lf.lfUnderline);
  r.font.setStrikeOut(lf.lfStrikeOut);
  r.escapement = ((lf.lfEscapement % 3600) + 3600) % 3600;
  r.cell = cellOf(r.font, r.typographic);
  return r;
}

// Resolving a face asks the font database; the program draws with few fonts, so they are kept until
// the faces change.
struct FontCache {
  std::mutex lock;
  std::map<std::string, Resolved> fonts;
};

FontCache &fontCache() {
  static FontCache c;
  return c;
}

void forgetFonts() {
  std::lock_guard<std::mutex> g(fontCache().lock);
  fontCache().fonts.clear();
}

Resolved fontOf(DC *dc) {
  Font *f = objectAs<Font>(dc->s.font, ObjKind::Font);
  LOGFONTA lf{};
  if (f) lf = f->lf;
  FontCache &c = fontCache();
  std::string key(reinterpret_cast<const char *>(&lf), sizeof lf);
  {
    std::lock_guard<std::mutex> g(c.lock);
    auto it = c.fonts.find(key);
    if (it != c.fonts.end()) return it->second;
  }
  Resolved r = resolve(lf);
  if (!r.ok) return r;
  std::lock_guard<std::mutex> g(c.lock);
  if (c.fonts.size() > 256) c.fonts.clear();
  c.fonts[key] = r;
  return r;
}

// ---- Drawing a run ----

// Full-width characters stand upright in a vertical face; the rest lie along the line.
bool upright(QChar c) {
  ushort u = c.unicode();
  return (u >= 0x1100 && u <= 0x11FF) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
         (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
         (u >= 0xFFE0 && u <= 0xFFE6) || c.isSurrogate();
}

// The vertical forms of the punctuation that changes shape in vertical text.
QChar verticalForm(QChar c) {
  switch (c.unicode()) {
    case 0x3001: return QChar(0xFE11);
    case 0x3002: return QChar(0xFE12);
    case 0xFF0C: return QChar(0xFE10);
    case 0x30FC: return QChar(0xFE31);  // the long vowel mark becomes a vertical bar
    case 0x2014: return QChar(0xFE31);
    case 0x2026: return QChar(0xFE19);
    case 0xFF08: return QChar(0xFE35);
    case 0xFF09: return QChar(0xFE36);
    case 0x300C: return QChar(0xFE41);
    case 0x300D: return QChar(0xFE42);
    case 0x300E: return QChar(0xFE43);
    case 0x300F: return QChar(0xFE44);
    case 0x3010: return QChar(0xFE3B);
    case 0x3011: return QChar(0xFE3C);
    case 0xFF5B: return QChar(0xFE37);
    case 0xFF5D: return QChar(0xFE38);
  }
  return c;
}

int runAdvance(const Resolved &r, const QString &s) { return QFontMetrics(r.font).horizontalAdvance(s); }

// The run as ink on a horizontal baseline: a mask whose cell starts cell.inkAbove rows down.
QImage runMask(const Resolved &r, const QString &s, int advance) {
  QFontMetrics m(r.font);
  int slack = m.maxWidth();  // italic overhang and glyphs that reach past their advance
  const int height = r.cell.height(), above = r.cell.inkAbove, baseline = above + r.cell.ascent;
  QImage img(std::max(1, advance + 2 * slack), std::max(1, above + height + r.cell.inkBelow), QImage::Format_RGB32);
  img.fill(0xFFFFFFFF);
  QPainter p(&img);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setFont(r.font);
  p.setPen(QColor(0, 0, 0));
  if (!r.vertical) {
    p.drawText(QPointF(slack, baseline), s);
  } else {
    int x = slack;
    for (int i = 0; i < s.size(); ++i) {
      QString unit = s.mid(i, s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1);
      if (unit.size() == 2) ++i;
      int w = m.horizontalAdvance(unit);
      if (upright(unit[0])) {
        // Turned against the line's own turn, so it stands upright when the line runs down the page.
        QString glyph = unit.size() == 1 ? QString(verticalForm(unit[0])) : unit;
        if (!QFontMetrics(r.font).inFont(glyph[0])) glyph = unit;
        p.save();
        p.translate(x + w / 2.0, above + height / 2.0);
        p.rotate(-90);
        p.drawText(QPointF(-m.horizontalAdvance(glyph) / 2.0, r.cell.ascent - height / 2.0), glyph);
        p.restore();
      } else {
        p.drawText(QPointF(x, baseline), unit);
      }
      x += w;
    }
  }
  p.end();
  return img;
}

// Where mask pixel (mx, my) of a run whose cell's top-left corner is at (cx, cy) lands in device
// coordinates, turned counter-clockwise about the reference point (rx, ry) by the escapement.
struct RunPlace {
  int cx, cy, rx, ry, slack, above, rows, quarter;
  RunPlace(const Resolved &r, const QImage &mask, int advance, int cx, int cy, int rx, int ry)
      : cx(cx), cy(cy), rx(rx), ry(ry), slack((mask.width() - advance) / 2), above(r.cell.inkAbove),
        rows(r.cell.height()), quarter(((r.escapement + 450) / 900) % 4) {}
  void operator()(int mx, int my, int &dx, int &dy) const {
    const int ox = cx + mx - slack - rx, oy = cy + my - above - ry;
    switch (quarter) {
      case 0: dx = ox, dy = oy; break;
      case 1: dx = oy, dy = -ox - 1; break;
      case 2: dx = -ox - 1, dy = -oy - 1; break;
      default: dx = -oy - 1, dy = ox; break;
    }
    dx += rx;
    dy += ry;
  }
  // Every device pixel the mask can reach: the turn is a quarter, so its corners bound it.
  QRect area(const QImage &mask) const {
    QRect out;
    for (int my : {0, mask.height() - 1})
      for (int mx : {0, mask.width() - 1}) {
        int dx, dy;
        (*this)(mx, my, dx, dy);
        out |= QRect(dx, dy, 1, 1);
      }
    return out;
  }
};

// Writes the ink of the run's mask, placed by at.
void drawRun(DC *dc, Target &t, const QImage &mask, const RunPlace &at, int advance, bool opaque,
             const QRect *clipTo) {
  const int slack = at.slack;
  const uint32_t text = toPixel(dc->s.text) | t.alpha, bk = toPixel(dc->s.bk) | t.alpha;
  auto inClip = [&](int x, int y) {
    if (clipTo && !clipTo->contains(x, y)) return false;
    for (const QRect &c : t.clip)
      if (c.contains(x, y)) return true;
    return false;
  };
  for (int my = 0; my < mask.height(); ++my) {
    const uint32_t *row = reinterpret_cast<const uint32_t *>(mask.constScanLine(my));
    for (int mx = 0; mx < mask.width(); ++mx) {
      bool ink = (row[mx] & 0xFFFFFF) != 0xFFFFFF;
      bool cellPixel = mx >= slack && mx < slack + advance && my >= at.above && my < at.above + at.rows;
      if (!ink && !(opaque && cellPixel)) continue;
      int dx, dy;
      at(mx, my, dx, dy);
      if (!inClip(dx, dy)) continue;
      *t.at(dx, dy) = ink ? text : bk;
      t.touched |= QRect(dx, dy, 1, 1);
    }
  }
}

BOOL textOut(HDC h, int x, int y, UINT options, LPCRECT rect, const QString &s, const INT *dx) {
  DC *dc = findDC(h);
  if (!dc) return FALSE;
  if (dx) notBuilt("ExtTextOutA with character spacing");
  const POINT vp = dc->s.viewportOrg;
  QRect devRect;
  if (rect) devRect = QRect(rect->left + vp.x, rect->top + vp.y, rect->right - rect->left, rect->bottom - rect->top);
  const bool fill = rect && (options & ETO_OPAQUE);
  // The run is laid out first, so that only what it and the filled rectangle can touch is made ready.
  Resolved r;
  bool fontOk = true;
  int advance = 0, height = 0, along = 0, across = 0, ascent = 0;
  const UINT align = dc->s.textAlign;
  QImage mask;
  std::optional<RunPlace> place;
  QRect within = fill ? devRect : QRect();
  if (!s.isEmpty()) {
    r = fontOf(dc);
    fontOk = r.ok;
    if (fontOk) {
      advance = runAdvance(r, s);
      ascent = r.cell.ascent;
      height = r.cell.height();
      if (align & TA_UPDATECP) {
        x = dc->s.pos.x;
        y = dc->s.pos.y;
      }
      // Where the cell starts along the line and across it, from the reference point.
      along = (align & TA_CENTER) == TA_CENTER ? -advance / 2 : (align & TA_RIGHT) ? -advance : 0;
      across = (align & TA_BASELINE) == TA_BASELINE ? -ascent : (align & TA_BOTTOM) ? -height : 0;
      if (!dc->path.open) {
        mask = runMask(r, s, advance);
        const int rx = x + vp.x, ry = y + vp.y;
        place.emplace(r, mask, advance, rx + along, ry + across, rx, ry);
        within |= place->area(mask);
      }
    }
  }
  if (effectiveClip(dc).isEmpty()) return TRUE;
  Target t;
  if (!beginTarget(dc, t, place ? &within : fill && s.isEmpty() ? &devRect : nullptr)) {
    // Nothing of it lands on the device, but the current position still moves on.
    if (place && (align & TA_UPDATECP)) dc->s.pos.x += (align & TA_RIGHT) ? -advance : advance;
    return TRUE;
  }
  if (fill) {
    Paint p;
    p.colour = toPixel(dc->s.bk);
    for (int yy = devRect.top(); yy <= devRect.bottom(); ++yy) fillSpan(t, yy, devRect.left(), devRect.right() + 1, p, R2_COPYPEN);
  }
  if (!s.isEmpty()) {
    if (!fontOk) {
      endTarget(t);
      return FALSE;
    }
    if (dc->path.open) {
      // Inside a path the glyphs' outlines become its figures, in logical coordinates, and nothing is drawn.
      QPainterPath glyphs;
      glyphs.addText(QPointF(x + along, y + across + ascent), r.font, s);
      for (const QPolygonF &poly : glyphs.toSubpathPolygons()) {
        std::vector<POINT> figure;
        for (const QPointF &pt : poly) figure.push_back(POINT{qRound(pt.x()), qRound(pt.y())});
        if (figure.size() < 3) continue;
        dc->path.figures.push_back(std::move(figure));
        dc->path.closed.push_back(true);
      }
      endTarget(t);
      return TRUE;
    }
    bool opaque = dc->s.bkMode == OPAQUE && !fill;
    drawRun(dc, t, mask, *place, advance, opaque, (rect && (options & ETO_CLIPPED)) ? &devRect : nullptr);
    if (align & TA_UPDATECP) dc->s.pos.x += (align & TA_RIGHT) ? -advance : advance;
  }
  endTarget(t);
  return TRUE;
}

BOOL extent(HDC h, const QString &s, LPSIZE size) {
  DC *dc = findDC(h);
  if (!dc || !size) return FALSE;
  Resolved r = fontOf(dc);
  if (!r.ok) {
    *size = SIZE{0, 0};
    return FALSE;
  }
  size->cx = runAdvance(r, s);
  size->cy = r.cell.height();
  return TRUE;
}

// ---- DrawTextA/W ----

QString stripPrefix(const QString &s, UINT format) {
  if (format & DT_NOPREFIX) return s;
  QString out;
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] == QLatin1Char('&') && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

QString elide(const Resolved &r, const QString &s, int width, UINT format) {
  QFontMetrics m(r.font);
  if (m.horizontalAdvance(s) <= width) return s;
  const QString dots = QStringLiteral("...");
  if (format & DT_PATH_ELLIPSIS) {
    // The last path component stays whole; the folders before it give way.
    int cut = std::max(s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\')));
    if (cut > 0) {
      QString tail = s.mid(cut), head = s.left(cut);
      while (!head.isEmpty() && m.horizontalAdvance(head + dots + tail) > width) head.chop(1);
      if (!head.isEmpty()) return head + dots + tail;
      QString t = dots + tail;
      if (m.horizontalAdvance(t) <= width) return t;
    }
  }
  QString head = s;
  while (!head.isEmpty() && m.horizontalAdvance(head + dots) > width) head.chop(1);
  return head + dots;
}

std::vector<QString> breakLines(const Resolved &r, const QString &s, int width, UINT format) {
  std::vector<QString> lines;
  QStringList paragraphs;
  if (format & DT_SINGLELINE) {
    QString one = s;
    one.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    paragraphs << one;
  } else {
    QString t = s;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    paragraphs = t.split(QLatin1Char('\n'));
  }
  QFontMetrics m(r.font);
  for (const QString &p : paragraphs) {
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE) || m.horizontalAdvance(p) <= width) {
      lines.push_back(p);
      continue;
    }
    // Break after the last space that fits, or inside a word too long for the line.
    QString rest = p;
    while (!rest.isEmpty()) {
      int fit = 0, lastSpace = -1;
      while (fit < rest.size() && m.horizontalAdvance(rest.left(fit + 1)) <= width) {
        if (rest[fit] == QLatin1Char(' ')) lastSpace = fit;
        ++fit;
      }
      if (fit == rest.size()) {
        lines.push_back(rest);
        break;
      }
      // A space at the end of a line takes no room, so a line measured for a rectangle fits it again.
      if (rest[fit] == QLatin1Char(' ')) lastSpace = fit;
      int cut = lastSpace > 0 ? lastSpace : std::max(fit, 1);
      lines.push_back(rest.left(cut));
      rest = rest.mid(cut);
      while (rest.startsWith(QLatin1Char(' '))) rest.remove(0, 1);
    }
  }
  return lines;
}

int drawText(HDC h, QString s, LPRECT rect, UINT format) {
  DC *dc = findDC(h);
  if (!dc || !rect) return 0;
  Resolved r = fontOf(dc);
  if (!r.ok) return 0;
  QFontMetrics m(r.font);
  const int lineHeight = r.cell.height();
  if (format & DT_EXPANDTABS) s.replace(QLatin1Char('\t'), QString(8, QLatin1Char(' ')));
  s = stripPrefix(s, format);
  const int width = rect->right - rect->left;
  std::vector<QString> lines = breakLines(r, s, width, format);
  if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS))
    for (QString &l : lines) l = elide(r, l, width, format);
  int widest = 0;
  for (const QString &l : lines) widest = std::max(widest, m.horizontalAdvance(l));
  const int total = lineHeight * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    rect->right = rect->left + (((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) ? std::max(widest, 0) : widest);
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && widest < width) rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }
  int top = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (format & DT_BOTTOM)
      top = rect->bottom - lineHeight;
  }
  const POINT vp = dc->s.viewportOrg;
  // A system face's ink may reach past its cell, and a rectangle laid out for the cell does not cut it.
  QRect clip(rect->left + vp.x, rect->top + vp.y - r.cell.inkAbove, width,
             rect->bottom - rect->top + r.cell.inkAbove + r.cell.inkBelow);
  Target t;
  if (!beginTarget(dc, t, (format & DT_NOCLIP) ? nullptr : &clip)) return total;
  Resolved flat = r;
  flat.escapement = 0;
  int y = top;
  for (const QString &l : lines) {
    int w = m.horizontalAdvance(l);
    int x = (format & DT_CENTER) ? rect->left + (width - w) / 2 : (format & DT_RIGHT) ? rect->right - w : rect->left;
    const QImage mask = runMask(flat, l, w);
    drawRun(dc, t, mask, RunPlace(flat, mask, w, x + vp.x, y + vp.y, x + vp.x, y + vp.y), w, dc->s.bkMode == OPAQUE,
            (format & DT_NOCLIP) ? nullptr : &clip);
    y += lineHeight;
  }
  endTarget(t);
  return (format & (DT_VCENTER | DT_BOTTOM)) && (format & DT_SINGLELINE) ? top - rect->top + lineHeight : total;
}

}  // namespace

}  // namespace qvw

using namespace qvw;

const char *winDriverAddFont(const char *path) {
  ensureGui();
  static std::string family;
  int id = QFontDatabase::addApplicationFont(QString::fromUtf8(path));
  if (id < 0) return nullptr;
  QStringList fams = QFontDatabase::applicationFontFamilies(id);
  if (fams.isEmpty()) return nullptr;
  family = fams.front().toStdString();
  forgetFonts();
  return family.c_str();
}

std::vector<std::pair<std::string, std::string>> qvw::substitutedFaces() {
  std::vector<std::pair<std::string, std::string>> out;
  std::lock_guard<std::mutex> g(faces().lock);
  for (const auto &[key, face] : faces().names) out.emplace_back(face.toStdString(), faces().substitutes[key].toStdString());
  return out;
}

void winDriverSubstituteFace(const char *face, const char *installed) {
  {
    std::lock_guard<std::mutex> g(faces().lock);
    faces().Add(QString::fromUtf8(face), QString::fromUtf8(installed));
  }
  forgetFonts();
}

HFONT CreateFontIndirectA(const LOGFONTA *lf) {
  if (!lf) {
    setLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto f = std::make_unique<Font>();
  f->lf = *lf;
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return addObject(std::move(f));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

BOOL TextOutA(HDC h, int x, int y, LPCSTR text, int length) { return textOut(h, x, y, 0, nullptr, textOf(text, length), nullptr); }
BOOL TextOutW(HDC h, int x, int y, LPCWSTR text, int length) { return textOut(h, x, y, 0, nullptr, textOf(text, length), nullptr); }

BOOL ExtTextOutA(HDC h, int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT length, const INT *dx) {
  return textOut(h, x, y, options, rect, textOf(text, text ? static_cast<int>(length) : 0), dx);
}

BOOL ExtTextOutW(HDC h, int x, int y, UINT options, LPCRECT rect, LPCWSTR text, UINT length, const INT *dx) {
  return textOut(h, x, y, options, rect, textOf(text, text ? static_cast<int>(length) : 0), dx);
}

BOOL GetTextExtentPoint32A(HDC h, LPCSTR text, int length, LPSIZE size) { return extent(h, textOf(text, length), size); }
BOOL GetTextExtentPoint32W(HDC h, LPCWSTR text, int length, LPSIZE size) { return extent(h, textOf(text, length), size); }

BOOL GetTextMetricsA(HDC h, TEXTMETRICA *tm) {
  DC *dc = findDC(h);
  if (!dc || !tm) return FALSE;
  Resolved r = fontOf(dc);
  if (!r.ok) return FALSE;
  QFontMetrics m(r.font);
  *tm = TEXTMETRICA{};
  tm->tmHeight = r.cell.height();
  tm->tmAscent = r.cell.ascent;
  tm->tmDescent = r.cell.descent;
  tm->tmInternalLeading = std::max(0, tm->tmHeight - r.font.pixelSize());
  tm->tmExternalLeading = std::max(0, m.leading());
  tm->tmAveCharWidth = m.averageCharWidth();
  tm->tmMaxCharWidth = m.maxWidth();
  tm->tmWeight = r.font.weight();
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = winDriverDpi();
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFC;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = r.font.italic();
  tm->tmUnderlined = r.font.underline();
  tm->tmStruckOut = r.font.strikeOut();
  tm->tmCharSet = static_cast<BYTE>(GetTextCharset(h));
  return TRUE;
}

BOOL GetCharABCWidthsA(HDC h, UINT first, UINT last, ABC *widths) {
  DC *dc = findDC(h);
  if (!dc || !widths || last < first) {
    setLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Resolved r = fontOf(dc);
  if (!r.ok) return FALSE;
  QFontMetrics m(r.font);
  for (UINT code = first; code <= last; ++code) {
    char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    QString s = code > 0xFF ? textOf(bytes, 2) : textOf(bytes + 1, 1);
    int advance = runAdvance(r, s);
    QRect ink = s.size() == 1 ? m.boundingRect(s[0]) : m.boundingRect(s);
    ABC &w = widths[code - first];
    if (ink.width() <= 0 || s.trimmed().isEmpty()) {
      w = ABC{0, static_cast<UINT>(std::max(advance, 0)), 0};  // a blank has no ink to place
    } else {
      w.abcA = ink.left();
      w.abcB = static_cast<UINT>(ink.width());
      w.abcC = advance - ink.left() - ink.width();
    }
  }
  return TRUE;
}

int GetTextCharset(HDC h) {
  DC *dc = findDC(h);
  if (!dc) return DEFAULT_CHARSET;
  Font *f = objectAs<Font>(dc->s.font, ObjKind::Font);
  // The system's own code page is CP932, so a font that asks for the default gets Shift-JIS.
  if (!f || f->lf.lfCharSet == DEFAULT_CHARSET) return SHIFTJIS_CHARSET;
  return f->lf.lfCharSet;
}

int GetTextFaceA(HDC h, int size, LPSTR face) {
  DC *dc = findDC(h);
  Font *f = dc ? objectAs<Font>(dc->s.font, ObjKind::Font) : nullptr;
  if (!f) return 0;
  int n = static_cast<int>(strnlen(f->lf.lfFaceName, LF_FACESIZE));
  if (!face) return n + 1;
  n = std::min(n, size - 1);
  if (n < 0) return 0;
  std::memcpy(face, f->lf.lfFaceName, static_cast<size_t>(n));
  face[n] = 0;
  return n;
}

int DrawTextA(HDC h, LPCSTR text, int length, LPRECT rect, UINT format) { return drawText(h, textOf(text, length), rect, format); }
int DrawTextW(HDC h, LPCWSTR text, int length, LPRECT rect, UINT format) { return drawText(h, textOf(text, length), rect, format); }
