#pragma once
// What a player would find wrong with the visible interface under an element
// of a screen canvas, one line each: text that does not fit its box or reads
// below 20 pixels, a button a finger cannot hit (under 48 pixels), anything
// off the screen. Empty when all is well.
#include <algorithm>
#include <sstream>
#include <string>

#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace screen_check {

inline constexpr float kSmallestTextPixels = 20;  // the 40 of the 1080-wide reference
inline constexpr float kSmallestTapPixels = 48;   // about 9 mm on a phone

inline void Inspect(engine::Transform& t, const std::string& path, std::ostringstream& out) {
  if (!t.gameObject().activeInHierarchy()) return;
  auto* rect = t.gameObject().GetComponent<engine::RectTransform>();
  if (rect && t.lossyScale().x > 0) {
    const engine::Rect screen = rect->screenRect();
    const engine::Rect local = rect->rect();
    const float scale = local.height > 0 ? screen.height / local.height : 0;
    if (auto* text = t.gameObject().GetComponent<engine::Text>(); text && !text->text.empty()) {
      if (text->fontSize * scale < kSmallestTextPixels - 0.01f)
        out << path << ": type of " << text->fontSize * scale << " px\n";
      if (text->preferredHeight() > local.height + 0.5f)
        out << path << ": \"" << text->text.substr(0, 30) << "\" needs " << text->preferredHeight() << " of "
            << local.height << " high\n";
      if (text->preferredWidth() > local.width + 0.5f && text->text.find(' ') == std::string::npos)
        out << path << ": \"" << text->text << "\" needs " << text->preferredWidth() << " of " << local.width
            << " wide\n";
    }
    auto* button = t.gameObject().GetComponent<engine::Button>();
    if (button && button->interactable && std::min(screen.width, screen.height) < kSmallestTapPixels - 0.01f)
      out << path << ": a button of " << screen.width << " x " << screen.height << " px\n";
    const engine::Vector2 size = engine::Canvas::screenSize();
    if (screen.xMin() < -0.5f || screen.yMin() < -0.5f || screen.xMax() > size.x + 0.5f ||
        screen.yMax() > size.y + 0.5f)
      out << path << ": off the screen at " << screen.x << "," << screen.y << " " << screen.width << " x "
          << screen.height << "\n";
  }
  for (int i = 0; i < t.childCount(); ++i) Inspect(*t.GetChild(i), path + "/" + t.GetChild(i)->name(), out);
}

inline std::string Problems(engine::Transform& root, const std::string& path) {
  std::ostringstream out;
  Inspect(root, path, out);
  return out.str();
}

}  // namespace screen_check
