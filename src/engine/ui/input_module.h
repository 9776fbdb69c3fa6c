#pragma once
// Feeds the interface's event system from the input layer once a frame,
// right after input is sampled: fingers when there are any, else the mouse's
// primary button. Whatever drives the input layer (the window, a script, the
// autoplay bot) thereby presses buttons as a player would.
namespace engine {

class Engine;

class InputModule {
 public:
  // Joins the engine's input stage once, as one of its systems (ended with
  // it); later calls do nothing.
  static void Attach(Engine& engine);
};

}  // namespace engine
