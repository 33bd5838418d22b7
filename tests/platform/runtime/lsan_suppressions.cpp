// Mesa's EGL driver keeps a few one-time allocations for the life of the process; they are not ours.
// LeakSanitizer reads this when the tests are built with sanitizers, and nothing else calls it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libEGL_mesa.so\nleak:libgallium\nleak:swrast_dri.so\n"; }
