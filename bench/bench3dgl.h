// The 3D benchmarks' reference: Mesa's llvmpipe behind a surfaceless EGL display with an OpenGL 3.3
// core context, a framebuffer of colour and depth renderbuffers, and shader programs.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>
// Must stand before the include: glcorearb.h declares the gl functions themselves only when this
// is defined, and the code below calls them directly instead of through loaded pointers.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdlib>
#include <string>

// Fragment shaders of the vertex colour, and of the vertex colour times a texture "image" at vTexel.
inline const char *kBenchFlatFragment = R"(#version 330 core
in vec4 vColour;
in vec2 vTexel;
out vec4 result;
void main() { result = vec4(vColour.rgb, 1.0); })";
// A vertex shader linked with this must write vColour and vTexel under these names. The sampler
// reads texture unit 0 unless the caller sets the uniform.
inline const char *kBenchTexturedFragment = R"(#version 330 core
in vec4 vColour;
in vec2 vTexel;
uniform sampler2D image;
out vec4 result;
void main() { result = vec4(vColour.rgb * texture(image, vTexel).rgb, 1.0); })";

// Owns the display, the context and the render target. The constructor stops at the first failure
// and leaves the reason in error, so a caller checks that error is empty before drawing. On
// success the context is current on the constructing thread with the framebuffer bound, and
// Program can be called straight away.
struct BenchLlvmpipe {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  GLuint framebuffer = 0, colour = 0, depth = 0;
  std::string error;

  // threads: llvmpipe's thread count; none leaves its own.
  BenchLlvmpipe(const char *threads, int width, int height) {
    // The environment is set before EGL is initialised, because Mesa reads it while loading its
    // driver. The settings belong to the whole process and outlast this object.
    if (threads != nullptr)
      setenv("LP_NUM_THREADS", threads, 1);
    else
      unsetenv("LP_NUM_THREADS");
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    // An extension function has to be looked up at run time. A null pointer ends in the same "no
    // EGL display" error as a failed call.
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    display = getDisplay ? getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr) : EGL_NO_DISPLAY;
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
      error = "no EGL display";
      return;
    }
    // EGL's default API is OpenGL ES, so without this the core profile context could not be asked
    // for.
    eglBindAPI(EGL_OPENGL_API);
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // Neither a config nor a surface is given, as all drawing goes to the framebuffer object made
    // below.
    context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
      error = "no GL context";
      return;
    }
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, width, height);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      error = "framebuffer incomplete";
      return;
    }
    // A context made current without a surface starts with an empty viewport, so the size must be
    // set by hand.
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
  }
  // A copy would delete the same GL names and end the same display twice.
  BenchLlvmpipe(const BenchLlvmpipe &) = delete;
  BenchLlvmpipe &operator=(const BenchLlvmpipe &) = delete;

  ~BenchLlvmpipe() {
    if (display == EGL_NO_DISPLAY) return;
    if (context != EGL_NO_CONTEXT) {
      // The GL objects go while their context is still current; names still 0 after an early
      // return are ignored. The context is then released before it is destroyed, since destruction
      // of a current context is put off.
      glDeleteFramebuffers(1, &framebuffer);
      glDeleteRenderbuffers(1, &colour);
      glDeleteRenderbuffers(1, &depth);
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(display, context);
    }
    eglTerminate(display);
  }

  static GLuint Shader(GLenum type, const char *source) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    return ok ? s : 0;
  }

  // 0 when either shader or the link fails.
  static GLuint Program(const char *vertex, const char *fragment) {
    const GLuint vs = Shader(GL_VERTEX_SHADER, vertex), fs = Shader(GL_FRAGMENT_SHADER, fragment);
    if (!vs || !fs) return 0;
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is only marked for deletion here and goes with the program, which the
    // caller owns.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    return ok ? p : 0;
  }
};
