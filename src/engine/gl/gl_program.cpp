/*
 * Builds GL programs from shader sources that carry no version line, and maps the engine's blend
 * numbers to GL. Each shader goes to the driver as two strings, a preamble picked from the current
 * context's version text and then the source. On failure the result is 0, `error` holds the
 * driver's log, and the objects made so far are deleted. Compiling and linking need a current GL
 * context.
 */
#include "engine/gl/gl_program.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

namespace engine {
namespace {

GLuint Compile(GLenum kind, const char* source, std::string& error) {
  GLuint s = glCreateShader(kind);
  const std::string preamble = ShaderPreamble();
  const char* parts[] = {preamble.c_str(), source};
  // With null lengths both strings must end in a zero byte. GL copies them, so the preamble may go
  // when this function returns.
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

std::string ShaderPreamble() {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // Without a version text the desktop preamble is used.
  const bool es = version && std::string(version).find("OpenGL ES") != std::string::npos;
  if (!es) return "#version 330 core\n";
  return "#version 300 es\n"
         "precision highp float;\n"
         "precision highp int;\n"
         "precision highp sampler2D;\n"
         "precision highp sampler2DShadow;\n";
}

std::vector<ShaderSources> EngineShaders() {
  std::vector<ShaderSources> all = RendererShaders();
  for (const ShaderSources& s : OverlayShaders()) all.push_back(s);
  return all;
}

unsigned LinkProgram(const char* vs, const char* fs, std::string& error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // The linked program no longer needs the shaders. While attached they are only marked, and go
  // when the program is deleted.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("program: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

unsigned GlBlendFactor(int f) {
  switch (f) {
    case 0: return GL_ZERO;
    case 1: return GL_ONE;
    case 2: return GL_DST_COLOR;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_DST_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_COLOR;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_SRC_ALPHA_SATURATE;
    case 10: return GL_ONE_MINUS_SRC_ALPHA;
    // A number outside 0 to 10 falls back to GL_ONE.
    default: return GL_ONE;
  }
}

}  // namespace engine
