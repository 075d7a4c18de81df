/*
 * Builds lists of tones, balloons and frame layouts in code, then turns the entries into objects
 * and saves them below a settings folder. Tones are filled in from their parameters and saved
 * directly as files. Balloons and frame layouts are drawn as layers on a temporary page, saved to
 * a scratch folder and registered from there as materials. The lists are built once, on first use,
 * and are shared by the writers and the tests, so an entry's fields decide both what is written
 * and what is expected back. Virtual memory has to be created before the writers run, because the
 * images take their storage from it.
 */
#include "app/materials/factorymaterials.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/dialogs/simpletonedlg.h"
#include "app/materials/materialfolderinfo.h"
#include "app/materials/tonefolder.h"
#include "app/shell/userenvironment.h"
#include "common/base/ucerror.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/length/uclength.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvframelinelayer.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextframev4layer.h"
#include "core/tones/qvtone.h"
#include "platform/ulw/ulfile.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The balloon size below is given in pixels and does not follow this value: 40 mm * 600 / 25.4 =
// 944.9, hence 945. The gutters are lengths and are converted with it where they are used.
constexpr double kMaterialResolution = MATERIAL_DEFAULT_RESOLUTION;
// Ruler and layer pixels of the balloons: a 40 x 30 mm balloon at 600 dpi.
constexpr double kBalloonWidth = 945, kBalloonHeight = 709;
// Gutters of the frame-line layouts, millimetres: between rows and between panels of a row.
constexpr double kRowGap = 5.0, kColumnGap = 2.5;
// Side in pixels of the square pattern tiles. The brick picture repeats every 32 pixels both ways,
// so two repeats fill a tile.
constexpr int kPatternSide = 64;

// "ideographic" keywords are written in the program's own encoding.
constexpr const char *kBalloonWord = "balloon \x83\x74\x83\x4C\x83\x5F\x83\x56";  // balloon, "fukidashi"
// The ASCII words stand before the escapes on purpose: a hex escape runs on over any hex digit
// that follows it, so a letter such as "a" directly behind one would be swallowed.
constexpr const char *kFrameWord = "frame panel \x83\x52\x83\x7D\x8A\x84\x82\xE8";  // frame, "koma-wari"

// std::filesystem needs the platform's form of a name, while UCFilePath holds the program's own. A
// name that cannot be converted raises an error, so no caller goes on with an empty path.
std::string Native(const UCFilePath &path) {
  std::string native;
  if (!ulPathToNative(static_cast<const char *>(path), native)) ucThrowError(UC_ERR_FILE_FORMAT);
  return native;
}

// Works on a copy, so the folder passed in can be reused for the next child.
UCFilePath Child(const UCFilePath &folder, const std::string &name) {
  UCFilePath out(folder);
  out.CatSubPath(name.c_str());
  return out;
}

// The folder as it stands, emptied, so that a run never leaves an earlier run's entries behind.
void MakeEmpty(const UCFilePath &folder) {
  // Removing a folder that does not exist is no error, so a first run passes through here too.
  // Everything below the folder goes, whoever put it there, so pass only folders that belong
  // wholly to the set.
  const std::filesystem::path native(Native(folder));
  std::filesystem::remove_all(native);
  std::filesystem::create_directories(native);
}

// One decimal is part of the folder and file names: 30 gives "30.0" and 42.5 gives "42.5". Two
// line counts that differ only in the second decimal would end up under the same name.
std::string Line(double line) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", line);
  return text;
}

