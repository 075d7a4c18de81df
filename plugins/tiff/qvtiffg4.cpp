/*
 * Decodes CCITT Group 4 strips by turning each row's codes into a list of changes, the pixel
 * positions where the colour flips, and painting the black runs between them. Start must come
 * before Read, and the rows come in order, because each one is coded against the changes of the
 * row above. Read swaps the two change lists after a decoded row, so the row just made becomes the
 * next reference. Codes are looked up by the top bits of m_bits in tables built once for all
 * decoders.
 */
#include "plugins/tiff/qvtiffg4.h"

#include <cstring>

namespace {

// A run code: its length in bits (0: no code) and the pixels it stands for.
struct Code {
  uint8_t bits = 0;
  int16_t run = 0;
};

// A code spelled as '0' and '1' characters, the first bit read at the left.
struct Listed {
  const char *code;
  int16_t run;
};

// Runs below 64 end a run; the multiples of 64 are makeup codes and must be followed by more.
// White 200 is 010111 (192) and then 10011 (8).
constexpr Listed kWhite[] = {
    {"00110101", 0},     {"000111", 1},       {"0111", 2},         {"1000", 3},         {"1011", 4},
    {"1100", 5},         {"1110", 6},         {"1111", 7},         {"10011", 8},        {"10100", 9},
    {"00111", 10},       {"01000", 11},       {"001000", 12},      {"000011", 13},      {"110100", 14},
    {"110101", 15},      {"101010", 16},      {"101011", 17},      {"0100111", 18},     {"0001100", 19},
    {"0001000", 20},     {"0010111", 21},     {"0000011", 22},     {"0000100", 23},     {"0101000", 24},
    {"0101011", 25},     {"0010011", 26},     {"0100100", 27},     {"0011000", 28},     {"00000010", 29},
    {"00000011", 30},    {"00011010", 31},    {"00011011", 32},    {"00010010", 33},    {"00010011", 34},
    {"00010100", 35},    {"00010101", 36},    {"00010110", 37},    {"00010111", 38},    {"00101000", 39},
    {"00101001", 40},    {"00101010", 41},    {"00101011", 42},    {"00101100", 43},    {"00101101", 44},
    {"00000100", 45},    {"00000101", 46},    {"00001010", 47},    {"00001011", 48},    {"01010010", 49},
    {"01010011", 50},    {"01010100", 51},    {"01010101", 52},    {"00100100", 53},    {"00100101", 54},
    {"01011000", 55},    {"01011001", 56},    {"01011010", 57},    {"01011011", 58},    {"01001010", 59},
    {"01001011", 60},    {"00110010", 61},    {"00110011", 62},    {"00110100", 63},    {"11011", 64},
    {"10010", 128},      {"010111", 192},     {"0110111", 256},    {"00110110", 320},   {"00110111", 384},
    {"01100100", 448},   {"01100101", 512},   {"01101000", 576},   {"01100111", 640},   {"011001100", 704},
    {"011001101", 768},  {"011010010", 832},  {"011010011", 896},  {"011010100", 960},  {"011010101", 1024},
    {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280}, {"011011010", 1344},
    {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536}, {"010011010", 1600}, {"011000", 1664},
    {"010011011", 1728},
};

constexpr Listed kBlack[] = {
    {"0000110111", 0},     {"010", 1},            {"11", 2},             {"10", 3},             {"011", 4},
    {"0011", 5},           {"0010", 6},           {"00011", 7},          {"000101", 8},         {"000100", 9},
    {"0000100", 10},       {"0000101", 11},       {"0000111", 12},       {"00000100", 13},      {"00000111", 14},
    {"000011000", 15},     {"0000010111", 16},    {"0000011000", 17},    {"0000001000", 18},    {"00001100111", 19},
    {"00001101000", 20},   {"00001101100", 21},   {"00000110111", 22},   {"00000101000", 23},   {"00000010111", 24},
    {"00000011000", 25},   {"000011001010", 26},  {"000011001011", 27},  {"000011001100", 28},  {"000011001101", 29},
    {"000001101000", 30},  {"000001101001", 31},  {"000001101010", 32},  {"000001101011", 33},  {"000011010010", 34},
    {"000011010011", 35},  {"000011010100", 36},  {"000011010101", 37},  {"000011010110", 38},  {"000011010111", 39},
    {"000001101100", 40},  {"000001101101", 41},  {"000011011010", 42},  {"000011011011", 43},  {"000001010100", 44},
    {"000001010101", 45},  {"000001010110", 46},  {"000001010111", 47},  {"000001100100", 48},  {"000001100101", 49},
    {"000001010010", 50},  {"000001010011", 51},  {"000000100100", 52},  {"000000110111", 53},  {"000000111000", 54},
    {"000000100111", 55},  {"000000101000", 56},  {"000001011000", 57},  {"000001011001", 58},  {"000000101011", 59},
    {"000000101100", 60},  {"000001011010", 61},  {"000001100110", 62},  {"000001100111", 63},  {"0000001111", 64},
    {"000011001000", 128}, {"000011001001", 192}, {"000001011011", 256}, {"000000110011", 320}, {"000000110100", 384},
    {"000000110101", 448}, {"0000001101100", 512}, {"0000001101101", 576}, {"0000001001010", 640},
    {"0000001001011", 704}, {"0000001001100", 768}, {"0000001001101", 832}, {"0000001110010", 896},
    {"0000001110011", 960}, {"0000001110100", 1024}, {"0000001110101", 1088}, {"0000001110110", 1152},
    {"0000001110111", 1216}, {"0000001010010", 1280}, {"0000001010011", 1344}, {"0000001010100", 1408},
    {"0000001010101", 1472}, {"0000001011010", 1536}, {"0000001011011", 1600}, {"0000001100100", 1664},
    {"0000001100101", 1728},
};

// The long runs both colours share.
constexpr Listed kBoth[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},  {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560},
};

