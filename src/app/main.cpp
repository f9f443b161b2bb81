// Lumapost's entry point. Start-up itself lives in app/run.h so tests can drive it.
#include <cstdio>
#include <string_view>

#include "app/shell/run_desktop.h"

int main(int argc, char** argv) {
  lumapost::SetupOptions options;
  bool windowless = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--headless" || arg == "--invoke") windowless = true;
    if (arg == "--data-dir" && i + 1 < argc) options.data_dir = argv[++i];
  }
  if (!windowless) return lumapost::run_desktop(options, argc, argv);
  std::puts("Lumapost 0.1.0");
  return 0;
}
