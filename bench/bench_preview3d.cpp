// A rendering run of the 3D preview: a 5,000-face textured scene with outlines and a ground grid,
// shaded in colour, drawn and copied into a 32-bit preview image over a whole A4 frame at 600 dpi
// (4961 x 7016) and over a 2000 x 1400 dirty rectangle of it, with a flat and with a random texture.
// Beside it the same work in Mesa's llvmpipe through an offscreen EGL context: the same faces, the
// outlines as triangles, the grid as lines, read back with glReadPixels.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/3d/lock3d.h"
#include "bench/bench3dgl.h"
#include "app/3d/z3dpreviewsettings.h"
#include "app/3d/z3drender.h"
#include "app/3d/z3dscene.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"

namespace {

constexpr int32_t kFrameWidth = 4961;
constexpr int32_t kFrameHeight = 7016;
constexpr int kSide = 50;  // 50 x 50 quads: 5,000 faces
constexpr int kTextureSide = 256;
// Used by both renderers, so that their outlines cover the same width in frame pixels.
constexpr int32_t kOutlineWidth = 9;
// The values double as benchmark arguments: Run and MesaRun cast state.range(0) back to Content.
enum Content { kFlat = 0, kRandom = 1 };

// A wavy sheet of kSide x kSide quads facing the camera, textured over its whole extent.
struct PreviewScene {
  TZ3DScene scene;
  // The texture in the scene only borrows this buffer, so it must not be resized once the
  // constructor has taken its address.
  std::vector<uint8_t> texels = std::vector<uint8_t>(size_t(kTextureSide) * kTextureSide * 3);
  TZ3DPreviewSettings settings;

