// The common brush dab: an anti-aliased disc drawn through the stroke's coverage cache (kept at the
// maximum) and blended over the composite, on 8- and 32-bit images, straight on the block rows of the
// cache, composite and destination. The pixels are those of the disc filled through the fast mixer.
// A disc's weights depend only on the centre's place inside its pixel and on the radius, so the dabs of
// a stroke at one size and spacing compute them once.
#pragma once

#include <cstdint>
#include <vector>

class UCFastPixelMixer;
class UCVOffscreen;

class UCRoundDab {
 public:
  // fast is the dab's fully set fast mixer: it draws the rare pixels that have no rule here.
  struct Target {
    UCVOffscreen *dst = nullptr;
    UCVOffscreen *cache = nullptr;
    UCVOffscreen *composite = nullptr;  // may be null
    UCFastPixelMixer *fast = nullptr;
    uint32_t colour = 0;
    int notChangeAlpha = 0;
  };

  // Whether Draw gives the same pixels as the fast mixer for this radius and these images.
  static bool Fits(const Target &target, double r);
  void Draw(const Target &target, double cx, double cy, double r);

 private:
  // The weights of one disc, pixel (x0 + i, y0 + j) at index j * width + i, relative to the pixel that
  // holds the centre.
  struct Weights {
    long long key[10] = {};
    bool used = false;
    int x0 = 0, y0 = 0, width = 0, height = 0;
    std::vector<unsigned char> alpha;   // what the fill hands the mixer
    std::vector<unsigned char> weight;  // the cache's value: alpha under the colour's alpha
    std::vector<unsigned char> mix;     // the weight under the opacity
    std::vector<int> first, last;       // per row: the first and last index of some weight; first > last when none
  };
  const Weights &Find(const long long (&key)[10], double r);
  static void Compute(Weights &w, double r);

  Weights m_cache[4];
  int m_nNext = 0;
};

// Tests turn the direct path off to compare it with the fast mixer's.
void ucSetRoundDabFastPathForTest(int on);
