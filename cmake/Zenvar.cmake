# Helpers shared by every subsystem's CMakeLists.
# Sources are globbed so that adding a file to a subsystem needs no CMake edit.

set(ZENVAR_SOURCE_ROOT ${CMAKE_SOURCE_DIR}/src)

# zenvar_library(<target> [DIR <dir>] [DEPS <targets...>] [SOURCES <extra...>])
function(zenvar_library target)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;SOURCES" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${ARG_DIR}/*.h)
  add_library(${target} STATIC ${srcs} ${hdrs} ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${ZENVAR_SOURCE_ROOT})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# zenvar_test(<name> DIR <dir> DEPS <targets...>)
# One GoogleTest binary per subsystem. It is registered twice with CTest: the
# whole binary, and its suites named Concurrency* under the label "concurrency"
# (the set that also runs under ThreadSanitizer).
function(zenvar_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(target ${name}_tests)
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} zenvar_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${target} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES LABELS "unit" TIMEOUT 600)
  add_test(NAME ${name}_concurrency COMMAND ${target} --gtest_brief=1 --gtest_filter=Concurrency*)
  set_tests_properties(${name}_concurrency PROPERTIES LABELS "concurrency" TIMEOUT 600)
endfunction()
