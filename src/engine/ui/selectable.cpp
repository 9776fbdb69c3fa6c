/*
 * Decides when buttons, toggles and sliders react to input and keeps their visuals in step with
 * their values. Pointer input must pass IsInteractable before it changes a value or fires a click,
 * while code that sets a value directly is not held back. Toggle and Slider each funnel changes
 * through one setter that updates the visuals before listeners run.
 */
#include "engine/ui/selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"

namespace engine {

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && GroupStateOf(gameObject()).interactable;
}

Color Selectable::tint() const {
  if (transition == Transition::None) return Color(1);
  // Disabled wins over pressed. The multiplier scales alpha too, and the clamp caps the result:
  // 0.784 times 1.5 gives 1.176, which becomes 1.
  Color c = !IsInteractable() ? colors.disabledColor : pressed_ ? colors.pressedColor : colors.normalColor;
  return glm::clamp(c * colors.colorMultiplier, Color(0), Color(1));
}

void Button::Press() {
  if (!IsInteractable()) return;
  onClick.Invoke();
}

void Toggle::isOn(bool value) {
  // Stops a listener that sets the same value again from recursing.
  if (value == isOn_) return;
  SetIsOnWithoutNotify(value);
  onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
  isOn_ = value;
  UpdateGraphic();
}

void Toggle::UpdateGraphic() {
  if (Graphic* g = graphic.get()) g->enabled(isOn_);
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) isOn(!isOn_);
}

void Slider::minValue(float v) {
  minValue_ = v;
  // Fits the value to the new range, which can notify listeners: with a minimum of 0, a value of 8
  // becomes 5 when the maximum drops to 5.
  Set(value_, true);
}

void Slider::maxValue(float v) {
  maxValue_ = v;
  Set(value_, true);
}

float Slider::normalizedValue() const {
  if (maxValue_ == minValue_) return 0;
  // Also holds for a reversed range: from 10 down to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
  return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::normalizedValue(float t) { value(minValue_ + (maxValue_ - minValue_) * std::clamp(t, 0.0f, 1.0f)); }

void Slider::Set(float v, bool notify) {
  // NaN would pass through the clamp and compare as changed every time.
  if (std::isnan(v)) v = minValue_;
  // std::clamp requires ordered bounds, and minValue_ may exceed maxValue_.
  const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  const bool changed = v != value_;
  value_ = v;
  // Runs even for an unchanged value, since the range may have moved.
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  const int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
  const bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  // Only anchors along the slider's axis change. RightToLeft at 0.25 fills from 0.75 to 1 and puts
  // the handle at 0.75.
  if (RectTransform* fill = fillRect.get()) {
    fill->anchorMin[axis] = reverse ? 1 - t : 0;
    fill->anchorMax[axis] = reverse ? 1 : t;
  }
  if (RectTransform* handle = handleRect.get()) {
    handle->anchorMin[axis] = handle->anchorMax[axis] = reverse ? 1 - t : t;
  }
}

void Slider::FromPointer(Vector2 screen) {
  if (!IsInteractable()) return;
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return;
  const UiPlacement p = rt->placement();
  if (std::abs(glm::determinant(p.toSpace)) < 1e-12f) return;
  const glm::vec3 local = glm::inverse(p.toSpace) * glm::vec3(screen, 1);
  const int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
  const float start = axis == 0 ? p.rect.x : p.rect.y;
  const float length = axis == 0 ? p.rect.width : p.rect.height;
  if (length <= 0) return;
  // Local coordinates are relative to the pivot: with a start of -50 and a length of 100, a point
  // at 25 gives 0.75, or 0.25 when reversed.
  float t = std::clamp(((axis == 0 ? local.x : local.y) - start) / length, 0.0f, 1.0f);
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1 - t;
  normalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  FromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) { FromPointer(e.position); }

}  // namespace engine
