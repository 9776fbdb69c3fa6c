/*
 * Ties a component's life to the injection root: creation queues or runs its injection and start,
 * destruction removes its subscriptions, and without a root neither does anything.
 */
#include "framework/injection/injected_mono.h"

#include "framework/injection/mono_di.h"

namespace Template::Scripts::DI {

void InjectedMono::Awake() {
  if (MonoDI* root = MonoDI::Instance()) root->FixDependencies(this);
}

void InjectedMono::OnDestroy() {
  if (MonoDI* root = MonoDI::Instance()) root->ClearObject(this);
}

engine::Routine InjectedMono::OnSyncLastCallRoutine() { co_await engine::NextFrame{}; }

void InjectedMono::OnSyncStartInternal() {
  OnSyncAfterStart();
  if (gameObject().activeInHierarchy()) StartCoroutine(OnSyncLastCallRoutine());
}

}  // namespace Template::Scripts::DI
