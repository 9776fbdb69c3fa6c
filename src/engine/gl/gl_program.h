#pragma once
// What every GL drawing path of the renderer shares: linking a program from
// its two shaders, and the engine's blend factor numbers in GL terms.
#include <string>
#include <vector>

namespace engine {

// Shader sources have no version line: the one of the current context goes
// first (GLSL 3.30 core on the desktop, GLSL ES 3.00 with its precisions on
// OpenGL ES and WebGL 2), so one source serves both.
// 0 with `error` set when a shader does not compile or the program does not link.
unsigned LinkProgram(const char* vertexSource, const char* fragmentSource, std::string& error);
// The lines put before every shader in the current context.
std::string ShaderPreamble();

// Every program the GL driver links, for checks in other contexts.
struct ShaderSources {
  const char* name;
  const char* vertex;
  const char* fragment;
};
std::vector<ShaderSources> EngineShaders();
std::vector<ShaderSources> RendererShaders();
std::vector<ShaderSources> OverlayShaders();
// A material's "_SrcBlend"/"_DstBlend" number as the GL blend factor.
unsigned GlBlendFactor(int factor);

}  // namespace engine