  explicit PreviewScene(Content content) {
    TZ3DObject *o = scene.AddObject();
    // Vertices are added row by row, 51 to a row and 2,601 in all. The index arithmetic of the
    // faces and of their texture coordinates relies on this order.
    for (int j = 0; j <= kSide; ++j)
      for (int i = 0; i <= kSide; ++i) {
        const double x = -1.5 + 3.0 * i / kSide, y = -2.0 + 4.0 * j / kSide;
        o->AddVertex({x, y, 0.3 * std::sin(x * 3) * std::cos(y * 2)});
      }
    const auto at = [](int i, int j) { return j * (kSide + 1) + i; };
    for (int j = 0; j < kSide; ++j)
      for (int i = 0; i < kSide; ++i) {
        const int q[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
        // Splits the quad along its diagonal from corner 0 to corner 2, with the same winding in
        // both halves. The first quad has corners 0, 1, 52, 51 and gives the faces 0-1-52 and
        // 0-52-51.
        for (const auto &corners : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
          TZ3DFace f;
          f.index0 = q[corners[0]];
          f.index1 = q[corners[1]];
          f.index2 = q[corners[2]];
          f.materialIndex = 0;
          for (int k = 0; k < 3; ++k) {
            const int v = f.Index(k);
            // Recovers column and row from the vertex index. Index 105 is column 3 of row 2, so it
            // gets u = 3/50 = 0.06 and v = 2/50 = 0.04.
            f.texCoords[k] = {double(v % (kSide + 1)) / kSide, double(v / (kSide + 1)) / kSide};
          }
          o->AddFace(f);
        }
      }
    o->FinishLoad();
    o->ComputeVertexNormals();
    uint32_t seed = 99;
    // A linear congruential generator that wraps at 32 bits. The top byte is taken because the low
    // bits of such a generator repeat after short periods, and the fixed seed gives the same
    // texels in every run.
    for (uint8_t &t : texels) t = content == kFlat ? 0xA0 : uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    TZ3DTexture &t = o->AddMaterial()->texture;
    t.width = t.height = kTextureSide;
    t.rowBytes = kTextureSide * 3;
    t.bitsPerPixel = 24;
    t.pixels = texels.data();
    o->StoreInitialPose();
    TZ3DGrid &g = scene.grids[2];
    g.visible = 1;
    g.size = 6;
    g.divisions = 20;
    // Comes after size and divisions are set, and before the scene update below, which then finds
    // the finished grid.
    g.Rebuild();
    g.projectionDirty = 1;
    scene.SetEyeOffset({0, 0, 6});
    // The update is for the whole frame, even when only the dirty rectangle is drawn. Screen
    // points are therefore frame pixels in every benchmark, and the work rectangle merely selects
    // a part of them.
    scene.Update(kFrameWidth, kFrameHeight, 1, 1);
    settings.renderFlags = Z3D_RENDER_OUTLINES | Z3D_RENDER_SHADED | Z3D_RENDER_COLOR;
    settings.lightAngles = {30, -30, 0};
  }
  // Takes the borrowed pointer out of the scene. texels is declared after scene and so is freed
  // first; without this the scene would be destroyed while still holding a pointer to memory that
  // is gone and was never its own.
  ~PreviewScene() { scene.objects[0]->materials[0]->texture.pixels = nullptr; }
};

PreviewScene &SceneOf(Content content) {
  // Both scenes are built on the first call, whichever is asked for, and live until the program
  // ends. Callers fetch theirs before the timed loop, so the building is not measured, and the two
  // renderers work on the same objects.
  static PreviewScene flat(kFlat), random(kRandom);
  return content == kFlat ? flat : random;
}

const UCRect kWholeFrame(0, 0, kFrameWidth, kFrameHeight);
// 2000 x 1400 pixels, 2.8 million against the 34.8 million of the whole frame.
const UCRect kDirtyRect(1500, 2800, 3500, 4200);

void Figures(benchmark::State &state, const UCRect &work) {
  // An iteration-invariant rate is multiplied by the iterations and divided by the time, so the
  // value given is the pixels of a single pass: 2.8 million pixels at 10 ms a pass show as 280
  // million per second.
  state.counters["pixels/s"] = benchmark::Counter(double(work.Width()) * work.Height(),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void Run(benchmark::State &state, const UCRect &work) {
  Init3DPreviewLock();
  // The virtual memory is shared by the whole process, so only the first benchmark that needs it
  // creates it.
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(1024u << 20, static_cast<const char *>(nullptr), 0);
  PreviewScene &s = SceneOf(Content(state.range(0)));
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(UCVOffscreen::CreateOffscreen(32),
                                                                UCVOffscreen::DeleteOffscreen);
  // The image has the size of the whole frame for the dirty rectangle too, about 139 MB at 4 bytes
  // a pixel. It is created once, outside the timing.
  image->Create(ucGetVirtualMemory(), kFrameWidth, kFrameHeight, 600);
  for (auto _ : state) {
    if (!RenderPreviewRect(s.scene, s.settings, work, kOutlineWidth, 1, *image)) {
      state.SkipWithError("no target");
      // After SkipWithError the loop has to be left at once; returning also keeps a rate from
      // being reported.
      return;
    }
  }
  Figures(state, work);
}

void BM_PreviewWholeFrame(benchmark::State &state) { Run(state, kWholeFrame); }
void BM_PreviewDirtyRect(benchmark::State &state) { Run(state, kDirtyRect); }
// Wall time is used because CPU time would cover the calling thread alone and miss work done on
// others.
BENCHMARK(BM_PreviewWholeFrame)->Arg(kFlat)->Arg(kRandom)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewDirtyRect)->Arg(kFlat)->Arg(kRandom)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Mesa's llvmpipe: the scene's projected faces, outline quads and grid lines in a framebuffer of
// the work rectangle's size

const char *kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 texel;
uniform vec4 work;  // left, top, width, height in frame pixels
out vec4 vColour;
out vec2 vTexel;
void main() {
  gl_Position = vec4((position.x - work.x + 0.5) / work.z * 2.0 - 1.0, 1.0 - (position.y - work.y + 0.5) / work.w * 2.0,
                     position.z * 2.0 - 1.0, 1.0);
  vColour = colour;
  vTexel = texel;
})";


// 24 bytes without padding: position at 0, colour at 12, texture coordinates at 16. Mesa's
// constructor passes these offsets as plain numbers, so a change here has to be repeated there.
struct GLVertex {
  float x, y, z;
  uint8_t colour[4];
  float u, v;
};

// What the renderer draws, in frame pixels: shaded textured faces, outline quads, grid lines.
struct MesaGeometry {
  std::vector<GLVertex> faces, outlines, lines;

