# Every system library the program links, gathered in one interface target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
pkg_check_modules(LP_PKG REQUIRED IMPORTED_TARGET
  sqlite3 libsodium libzip xlsxwriter pugixml re2 libsecret-1 libnotify
  gtk+-3.0 webkit2gtk-4.1 ayatana-appindicator3-0.1 freexl cpp-httplib)

add_library(lumapost_deps INTERFACE)
target_link_libraries(lumapost_deps INTERFACE
  PkgConfig::LP_PKG nlohmann_json::nlohmann_json CURL::libcurl OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
# cpp-httplib (its compiled part comes through pkg-config) serves the headless mode and the test peers.
target_compile_definitions(lumapost_deps INTERFACE CPPHTTPLIB_OPENSSL_SUPPORT)
