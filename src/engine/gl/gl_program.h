#pragma once
// What every GL drawing path of the renderer shares: linking a program from
// its two shaders, and the engine's blend factor numbers in GL terms.
#include <string>

namespace engine {

// 0 with `error` set when a shader does not compile or the program does not link.
unsigned LinkProgram(const char* vertexSource, const char* fragmentSource, std::string& error);
// A material's "_SrcBlend"/"_DstBlend" number as the GL blend factor.
unsigned GlBlendFactor(int factor);

}  // namespace engine
