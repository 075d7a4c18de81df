// The 3D preview's rasterizer against two references doing the same work: 100,000 depth-tested
// triangles of about 40 pixels, shaded or textured (24- and 32-bit textures), into a 2000 x 1400 32-bit
// target. The references are a plain scan-line loop over the same spans and the same triangles drawn by
// Mesa's llvmpipe through an offscreen EGL context, timed to glFinish, with one thread and with its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/3d/raster.h"
#include "bench/bench3dgl.h"

namespace {

// The three contenders draw the same scene at this size; only the drawing code between the clear
// and the end of an iteration differs.
constexpr int32_t kWidth = 2000;
constexpr int32_t kHeight = 1400;
constexpr int kTriangles = 100000;
// One pixel of a 256-texel texture covers one texel, because the texture coordinates below span
// kLeg / kTextureSide over a leg.
constexpr int kLeg = 9;  // right triangles of 40.5 pixels
// Has to stay a power of two, since WrapTexel wraps with a mask.
constexpr int kTextureSide = 256;

struct Vertex {
  int32_t x, y;
  float z;
  uint32_t colour;
  float u, v;
};

struct Scene {
  std::vector<Vertex> vertices;  // three per triangle
  std::vector<uint8_t> texture24, texture32;
};

// A linear congruential step with a fixed start, so every run draws the same scene. The low 8
// bits, which repeat soonest in such a generator, are dropped and 24 bits remain. Adding or
// reordering a call changes all that follows.
uint32_t Next(uint32_t &seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

// Built once on first use and shared read-only, before any timing loop starts.
const Scene &TheScene() {
  static const Scene scene = [] {
    Scene s;
    uint32_t seed = 12345;
    for (int i = 0; i < kTriangles; ++i) {
      // x runs from 1 to 1989, so x + kLeg is at most 1998 and the triangle stays inside the 2000
      // columns. The rows work the same way, which lets PlainTriangle do without clipping.
      const int32_t x = int32_t(Next(seed) % uint32_t(kWidth - kLeg - 2)) + 1;
      const int32_t y = int32_t(Next(seed) % uint32_t(kHeight - kLeg - 2)) + 1;
      // Depth lies from 0.05 to just under 0.95, in front of the cleared depth of 1.
      const float z = float(Next(seed) % 10000) / 10000.0f * 0.9f + 0.05f;
      const int turn = int(Next(seed) % 4);
      const int32_t sx = (turn & 1) ? -1 : 1, sy = (turn & 2) ? -1 : 1;
      // A mirrored leg starts at the far side of the box: with sx = -1 and x = 100 the corner is
      // at 109 and the leg runs back to 100. All four orientations therefore fill the same box,
      // with both windings.
      const int32_t ox = sx < 0 ? x + kLeg : x, oy = sy < 0 ? y + kLeg : y;
      const float u = float(Next(seed) % 1000) / 1000.0f, v = float(Next(seed) % 1000) / 1000.0f;
      const float span = float(kLeg) / float(kTextureSide);
      s.vertices.push_back({ox, oy, z, Next(seed) | 0xff000000u, u, v});
      s.vertices.push_back({ox + sx * kLeg, oy, z, Next(seed) | 0xff000000u, u + span, v});
      s.vertices.push_back({ox, oy + sy * kLeg, z, Next(seed) | 0xff000000u, u, v + span});
    }
    s.texture24.resize(size_t(kTextureSide) * kTextureSide * 3);
    s.texture32.resize(size_t(kTextureSide) * kTextureSide * 4);
    for (size_t i = 0; i < size_t(kTextureSide) * kTextureSide; ++i) {
      const uint32_t c = Next(seed);
      // Both textures get the same colours, so their timings differ by texel format and not by
      // content.
      for (int k = 0; k < 3; ++k) s.texture24[i * 3 + size_t(k)] = s.texture32[i * 4 + size_t(k)] = uint8_t(c >> (8 * k));
      s.texture32[i * 4 + 3] = 255;
    }
    return s;
  }();
  return scene;
}

// The values double as the benchmark arguments, which are cast back to Kind.
enum Kind { kShaded = 0, kTextured24 = 1, kTextured32 = 2 };

void Figures(benchmark::State &state) {
  // The count is per iteration; the invariant-rate flag multiplies it by the iterations before
  // dividing by the time. The pixel figure is geometric area, 100,000 x 40.5 = 4,050,000, and
  // includes pixels that fail the depth test.
  state.counters["triangles/s"] = benchmark::Counter(kTriangles, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["pixels/s"] =
      benchmark::Counter(kTriangles * kLeg * kLeg / 2.0, benchmark::Counter::kIsIterationInvariantRate);
}

// ---- the rasterizer

void BM_Raster(benchmark::State &state) {
  const Kind kind = Kind(state.range(0));
  const Scene &scene = TheScene();
  RasterInit();
  RasterSetDepth(32);
  // Without a target nothing may be drawn, so the run is marked as skipped and leaves before the
  // timing loop.
  if (!RasterCreateTarget(kWidth, kHeight)) {
    state.SkipWithError("no target");
    return;
  }
  if (kind == kTextured24) RasterSetTexture(scene.texture24.data(), kTextureSide, kTextureSide, kTextureSide * 3, 24);
  if (kind == kTextured32) RasterSetTexture(scene.texture32.data(), kTextureSide, kTextureSide, kTextureSide * 4, 32);
  for (auto _ : state) {
    RasterSetColor(0xff000000u);
    RasterClear();
    const Vertex *v = scene.vertices.data();
    for (int i = 0; i < kTriangles; ++i, v += 3) {
      if (kind == kShaded)
        RasterDrawShadedTriangle(v[0].x, v[0].y, v[0].z, v[0].colour, v[1].x, v[1].y, v[1].z, v[1].colour, v[2].x,
                                 v[2].y, v[2].z, v[2].colour);
      else
        RasterDrawTexturedTriangle(v[0].x, v[0].y, v[0].z, v[0].colour, v[0].u, v[0].v, v[1].x, v[1].y, v[1].z,
                                   v[1].colour, v[1].u, v[1].v, v[2].x, v[2].y, v[2].z, v[2].colour, v[2].u, v[2].v);
    }
    // The image is never read here, so these two calls keep the compiler from treating the stores
    // as dead.
    benchmark::DoNotOptimize(RasterGetState().pixels);
    benchmark::ClobberMemory();
  }
  RasterFreeTarget();
  Figures(state);
}
// Wall-clock time is used throughout, so that the figures stay comparable with Mesa, whose worker
// threads do not show up in the calling thread's CPU time.
BENCHMARK(BM_Raster)->Arg(kShaded)->Arg(kTextured24)->Arg(kTextured32)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- a plain scan-line loop: per row the edges' x in floats, per pixel the depth test, the interpolated
// colour and texture coordinates, the nearest texel and its modulation

struct Plain {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kWidth) * kHeight);
  std::vector<float> depth = std::vector<float>(size_t(kWidth) * kHeight);
};

// Masking repeats the texture in both directions: 256 becomes 0 and -1 becomes 255.
inline int32_t WrapTexel(int32_t c) { return c & (kTextureSide - 1); }

// Draws one triangle row by row. The corners are copied because they get sorted by y, and the kind
// is a template argument so that no pixel pays for a branch on it. Rows and spans are half-open,
// so triangles sharing an edge do not draw it twice. Corners (10,20), (19,20), (10,29) give 9
// pixels in row 20 down to 1 in row 28, 45 in all; the form with its flat side at the bottom gives
// 36, and the two average 40.5.
template <Kind KIND>
void PlainTriangle(Plain &p, const Vertex *in, const uint8_t *texture) {
  Vertex v[3] = {in[0], in[1], in[2]};
  if (v[0].y > v[1].y) std::swap(v[0], v[1]);
  if (v[1].y > v[2].y) std::swap(v[1], v[2]);
  if (v[0].y > v[1].y) std::swap(v[0], v[1]);
  // Twice the signed area, 81 or -81 for this scene. Its sign carries the winding into the plane
  // equations, so either winding works, and zero has to leave here because they divide by it.
  const float area = float((v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y));
  if (area == 0) return;
  // Attributes as planes over x and y: a(x, y) = a0 + ax * (x - x0) + ay * (y - y0).
  const auto plane = [&](float a0, float a1, float a2, float &ax, float &ay) {
    // Solves for the two slopes from the differences to corner 0. With corners (10,20), (19,20),
    // (10,29) and values 0, 90, 180, ax = 90 * 9 / 81 = 10 and ay = 180 * 9 / 81 = 20.
    ax = ((a1 - a0) * float(v[2].y - v[0].y) - (a2 - a0) * float(v[1].y - v[0].y)) / area;
    ay = ((a2 - a0) * float(v[1].x - v[0].x) - (a1 - a0) * float(v[2].x - v[0].x)) / area;
  };
  float attr[6][3];
  for (int k = 0; k < 3; ++k) {
    attr[0][k] = v[k].z;
    attr[1][k] = float(v[k].colour & 0xff);
    attr[2][k] = float((v[k].colour >> 8) & 0xff);
    attr[3][k] = float((v[k].colour >> 16) & 0xff);
    // Scaled to texels up front, so the pixel loop only has to truncate and mask.
    attr[4][k] = v[k].u * kTextureSide;
    attr[5][k] = v[k].v * kTextureSide;
  }
  float dx[6], dy[6];
  // Shaded triangles need depth and three colours only; the texture coordinates are neither set up
  // nor stepped for them.
  const int na = KIND == kShaded ? 4 : 6;
  for (int a = 0; a < na; ++a) plane(attr[a][0], attr[a][1], attr[a][2], dx[a], dy[a]);
  const auto edgeX = [](const Vertex &a, const Vertex &b, int32_t y) {
    return b.y == a.y ? float(a.x) : float(a.x) + float(b.x - a.x) * float(y - a.y) / float(b.y - a.y);
  };
  for (int32_t y = v[0].y; y < v[2].y; ++y) {
    // The long edge from the top to the bottom corner bounds every row; the other side changes
    // edge at the middle corner. The long edge may lie on either side, hence the swap.
    float xl = edgeX(v[0], v[2], y);
    float xr = y < v[1].y ? edgeX(v[0], v[1], y) : edgeX(v[1], v[2], y);
    if (xl > xr) std::swap(xl, xr);
    // A pixel belongs to the span if xl <= x < xr. With 10 and 19 that is 10 to 18; with xl equal
    // to xr at a whole number, last is below first and the row stays empty.
    const int32_t first = int32_t(std::ceil(xl)), last = int32_t(std::ceil(xr)) - 1;
    float a[6];
    // Values are computed afresh from the planes for each row, so rounding errors from stepping
    // build up only along one span.
    for (int k = 0; k < na; ++k) a[k] = attr[k][0] + dx[k] * float(first - v[0].x) + dy[k] * float(y - v[0].y);
    uint32_t *row = p.pixels.data() + size_t(y) * kWidth;
    float *cells = p.depth.data() + size_t(y) * kWidth;
    for (int32_t x = first; x <= last; ++x) {
      // Strictly less, so at equal depth the earlier triangle stays, as with Mesa's GL_LESS.
      if (a[0] < cells[x]) {
        cells[x] = a[0];
        uint32_t b = uint32_t(a[1] + 0.5f), g = uint32_t(a[2] + 0.5f), r = uint32_t(a[3] + 0.5f);
        if constexpr (KIND != kShaded) {
          const int step = KIND == kTextured24 ? 3 : 4;
          const uint8_t *t = texture + (size_t(WrapTexel(int32_t(a[5]))) * kTextureSide + size_t(WrapTexel(int32_t(a[4])))) * step;
          // The texel scales the interpolated colour: 255 leaves it unchanged, while 200 with a
          // texel byte of 128 becomes 25600 / 255 = 100.
          b = b * t[0] / 255;
          g = g * t[1] / 255;
          r = r * t[2] / 255;
        }
        row[x] = 0xff000000u | r << 16 | g << 8 | b;
      }
      // Stepping is outside the depth test, because the pixels after a hidden one still need the
      // right values.
      for (int k = 0; k < na; ++k) a[k] += dx[k];
    }
  }
}

void BM_ScanLine(benchmark::State &state) {
  const Kind kind = Kind(state.range(0));
  const Scene &scene = TheScene();
  Plain p;
  for (auto _ : state) {
    // Both buffers are reset within the timing, as the others clear theirs. Without the depth
    // reset later iterations would fail the test everywhere, since the same depths are already
    // stored.
    std::fill(p.pixels.begin(), p.pixels.end(), 0xff000000u);
    std::fill(p.depth.begin(), p.depth.end(), 1.0f);
    const Vertex *v = scene.vertices.data();
    for (int i = 0; i < kTriangles; ++i, v += 3) {
      if (kind == kShaded) PlainTriangle<kShaded>(p, v, nullptr);
      if (kind == kTextured24) PlainTriangle<kTextured24>(p, v, scene.texture24.data());
      if (kind == kTextured32) PlainTriangle<kTextured32>(p, v, scene.texture32.data());
    }
    benchmark::DoNotOptimize(p.pixels.data());
    benchmark::ClobberMemory();
  }
  Figures(state);
}
BENCHMARK(BM_ScanLine)->Arg(kShaded)->Arg(kTextured24)->Arg(kTextured32)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Mesa's llvmpipe through a surfaceless EGL context and a framebuffer object of the target's size

const char *kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 texel;
out vec4 vColour;
out vec2 vTexel;
void main() {
  // Pixel centres of the target; w = 1, so interpolation is affine.
  gl_Position = vec4((position.x + 0.5) / 1000.0 - 1.0, 1.0 - (position.y + 0.5) / 700.0, position.z * 2.0 - 1.0, 1.0);
  vColour = colour;
  vTexel = texel;
})";


