// Every C++ throw passes here first: remember where it came from, so a log of
// a caught error shows the throw site rather than the catch site. Kept apart
// from <cxxabi.h>, whose declaration of the hook differs in spelling.
#include <dlfcn.h>

#include <cstdlib>

namespace engine::detail {
void RecordThrowSite();
// Referenced by the log, so this file is always linked, even when a sanitizer
// runtime offers its own hook that would otherwise satisfy the linker.
extern const int kThrowSiteHook = 1;
}

extern "C" [[noreturn]] void __cxa_throw(void* exception, void* info, void (*destructor)(void*)) {
  using Real = void (*)(void*, void*, void (*)(void*));
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "__cxa_throw"));
  engine::detail::RecordThrowSite();
  real(exception, info, destructor);
  std::abort();  // the real one never returns
}
