/*
 * Keeps the whole program's screen size and sleep setting in file-level variables.
 */
#include "engine/core/screen.h"

namespace engine {
namespace {
int g_width = 540;
int g_height = 960;
int g_sleep = Screen::kSystemSetting;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
void Screen::SetSize(int width, int height) {
  // Each side is checked alone: SetSize(720, 0) changes the width and keeps the height.
  if (width > 0) g_width = width;
  if (height > 0) g_height = height;
}
int Screen::sleepTimeout() { return g_sleep; }
void Screen::sleepTimeout(int value) { g_sleep = value; }

}  // namespace engine
