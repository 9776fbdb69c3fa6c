#pragma once
// A counter's start, end, step and label; nothing animates it yet.
#include <sstream>
#include <string>

class CounterAnimationWithStep {
 public:
  CounterAnimationWithStep(float start, float end, float step, std::string text)
      : _start(start), _end(end), _time(step), _text(std::move(text)) {}

  void UpdateStep() {}

  float start() const { return _start; }
  float end() const { return _end; }
  float step() const { return _time; }
  const std::string& text() const { return _text; }

 private:
  float _start, _end, _time;
  std::string _text;
  std::ostringstream _builder;
};
