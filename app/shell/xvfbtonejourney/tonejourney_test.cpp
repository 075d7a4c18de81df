// A tone over an imported picture, driven from outside on a virtual X server as a person would: the
// page the program makes at its start; File, Import, Import Image of a picture (white, one black
// rectangle), its placement applied with Enter; the rectangle selected with the magic wand; the picture
// hidden by its eye in the layer palette; a tone layer of 30 % at 60 lines made from the selection
// launcher through the simple tone dialog; the page saved, exported as a TIFF image and reopened.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <tiffio.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/documents/qvpagedocument.h"
#include "platform/icc/testsupport/icctestprofiles.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/tonejourney.h"

namespace tonejourney_test {

// The picture: 2000 x 2400 pixels at 600 per inch, white with this black rectangle. Its edges lie on
// the JPEG's 8-pixel blocks, so the file holds exactly black and white.
constexpr int kPictureWidth = 2000, kPictureHeight = 2400;
const UCRect kRectangle(600, 800, 1400, 1600);

void WritePicture(const std::string &path) {
  QImage image(kPictureWidth, kPictureHeight, QImage::Format_Grayscale8);
  image.fill(255);
  for (int y = kRectangle.top; y < kRectangle.bottom; ++y)
    for (int x = kRectangle.left; x < kRectangle.right; ++x) image.scanLine(y)[x] = 0;
  image.setDotsPerMeterX(23622);
  image.setDotsPerMeterY(23622);
  ASSERT_TRUE(image.save(QString::fromStdString(path), "JPG", 100));
}

// Pixels in the box that are neither white nor dark: a screen tone seen at a reduced scale.
int Grey(const QImage &shot, const QvBox &b) {
  int n = 0;
  for (int y = b.top; y <= b.bottom; ++y)
    for (int x = b.left; x <= b.right; ++x) n += !QvWhite(shot.pixel(x, y)) && !QvDark(shot.pixel(x, y));
  return n;
}

// The box of the colour nearest in size to the given one, lighter on each side (the paper, or an edge
// blended into it), found at points of the screen's part.
QvBox BoxOf(const QImage &shot, QRgb colour, const QvBox &part, const QvBox &like) {
  const auto same = [colour](QRgb c) {
    return std::abs(qRed(c) - qRed(colour)) < 24 && std::abs(qGreen(c) - qGreen(colour)) < 24 &&
           std::abs(qBlue(c) - qBlue(colour)) < 24;
  };
  const auto lighter = [colour](QRgb c) { return qGray(c) > qGray(colour) + 20; };
  const auto off = [&like](const QvBox &b) {
    return std::abs(b.Width() - like.Width()) + std::abs(b.Height() - like.Height());
  };
  QvBox best;
  for (int y = part.top; y < part.bottom; y += 8)
    for (int x = part.left; x < part.right; x += 8) {
      const QvBox b = QvRunAround(shot, x, y, same);
      const bool enclosed = b.Width() > 0 && b.left > 0 && b.top > 0 && b.right < shot.width() - 1 &&
                            b.bottom < shot.height() - 1 && lighter(shot.pixel(b.left - 1, y)) &&
                            lighter(shot.pixel(b.right + 1, y)) && lighter(shot.pixel(x, b.top - 1)) &&
                            lighter(shot.pixel(x, b.bottom + 1));
      if (enclosed && (best.Width() == 0 || off(b) < off(best))) best = b;
    }
  return best;
}

class ToneJourney : public QvToneJourney {
 protected:
  ToneJourney() : QvToneJourney("tonejourney") {}
};

TEST_P(ToneJourney, AToneOverTheImportedPicturesRectangleIsSavedExportedAndReopened) {
  const std::string picture = Home().Tmp() + "/picture.jpg", saved = Home().Tmp() + "/toned/toned.qpg";
  WritePicture(picture);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvBox rectangle;
  QRgb toneColour = 0;
  {
    QV_START_ON_PAPER(program, f, paper);
    const int cx = (paper.left + paper.right) / 2, cy = (paper.top + paper.bottom) / 2;

    // The picture comes in at the middle of the page under the transform's frame; Enter keeps it there.
    ASSERT_TRUE(ImportImage(f, picture));
    x.Move(cx, cy);
    ASSERT_TRUE(s.AwaitChange(s.Last(), paper, 100)) << "the picture did not show";
    // Off the middle, where the transform's reference point is drawn.
    const QImage placing = s.AwaitShot(
        "placing", [&](const QImage &shot) { return QvRunAround(shot, cx + 12, cy + 12, QvDark).Width() > 20; });
    rectangle = QvRunAround(placing, cx + 12, cy + 12, QvDark);
    EXPECT_GT(rectangle.Width(), 20) << "no black rectangle at the page's middle";
    x.Key(XK_Return);
    QvSettle(x);
    const QImage placed = s.Shot("placed");
    ASSERT_GT(QvBlack(placed, rectangle), rectangle.Width() * rectangle.Height() * 3 / 4)
        << "the picture went with the placement's end";

    // The magic wand (W) clicked inside the rectangle selects it on the picture's layer.
    x.Key(XK_w);
    QvSettle(x);
    x.Click(cx, cy);
    const QvBox below{rectangle.left, rectangle.bottom + 2, rectangle.right, rectangle.bottom + 60};
    ASSERT_TRUE(s.AwaitChange(placed, below, 200)) << "no selection launcher below the rectangle";
    s.Shot("wand");

    // The picture, the page's top raster row in the layer palette, is hidden by its eye.
    const int quarter = rectangle.Width() * rectangle.Height() / 4;
    const QImage hidden =
        HideTopRasterRow(s.Last(), [&](const QImage &shot) { return QvBlack(shot, rectangle) < quarter; });
    ASSERT_FALSE(hidden.isNull());
    EXPECT_LT(QvBlack(hidden, rectangle), quarter) << "the picture still shows";

    // The launcher centred under the selection: its last button makes the tone layer.
    ASSERT_TRUE(MakeTone(hidden, cx + 30 * 4 + 15, rectangle.bottom + 2, "30", "60"));
    const QImage &toned =
        s.AwaitShot("tone_shown", [&](const QImage &shot) { return Grey(shot, rectangle) > quarter; });
    EXPECT_GT(Grey(toned, rectangle), quarter) << "no tone over the rectangle";
    toneColour = s.Last().pixel(cx + 12, cy + 12);
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    const std::string exported = s.ExportImage(f, Home().Tmp() + "/exported");
    ASSERT_FALSE(exported.empty()) << "File, Export wrote no image";
    s.QuitProgram(program, f);

    // The picture's rectangle on the page: the picture lies centred.
    int pageWidth = 0, pageHeight = 0;
    {
      QvSavedPage page(saved);
      ASSERT_TRUE(page.opened) << saved;
      pageWidth = page.page.GetPageInfo()->GetWidthAsPixel();
      pageHeight = page.page.GetPageInfo()->GetHeightAsPixel();
    }
    // The tone layer keeps a file of its own beside the page.
    int toneFiles = 0;
    for (const auto &e : std::filesystem::recursive_directory_iterator(Home().Tmp() + "/toned"))
      toneFiles += e.path().extension() == ".qtn";
    EXPECT_EQ(toneFiles, 1) << "tone layer files of the saved page";
    UCRect onPage = kRectangle;
    onPage.OffsetRect((pageWidth - kPictureWidth) / 2, (pageHeight - kPictureHeight) / 2);
    ExpectToneOver(saved, exported, onPage, pageWidth, pageHeight, 30, 60,
                   "tonejourney_" + QvJourneyName(::testing::TestParamInfo<QvTestWm>(GetParam(), 0)) + "_export.png");
  }

  // Reopened, the page alone in its window at its own scale shows the tone's box of about the
  // rectangle's size, and the picture stays hidden.
  QvProgram again;
  const QvXWindow f = StartProgram(again, {saved}, 20000);
  ASSERT_GT(f.width, 0);
  const QvBox part{f.x + 60, f.y + 100, f.x + f.width * 55 / 100, f.y + f.height - 100};
  // The reopened page renders in time slices: its tone can show some time after the frame.
  const QImage reopened = s.AwaitShot("reopened", [&](const QImage &shot) {
    const QvBox b = BoxOf(shot, toneColour, part, rectangle);
    return std::abs(b.Width() - rectangle.Width()) <= rectangle.Width() / 5 + 2 &&
           std::abs(b.Height() - rectangle.Height()) <= rectangle.Height() / 5 + 2;
  });
  const QvBox toned = BoxOf(reopened, toneColour, part, rectangle);
  EXPECT_NEAR(toned.Width(), rectangle.Width(), rectangle.Width() / 5 + 2) << "no tone on the reopened page";
  EXPECT_NEAR(toned.Height(), rectangle.Height(), rectangle.Height() / 5 + 2) << "no tone on the reopened page";
  EXPECT_EQ(QvBlack(reopened, toned), 0) << "the hidden picture shows";
  s.QuitProgram(again, f, QvPageScreen::AtQuit::kDeclineStory, "the reopened program");
}


// TIFF pictures of another writer, 600 x 400 at 600 per inch with a dark rectangle: black-and-white in
// CCITT Group 4, a palette, and CMYK with its profile embedded.
void WriteTiffPicture(const std::string &path, int kind, const std::string &profile = "") {
  constexpr uint32_t w = 600, h = 400;
  TIFF *t = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(t, nullptr);
  const uint16_t samples = kind == 2 ? 4 : 1, bits = kind == 0 ? 1 : 8;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_XRESOLUTION, 600.0f);
  TIFFSetField(t, TIFFTAG_YRESOLUTION, 600.0f);
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kind == 0 ? h : 16u);
  const uint16_t photometric[] = {PHOTOMETRIC_MINISWHITE, PHOTOMETRIC_PALETTE, PHOTOMETRIC_SEPARATED};
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric[kind]);
  TIFFSetField(t, TIFFTAG_COMPRESSION, kind == 0 ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
  std::vector<uint16_t> r(256, 0xFFFF), g(256, 0xFFFF), b(256, 0xFFFF);
  if (kind == 1) {
    r[1] = 0x2000, g[1] = 0x2000, b[1] = 0x8000;  // a dark blue
    TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
  }
  std::string bytes;
  if (kind == 2 && !profile.empty()) {
    std::ifstream in(profile, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    TIFFSetField(t, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(bytes.size()), bytes.data());
  }
  const size_t row = kind == 0 ? (w + 7) / 8 : size_t(w) * samples;
  std::vector<unsigned char> line(row);
  for (uint32_t y = 0; y < h; ++y) {
    std::fill(line.begin(), line.end(), 0);
    if (y >= 100 && y < 300)
      for (uint32_t x = 150; x < 450; ++x) {
        if (kind == 0) line[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        if (kind == 1) line[x] = 1;
        if (kind == 2) line[x * 4 + 3] = 230;  // black ink
      }
    ASSERT_EQ(TIFFWriteScanline(t, line.data(), y, 0), 1);
  }
  TIFFClose(t);
}

// What a command prints; empty when it did not end cleanly.
std::string Output(const std::string &command) {
  std::string out;
  std::FILE *pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
  return pclose(pipe) == 0 ? out : std::string();
}

TEST_P(ToneJourney, TiffPicturesOfOtherWritersComeInAndThePageGoesOutAsTiff) {
  const std::string tmp = Home().Tmp();
  const std::string profile = tmp + "/cmyk.icc", saved = tmp + "/tiffs/tiffs.qpg";
  ASSERT_TRUE(icctest::WriteCmyk(profile));
  const std::string pictures[] = {tmp + "/g4.tif", tmp + "/palette.tif", tmp + "/cmyk.tif"};
  for (int kind = 0; kind < 3; ++kind) WriteTiffPicture(pictures[kind], kind, profile);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  std::string exported;
  {
    QV_START_ON_PAPER(program, f, paper);
    const int cx = (paper.left + paper.right) / 2, cy = (paper.top + paper.bottom) / 2;
    for (const std::string &picture : pictures) {
      SCOPED_TRACE(picture);
      const QImage before = s.Shot("before_import");
      ASSERT_TRUE(ImportImage(f, picture));
      x.Move(cx, cy);
      EXPECT_TRUE(s.AwaitChange(before, paper, 50)) << "the picture did not show";
      s.Shot("placing");
      x.Key(XK_Return);
      QvSettle(x);
      s.Shot("placed");
    }
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
    exported = s.ExportImage(f, tmp + "/exported");
    ASSERT_FALSE(exported.empty()) << "File, Export wrote no image";
    s.QuitProgram(program, f);
  }
  int pageWidth = 0, pageHeight = 0, layers = 0;
  {
    QvSavedPage page(saved);
    ASSERT_TRUE(page.opened) << saved;
    pageWidth = page.page.GetPageInfo()->GetWidthAsPixel();
    pageHeight = page.page.GetPageInfo()->GetHeightAsPixel();
    layers = page.page.GetLayerArray()->GetCount();
  }
  EXPECT_GE(layers, 3 + 1) << "a layer for each picture";
  const std::string info = Output("tiffinfo '" + exported + "'");
  ASSERT_FALSE(info.empty()) << "tiffinfo refused the export";
  EXPECT_NE(info.find("Image Width: " + std::to_string(pageWidth) + " Image Length: " + std::to_string(pageHeight)),
            std::string::npos)
      << info;
  EXPECT_NE(info.find("Resolution: 600, 600"), std::string::npos) << info;
  const std::string convert = std::filesystem::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert";
  const std::string seen = Output(convert + " '" + exported + "' -format '%w %h %x' info:");
  EXPECT_EQ(seen.substr(0, seen.find(' ', seen.find(' ') + 1)), std::to_string(pageWidth) + " " + std::to_string(pageHeight))
      << seen;
  EXPECT_NE(seen.find(" 600"), std::string::npos) << seen;
  // The pictures lie at the page's middle, dark there and white at the corner, as ImageMagick decodes it.
  const auto grey = [&](int px, int py) {
    const std::string v = Output(convert + " '" + exported + "' -crop 1x1+" + std::to_string(px) + "+" +
                                 std::to_string(py) + " -colorspace Gray -depth 8 gray:-");
    return v.size() == 1 ? static_cast<unsigned char>(v[0]) : -1;
  };
  EXPECT_LT(grey(pageWidth / 2, pageHeight / 2), 128) << "no picture at the middle of the export";
  EXPECT_EQ(grey(5, 5), 255) << "the corner of the export is not white";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ToneJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace tonejourney_test
