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

# pgx_code(target): warnings as errors and hidden visibility for a target of ours.
function(pgx_code target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # GCC 12 reports false -Wrestrict overlaps inside libstdc++'s string concatenation at -O3
  # (fixed in GCC 13); it fires in the library's header, not in our code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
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
  # Each test program gets a home folder of its own (tests/support/ProcessHome.cpp).
  add_executable(${name} ${T_UNPARSED_ARGUMENTS} ${PROJECT_SOURCE_DIR}/tests/support/ProcessHome.cpp)
  if("tsan" IN_LIST T_LABELS)
    add_dependencies(tsan_tests ${name})
  endif()
  pgx_code(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} pgx_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}")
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
