// The library the loader test program needs; the tests copy the program
// without it.
#ifdef _WIN32
#define KAL_EXPORT __declspec(dllexport)
#else
#define KAL_EXPORT __attribute__((visibility("default")))
#endif

extern "C" KAL_EXPORT int KalMissingLibraryValue() { return 7; }
