// Mesa's software driver keeps caches for the life of the process and never
// frees them; the leak checker reports them when a test program exits. Only
// those are suppressed, by the driver's own module names. SDL unloads the
// driver with the last GL window, which would leave those frames without a
// module name, so the driver is kept loaded for the whole test program.
#include <dlfcn.h>

#include <initializer_list>

namespace {

struct KeepDriverLoaded {
  KeepDriverLoaded() {
    for (const char* lib : {"libEGL_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
      dlopen(lib, RTLD_NOW | RTLD_NODELETE);  // absent on other systems: then nothing to keep
  }
} keepDriverLoaded;

}  // namespace

extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\n"
         "leak:libEGL_mesa.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:libglapi.so\n"
         "leak:libLLVM-\n";
}
