#include "framework/injection/mono_di.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "framework/injection/injected_mono.h"

namespace Template::Scripts::DI {

engine::Ref<MonoDI> MonoDI::_instance;

MonoDI::MonoDI() : _generalInstaller(std::make_unique<GeneralInstaller>()), _signal(std::make_unique<SignalBus>()) {}
MonoDI::~MonoDI() = default;

MonoDI* MonoDI::Instance() {
  if (MonoDI* live = _instance.get()) return live;
  engine::Engine* e = engine::Engine::TryCurrent();
  if (!e) return nullptr;
  MonoDI* found = e->activeScene().FindObjectOfType<MonoDI>();
  _instance = found;
  // Stored before Init, so a lookup made during Init returns the same root.
  if (found) found->Init();
  return found;
}

namespace {
InjectEntry EntryOf(engine::Component* c) { return InjectEntry{c, c->life(), nullptr}; }
}  // namespace

void MonoDI::Init() {
  engine::GameObject& root = gameObject();
  // 1. Every script on the root's object and its active descendants.
  bool singleUnderRoot = false;
  for (engine::MonoBehaviour* mb : root.GetComponentsInChildren<engine::MonoBehaviour>(false)) {
    _toInject.push_back(EntryOf(mb));
    if (dynamic_cast<SingleMono*>(mb)) singleUnderRoot = true;
  }
  // 2.
  if (singleUnderRoot)
    engine::Log::Error(
        "A SingleMono must not be placed in the system object ({}); use an ordinary component there",
        root.name());
  // 3. Every SingleMono of the scene, top-level objects in scene order.
  for (engine::GameObject* top : root.scene().GetRootGameObjects())
    for (SingleMono* s : top->GetComponentsInChildren<SingleMono>(false)) _toInject.push_back(EntryOf(s));
  // 4. The root object's own initialising services, in attach order.
  for (IInitSystem* system : root.GetComponents<IInitSystem>()) {
    try {
      system->OnInit();
    } catch (...) {
      auto* c = dynamic_cast<engine::Component*>(system);
      engine::Log::CaughtException((c ? c->componentType().name() : std::string("IInitSystem")) + ".OnInit");
    }
  }
  // 5. The bus, last.
  _toInject.push_back(InjectEntry{nullptr, life(), _signal.get()});
}

void MonoDI::FixDependencies(InjectedMono* component) {
  if (_isInjecting) {
    _waitForInject.emplace_back(component);
    return;
  }
  engine::Ref<InjectedMono> next(component);
  while (true) {
    if (InjectedMono* c = next.get()) {
      _isInjecting = true;
      // A hook's error is logged and the sequence goes on, so one faulty
      // component cannot leave the root stuck in its injecting state.
      auto guarded = [&](const char* step, auto&& fn) {
        try {
          fn();
        } catch (...) {
          engine::Log::CaughtException(c->componentType().name() + "." + step);
        }
      };
      guarded("Inject", [&] { _generalInstaller->Inject(c, _toInject); });
      guarded("SubscribeSignals", [&] { _generalInstaller->SubscribeSignals(*_signal, c); });
      guarded("OnSyncStart", [&] { c->OnSyncStart(); });
      guarded("OnSyncAfterStart", [&] { c->OnSyncStartInternal(); });
      _isInjecting = false;
    }
    if (_waitForInject.empty()) return;
    next = _waitForInject.front();
    _waitForInject.pop_front();
  }
}

void MonoDI::ClearObject(InjectedMono* component) { _generalInstaller->UnSubscribeSignals(*_signal, component); }

void MonoDI::ClearAll() { _signal->Clear(); }

}  // namespace Template::Scripts::DI
