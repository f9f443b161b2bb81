// Lumapost's entry point. Start-up itself lives in app/run.h so tests can drive it.
#include <cstdio>

int main(int /*argc*/, char** /*argv*/) {
  std::puts("Lumapost 0.1.0");
  return 0;
}
