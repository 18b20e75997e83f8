# Every dependency comes from Debian packages that scripts/bootstrap installs.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)

pkg_check_modules(JANSSON REQUIRED IMPORTED_TARGET jansson)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)

# TinyXML has no pkg-config file on Debian.
find_path(TINYXML_INCLUDE_DIR tinyxml.h REQUIRED)
find_library(TINYXML_LIBRARY tinyxml REQUIRED)
add_library(tinyxml_dep INTERFACE)
target_include_directories(tinyxml_dep SYSTEM INTERFACE ${TINYXML_INCLUDE_DIR})
target_link_libraries(tinyxml_dep INTERFACE ${TINYXML_LIBRARY})

# Duktape is built from the amalgamation the Debian package ships, so that its
# configuration (time limit, memory cap) is ours.
if(EXISTS /usr/share/duktape/duktape.c)
  add_library(duktape_amalg STATIC /usr/share/duktape/duktape.c)
  target_include_directories(duktape_amalg SYSTEM PUBLIC /usr/share/duktape)
  target_compile_options(duktape_amalg PRIVATE -w)
  target_link_libraries(duktape_amalg PUBLIC m)
endif()

# cpp-httplib is header-only (with an optional compiled part); the stand-in uses it.
find_path(HTTPLIB_INCLUDE_DIR httplib.h)
