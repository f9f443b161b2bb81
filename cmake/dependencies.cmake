# The system libraries, one imported target each, so that every layer links only what it uses
# (see the layer targets in the root CMakeLists.txt).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
pkg_check_modules(LP_SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(LP_SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(LP_PLATFORM REQUIRED IMPORTED_TARGET gio-2.0 libsecret-1 libnotify)
pkg_check_modules(LP_WINDOW REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 ayatana-appindicator3-0.1)
pkg_check_modules(LP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# ICU's common library: full lower-casing, UTF-8 checks and the UTS #46 mapping of web hosts.
pkg_check_modules(LP_ICU REQUIRED IMPORTED_TARGET icu-uc)
# The file-format libraries of the import, export and backup modules; link them to the layer that
# uses them when that code arrives.
pkg_check_modules(LP_FORMATS REQUIRED IMPORTED_TARGET libzip xlsxwriter pugixml re2 freexl)
# expat streams the XML parts of the import's spreadsheets, so a sheet is never loaded whole.
pkg_check_modules(LP_EXPAT REQUIRED IMPORTED_TARGET expat)

# cpp-httplib (Debian builds it as a shared library, linked through pkg-config); its OpenSSL
# support serves the headless mode and the test peers.
add_library(lumapost_httplib INTERFACE)
target_link_libraries(lumapost_httplib INTERFACE PkgConfig::LP_HTTPLIB OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
target_compile_definitions(lumapost_httplib INTERFACE CPPHTTPLIB_OPENSSL_SUPPORT)

# Howard Hinnant's date/tz over the system's IANA database (tzdata): the occasion schedules are
# computed in each rule's own zone, and g++ 12's <chrono> has no zone database.
find_package(date REQUIRED)