  explicit MesaGeometry(PreviewScene &s) {
    TZ3DScene &scene = s.scene;
    TZ3DVector light;
    s.settings.GetLightDirection(&light);
    // The direction is taken through the inverse view matrix because it is multiplied with
    // world-space normals below. Normalizing makes that product the cosine of the angle between
    // them.
    light = scene.inverseViewMatrix.TransformDirection(light);
    light.Normalize();
    // Unpacks a colour with red in bits 16 to 23 into the bytes red, green, blue. Its own alpha is
    // dropped and 255 stored, so the 0 passed for outlines means opaque black.
    const auto at = [](const TZ3DScreenPoint &p, uint32_t c, float u, float v) {
      return GLVertex{float(p.point.x), float(p.point.y), float(p.depth),
                      {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255}, u, v};
    };
    // Has to precede the loop, which reads each object's edges.
    scene.BuildAllEdges();
    for (TZ3DObject *o : scene.objects) {
      TZ3DFace face;
      for (size_t i = 0; i < o->faces.size(); ++i) {
        if (!o->faceVisible[i] || !o->GetDrawableFace(face, int32_t(i))) continue;
        // Corners are not shared between faces, so glDrawArrays needs no index buffer; the 5,000
        // faces give at most 15,000 vertices.
        for (int k = 0; k < 3; ++k)
          faces.push_back(at(o->screenVertices[size_t(face.Index(k))], ShadeFromLight(face.worldVertexNormals[k].x * light.x + face.worldVertexNormals[k].y * light.y + face.worldVertexNormals[k].z * light.z),
                             float(face.texCoords[k].u), float(face.texCoords[k].v)));
      }
      for (const TZ3DEdge &e : o->edges) {
        int32_t side = 0;
        if (!o->IsSilhouetteEdge(e, &side)) continue;
        const TZ3DScreenPoint &a = o->screenVertices[size_t(e.vertex0)], &b = o->screenVertices[size_t(e.vertex1)];
        const double dx = b.point.x - a.point.x, dy = b.point.y - a.point.y, n = std::hypot(dx, dy);
        // An edge that projects onto a single point has no direction, and the division below would
        // be by zero.
        if (n <= 0) continue;
        // Half the outline width along the edge's normal. An edge from (10, 10) to (110, 10) gives
        // ny = 4.5, and after truncation the corners (10, 14), (10, 5), (110, 5), (110, 14): 9 px
        // across.
        const double nx = -dy / n * kOutlineWidth / 2, ny = dx / n * kOutlineWidth / 2;
        TZ3DScreenPoint q[4] = {a, a, b, b};
        // The signs lead around the quad, two corners at a and then two at b, so that triangles
        // 0-1-2 and 0-2-3 fill it without crossing.
        const double off[4][2] = {{nx, ny}, {-nx, -ny}, {-nx, -ny}, {nx, ny}};
        for (int k = 0; k < 4; ++k) q[k].point = UCPoint(int32_t(q[k].point.x + off[k][0]), int32_t(q[k].point.y + off[k][1]));
        for (int k : {0, 1, 2, 0, 2, 3}) outlines.push_back(at(q[k], 0, 0, 0));
      }
    }
    for (const TZ3DGrid &g : scene.grids) {
      if (!g.visible) continue;
      for (int32_t i = 0; i < g.lineCount; ++i) {
        int32_t first = 0, second = 0;
        if (!g.GetLine(i, &first, &second)) continue;
        lines.push_back(at(g.screenPoints[size_t(first)], 0xFF808080u, 0, 0));
        lines.push_back(at(g.screenPoints[size_t(second)], 0xFF808080u, 0, 0));
      }
    }
  }
};

struct Mesa {
  // Declared first, so the context exists before any other GL call and is still there when the
  // destructor's body deletes the objects.
  BenchLlvmpipe gl;
  // Zero until created. The delete calls ignore zero names, so the destructor also copes with a
  // constructor that returned early.
  GLuint buffers[3] = {0, 0, 0}, arrays[3] = {0, 0, 0}, texture = 0;
  GLuint programs[2] = {0, 0};
  GLsizei counts[3] = {0, 0, 0};
  std::string error;