// Entries of one folder must stay next to each other, because WriteFactoryTones empties a folder
// whenever the folder name changes from one entry to the next. A folder that came up again later
// would lose the tones already written to it.
std::vector<FACTORYTONE> BuildTones() {
  std::vector<FACTORYTONE> out;
  auto add = [&](FACTORYTONE t) { out.push_back(std::move(t)); };
  char file[32];
  for (double line : TONE_LINE_PRESETS)
    for (int density = 5; density <= 90; density += 5) {
      // Two digits keep the files in order of density when sorted by name: "05.tne" comes before
      // "10.tne". The buffer is reused, which works because the entry takes a copy as std::string.
      std::snprintf(file, sizeof file, "%02d.tne", density);
      add({"Dot " + Line(line), file, QVTone::TONE_HALFTONE, 1, line, density, 45});
    }
  for (double line : {30.0, 42.5, 60.0})
    for (int angle : {0, 90})
      for (int density : {10, 20, 30, 50}) {
        // Line count, angle and density all go into the name since these tones share one folder:
        // 42.5 lines at 90 degrees and 10 percent give "42.5_90_10.tne".
        std::snprintf(file, sizeof file, "%s_%02d_%02d.tne", Line(line).c_str(), angle, density);
        add({"Line", file, QVTone::TONE_HALFTONE, 4, line, density, angle});
      }
  for (double line : {42.5, 60.0})
    for (int density : {10, 20, 30, 50}) {
      std::snprintf(file, sizeof file, "%s_%02d.tne", Line(line).c_str(), density);
      add({"Cross", file, QVTone::TONE_HALFTONE, 5, line, density, 45});
    }
  for (double line : {42.5, 60.0})
    for (double run : {3.0, 5.0, 10.0}) {
      // The run is cut to whole centimetres for the name, so 3.0 gives "42.5_03cm.tne". Runs of
      // 3.0 and 3.5 would collide.
      std::snprintf(file, sizeof file, "%s_%02dcm.tne", Line(line).c_str(), static_cast<int>(run));
      FACTORYTONE t{"Gradation", file, QVTone::TONE_GRADATION, 1, line, 0, 45};
      t.repeatSize = run;
      add(t);
    }
  for (int size : {100, 200})
    for (int density : {10, 20, 30, 50}) {
      std::snprintf(file, sizeof file, "%03d_%02d.tne", size, density);
      FACTORYTONE t{"Sand", file, QVTone::TONE_HALFTONE, QVTone::SCREENING_NOISE, 60.0, density, 45};
      // Set by name after the braces, which fill the fields in order up to the angle and leave the
      // rest at their defaults.
      t.noiseSize = size;
      add(t);
    }
  const char *patterns[] = {"check.tne", "brick.tne", "grid.tne", "stripe.tne"};
  for (int i = 0; i < 4; ++i) {
    FACTORYTONE t{"Pattern", patterns[i], QVTone::TONE_PATTERN, 1, 60.0, 0, 0};
    // Pictures count from 1, in the order of the file names above; PatternInk and the names in
    // MakeFactoryTone depend on the same order.
    t.pattern = i + 1;
    add(t);
  }
  return out;
}

// Ink of the pattern pictures at tile pixel (x, y).
bool PatternInk(int pattern, int x, int y) {
  switch (pattern) {
    case 1: return ((x / 16) + (y / 16)) % 2 == 0;
    case 2: {
      // Odd rows are shifted by half a brick. In row 0 the upright joints start at x = 0 and 32,
      // in row 1 at x = 16 and 48, since (16 + 16) % 32 = 0. The flat joint is the top two pixels
      // of each row.
      const int row = y / 16, shift = row % 2 ? 16 : 0;
      return y % 16 < 2 || (x + shift) % 32 < 2;
    }
    case 3: return x % 24 < 2 || y % 24 < 2;
    // x + y is constant along a diagonal, so this gives slanted stripes three pixels wide across,
    // repeating every 16.
    default: return (x + y) % 16 < 3;
  }
}

// The caller owns the image and has to free it with UCVOffscreen::DeleteOffscreen or hand it on.
UCVOffscreen *NewOneBit(int side) {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(1);
  image->Create(ucGetVirtualMemory(), side, side, kMaterialResolution);
  return image;
}

// Ink and a mask that lets through only the ink, so the paper of the pattern hides nothing.
void MakePattern(int pattern, QVTone &tone) {
  // The holders free both images if something raises before the tone has taken them over.
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(NewOneBit(kPatternSide), UCVOffscreen::DeleteOffscreen);
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> mask(NewOneBit(kPatternSide), UCVOffscreen::DeleteOffscreen);
  {
    // The inner block ends the locks before the images are handed to the tone below.
    UCVOffscreenAutoLock a(image.get(), 1), b(mask.get(), 1);
    for (int y = 0; y < kPatternSide; ++y)
      for (int x = 0; x < kPatternSide; ++x) {
        const unsigned char bit = PatternInk(pattern, x, y) ? UCVOffscreen::cbNotTransmit1Bit : UCVOffscreen::cbTransmit1Bit;
        image->MoveCursor(x, y);
        image->Set1BitColor(bit);
        mask->MoveCursor(x, y);
        mask->Set1BitColor(bit);
      }
  }
  // release() gives up both images here, so from this point the tone has them and the holders free
  // nothing.
  tone.SetPatternOffscreen(image.release(), mask.release());
  tone.SetImageResolution(kMaterialResolution);
}