// Holds the GL objects for one run. The context member is declared first, so it is constructed
// before them and destroyed only after the destructor body has deleted them.
struct Mesa {
  BenchLlvmpipe gl;
  GLuint buffer = 0, array = 0, textures[2] = {0, 0};
  GLuint programs[2] = {0, 0};
  std::string error;

  explicit Mesa(const char *threads) : gl(threads, kWidth, kHeight) {
    error = gl.error;
    // Leaves all names at 0 and makes no GL call; MesaRun looks at error before it uses anything.
    if (!error.empty()) return;
    glDepthFunc(GL_LESS);

    const Scene &scene = TheScene();
    // Twenty-four bytes: position at offset 0, colour at 12, texture coordinates at 16. The
    // attribute pointers below repeat these offsets and have to change with the layout.
    struct GLVertex {
      float x, y, z;
      uint8_t colour[4];
      float u, v;
    };
    std::vector<GLVertex> data;
    data.reserve(scene.vertices.size());
    for (const Vertex &v : scene.vertices)
      data.push_back({float(v.x), float(v.y), v.z,
                      {uint8_t(v.colour >> 16), uint8_t(v.colour >> 8), uint8_t(v.colour), 255}, v.u, v.v});
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(GLVertex)), data.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GLVertex), nullptr);
    // Normalized, so bytes 0 to 255 reach the shader as 0 to 1.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GLVertex), reinterpret_cast<void *>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GLVertex), reinterpret_cast<void *>(16));
    for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);

    glGenTextures(2, textures);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < 2; ++i) {
      glBindTexture(GL_TEXTURE_2D, textures[i]);
      // Texels are stored blue, green, red.
      if (i == 0)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, kTextureSide, kTextureSide, 0, GL_BGR, GL_UNSIGNED_BYTE,
                     scene.texture24.data());
      else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSide, kTextureSide, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     scene.texture32.data());
      // The default minifying filter expects mipmaps, and with only level 0 uploaded the texture
      // would be incomplete. Nearest filtering also matches the scan-line loop's texel choice.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      // Coordinates can reach about 1.03, so they have to wrap as WrapTexel does.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    programs[0] = BenchLlvmpipe::Program(kVertexShader, kBenchFlatFragment);
    programs[1] = BenchLlvmpipe::Program(kVertexShader, kBenchTexturedFragment);
    if (!programs[0] || !programs[1]) error = "shaders did not build";
  }

  ~Mesa() {
    // Without a context there is nothing to delete and GL must not be called.
    if (gl.context == EGL_NO_CONTEXT) return;
    glDeleteProgram(programs[0]);
    glDeleteProgram(programs[1]);
    glDeleteTextures(2, textures);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &array);
  }
};

