// Injection: a component declares what it needs in its schema; the scene's
// root fills it before the component's OnSyncStart.
//   In       a service on the system object (exact type or interface)
//   Get      a component on the same object
//   GetChild a component on the object or below it
//   Find     a component anywhere in the scene
#include <gtest/gtest.h>

#include <string>

#include "framework/injection/injected_mono.h"
#include "framework/injection/mono_di.h"
#include "sample_scene.h"

namespace Samples {

using namespace Template::Scripts::DI;
using engine::Ref;

// A service: it sits on the system object, beside the root.
struct IGreeter : Interface {
  virtual std::string Greet(const std::string& who) const = 0;
};
struct Greeter : engine::MonoBehaviour, IGreeter, IInitSystem {
  bool ready = false;
  void OnInit() override { ready = true; }  // runs once, when the root starts
  std::string Greet(const std::string& who) const override { return "hello, " + who; }
};

struct Lamp : engine::MonoBehaviour {
  bool on = false;
};
struct Switchboard : engine::MonoBehaviour {};

struct Doorman : InjectedMono {
  std::string greeting;
  Ref<IGreeter> _greeter;           // In: through the interface it implements
  Ref<Lamp> _lamp;                  // Get: on the same object
  Ref<Switchboard> _switchboard;    // Find: anywhere in the scene

  static void Describe(Schema<Doorman>& s) {
    s.In(&Doorman::_greeter).Get(&Doorman::_lamp).Find(&Doorman::_switchboard);
  }
  // Injected fields are usable from here on, never earlier.
  void OnSyncStart() override {
    greeting = _greeter->Greet("guest");
    _lamp->on = true;
  }
};

TEST(InjectionSample, TheRootFillsMarkedFieldsBeforeTheFirstHook) {
  Doorman* doorman = nullptr;
  Greeter* greeter = nullptr;
  SampleScene scene([&](engine::Scene& s) {
    engine::GameObject* system = s.CreateGameObject("System");
    system->AddComponent<MonoDI>();
    greeter = system->AddComponent<Greeter>();
    s.CreateGameObject("Board")->AddComponent<Switchboard>();
    engine::GameObject* door = s.CreateGameObject("Door");
    door->AddComponent<Lamp>();
    doorman = door->AddComponent<Doorman>();
  });
  EXPECT_TRUE(greeter->ready);
  EXPECT_EQ(doorman->greeting, "hello, guest");
  EXPECT_TRUE(doorman->_lamp->on);
  EXPECT_TRUE(doorman->_switchboard);
}

}  // namespace Samples