  Mesa(const char *threads, PreviewScene &s, const UCRect &work) : gl(threads, work.Width(), work.Height()) {
    error = gl.error;
    if (!error.empty()) return;
    // Lets a fragment of equal depth pass, so outlines drawn after the faces are not rejected
    // where both have the same depth.
    glDepthFunc(GL_LEQUAL);
    // May be local, since glBufferData copies the vertices. The order faces, outlines, lines fixes
    // the indices that MesaRun draws by.
    const MesaGeometry geometry(s);
    const std::vector<GLVertex> *parts[3] = {&geometry.faces, &geometry.outlines, &geometry.lines};
    glGenVertexArrays(3, arrays);
    glGenBuffers(3, buffers);
    for (int i = 0; i < 3; ++i) {
      glBindVertexArray(arrays[i]);
      glBindBuffer(GL_ARRAY_BUFFER, buffers[i]);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(parts[i]->size() * sizeof(GLVertex)), parts[i]->data(), GL_STATIC_DRAW);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GLVertex), nullptr);
      glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GLVertex), reinterpret_cast<void *>(12));
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GLVertex), reinterpret_cast<void *>(16));
      for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
      counts[i] = GLsizei(parts[i]->size());
    }
    glGenTextures(1, &texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, kTextureSide, kTextureSide, 0, GL_BGR, GL_UNSIGNED_BYTE, s.texels.data());
    // Only level 0 is uploaded. The default minifying filter expects mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    programs[0] = BenchLlvmpipe::Program(kVertexShader, kBenchTexturedFragment);
    programs[1] = BenchLlvmpipe::Program(kVertexShader, kBenchFlatFragment);
    if (!programs[0] || !programs[1]) {
      error = "shaders did not build";
      return;
    }
    for (GLuint p : programs) {
      // Uniforms belong to the program in use, so each program is made current to receive its own
      // copy of the rectangle. The vertex shader maps frame pixels with it: in the dirty rectangle
      // x = 1500 lands on the centre of the first column.
      glUseProgram(p);
      glUniform4f(glGetUniformLocation(p, "work"), float(work.left), float(work.top), float(work.Width()),
                  float(work.Height()));
    }
    // The loop above leaves the flat program current, so the textured one is selected again for
    // its sampler. Unit 0 matches the unit MesaRun binds the texture to.
    glUseProgram(programs[0]);
    glUniform1i(glGetUniformLocation(programs[0], "image"), 0);
    if (glGetError() != GL_NO_ERROR) error = "GL set-up failed";
  }

  ~Mesa() {
    if (gl.context == EGL_NO_CONTEXT) return;
    glDeleteProgram(programs[0]);
    glDeleteProgram(programs[1]);
    glDeleteTextures(1, &texture);
    glDeleteBuffers(3, buffers);
    glDeleteVertexArrays(3, arrays);
  }
};

void MesaRun(benchmark::State &state, const UCRect &work, const char *threads) {
  PreviewScene &s = SceneOf(Content(state.range(0)));
  Mesa mesa(threads, s, work);
  if (!mesa.error.empty()) {
    state.SkipWithError(mesa.error.c_str());
    return;
  }
  std::vector<uint8_t> pixels(size_t(work.Width()) * size_t(work.Height()) * 4);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, mesa.texture);
  glClearColor(1, 1, 1, 0);
  glClearDepth(1.0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Waits for the uploads, which would otherwise run into the first timed pass.
  glFinish();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(mesa.programs[0]);
    glBindVertexArray(mesa.arrays[0]);
    glDrawArrays(GL_TRIANGLES, 0, mesa.counts[0]);
    // The flat program serves the outlines and also the grid lines after them, so it is set once
    // for both.
    glUseProgram(mesa.programs[1]);
    glBindVertexArray(mesa.arrays[1]);
    glDrawArrays(GL_TRIANGLES, 0, mesa.counts[1]);
    glBindVertexArray(mesa.arrays[2]);
    glDrawArrays(GL_LINES, 0, mesa.counts[2]);
    // Returns only when the pixels are in memory, so each pass includes the finished drawing and
    // needs no glFinish. GL delivers the bottom row first.
    glReadPixels(0, 0, work.Width(), work.Height(), GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    benchmark::DoNotOptimize(pixels.data());
  }
  // GL keeps an error until it is asked for, so one query after the loop reports a failure in any
  // pass without adding to the timing.
  if (glGetError() != GL_NO_ERROR) state.SkipWithError("GL error");
  Figures(state, work);
}

void BM_MesaWholeFrame(benchmark::State &state) { MesaRun(state, kWholeFrame, "1"); }
void BM_MesaDirtyRect(benchmark::State &state) { MesaRun(state, kDirtyRect, "1"); }
// These two pass no thread count, where the two above ask for one thread.
void BM_MesaThreadsWholeFrame(benchmark::State &state) { MesaRun(state, kWholeFrame, nullptr); }
void BM_MesaThreadsDirtyRect(benchmark::State &state) { MesaRun(state, kDirtyRect, nullptr); }
BENCHMARK(BM_MesaWholeFrame)->Arg(kFlat)->Arg(kRandom)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MesaDirtyRect)->Arg(kFlat)->Arg(kRandom)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MesaThreadsWholeFrame)->Arg(kFlat)->Arg(kRandom)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MesaThreadsDirtyRect)->Arg(kFlat)->Arg(kRandom)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