// The page gives a layer its size and resolution while it is drawn and saved. It must outlive any
// layer made on it.
std::unique_ptr<QVPageDocument> A4Page() {
  auto page = std::make_unique<QVPageDocument>();
  QVPageInfo info;
  info.SetBaseResolution(kMaterialResolution);
  info.SetPaperType(1, 0);
  page->CreateNewPage(info, 0);
  return page;
}

// A closed curve through the points (layer pixels); a point given twice makes a corner.
void AddOutline(QVTextFrameV4Layer &frame, const std::vector<UCPointD> &points) {
  std::unique_ptr<QVRulerObject> outline(QVRuler::CreateRulerObject(1));
  if (!outline) ucThrowError(8);
  // Callers work out their points from the page's centre, so each one is converted to layer
  // coordinates before it becomes a vertex.
  for (const UCPointD &p : points) outline->AddVertex(frame.QVRulerFunction::PageToLayer(p));
  outline->SetClosed(1);
  // The unit 2 is the same one the millimetre gutters are built with, so the line is 0.5 mm wide.
  outline->SetLineWidth(UCLength(0.5, 2, kMaterialResolution));
  outline->SetDrawMode(3);
  // The frame takes the outline over. All settings have to be made before this line, as release()
  // leaves the holder empty.
  frame.AddRulerObject2(outline.release());
}

// Points at equal steps of the angle, each given once so the curve stays smooth. With 8 points, i
// = 0 gives (cx + rx, cy) and i = 2 gives (cx, cy + ry).
std::vector<UCPointD> Ellipse(double cx, double cy, double rx, double ry, int points) {
  std::vector<UCPointD> out;
  for (int i = 0; i < points; ++i) {
    const double a = 2 * kPi * i / points;
    out.emplace_back(cx + rx * std::cos(a), cy + ry * std::sin(a));
  }
  return out;
}

// Round bumps between cusps around an ellipse.
std::vector<UCPointD> Cloud(double cx, double cy, double rx, double ry, int bumps) {
  std::vector<UCPointD> out;
  for (int i = 0; i < bumps; ++i) {
    // The cusp lies at the start of the step and the top of the bump half a step on. With 12 bumps
    // that is 0 and 15 degrees, then 30 and 45. The cusp is pushed twice to make a corner, the top
    // once to stay round.
    const double a = 2 * kPi * i / bumps, m = 2 * kPi * (i + 0.5) / bumps;
    const UCPointD cusp(cx + rx * 0.9 * std::cos(a), cy + ry * 0.9 * std::sin(a));
    out.push_back(cusp);
    out.push_back(cusp);
    out.emplace_back(cx + rx * 1.05 * std::cos(m), cy + ry * 1.05 * std::sin(m));
  }
  return out;
}

// Spikes of uneven length, each point a corner.
std::vector<UCPointD> Flash(double cx, double cy, double rx, double ry, int spikes) {
  std::vector<UCPointD> out;
  for (int i = 0; i < 2 * spikes; ++i) {
    const double a = kPi * i / spikes;
    // Odd points are the notches at 0.7 of the radius; even ones are tips that alternate between
    // 1.15 and 1.0. From i = 0 the factors run 1.15, 0.7, 1.0, 0.7, 1.15. The number of spikes
    // should be even, or two long tips meet where the outline closes.
    const double r = i % 2 ? 0.7 : (i % 4 ? 1.0 : 1.15);
    const UCPointD p(cx + rx * r * std::cos(a), cy + ry * r * std::sin(a));
    out.push_back(p);
    out.push_back(p);
  }
  return out;
}

