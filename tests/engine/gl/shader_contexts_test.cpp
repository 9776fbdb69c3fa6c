// Every shader of the GL driver compiles and links both as desktop GLSL 3.30
// and as GLSL ES 3.00 (what WebGL 2 runs), each in a context of its own made
// through EGL without a display.
#include <gtest/gtest.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <string>

#include "engine/gl/gl_program.h"

namespace {

// Links the engine's shaders once per graphics API, each time in a fresh context. An Api value
// carries what differs between the runs: the API to bind, the configs that qualify, the context
// version and the start of the preamble. The EGL steps build on one another, from display to bound
// API, config, context and current context, and GL calls work only after the last. A machine
// without a surfaceless display skips the test; a failure after that point counts as an error.
struct Api {
  const char* name;
  EGLenum api;
  EGLint renderable;
  // Pairs of key and value closed by EGL_NONE. EGL receives only the pointer from data(), so the
  // end mark alone tells it where the list stops.
  std::vector<EGLint> contextAttributes;
  const char* versionStart;  // of the preamble
};

class ShaderContexts : public ::testing::TestWithParam<Api> {};

TEST_P(ShaderContexts, EveryProgramLinks) {
  const Api& api = GetParam();
  auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getDisplay) GTEST_SKIP() << "no EGL platform displays here";
  EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
    GTEST_SKIP() << "no surfaceless EGL display";
  // eglCreateContext makes a context for whichever API is bound, so the binding has to come first.
  ASSERT_TRUE(eglBindAPI(api.api));
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, api.renderable, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  ASSERT_TRUE(eglChooseConfig(display, configAttributes, &config, 1, &count) && count == 1) << api.name;
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, api.contextAttributes.data());
  ASSERT_NE(context, EGL_NO_CONTEXT) << api.name << ": no context, EGL error " << eglGetError();
  ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context));

  // rfind from position 0 can match only at the very start, so a result of 0 means the preamble
  // begins with versionStart.
  EXPECT_EQ(engine::ShaderPreamble().rfind(api.versionStart, 0), 0u)
      << reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto shaders = engine::EngineShaders();
  EXPECT_GE(shaders.size(), 4u);
  for (const engine::ShaderSources& s : shaders) {
    std::string error;
    const unsigned program = engine::LinkProgram(s.vertex, s.fragment, error);
    EXPECT_NE(program, 0u) << api.name << " " << s.name << ": " << error;
    if (program) glDeleteProgram(program);
  }
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display, context);
  eglTerminate(display);
}

// The lambda tells the runs apart by the character at index 10: the first 0 of "300" gives Es300,
// the second 3 of "330" gives Core330.
INSTANTIATE_TEST_SUITE_P(
    BothLanguages, ShaderContexts,
    ::testing::Values(Api{"OpenGL ES 3.0", EGL_OPENGL_ES_API, EGL_OPENGL_ES3_BIT,
                          {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE}, "#version 300 es"},
                      Api{"OpenGL 3.3 core", EGL_OPENGL_API, EGL_OPENGL_BIT,
                          {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
                           EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE},
                          "#version 330 core"}),
    [](const auto& info) { return std::string(info.param.versionStart[10] == '0' ? "Es300" : "Core330"); });

}  // namespace
