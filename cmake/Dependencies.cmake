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
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)

# TinyXML has no pkg-config file on Debian.
find_path(TINYXML_INCLUDE_DIR tinyxml.h REQUIRED)
find_library(TINYXML_LIBRARY tinyxml REQUIRED)
add_library(tinyxml_dep INTERFACE)
target_include_directories(tinyxml_dep SYSTEM INTERFACE ${TINYXML_INCLUDE_DIR})
target_link_libraries(tinyxml_dep INTERFACE ${TINYXML_LIBRARY})

# Duktape is built from the amalgamation the Debian package ships, so that its
# configuration (time limit, memory cap) is ours. The configuration header is copied into
# the build with the execution-timeout hook switched on: the engine calls
# pgx_duk_exec_timeout_check(heap user data), which the host's script engine defines.
if(EXISTS /usr/share/duktape/duktape.c)
  set(_pgx_duk_dir ${CMAKE_BINARY_DIR}/duktape)
  file(READ /usr/share/duktape/duk_config.h _pgx_duk_cfg)
  string(REPLACE "#undef DUK_USE_EXEC_TIMEOUT_CHECK"
    "extern duk_bool_t pgx_duk_exec_timeout_check(void *udata);\n#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) pgx_duk_exec_timeout_check(udata)"
    _pgx_duk_cfg "${_pgx_duk_cfg}")
  string(REPLACE "#undef DUK_USE_INTERRUPT_COUNTER" "#define DUK_USE_INTERRUPT_COUNTER"
    _pgx_duk_cfg "${_pgx_duk_cfg}")
  # Built as C++ with C++ exceptions for the engine's errors, so that an error raised inside
  # one of our native functions unwinds its C++ objects instead of jumping over them.
  string(REPLACE "#undef DUK_USE_CPP_EXCEPTIONS" "#define DUK_USE_CPP_EXCEPTIONS"
    _pgx_duk_cfg "${_pgx_duk_cfg}")
  file(WRITE ${_pgx_duk_dir}/duk_config.h.new "${_pgx_duk_cfg}")
  file(COPY_FILE ${_pgx_duk_dir}/duk_config.h.new ${_pgx_duk_dir}/duk_config.h ONLY_IF_DIFFERENT)
  # The engine looks at the time limit (and the memory cap) every 1024 instructions instead
  # of every 256 Ki, so that a run that reached the cap ends quickly.
  file(READ /usr/share/duktape/duktape.c _pgx_duk_src)
  string(REPLACE "#define DUK_HTHREAD_INTCTR_DEFAULT (256L * 1024L)" "#define DUK_HTHREAD_INTCTR_DEFAULT (1024L)"
    _pgx_duk_src "${_pgx_duk_src}")
  file(WRITE ${_pgx_duk_dir}/duktape.cpp.new "${_pgx_duk_src}")
  file(COPY_FILE ${_pgx_duk_dir}/duktape.cpp.new ${_pgx_duk_dir}/duktape.cpp ONLY_IF_DIFFERENT)
  configure_file(/usr/share/duktape/duktape.h ${_pgx_duk_dir}/duktape.h COPYONLY)
  add_library(duktape_amalg STATIC ${_pgx_duk_dir}/duktape.cpp)
  target_include_directories(duktape_amalg SYSTEM PUBLIC ${_pgx_duk_dir})
  # Third-party code: no warnings, and no UndefinedBehaviorSanitizer on the engine's own
  # tagged-value tricks (AddressSanitizer stays on).
  target_compile_options(duktape_amalg PRIVATE -w -fno-sanitize=undefined)
  target_link_libraries(duktape_amalg PUBLIC m)
endif()

# cpp-httplib is header-only (with an optional compiled part); the stand-in uses it.
find_path(HTTPLIB_INCLUDE_DIR httplib.h)
