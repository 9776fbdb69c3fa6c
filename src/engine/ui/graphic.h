#pragma once
// Drawn interface elements. A graphic with raycastTarget set is what the
// pointer ray cast hits; images and texts are the two kinds.
#include <string>
#include <vector>

#include "engine/core/mono_behaviour.h"
#include "engine/tween/tween_targets.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// Fade tweens reach images and texts directly (their colour's alpha).
class Graphic : public BuiltinBehaviour, public IOpacity {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;

  float alpha() const { return color.a; }
  void alpha(float a) { color.a = a < 0 ? 0 : (a > 1 ? 1 : a); }
  float GetOpacity() const override { return alpha(); }
  void SetOpacity(float a) override { alpha(a); }
  // Colour with the alpha of the canvas groups above multiplied in.
  Color effectiveColor() const;

  static void Describe(Schema<Graphic>& s) {
    s.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
  }
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Horizontal: Left, Right. Vertical: Bottom, Top. Radial360: Bottom, Right, Top, Left.
enum FillOrigin { kOriginLeft = 0, kOriginRight = 1, kOriginBottom = 0, kOriginTop = 1 };
enum RadialOrigin { kRadialBottom = 0, kRadialRight = 1, kRadialTop = 2, kRadialLeft = 3 };

// Fill tweens reach an image's fill amount.
class Image : public Graphic, public IFillAmount {
 public:
  // The shape or icon drawn ("" draws a plain rectangle).
  std::string sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;

  float fillAmount() const { return fillAmount_; }
  // Kept in 0..1: a bar asked to show more than full shows full, a negative
  // share shows empty.
  void fillAmount(float v);
  float GetFillAmount() const override { return fillAmount_; }
  void SetFillAmount(float v) override { fillAmount(v); }

  // The filled area as a polygon (counter-clockwise, in the element's local
  // rectangle); a Simple image or an amount of 1 gives the whole rectangle,
  // an amount of 0 gives nothing.
  std::vector<Vector2> FilledPolygon() const;

  static void Describe(Schema<Image>& s) {
    s.Field("sprite", &Image::sprite)
        .Field("imageType", &Image::type)  // "type" names the component in content
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("fillAmount", &Image::fillAmount_)
        .Base<Graphic>();
  }

 private:
  float fillAmount_ = 1;
};

}  // namespace engine
