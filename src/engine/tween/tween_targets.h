#pragma once
// What fade and fill tweens drive. Interface elements implement these, so a
// tween reaches them without knowing their types.
namespace engine {

class IOpacity {
 public:
  virtual ~IOpacity() = default;
  virtual float GetOpacity() const = 0;
  virtual void SetOpacity(float opacity) = 0;
};

class IFillAmount {
 public:
  virtual ~IFillAmount() = default;
  virtual float GetFillAmount() const = 0;
  virtual void SetFillAmount(float amount) = 0;
};

}  // namespace engine
