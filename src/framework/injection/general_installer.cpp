/*
 * Applies the injection marks recorded on a component's type, filling its fields and adding or
 * removing its signal handlers. A null component or a type without InjectionInfo is skipped.
 */
#include "framework/injection/general_installer.h"

#include "framework/injection/injected_mono.h"

namespace Template::Scripts::DI {

void GeneralInstaller::Inject(InjectedMono* to, const std::vector<InjectEntry>& injection) const {
  if (!to) return;
  const InjectionInfo* info = to->componentType().Extension<InjectionInfo>();
  if (!info) return;
  for (const FieldMarker& f : info->fields) f.inject(*to, injection);
}

void GeneralInstaller::SubscribeSignals(SignalBus& bus, engine::Component* to) const {
  if (!to) return;
  const InjectionInfo* info = to->componentType().Extension<InjectionInfo>();
  if (!info) return;
  for (const auto& m : info->subs) bus.Sub(m->signal, Signal::Receiver::Of(to), m);
}

void GeneralInstaller::UnSubscribeSignals(SignalBus& bus, engine::Component* to) const {
  if (!to) return;
  const InjectionInfo* info = to->componentType().Extension<InjectionInfo>();
  if (!info) return;
  // Passes the same markers that SubscribeSignals gave to Sub, so both loops must walk the same
  // list.
  for (const auto& m : info->subs) bus.UnSub(m->signal, engine::IdentityOf(to), *m);
}

}  // namespace Template::Scripts::DI
