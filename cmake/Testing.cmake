# GoogleTest: Debian's packaged build natively; built from Debian's sources
# (/usr/src/googletest) for Windows.
if(CMAKE_CROSSCOMPILING)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
else()
  find_package(GTest REQUIRED)
endif()

# One test program a unit; one CTest entry a program, since every start
# under Wine costs about a second. SUITE_PROGRAMS marks a test that starts
# or looks for suite programs: the launcher sees every process of the
# machine, so such tests never run side by side.
function(kal_add_test NAME)
  cmake_parse_arguments(ARG "SUITE_PROGRAMS" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${NAME} ${ARG_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${ARG_LIBRARIES} GTest::gtest_main)
  add_test(NAME ${NAME} COMMAND ${NAME})
  if(ARG_SUITE_PROGRAMS)
    kal_keep_suite_programs_apart(${NAME})
  endif()
endfunction()

function(kal_keep_suite_programs_apart NAME)
  set_tests_properties(${NAME} PROPERTIES RESOURCE_LOCK suite_programs)
endfunction()