// Codes of up to kShort bits are found in one small table, the rest in one of every code.
constexpr int kShort = 9, kLong = 13;

// The two-dimensional modes by their first 7 bits: vertical -3 .. 3, pass, horizontal.
enum Mode : int8_t { kVertical0 = 3, kPass = 7, kHorizontal = 8, kNone = 9 };
// Entries no mode fills keep kNone, which makes Decode refuse the row.
struct ModeCode {
  uint8_t bits = 0;
  int8_t mode = kNone;
};

// Direct lookup: a code fills every entry that begins with its bits, so whatever follows it in the
// stream finds the same entry. Black 11 (run 2) fills 384 to 511 of the 9-bit table and 6144 to
// 8191 of the 13-bit one.
struct Tables {
  Code shortCodes[2][1 << kShort];
  Code longCodes[2][1 << kLong];
  ModeCode modes[128];
  Tables() {
    const auto put = [this](int colour, const Listed &l) {
      const int bits = int(std::strlen(l.code));
      unsigned value = 0;
      for (int i = 0; i < bits; ++i) value = value << 1 | unsigned(l.code[i] == '1');
      for (unsigned tail = 0; tail < 1u << (kLong - bits); ++tail)
        longCodes[colour][value << (kLong - bits) | tail] = {uint8_t(bits), l.run};
      if (bits <= kShort)
        for (unsigned tail = 0; tail < 1u << (kShort - bits); ++tail)
          shortCodes[colour][value << (kShort - bits) | tail] = {uint8_t(bits), l.run};
    };
    for (const Listed &l : kWhite) put(0, l);
    for (const Listed &l : kBlack) put(1, l);
    for (const Listed &l : kBoth) put(0, l), put(1, l);
    const struct {
      const char *code;
      int8_t mode;
    } modeList[] = {{"1", kVertical0},       {"011", kVertical0 + 1}, {"010", kVertical0 - 1},
                    {"000011", kVertical0 + 2}, {"000010", kVertical0 - 2}, {"0000011", kVertical0 + 3},
                    {"0000010", kVertical0 - 3}, {"001", kHorizontal},   {"0001", kPass}};
    for (const auto &m : modeList) {
      const int bits = int(std::strlen(m.code));
      unsigned value = 0;
      for (int i = 0; i < bits; ++i) value = value << 1 | unsigned(m.code[i] == '1');
      for (unsigned tail = 0; tail < 1u << (7 - bits); ++tail) modes[value << (7 - bits) | tail] = {uint8_t(bits), m.mode};
    }
  }
};

// Built at the first call; the language makes that initialisation happen once even when threads
// race to it.
const Tables &TheTables() {
  static const Tables tables;
  return tables;
}

// Sets the bits of pixels [from, to) of a row, the first pixel at the top of its byte.
inline void SetRun(unsigned char *row, uint32_t from, uint32_t to) {
  // An empty run has to leave here: with to at 0, to - 1 below would wrap round.
  if (from >= to) return;
  // Pixels 3 to 12 (from 3, to 13) touch bytes 0 and 1: head is 0x1F and tail 0xF8.
  const uint32_t first = from >> 3, last = (to - 1) >> 3;
  const auto head = static_cast<unsigned char>(0xFFu >> (from & 7));
  const auto tail = static_cast<unsigned char>(0xFF00u >> (((to - 1) & 7) + 1));
  if (first == last) {
    row[first] |= static_cast<unsigned char>(head & tail);
    return;
  }
  row[first] |= head;
  if (last > first + 1) std::memset(row + first + 1, 0xFF, last - first - 1);
  row[last] |= tail;
}

}  // namespace

void QVTIFFG4::Start(const unsigned char *data, size_t size, uint32_t width) {
  TheTables();
  m_data = data;
  m_size = size;
  m_pos = 0;
  m_bits = 0;
  m_count = 0;
  m_width = width;
  // The changes of a row taken rise from 0 to the width, the width possibly twice; the width follows
  // them four times.
  m_ref.assign(size_t(width) + 8, width);
  m_cur.assign(size_t(width) + 8, width);
  m_curCount = 0;
}