void AddBalloonShape(QVTextFrameV4Layer &frame, int shape, double cx, double cy) {
  const double rx = kBalloonWidth / 2, ry = kBalloonHeight / 2;
  switch (shape) {
    // The height's radius is used both ways, which makes a circle 709 pixels across.
    case FACTORY_BALLOON_ROUND: AddOutline(frame, Ellipse(cx, cy, ry, ry, 8)); break;
    case FACTORY_BALLOON_OVAL: AddOutline(frame, Ellipse(cx, cy, rx, ry, 8)); break;
    case FACTORY_BALLOON_RECTANGLE: {
      const double l = cx - rx, t = cy - ry, r = cx + rx, b = cy + ry;
      // Four corners, each given twice so the sides stay straight.
      AddOutline(frame, {{l, t}, {l, t}, {l, b}, {l, b}, {r, b}, {r, b}, {r, t}, {r, t}});
      break;
    }
    case FACTORY_BALLOON_CLOUD: AddOutline(frame, Cloud(cx, cy, rx, ry, 12)); break;
    case FACTORY_BALLOON_FLASH: AddOutline(frame, Flash(cx, cy, rx, ry, 16)); break;
    case FACTORY_BALLOON_THOUGHT:
      AddOutline(frame, Cloud(cx, cy, rx, ry, 10));
      // Two small bubbles trail off to the lower left, the second further out and smaller. They
      // are outlines of their own, so a thought balloon has three closed outlines where the other
      // shapes have one.
      AddOutline(frame, Ellipse(cx - rx * 0.75, cy + ry * 1.35, rx * 0.16, ry * 0.14, 8));
      AddOutline(frame, Ellipse(cx - rx * 0.95, cy + ry * 1.7, rx * 0.09, ry * 0.08, 8));
      break;
    default: ucThrowError(UC_ERR_FILE_FORMAT);
  }
}

// Panels of a layout as rows of panel counts: two to six panels down the page.
std::vector<int> LayoutRows(int panels) {
  // The numbers of a row list add up to the panel count: 5 gives {1, 2, 2}. Any count not named
  // here gets the six-panel layout.
  switch (panels) {
    case 2: return {1, 1};
    case 3: return {1, 1, 1};
    case 4: return {1, 2, 1};
    case 5: return {1, 2, 2};
    default: return {2, 2, 2};
  }
}

void AddPanels(QVFrameLineLayer &frame, int panels) {
  // The page's inner frame, made as the first panel and replaced by the layout inside it.
  QVRulerObject *base = frame.GetRulerObject(0);
  // Starts inside out, so the first vertex sets all four sides and no special case is needed for
  // it.
  UCRectD box(1e9, 1e9, -1e9, -1e9);
  for (int i = 0; i < base->GetVertexCount(); ++i) {
    const UCPointD p = frame.GetRuler()->RulerToPageD(base->GetVertex(i).point);
    box.left = std::min(box.left, p.x), box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x), box.bottom = std::max(box.bottom, p.y);
  }
  // The frame is deleted only now that its box has been measured; base must not be used after
  // this.
  frame.DeleteRulerObject(base);
  const double rowGap = UCLength(kRowGap, 2, kMaterialResolution).GetAsPixel(kMaterialResolution);
  const double columnGap = UCLength(kColumnGap, 2, kMaterialResolution).GetAsPixel(kMaterialResolution);
  const std::vector<int> rows = LayoutRows(panels);
  // The gaps are taken off first and the rest is shared out. A box 320 high with gaps of 10 and
  // three rows gives (320 - 20) / 3 = 100, with tops at 0, 110 and 220, so the last row ends
  // exactly at the bottom.
  const double rowHeight = (box.bottom - box.top - rowGap * (rows.size() - 1)) / rows.size();
  for (size_t r = 0; r < rows.size(); ++r) {
    const double top = box.top + r * (rowHeight + rowGap);
    const double width = (box.right - box.left - columnGap * (rows[r] - 1)) / rows[r];
    // Read from the right, as the page is.
    for (int c = 0; c < rows[r]; ++c) {
      // For a box from 0 to 210, a gap of 10 and two panels, the width is 100: the first panel
      // runs from 110 to 210, the second from 0 to 100. Panel order therefore follows reading
      // order.
      const double right = box.right - c * (width + columnGap);
      frame.AddFramePanel(right - width, top, right, top + rowHeight, kMaterialResolution);
    }
  }
}

