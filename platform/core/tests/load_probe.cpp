// A library that only the loader's tests load, by a relative name: no other object of theirs has it.
extern "C" __attribute__((visibility("default"))) int loadProbe() {
  return 1;
}
