#pragma once
// The device screen as the game sees it: its size in pixels (set by the
// window, or a portrait default when headless) and whether it may dim.
namespace engine {

class Screen {
 public:
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSetting = -2;

  static int width();
  static int height();
  static void SetSize(int width, int height);
  // Seconds before the screen dims; kNeverSleep keeps it on.
  static int sleepTimeout();
  static void sleepTimeout(int value);
};

}  // namespace engine