// Panels a page wide are thinner than a pixel of an icon: the icon draws their outlines itself.
UCVOffscreen *PanelIcon(QVFrameLineLayer &frame, const QVPageDocument &page) {
  constexpr int kSide = 58;
  const double w = page.GetWidth().GetAsPixel(kMaterialResolution), h = page.GetHeight().GetAsPixel(kMaterialResolution);
  // The longer side of the page is fitted into 56 of the 58 pixels, which leaves a margin of one
  // pixel at each end. An A4 page at 600 dpi is about 4961 by 7016 pixels, so it shrinks to about
  // 40 by 56 and is centred with left near 9 and top at 1.
  const double scale = (kSide - 2) / std::max(w, h);
  const double left = (kSide - w * scale) / 2, top = (kSide - h * scale) / 2;
  UCVOffscreen *icon = UCVOffscreen::CreateOffscreen(24);
  icon->Create(ucGetVirtualMemory(), kSide, kSide, 72);
  // The ground is filled first, since the loop below paints nothing but edges.
  icon->RectFill(UCRect(0, 0, kSide, kSide), 0, 0xFFFFFFFFu);
  for (int i = 0; i < frame.GetRulerCount(); ++i) {
    QVRulerObject *panel = frame.GetRulerObject(i);
    UCRectD box(1e9, 1e9, -1e9, -1e9);
    for (int v = 0; v < panel->GetVertexCount(); ++v) {
      const UCPointD p = frame.GetRuler()->RulerToPageD(panel->GetVertex(v).point);
      box.left = std::min(box.left, p.x), box.top = std::min(box.top, p.y);
      box.right = std::max(box.right, p.x), box.bottom = std::max(box.bottom, p.y);
    }
    // Corners are rounded to whole pixels before the edges are built, so the four edges of a panel
    // meet at the same corners.
    const int l = int(std::lround(left + box.left * scale)), t = int(std::lround(top + box.top * scale));
    const int r = int(std::lround(left + box.right * scale)), b = int(std::lround(top + box.bottom * scale));
    for (const UCRect &edge : {UCRect(l, t, r + 1, t + 1), UCRect(l, b, r + 1, b + 1), UCRect(l, t, l + 1, b + 1),
                               UCRect(r, t, r + 1, b + 1)})
      icon->RectFill(edge, 0, 0xFF000000u);
  }
  // The caller owns the icon and frees it with UCVOffscreen::DeleteOffscreen.
  return icon;
}

// The layer saved in a scratch folder of the target and registered from there as a material named
// name, with its keywords and, when given, its own icon.
void RegisterLayer(const UCFilePath &target, QVLayer &layer, const FACTORYMATERIAL &entry, UCVOffscreen *icon = nullptr) {
  // The scratch folder lies inside the target, so it must be gone again before anything lists the
  // target as a folder of materials.
  const UCFilePath scratch = Child(target, "_factory");
  MakeEmpty(scratch);
  // Clears the scratch folder on every way out, also when one of the steps below raises. The
  // error_code form is used because an exception leaving a destructor during unwinding would end
  // the program.
  struct Remove {
    std::string path;
    ~Remove() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } remove{Native(scratch)};
  UCString extension;
  layer.GetExtension(extension);
  UCFilePath file = Child(scratch, entry.folder + "." + extension.GetStr());
  if (!layer.OnSaveDocument(&file)) ucThrowError(UC_ERR_FILE_FORMAT);
  MATERIALFOLDERINFO info;
  // Registering comes before the icon, because the material's own folder is asked of info
  // afterwards.
  if (info.Register(target, file, entry.name.c_str()) != MATERIAL_REGISTERED) ucThrowError(UC_ERR_FILE_FORMAT);
  info.keywords = entry.keywords.c_str();
  // Balloons pass no icon and keep what registering gives them; frame layouts replace it with the
  // one drawn by PanelIcon.
  if (icon) {
    UCFilePath folder;
    info.GetFolderPath(folder);
    info.iconPath = Child(folder, MATERIAL_ICON_NAME);
    WriteIconJPEG(icon, info.iconPath);
  }
  // Written last, so that the keywords and the icon path set above are part of what is stored.
  info.Write();
}

// The words the assistant's tone keywords look for, in both of the program's languages.
const char *ToneKeywords(const FACTORYTONE &entry) {
  // The tone type is tested before the screening type: pattern and gradation entries also carry
  // screening type 1 and would otherwise come out as dots.
  if (entry.toneType == QVTone::TONE_PATTERN) return "pattern \x96\xCD\x97\x6C";  // "moyou"
  if (entry.toneType == QVTone::TONE_GRADATION)
    return "gradation \x83\x4F\x83\x89\x83\x66\x81\x5B\x83\x56\x83\x87\x83\x93";  // "gradeeshon"
  if (entry.screeningType == QVTone::SCREENING_NOISE) return "noise \x8D\xBB\x96\xDA";  // "sunome"
  if (entry.screeningType == 4 || entry.screeningType == 5) return "lines \x90\xFC";  // "sen"
  return "dots \x96\xD4\x93\x5F";  // "amiten"
}