void MesaRun(benchmark::State &state, const char *threads) {
  const Kind kind = Kind(state.range(0));
  Mesa mesa(threads);
  if (!mesa.error.empty()) {
    state.SkipWithError(mesa.error.c_str());
    return;
  }
  glUseProgram(mesa.programs[kind == kShaded ? 0 : 1]);
  if (kind != kShaded) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, mesa.textures[kind == kTextured24 ? 0 : 1]);
    // Sets a uniform of the program in use, so it has to come after glUseProgram.
    glUniform1i(glGetUniformLocation(mesa.programs[1], "image"), 0);
  }
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  // Waits for uploads and set-up still pending, so the first iteration does not pay for them.
  glFinish();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, kTriangles * 3);
    // Draw calls may return before the pixels are done; only waiting here puts the rendering
    // itself inside the iteration.
    glFinish();
  }
  if (glGetError() != GL_NO_ERROR) state.SkipWithError("GL error");
  Figures(state);
}

void BM_MesaOneThread(benchmark::State &state) { MesaRun(state, "1"); }
void BM_MesaDefaultThreads(benchmark::State &state) { MesaRun(state, nullptr); }
BENCHMARK(BM_MesaOneThread)->Arg(kShaded)->Arg(kTextured24)->Arg(kTextured32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MesaDefaultThreads)->Arg(kShaded)->Arg(kTextured24)->Arg(kTextured32)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
