# Compiler settings for our own code. Third-party code never gets these.
if(PGX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(PGX_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # The code under test reports its coverage to the fuzz engine (not only the fuzz target's own
  # file) and carries the same checks as the targets.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(PGX_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Links with lld when the compiler can use it (scripts/bootstrap installs it): the test programs
# are many and large, and lld links them in a fraction of the default linker's time.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" PGX_HAVE_LLD)
if(PGX_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# The test programs share one precompiled header (GoogleTest and the standard headers most tests
# use), made by pgx_processhome in tests/CMakeLists.txt. Off when a compiler cache is in use: the
# cache cannot keep what is compiled with a precompiled header, and it saves more.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(_pgx_test_pch_default OFF)
else()
  set(_pgx_test_pch_default ON)
endif()
option(PGX_TEST_PCH "Compile the test programs with one shared precompiled header" ${_pgx_test_pch_default})

# pgx_code(target): warnings (errors with PGX_WERROR) and hidden visibility for a target of ours.
function(pgx_code target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(PGX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12 reports false overlaps, out-of-bounds reads and overflowing copies inside libstdc++'s
  # string copies and concatenation in optimised builds (fixed in GCC 13); they fire in the
  # library's header, not in our code. At -O0 these warnings find nothing anyway.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-array-bounds -Wno-stringop-overflow
                                             -Wno-stringop-overread)
  endif()
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# pgx_test(name sources... LIBS libs...): a GoogleTest executable registered with CTest.
# Tests labelled "tsan" are also built and run under ThreadSanitizer (target tsan_tests).
add_custom_target(tsan_tests)
function(pgx_test name)
  cmake_parse_arguments(T "" "" "LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  if("tsan" IN_LIST T_LABELS)
    add_dependencies(tsan_tests ${name})
  endif()
  pgx_code(${name})
  # Each test program gets a home folder of its own (pgx_processhome: tests/support/ProcessHome.cpp,
  # compiled once for all of them).
  target_link_libraries(${name} PRIVATE ${T_LIBS} pgx_processhome pgx_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  if(PGX_TEST_PCH)
    # A test program compiled with options other than the header's compiles without it (with a
    # warning) instead of failing.
    target_precompile_headers(${name} REUSE_FROM pgx_processhome)
    target_compile_options(${name} PRIVATE -Wno-error=invalid-pch)
  endif()
  # The end-to-end tests start first when tests run side by side (a higher cost): they are the
  # longest, one of them (the demo's transcript) runs the demo in real time.
  set(_cost 1)
  if("e2e" IN_LIST T_LABELS)
    set(_cost 10)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}" COST ${_cost})
endfunction()

# pgx_add_subdirs(): adds every direct sub-folder that has a CMakeLists.txt, so that
# folders written in parallel join the build without editing a shared list.
macro(pgx_add_subdirs)
  file(GLOB _pgx_children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _pgx_children)
  foreach(_pgx_child ${_pgx_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_pgx_child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_pgx_child}/CMakeLists.txt)
      add_subdirectory(${_pgx_child})
    endif()
  endforeach()
endmacro()

# pgx_plugin_module(Name RESOURCES dir SOURCES files... LIBS libs... DEFS defs...): a plug-in
# library the host loads. It exports only GetPlugIn (exports.map beside the caller) and goes
# into plugins/ of the build; its host resources are copied into "(Name Resources)" beside it
# (the stand-in's build adds its "cacert.pem" there too, so the folder is updated, never
# emptied).
function(pgx_plugin_module name)
  cmake_parse_arguments(P "" "RESOURCES" "SOURCES;LIBS;DEFS" ${ARGN})
  add_library(${name} MODULE ${P_SOURCES})
  pgx_code(${name})
  target_compile_definitions(${name} PRIVATE ${P_DEFS})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/exports.map -Wl,--exclude-libs,ALL -Wl,--no-undefined)
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/plugins
    LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/exports.map)

  string(TOLOWER ${name} _lower)
  set(_res_dst "${PROJECT_BINARY_DIR}/plugins/(${name} Resources)")
  file(GLOB_RECURSE _res_files CONFIGURE_DEPENDS ${P_RESOURCES}/*)
  add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${_lower}_resources.stamp
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${P_RESOURCES} ${_res_dst}
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/${_lower}_resources.stamp
    DEPENDS ${_res_files}
    COMMENT "Copying the ${name} resources"
    VERBATIM)
  add_custom_target(${_lower}_resources ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${_lower}_resources.stamp)
  add_dependencies(${name} ${_lower}_resources)
endfunction()
