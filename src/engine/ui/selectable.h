#pragma once
// Interactive elements: buttons, toggles and sliders. They receive pointer
// presses from the event system; a disabled component, a cleared interactable
// flag or a non-interactable group above makes them ignore presses while
// staying visible.
#include "engine/ui/graphic.h"
#include "engine/ui/ui_event.h"

namespace engine {

struct PointerEventData {
  int pointerId = 0;
  Vector2 position{0, 0};
  Vector2 pressPosition{0, 0};
  Vector2 delta{0, 0};
};

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.784f, 0.784f, 0.784f, 1};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;
  friend bool operator==(const ColorBlock&, const ColorBlock&) = default;
  template <class S>
  static void Describe(S& s) {
    s.Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier)
        .Field("fadeDuration", &ColorBlock::fadeDuration);
  }
};

enum class Transition { None, ColorTint };

class Selectable : public BuiltinBehaviour {
 public:
  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;

  // Enabled, active, interactable, and allowed by the groups above.
  bool IsInteractable() const;
  bool isPressed() const { return pressed_; }
  // The tint the renderer multiplies into the target graphic for the
  // current state.
  Color tint() const;

  virtual void OnPointerDown(const PointerEventData&) { pressed_ = true; }
  virtual void OnPointerUp(const PointerEventData&) { pressed_ = false; }
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}

  static void Describe(Schema<Selectable>& s) {
    s.Field("interactable", &Selectable::interactable)
        .Field("transition", &Selectable::transition)
        .Field("colors", &Selectable::colors)
        .Field("targetGraphic", &Selectable::targetGraphic);
  }

 protected:
  void OnDeactivate() override { pressed_ = false; }

 private:
  bool pressed_ = false;
};

class Button : public Selectable {
 public:
  UiEvent<> onClick;

  void OnPointerClick(const PointerEventData&) override { Press(); }
  // Clicks the button as a tap would (nothing when it is not interactable).
  void Press();

  static void Describe(Schema<Button>& s) { s.Field("onClick", &Button::onClick).Base<Selectable>(); }
};

class Toggle : public Selectable {
 public:
  // Shown while the toggle is on.
  Ref<Graphic> graphic;
  UiEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void isOn(bool value);
  void SetIsOnWithoutNotify(bool value);
  void OnPointerClick(const PointerEventData&) override;

  static void Describe(Schema<Toggle>& s) {
    s.Field("isOn", &Toggle::isOn_)
        .Field("graphic", &Toggle::graphic)
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Base<Selectable>();
  }

 protected:
  void OnActivate() override { UpdateGraphic(); }

 private:
  void UpdateGraphic();
  bool isOn_ = true;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
 public:
  // Stretched from the slider's start to the value.
  Ref<RectTransform> fillRect;
  // Placed at the value.
  Ref<RectTransform> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  bool wholeNumbers = false;
  UiEvent<float> onValueChanged;

  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  void minValue(float v);
  void maxValue(float v);
  float value() const { return value_; }
  void value(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float normalizedValue() const;
  void normalizedValue(float t);

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;

  static void Describe(Schema<Slider>& s) {
    s.Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("direction", &Slider::direction)
        .Field("minValue", &Slider::minValue_)
        .Field("maxValue", &Slider::maxValue_)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("value", &Slider::value_)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Base<Selectable>();
  }

 protected:
  void OnActivate() override { UpdateVisuals(); }

 private:
  void Set(float v, bool notify);
  void FromPointer(Vector2 screen);
  void UpdateVisuals();
  float minValue_ = 0, maxValue_ = 1, value_ = 0;
};

}  // namespace engine
