# Project-wide build settings and the helpers every folder uses:
#   mirel_add_library(NAME [STATIC|SHARED] SOURCES ... [LIBS ...] [PCH core|gui|none])
#   mirel_add_test(NAME SOURCES ... LIBS ... [LABELS ...] [GUI] [XVFB [WM]])
#   mirel_add_bench(NAME SOURCES ... LIBS ...)
#   mirel_add_fuzzer(NAME SOURCES ... LIBS ...)

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()
# Lean debug info keeps objects, links and the compiler cache small.
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")

# Install layout: programs and libraries in bin/, beside Resources/.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
set(CMAKE_BUILD_RPATH "$ORIGIN")
set(CMAKE_INSTALL_RPATH "$ORIGIN")

add_compile_options(-Wall -Wextra)
# Include paths start at the source root: #include "client/core/log/LogOne.h".
include_directories(${CMAKE_SOURCE_DIR})

# Compiler cache: a clean clone in another folder reuses the cache because paths are rewritten
# relative to the source root and the working directory is not hashed.
find_program(MIREL_CCACHE ccache)
if(MIREL_CCACHE)
  set(_launcher ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime,system_headers
      CCACHE_COMPILERCHECK=content
      ${MIREL_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

if(MIREL_SANITIZE)
  string(REPLACE ";" "," _san "${MIREL_SANITIZE}")
  add_compile_options(-fsanitize=${_san} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${_san})
endif()
if(MIREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "MIREL_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

set(CMAKE_AUTOMOC ON)
find_package(Qt5 5.15 REQUIRED COMPONENTS Core)
find_package(Threads REQUIRED)

# Precompiled headers: one prefix header per Qt level. Each target builds its own from the same
# header (cached by ccache), so there is no cross-target flag coupling.
function(mirel_target_pch target kind)
  if(kind STREQUAL "none" OR MIREL_FUZZ)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/pch/${kind}_pch.h>")
endfunction()

function(mirel_add_library name)
  cmake_parse_arguments(A "STATIC;SHARED;OBJECT" "PCH" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  set(kind STATIC)
  if(A_SHARED)
    set(kind SHARED)
  elseif(A_OBJECT)
    set(kind OBJECT)
  endif()
  add_library(${name} ${kind} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} PUBLIC ${A_PUBLIC_LIBS})
  if(NOT A_PCH)
    set(A_PCH core)
  endif()
  mirel_target_pch(${name} ${A_PCH})
endfunction()

if(MIREL_TESTS)
  include(GoogleTest)
  find_package(GTest REQUIRED)
endif()

function(mirel_add_test name)
  cmake_parse_arguments(A "GUI;XVFB;WM" "" "SOURCES;LIBS;LABELS" ${ARGN})
  # LABELS takes one of unit (default) or peer; GUI and XVFB set gui and xvfb.
  if(NOT MIREL_TESTS)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  if(A_GUI OR A_XVFB)
    target_link_libraries(${name} PRIVATE mirel_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE mirel_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock)
  mirel_target_pch(${name} test)
  # One label per suite (unit, peer, gui or xvfb): the discovery script cannot carry lists in
  # test properties. Environment for the tests is set by the shared test main.
  set(label unit)
  if(A_LABELS)
    list(GET A_LABELS 0 label)
  endif()
  if(A_GUI)
    set(label gui)
  endif()
  if(A_XVFB)
    set(label xvfb)
    # The wrapper runs discovery and every case under a private X server (with WM, a window
    # manager on it too).
    set(wrapper run-under-xvfb)
    if(A_WM)
      set(wrapper run-under-xvfb-wm)
    endif()
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
      "${PROJECT_SOURCE_DIR}/tests/${wrapper}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_PREFIX "${name}."
    PROPERTIES LABELS ${label} TIMEOUT 120)
endfunction()

function(mirel_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()

function(mirel_add_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
endfunction()

# Links the targets among `deps` that this build defines (folders that exist so far); the others
# are left out, so a folder can be built before all of its future neighbours land.
function(mirel_link_existing target scope)
  foreach(dep IN LISTS ARGN)
    if(TARGET ${dep})
      target_link_libraries(${target} ${scope} ${dep})
    endif()
  endforeach()
endfunction()