// The words of a kind followed by the entry's own.
std::string Keywords(const char *kind, const char *own) {
  // The space keeps the entry's own words apart from the kind's, so that "4" stays a word by
  // itself in the keywords of the four-panel layout.
  std::string out(kind);
  out.append(" ").append(own);
  return out;
}

}  // namespace

// Built on the first call and kept until the program ends, so references and pointers to entries
// stay valid.
const std::vector<FACTORYTONE> &FactoryTones() {
  static const std::vector<FACTORYTONE> tones = BuildTones();
  return tones;
}

const std::vector<FACTORYMATERIAL> &FactoryBalloons() {
  // The first field becomes the base name of the scratch file, the second the name of both the
  // layer and the material.
  static const std::vector<FACTORYMATERIAL> balloons = {
      {"round", "Round balloon", Keywords(kBalloonWord, "round speech"), FACTORY_BALLOON_ROUND},
      {"oval", "Oval balloon", Keywords(kBalloonWord, "oval ellipse speech"), FACTORY_BALLOON_OVAL},
      {"rectangle", "Rectangle balloon", Keywords(kBalloonWord, "rectangle box caption"), FACTORY_BALLOON_RECTANGLE},
      {"cloud", "Cloud balloon", Keywords(kBalloonWord, "cloud"), FACTORY_BALLOON_CLOUD},
      {"flash", "Flash balloon", Keywords(kBalloonWord, "flash burst shout"), FACTORY_BALLOON_FLASH},
      {"thought", "Thought balloon", Keywords(kBalloonWord, "thought cloud"), FACTORY_BALLOON_THOUGHT},
  };
  return balloons;
}

const std::vector<FACTORYMATERIAL> &FactoryFrameLines() {
  // The lambda runs once, when the static is initialised. For 4 it makes folder "panels4", name "4
  // panels" and shape 4, which LayoutRows later splits into rows.
  static const std::vector<FACTORYMATERIAL> frames = [] {
    std::vector<FACTORYMATERIAL> out;
    for (int panels = 2; panels <= 6; ++panels) {
      const std::string n = std::to_string(panels);
      FACTORYMATERIAL m;
      m.folder = "panels";
      m.folder.append(n);
      m.name = n;
      m.name.append(" panels");
      m.keywords = Keywords(kFrameWord, n.c_str());
      m.shape = panels;
      out.push_back(std::move(m));
    }
    return out;
  }();
  return frames;
}

void MakeFactoryTone(const FACTORYTONE &entry, QVTone &out) {
  // Starts from a fresh tone, so nothing from an earlier use of out remains.
  out = QVTone();
  out.SetDescription(ToneKeywords(entry));
  // Patterns are finished here; line count, angle and density of the entry are not applied to
  // them.
  if (entry.toneType == QVTone::TONE_PATTERN) {
    MakePattern(entry.pattern, out);
    const char *names[] = {"Check", "Brick", "Grid", "Stripe"};
    out.SetName(names[(entry.pattern - 1) % 4]);
    return;
  }
  out.SetToneType(entry.toneType);
  out.SetScreeningType(entry.screeningType);
  out.SetLine(entry.line);
  out.SetScreeningAngle(entry.angle);
  if (entry.toneType == QVTone::TONE_HALFTONE) out.SetDensity(entry.density);
  // Zero in noiseSize or repeatSize means that the entry makes no choice, and the tone keeps its
  // own default.
  if (entry.noiseSize) out.SetNoiseSize(entry.noiseSize);
  if (entry.repeatSize > 0) out.SetRepeatSize(entry.repeatSize);
  // The name is derived from the parameters, so this has to follow all of the setters above.
  out.SetDefaultName();
  // Line tones of both directions would share their name.
  if (entry.screeningType == 4) {
    UCString name = out.GetName();
    name += entry.angle == 0 ? " \x89\xA1" : " \x8F\x63";  // across, down
    out.SetName(name);
  }
}