bool QVTIFFG4::Read(unsigned char *row) {
  // A white row under a white one is one vertical code, the row a page holds most: no changes to
  // find, and the reference stays as it is.
  if (m_ref[0] >= m_width) {
    Refill();
    // Refill supplies 0 bits past the end, so a 1 here is surely the strip's own and needs no end
    // check.
    if (m_bits >> 63) {
      m_bits <<= 1;
      --m_count;
      std::memset(row, 0, (size_t(m_width) + 7) / 8);
      return true;
    }
  }
  // On failure the bits already taken are not put back, so the same row cannot be tried again from
  // here.
  if (!Decode()) return false;
  std::memset(row, 0, (size_t(m_width) + 7) / 8);
  const uint32_t *c = m_cur.data();
  // Even entries start black and odd ones end it. When the count is odd, the partner of the last
  // entry is one of the widths Decode appends, which gives an empty run.
  for (size_t i = 0; i < m_curCount; i += 2) SetRun(row, c[i], c[i + 1]);
  m_ref.swap(m_cur);
  return true;
}

// Walks the row from change to change: a0 is the position reached, colour the colour there, and b
// the index of the reference change compared with. Even reference entries turn black and odd ones
// white, so b is kept even while colour is white and odd while it is black.
bool QVTIFFG4::Decode() {
  const Tables &t = TheTables();
  const int64_t w = m_width;
  const uint32_t *ref = m_ref.data();
  uint32_t *cur = m_cur.data();
  size_t n = 0, b = 0;
  // Before the first pixel, so that a reference change at pixel 0 still counts as past a0.
  int64_t a0 = -1;
  int colour = 0;
  const auto refill = [this] { Refill(); };
  const auto skip = [this](int bits) {
    m_bits <<= bits;
    m_count -= bits;
  };
  // A run of the colour, makeup codes and all; -1 for no code or a run past the row.
  const auto run = [&](int c) -> int64_t {
    int64_t total = 0;
    for (;;) {
      refill();
      Code code = t.shortCodes[c][m_bits >> (64 - kShort)];
      // An empty short entry means either a code longer than 9 bits or none at all; the long table
      // tells which.
      if (!code.bits) code = t.longCodes[c][m_bits >> (64 - kLong)];
      if (!code.bits) return -1;
      skip(code.bits);
      total += code.run;
      if (total > w) return -1;
      if (code.run < 64) return total;
    }
  };
  while (a0 < w) {
    refill();
    const ModeCode mode = t.modes[m_bits >> 57];
    // The end-of-block mark and the extension codes, uncompressed mode among them, begin with bits
    // that match no listed mode, so they stop here too.
    if (mode.mode == kNone) return false;
    skip(mode.bits);
    // b1: the reference row's first change past a0 to the colour other than a0's.
    while (int64_t(ref[b]) <= a0 && ref[b] < w) b += 2;
    const int64_t b1 = ref[b];
    if (mode.mode == kPass) {
      // A pass ends before the next change at the latest, so inside the row.
      if (ref[b + 1] >= w) return false;
      // No change is recorded and the colour stays: the current run simply goes on below b2.
      a0 = ref[b + 1];
      b += 2;
    } else if (mode.mode == kHorizontal) {
      const int64_t start = a0 < 0 ? 0 : a0;
      const int64_t r1 = run(colour);
      // A first run of 0 is taken only at the row's start, where it makes the row begin black.
      // Elsewhere it would repeat a change, and the list must rise for b1 to be found and to fit
      // its buffer.
      if (r1 < 0 || (r1 == 0 && a0 >= 0)) return false;
      const int64_t r2 = run(1 - colour);
      const int64_t a1 = start + r1, a2 = a1 + r2;
      // A second run of 0 is taken only when the first already reached the width, which is how the
      // width comes to be listed twice.
      if (r2 < 0 || a2 > w || (r2 == 0 && a1 < w)) return false;
      cur[n++] = uint32_t(a1);
      cur[n++] = uint32_t(a2);
      a0 = a2;
    } else {
      // With b1 at 6 and code 000010 (mode 1), the change falls at 6 + 1 - 3 = 4.
      const int64_t a1 = b1 + mode.mode - kVertical0;
      if (a1 <= a0 || a1 < 0 || a1 > w) return false;
      cur[n++] = uint32_t(a1);
      a0 = a1;
      colour = 1 - colour;
      // One step back, not forward, since the change may lie left of b1: with reference changes 2,
      // 5, 6 and the change put at 4 from b1 = 6, the next b1 is 5. The odd step also matches b to
      // the new colour.
      b = b > 0 ? b - 1 : 1;
    }
  }
  // A row that reads past the strip's end is left to libtiff.
  if (m_pos * 8 - size_t(m_count) > m_size * 8) return false;
  // The next row reads this list at b and b + 1, beyond its last change, so the widths must cover
  // what an older row left there.
  for (size_t i = n; i < n + 4; ++i) cur[i] = uint32_t(w);
  m_curCount = n;
  return true;
}
