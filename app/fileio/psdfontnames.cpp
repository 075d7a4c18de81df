/*
 * Turns a font's PostScript name into its face name and back by exact lookup, with a fixed answer
 * for a name that is not found. The pair table is read once, on first use, into two ordered maps
 * held by one static object, the second map being the first one reversed. The two translating
 * functions and the build function reach the maps through the same accessor, so whichever runs
 * first does the building. From then on the maps are const and are read without a lock. A new font
 * needs one more row ahead of the closing empty pair.
 */
#include "app/fileio/psdfontnames.h"

#include <map>

namespace {

// Both pointers refer to string literals, so nothing is owned or freed here. Neither may be null:
// the map builder reads the first byte of the face to find the end of the table and joins the
// PostScript name to another string. A row with an empty face ends the table, and rows placed
// after it are never read.
struct FontNamePair {
  // A hex escape takes in every hex digit that follows it. A byte followed by a digit or by a
  // letter from A to F, in either case, must therefore end its literal first: "\xB8" "E" is the
  // byte B8 and the letter E, while "\xB8E" would be a single escape too large for a char. "\xB8M"
  // needs no split, because M is no hex digit.
  const char *face;  // CP932
  const char *postScript;
};

// In this order: a later pair with the same PostScript name takes it over.
const FontNamePair kFontNamePairs[] = {
    {"Arial Unicode MS", "ArialUnicodeMS"},
    {"Quillvessel-EXP", "Quillvessel-EXP"},
    {"Quillvessel-GA", "Quillvessel-GAj"},
    {"Quillvessel-GT", "Quillvessel-GTa"},
    {"Quillvessel-PGA", "Quillvessel-PGA"},
    {"HG\xBA\xDE\xBC\xAF\xB8" "E", "HGGothicE"},  // HGｺﾞｼｯｸE
    {"HGP\xBA\xDE\xBC\xAF\xB8" "E", "HGPGothicE"},  // HGPｺﾞｼｯｸE
    {"HGS\xBA\xDE\xBC\xAF\xB8" "E", "HGSGothicE"},  // HGSｺﾞｼｯｸE
    {"HG\xBA\xDE\xBC\xAF\xB8M", "HGGothicM"},  // HGｺﾞｼｯｸM
    {"HGP\xBA\xDE\xBC\xAF\xB8M", "HGPGothicM"},  // HGPｺﾞｼｯｸM
    {"HGS\xBA\xDE\xBC\xAF\xB8M", "HGSGothicM"},  // HGSｺﾞｼｯｸM
    {"HG\x8A\xDB\xBA\xDE\xBC\xAF\xB8M-PRO", "HGMaruGothicMPRO"},  // HG丸ｺﾞｼｯｸM-PRO
    {"HG\x8B\xB3\x89\xC8\x8F\x91\x91\xCC", "HGKyokashotai"},  // HG教科書体
    {"HGP\x8B\xB3\x89\xC8\x8F\x91\x91\xCC", "HGPKyokashotai"},  // HGP教科書体
    {"HGS\x8B\xB3\x89\xC8\x8F\x91\x91\xCC", "HGSKyokashotai"},  // HGS教科書体
    {"HG\x8Ds\x8F\x91\x91\xCC", "HGGyoshotai"},  // HG行書体
    {"HGP\x8Ds\x8F\x91\x91\xCC", "HGPGyoshotai"},  // HGP行書体
    {"HGS\x8Ds\x8F\x91\x91\xCC", "HGSGyoshotai"},  // HGS行書体
    {"HG\x90\xB3\x9E\xB2\x8F\x91\x91\xCC-PRO", "HGSeikaishotaiPRO"},  // HG正楷書体-PRO
    {"HG\x91n\x89p\xCC\xDF\xDA\xBE\xDE\xDD\xBD" "EB", "HGSoeiPresenceEB"},  // HG創英ﾌﾟﾚｾﾞﾝｽEB
    {"HGP\x91n\x89p\xCC\xDF\xDA\xBE\xDE\xDD\xBD" "EB", "HGPSoeiPresenceEB"},  // HGP創英ﾌﾟﾚｾﾞﾝｽEB
    {"HGS\x91n\x89p\xCC\xDF\xDA\xBE\xDE\xDD\xBD" "EB", "HGSSoeiPresenceEB"},  // HGS創英ﾌﾟﾚｾﾞﾝｽEB
    {"HG\x91n\x89p\x8Ap\xBA\xDE\xBC\xAF\xB8UB", "HGSoeiKakugothicUB"},  // HG創英角ｺﾞｼｯｸUB
    {"HGP\x91n\x89p\x8Ap\xBA\xDE\xBC\xAF\xB8UB", "HGPSoeiKakugothicUB"},  // HGP創英角ｺﾞｼｯｸUB
    {"HGS\x91n\x89p\x8Ap\xBA\xDE\xBC\xAF\xB8UB", "HGSSoeiKakugothicUB"},  // HGS創英角ｺﾞｼｯｸUB
    {"HG\x91n\x89p\x8Ap\xCE\xDF\xAF\xCC\xDF\x91\xCC", "HGSoeiKakupoptai"},  // HG創英角ﾎﾟｯﾌﾟ体
    {"HGP\x91n\x89p\x8Ap\xCE\xDF\xAF\xCC\xDF\x91\xCC", "HGPSoeiKakupoptai"},  // HGP創英角ﾎﾟｯﾌﾟ体
    {"HGS\x91n\x89p\x8Ap\xCE\xDF\xAF\xCC\xDF\x91\xCC", "HGSSoeiKakupoptai"},  // HGS創英角ﾎﾟｯﾌﾟ体
    {"HG\x96\xBE\x92\xA9" "B", "HGMinchoB"},  // HG明朝B
    {"HGP\x96\xBE\x92\xA9" "B", "HGPMinchoB"},  // HGP明朝B
    {"HGS\x96\xBE\x92\xA9" "B", "HGSMinchoB"},  // HGS明朝B
    {"HG\x96\xBE\x92\xA9" "E", "HGMinchoE"},  // HG明朝E
    {"HGP\x96\xBE\x92\xA9" "E", "HGPMinchoE"},  // HGP明朝E
    {"HGS\x96\xBE\x92\xA9" "E", "HGSMinchoE"},  // HGS明朝E
    {"\x82l\x82r \x83S\x83V\x83" "b\x83N", "MS-Gothic"},  // ＭＳ ゴシック
    {"\x82l\x82r \x82o\x83S\x83V\x83" "b\x83N", "MS-PGothic"},  // ＭＳ Ｐゴシック
    {"MS UI Gothic", "MS-UIGothic"},
    {"\x82l\x82r \x96\xBE\x92\xA9", "MS-Mincho"},  // ＭＳ 明朝
    {"\x82l\x82r \x82o\x96\xBE\x92\xA9", "MS-PMincho"},  // ＭＳ Ｐ明朝
    {"\x82l\x82r \x96\xBE\x92\xA9", "MS-Mincho"},  // ＭＳ 明朝
    {"\x83\x81\x83" "C\x83\x8A\x83I", "Meiryo"},  // メイリオ
    {"\x83\x81\x83" "C\x83\x8A\x83I \x83" "C\x83^\x83\x8A\x83" "b\x83N", "Meiryo-Italic"},  // メイリオ イタリック
    {"\x83\x81\x83" "C\x83\x8A\x83I \x83{\x81[\x83\x8B\x83h", "Meiryo-Bold"},  // メイリオ ボールド
    {"\x83\x81\x83" "C\x83\x8A\x83I \x83{\x81[\x83\x8B\x83h \x83" "C\x83^\x83\x8A\x83" "b\x83N", "Meiryo-BoldItalic"},  // メイリオ ボールド イタリック
    {"Aharoni Bold", "Aharoni-Bold"},
    {"Amienne", "Amienne"},
    {"Amienne Bold", "Amienne-Bold"},
    {"Andalus", "Andalus"},
    {"Angsana New", "AngsanaNew"},
    {"Angsana New Bold", "AngsanaNew-Bold"},
    {"Angsana New Bold Italic", "AngsanaNew-BoldItalic"},
    {"Angsana New Italic", "AngsanaNew-Italic"},
    {"AngsanaUPC", "AngsanaUPC"},
    {"AngsanaUPC Bold", "AngsanaUPC-Bold"},
    {"AngsanaUPC Bold Italic", "AngsanaUPC-BoldItalic"},
    {"AngsanaUPC Italic", "AngsanaUPC-Italic"},
    {"Arabic Typesetting", "ArabicTypesetting"},
    {"Arial", "ArialMT"},
    {"Arial Bold", "Arial-BoldMT"},
    {"Arial Bold Italic", "Arial-BoldItalicMT"},
    {"Arial Italic", "Arial-ItalicMT"},
    {"Arial Black", "Arial-Black"},
    {"Arial Narrow", "ArialNarrow"},
    {"Arial Narrow Bold", "ArialNarrow-Bold"},
    {"Arial Narrow Bold Italic", "ArialNarrow-BoldItalic"},
    {"Arial Narrow Italic", "ArialNarrow-Italic"},
    {"Arnprior", "Arnprior"},
    {"Batang", "Batang"},
    {"BatangChe", "BatangChe"},
    {"Gungsuh", "Gungsuh"},
    {"GungsuhChe", "GungsuhChe"},
    {"Baveuse", "Baveuse"},
    {"Berylium", "Berylium"},
    {"Berylium Bold Italic", "Berylium-BoldItalic"},
    {"Biondi", "Biondi"},
    {"Biondi Light", "Biondi-Light"},
    {"Blue Highway", "BlueHighway"},
    {"Blue Highway Bold", "BlueHighway-Bold"},
    {"Blue Highway Condensed", "BlueHighwayCondensed"},
    {"Blue Highway D Type", "BlueHighwayDType"},
    {"Blue Highway Linocut", "BlueHighwayLinocut"},
    {"Book Antiqua", "BookAntiqua"},
    {"Book Antiqua Bold", "BookAntiqua-Bold"},
    {"Book Antiqua Bold Italic", "BookAntiqua-BoldItalic"},
    {"Book Antiqua Italic", "BookAntiqua-Italic"},
    {"Bookman Old Style", "BookmanOldStyle"},
    {"Bookman Old Style Bold", "BookmanOldStyle-Bold"},
    {"Bookman Old Style Bold Italic", "BookmanOldStyle-BoldItalic"},
    {"Bookman Old Style Italic", "BookmanOldStyle-Italic"},
    {"Boopee", "Boopee"},
    {"Boopee Bold", "Boopee-Bold"},
    {"Browallia New", "BrowalliaNew"},
    {"Browallia New Bold", "BrowalliaNew-Bold"},
    {"Browallia New Bold Italic", "BrowalliaNew-BoldItalic"},
    {"Browallia New Italic", "BrowalliaNew-Italic"},
    {"BrowalliaUPC", "BrowalliaUPC"},
    {"BrowalliaUPC Bold", "BrowalliaUPC-Bold"},
    {"BrowalliaUPC Bold Italic", "BrowalliaUPC-BoldItalic"},
    {"BrowalliaUPC Italic", "BrowalliaUPC-Italic"},
    {"Burnstown Dam", "BurnstownDam"},
    {"Byington", "Byington"},
    {"Byington Bold", "Byington-Bold"},
    {"Byington Italic", "Byington-Italic"},
    {"Calibri", "Calibri"},
    {"Calibri Bold", "Calibri-Bold"},
    {"Calibri Bold Italic", "Calibri-BoldItalic"},
    {"Calibri Italic", "Calibri-Italic"},
    {"Cambria", "Cambria"},
    {"Cambria Math", "CambriaMath"},
    {"Cambria Bold", "Cambria-Bold"},
    {"Cambria Bold Italic", "Cambria-BoldItalic"},
    {"Cambria Italic", "Cambria-Italic"},
    {"Candara", "Candara"},
    {"Candara Bold", "Candara-Bold"},
    {"Candara Bold Italic", "Candara-BoldItalic"},
    {"Candara Italic", "Candara-Italic"},
    {"Carbon Block", "CarbonBlock"},
    {"Catriel", "Catriel"},
    {"Catriel Bold", "Catriel-Bold"},
    {"Catriel Bold Italic", "Catriel-BoldItalic"},
    {"Catriel Italic", "Catriel-Italic"},
    {"Century", "Century"},
    {"Century Gothic", "CenturyGothic"},
    {"Century Gothic Bold", "CenturyGothic-Bold"},
    {"Century Gothic Bold Italic", "CenturyGothic-BoldItalic"},
    {"Century Gothic Italic", "CenturyGothic-Italic"},
    {"Comic Sans MS", "ComicSansMS"},
    {"Comic Sans MS Bold", "ComicSansMS-Bold"},
    {"Quillvessel-TN", "Quillvessel-TN"},
    {"Consolas", "Consolas"},
    {"Consolas Bold", "Consolas-Bold"},
    {"Consolas Bold Italic", "Consolas-BoldItalic"},
    {"Consolas Italic", "Consolas-Italic"},
    {"Constantia", "Constantia"},
    {"Constantia Bold", "Constantia-Bold"},
    {"Constantia Bold Italic", "Constantia-BoldItalic"},
    {"Constantia Italic", "Constantia-Italic"},
    {"Corbel", "Corbel"},
    {"Corbel Bold", "Corbel-Bold"},
    {"Corbel Bold Italic", "Corbel-BoldItalic"},
    {"Corbel Italic", "Corbel-Italic"},
    {"Cordia New", "CordiaNew"},
    {"Cordia New Bold", "CordiaNew-Bold"},
    {"Cordia New Bold Italic", "CordiaNew-BoldItalic"},
    {"Cordia New Italic", "CordiaNew-Italic"},
    {"CordiaUPC", "CordiaUPC"},
    {"CordiaUPC Bold", "CordiaUPC-Bold"},
    {"CordiaUPC Bold Italic", "CordiaUPC-BoldItalic"},
    {"CordiaUPC Italic", "CordiaUPC-Italic"},
    {"Courier New", "CourierNewPSMT"},
    {"Courier New Bold", "CourierNewPS-BoldMT"},
    {"Courier New Bold Italic", "CourierNewPS-BoldItalicMT"},
    {"Courier New Italic", "CourierNewPS-ItalicMT"},
    {"Credit Valley", "CreditValley"},
    {"Credit Valley Bold", "CreditValley-Bold"},
    {"Credit Valley Bold Italic", "CreditValley-BoldItalic"},
    {"Credit Valley Italic", "CreditValley-Italic"},
    {"DaunPenh", "DaunPenh"},
    {"David", "David"},
    {"David Bold", "David-Bold"},
    {"DFKai-SB", "DFKaiShu-SB-Estd-BF"},
    {"DilleniaUPC", "DilleniaUPC"},
    {"DilleniaUPC Bold", "DilleniaUPCBold"},
    {"DilleniaUPC Bold Italic", "DilleniaUPCBoldItalic"},
    {"DilleniaUPC Italic", "DilleniaUPCItalic"},
    {"DokChampa", "DokChampa"},
    {"Earwig Factory", "EarwigFactory"},
    {"Estrangelo Edessa", "EstrangeloEdessa"},
    {"EucrosiaUPC", "EucrosiaUPC"},
    {"EucrosiaUPC Bold", "EucrosiaUPCBold"},
    {"EucrosiaUPC Bold Italic", "EucrosiaUPCBoldItalic"},
    {"EucrosiaUPC Italic", "EucrosiaUPCItalic"},
    {"Euphemia", "EuphemiaCAS"},
    {"Euphorigenic S", "EuphorigenicS"},
    {"FangSong", "FangSong"},
    {"Franklin Gothic Medium", "FranklinGothic-Medium"},
    {"Franklin Gothic Medium Italic", "FranklinGothic-MediumItalic"},
    {"FrankRuehl", "FrankRuehl"},
    {"FreesiaUPC", "FreesiaUPC"},
    {"FreesiaUPC Bold", "FreesiaUPCBold"},
    {"FreesiaUPC Bold Italic", "FreesiaUPCBoldItalic"},
    {"FreesiaUPC Italic", "FreesiaUPCItalic"},
    {"Garamond", "Garamond"},
    {"Garamond Bold", "Garamond-Bold"},
    {"Garamond Italic", "Garamond-Italic"},
    {"Gautami", "Gautami"},
    {"Georgia", "Georgia"},
    {"Georgia Bold", "Georgia-Bold"},
    {"Georgia Bold Italic", "Georgia-BoldItalic"},
    {"Georgia Italic", "Georgia-Italic"},
    {"Gisha", "Gisha"},
    {"Gisha Bold", "Gisha-Bold"},
    {"Gulim", "Gulim"},
    {"GulimChe", "GulimChe"},
    {"Dotum", "Dotum"},
    {"DotumChe", "DotumChe"},
    {"Haettenschweiler", "Haettenschweiler"},
    {"Heavy Heap", "HeavyHeap"},
    {"Hurry Up", "HurryUp"},
    {"Huxtable", "Huxtable"},
    {"Impact", "Impact"},
    {"IrisUPC", "IrisUPC"},
    {"IrisUPC Bold", "IrisUPCBold"},
    {"IrisUPC Bold Italic", "IrisUPCBoldItalic"},
    {"IrisUPC Italic", "IrisUPCItalic"},
    {"Iskoola Pota", "IskoolaPota"},
    {"JasmineUPC", "JasmineUPC"},
    {"JasmineUPC Bold", "JasmineUPCBold"},
    {"JasmineUPC Bold Italic", "JasmineUPCBoldItalic"},
    {"JasmineUPC Italic", "JasmineUPCItalic"},
    {"KaiTi", "KaiTi"},
    {"Kalinga", "Kalinga"},
    {"Kartika", "Kartika"},
    {"KodchiangUPC", "KodchiangUPC"},
    {"KodchiangUPC Bold", "KodchiangUPCBold"},
    {"KodchiangUPC Bold Italic", "KodchiangUPCBoldItalic"},
    {"KodchiangUPC Italic", "KodchiangUPCItalic"},
    {"Kredit", "Kredit"},
    {"Latha", "Latha"},
    {"Leelawadee", "Leelawadee"},
    {"Leelawadee Bold", "Leelawadee-Bold"},
    {"Levenim MT", "LevenimMT"},
    {"Levenim MT Bold", "LevenimMT-Bold"},
    {"Ligurino", "Ligurino"},
    {"Ligurino Bold", "Ligurino-Bold"},
    {"Ligurino Italic", "Ligurino-Italic"},
    {"Ligurino Condensed", "LigurinoCondensed"},
    {"LilyUPC", "LilyUPC"},
    {"LilyUPC Bold", "LilyUPCBold"},
    {"LilyUPC Bold Italic", "LilyUPCBoldItalic"},
    {"LilyUPC Italic", "LilyUPCItalic"},
    {"Lucida Console", "LucidaConsole"},
    {"Lucida Sans Unicode", "LucidaSansUnicode"},
    {"Malgun Gothic", "MalgunGothicRegular"},
    {"Malgun Gothic Bold", "MalgunGothicBold"},
    {"Mangal", "Mangal"},
    {"Microsoft Himalaya", "MicrosoftHimalaya"},
    {"Microsoft JhengHei", "MicrosoftJhengHeiRegular"},
    {"Microsoft JhengHei Bold", "MicrosoftJhengHeiBold"},
    {"Microsoft Sans Serif", "MicrosoftSansSerif"},
    {"Microsoft Uighur", "MicrosoftUighur"},
    {"Microsoft YaHei", "MicrosoftYaHei"},
    {"Microsoft YaHei Bold", "MicrosoftYaHei"},
    {"Microsoft Yi Baiti", "Microsoft-Yi-Baiti"},
    {"MingLiU", "MingLiU"},
    {"PMingLiU", "PMingLiU"},
    {"MingLiU_HKSCS", "Ming-Lt-HKSCS-UNI-H"},
    {"MingLiU-ExtB", "MingLiU-ExtB"},
    {"PMingLiU-ExtB", "PMingLiU-ExtB"},
    {"MingLiU_HKSCS-ExtB", "Ming-Lt-HKSCS-ExtB"},
    {"Minya Nouvelle", "MinyaNouvelle"},
    {"Minya Nouvelle  Bold Italic", "MinyaNouvelleBoldItalic"},
    {"Minya Nouvelle Bold", "MinyaNouvelleBold"},
    {"Minya Nouvelle Italic", "MinyaNouvelleItalic"},
    {"Miriam", "Miriam"},
    {"Miriam Fixed", "MiriamFixed"},
    {"Mongolian Baiti", "MongolianBaiti"},
    {"Monotype Corsiva", "MonotypeCorsiva"},
    {"MoolBoran", "MoolBoran"},
    {"MS Reference Sans Serif", "MSReferenceSansSerif"},
    {"Mufferaw", "Mufferaw"},
    {"MV Boli", "MVBoli"},
    {"Narkisim", "Narkisim"},
    {"Neuropol", "Neuropol"},
    {"Nina", "Nina"},
    {"Nina Bold", "Nina-Bold"},
    {"Nyala", "Nyala-Regular"},
    {"OCRB", "OCRB"},
    {"Palatino Linotype", "PalatinoLinotype-Roman"},
    {"Palatino Linotype Bold", "PalatinoLinotype-Bold"},
    {"Palatino Linotype Bold Italic", "PalatinoLinotype-BoldItalic"},
    {"Palatino Linotype Italic", "PalatinoLinotype-Italic"},
    {"Planet Benson 2", "PlanetBenson2"},
    {"Plantagenet Cherokee", "PlantagenetCherokee"},
    {"Pupcat", "Pupcat"},
    {"Raavi", "Raavi"},
    {"Rod", "Rod"},
    {"Segoe Print", "SegoePrint"},
    {"Segoe Print Bold", "SegoePrint-Bold"},
    {"Segoe Script", "SegoeScript"},
    {"Segoe Script Bold", "SegoeScript-Bold"},
    {"Segoe UI", "SegoeUI"},
    {"Segoe UI Bold", "SegoeUI-Bold"},
    {"Segoe UI Bold Italic", "SegoeUI-BoldItalic"},
    {"Segoe UI Italic", "SegoeUI-Italic"},
    {"Shruti", "Shruti"},
    {"SimHei", "SimHei"},
    {"Simplified Arabic", "SimplifiedArabic"},
    {"Simplified Arabic Bold", "SimplifiedArabic-Bold"},
    {"Simplified Arabic Fixed", "SimplifiedArabicFixed"},
    {"SimSun", "SimSun"},
    {"NSimSun", "NSimSun"},
    {"SimSun-ExtB", "SimSun-ExtB"},
    {"Stereofidelic", "Stereofidelic"},
    {"Sybil Green", "SybilGreen"},
    {"Sylfaen", "Sylfaen"},
    {"Tahoma", "Tahoma"},
    {"Tahoma Bold", "Tahoma-Bold"},
    {"Tandelle", "Tandelle"},
    {"Tandelle Bold", "Tandelle-Bold"},
    {"Tandelle Bold Italic", "Tandelle-BoldItalic"},
    {"Tandelle Italic", "Tandelle-Italic"},
    {"Teen", "Teen"},
    {"Teen Bold", "Teen-Bold"},
    {"Teen Bold Italic", "Teen-BoldItalic"},
    {"Teen Italic", "Teen-Italic"},
    {"Teen Light", "TeenLight"},
    {"Teen Light Italic", "TeenLight-Italic"},
    {"Times New Roman", "TimesNewRomanPSMT"},
    {"Times New Roman Bold", "TimesNewRomanPS-BoldMT"},
    {"Times New Roman Bold Italic", "TimesNewRomanPS-BoldItalicMT"},
    {"Times New Roman Italic", "TimesNewRomanPS-ItalicMT"},
    {"Traditional Arabic", "TraditionalArabic"},
    {"Traditional Arabic Bold", "TraditionalArabic-Bold"},
    {"Trebuchet MS", "TrebuchetMS"},
    {"Trebuchet MS Bold", "TrebuchetMS-Bold"},
    {"Trebuchet MS Bold Italic", "Trebuchet-BoldItalic"},
    {"Trebuchet MS Italic", "TrebuchetMS-Italic"},
    {"Tunga", "Tunga"},
    {"Velvenda Cooler", "VelvendaCooler"},
    {"Verdana", "Verdana"},
    {"Verdana Bold", "Verdana-Bold"},
    {"Verdana Bold Italic", "Verdana-BoldItalic"},
    {"Verdana Italic", "Verdana-Italic"},
    {"Vrinda", "Vrinda"},
    {"Waker", "Waker"},
    {"Bookshelf Symbol 7", "BookshelfSymbolSeven"},
    {"Marlett", "Marlett"},
    {"MS Outlook", "MSOutlook"},
    {"MS Reference Specialty", "MSReferenceSpecialty"},
    {"Symbol", "SymbolMT"},
    {"Webdings", "Webdings"},
    {"Wingdings", "Wingdings-Regular"},
    {"Wingdings 2", "Wingdings2"},
    {"Wingdings 3", "Wingdings3"},
    {"MT Extra", "MT-Extra"},
    {"", ""},
};

// Two names are the same key exactly when Compare gives 0 for them. The map needs a strict order,
// so the test must stay "less than zero": with "less or equal" a name would sort before itself,
// and searches in the map would no longer be reliable.
struct ByUCString {
  // Const, because the maps are searched through const references. Building and searching use this
  // one comparison, so a name is found only in the spelling of its row: "?arialmt" does not reach
  // the entry of "?ArialMT", and a doubled space inside a face name counts as well.
  bool operator()(const UCString &a, const UCString &b) const { return a.Compare(b) < 0; }
};
using FontNameMap = std::map<UCString, UCString, ByUCString>;

// Holds the two directions together so that they are built in one go and cannot drift apart.
// Nothing changes them after the constructor, which is what lets several threads search them at
// the same time.
struct FontNameTables {
  // One entry for each PostScript name, however many rows carry it. Rows that agree in both names,
  // like the two for MS-Mincho, simply fold into one entry.
  FontNameMap toFace;        // "?" + PostScript name -> face
  // Each entry is one of toFace turned round, so a face found here and translated back gives the
  // same face again. It is never filled from the table directly: that would bring in faces which
  // toFace no longer answers with.
  FontNameMap toPostScript;  // face -> "?" + PostScript name
  // Fills toFace first and then reverses it. The pair "Arial", "ArialMT" becomes "?ArialMT" to
  // "Arial", and then "Arial" to "?ArialMT". The two rows named "MicrosoftYaHei" show why the
  // order counts: the key first holds "Microsoft YaHei", then "Microsoft YaHei Bold" replaces it,
  // and only the bold face is reversed into toPostScript.
  FontNameTables() {
    // Stops at the row whose face is empty, so no row count has to be kept in step with the table.
    // The assignment through the index operator overwrites an earlier face of the same key; insert
    // or emplace would keep the earlier one and so reverse the rule stated at the table.
    for (const FontNamePair *p = kFontNamePairs; *p->face; ++p)
      toFace[UCString("?") + p->postScript] = p->face;
    // Derived from the first map, so a face whose name a later pair took over has no entry.
    for (const auto &[key, face] : toFace) toPostScript[face] = key;
  }
};

// The one way to the maps. It hands out a const reference to an object that lives until the
// program ends, so callers neither copy nor free it.
const FontNameTables &Tables() {
  // A static local is constructed when control first gets here. The language guarantees that this
  // happens once: a second thread arriving meanwhile waits until the constructor is done and never
  // sees half-filled maps. Later calls just return the object.
  static const FontNameTables tables;
  return tables;
}

// Serves both directions, as the two maps have the same type. The fallback is returned exactly as
// given, so a caller that owes its own callers a leading "?" has to put it into the fallback
// itself.
UCString Lookup(const FontNameMap &map, const UCString &key, const char *fallback) {
  // Uses find because the index operator does not work on a const map, and on a changeable one
  // would add an empty entry for each unknown name.
  auto it = map.find(key);
  // The result is returned by value, so what the caller does with its string cannot reach the
  // shared map.
  return it == map.end() ? UCString(fallback) : it->second;
}

}  // namespace

// Runs the accessor for its side effect and drops the result. Calling it is optional, since the
// first translation would build the maps anyway; it just lets a caller choose when the time for
// that is spent. Repeated calls do no further work.
void BuildFontNameTables() { Tables(); }

// The name must come with its "?", as the keys have it: "?ArialMT" gives "Arial", while "ArialMT"
// is not found and gives the fallback.
UCString PostScriptToFaceName(const UCString &name) {
  // The fallback is itself a face of the table, so translating it back gives "?MS-UIGothic", a
  // proper entry, and not a second miss.
  return Lookup(Tables().toFace, name, "MS UI Gothic");
}

// An unknown face does not survive a round trip: it becomes "?MS-UIGothic" here and comes back as
// "MS UI Gothic". The same happens to "Microsoft YaHei", whose PostScript name now belongs to the
// bold face. A caller that must keep the original face has to store it separately.
UCString FaceToPostScriptName(const UCString &face) {
  // Spelled with the "?" because Lookup adds nothing to a fallback. Without it the answer would
  // break the promise of the header and would not be found by PostScriptToFaceName.
  return Lookup(Tables().toPostScript, face, "?MS-UIGothic");
}