// Only the folders named in the list are cleared, not the tone folder as a whole, so other folders
// beside them survive a new run.
void WriteFactoryTones(const UCFilePath &toneFolder) {
  std::filesystem::create_directories(Native(toneFolder));
  std::string made;
  int icon = 0;
  for (const FACTORYTONE &entry : FactoryTones()) {
    const UCFilePath folder = Child(toneFolder, entry.folder);
    // made starts empty, so the first entry opens its folder as well. Later entries of the same
    // folder skip this block and add their files to it.
    if (entry.folder != made) {
      std::error_code ignored;
      std::filesystem::remove_all(Native(folder), ignored);
      // The factory set is read only: no tone is made or changed in it.
      CToneFolder descriptor;
      descriptor.SetFolderKind(TONEFOLDER_LOCKED);
      // The icon number goes up by one per folder and wraps round at the number of icons there
      // are.
      if (!descriptor.Create(folder, icon++ % TONEFOLDER_ICON_COUNT)) ucThrowError(UC_ERR_FILE_FORMAT);
      made = entry.folder;
    }
    QVTone tone;
    MakeFactoryTone(entry, tone);
    UCFilePath path = Child(folder, entry.file);
    if (!tone.OnSaveDocument(&path)) ucThrowError(UC_ERR_FILE_FORMAT);
  }
}

void WriteFactoryBalloons(const UCFilePath &balloonFolder) {
  MakeEmpty(balloonFolder);
  for (const FACTORYMATERIAL &entry : FactoryBalloons()) {
    std::unique_ptr<QVPageDocument> page = A4Page();
    // Declared after the page so that it is destroyed first, while the page it points to still
    // exists. The cast relies on the kind passed to CreateLayer.
    std::unique_ptr<QVTextFrameV4Layer> frame(
        static_cast<QVTextFrameV4Layer *>(QVLayer::CreateLayer(QVKIND_TEXT_FRAME_V4, 0xFFFFFFFFu, page.get(), 0)));
    if (!frame) ucThrowError(8);
    frame->SetPageDocument(page.get());
    frame->Create(entry.name.c_str(), 1, 0);
    const double cx = page->GetWidth().GetAsPixel(kMaterialResolution) / 2.0;
    const double cy = page->GetHeight().GetAsPixel(kMaterialResolution) / 2.0;
    AddBalloonShape(*frame, entry.shape, cx, cy);
    // Comes after the last outline and before saving, so that the layer's image matches its
    // outlines.
    frame->RefreshRulerImage();
    RegisterLayer(balloonFolder, *frame, entry);
  }
}

void WriteFactoryFrameLines(const UCFilePath &frameLineFolder) {
  MakeEmpty(frameLineFolder);
  for (const FACTORYMATERIAL &entry : FactoryFrameLines()) {
    std::unique_ptr<QVPageDocument> page = A4Page();
    std::unique_ptr<QVFrameLineLayer> frame(
        static_cast<QVFrameLineLayer *>(QVLayer::CreateLayer(QVKIND_FRAME_LINE, 0xFFFFFFFFu, page.get(), 0)));
    if (!frame) ucThrowError(8);
    frame->SetPageDocument(page.get());
    frame->Create(entry.name.c_str(), 1, 0);
    // Needs the frame that Create has just made, as it takes ruler object 0 for the page's inner
    // frame.
    AddPanels(*frame, entry.shape);
    frame->RefreshRulerImage();
    // Drawn after AddPanels, since it reads the finished panels. RegisterLayer just borrows the
    // icon and this holder frees it.
    std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> icon(PanelIcon(*frame, *page), UCVOffscreen::DeleteOffscreen);
    RegisterLayer(frameLineFolder, *frame, entry, icon.get());
  }
}

// Asks CUserEnvironment for the folders instead of spelling them out, so the set lands where the
// program looks for it. The 3D data is not included; main writes it separately.
void WriteFactoryMaterials(const UCFilePath &settingsFolder) {
  UCFilePath tone, balloon, frameLine;
  CUserEnvironment::GetFactoryDataPath(tone, settingsFolder, UE_TONE);
  CUserEnvironment::GetFactoryDataPath(balloon, settingsFolder, UE_BALLOONMATERIAL);
  CUserEnvironment::GetFactoryDataPath(frameLine, settingsFolder, UE_FRAMELINEMATERIAL);
  WriteFactoryTones(tone);
  WriteFactoryBalloons(balloon);
  WriteFactoryFrameLines(frameLine);
}
