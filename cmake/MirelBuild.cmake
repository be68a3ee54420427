# Project-wide build settings and the helpers every folder uses:
#   mirel_add_library(NAME [STATIC|SHARED|OBJECT] SOURCES ... [LIBS ...] [PUBLIC_LIBS ...] [PCH core|gui|none])
#   mirel_add_test(NAME SOURCES ... LIBS ... [LABELS ...] [GUI] [XVFB [WM] [DBUS]])
#   mirel_add_bench(NAME SOURCES ... LIBS ...)
#   mirel_add_fuzzer(NAME SOURCES ... LIBS ...)
# A target made by these helpers gets, without further lines: a unity build (batches of 16 files),
# the shared precompiled header of its level, Qt's meta-object compiler only when one of its files
# declares a meta-object, and the lld linker.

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
# The code under tests/ (the suites, their doubles and fixtures, the test precompiled header) is
# compiled at -O1: it takes little more than half the compile time of -O2, and its loops run the
# code under test, which stays at -O2. Libraries, programs, benchmarks and fuzz targets keep -O2.
# An optimisation level given after the build type's own wins; an empty value keeps the build
# type's.
set(MIREL_TEST_OPTIMIZE "-O1" CACHE STRING "Optimisation option of the code under tests/")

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

# A test case's time limit in CTest bounds a hung case only; instrumented builds run several
# times slower, so they get three times as long.
set(_mirel_test_timeout 120)
if(MIREL_SANITIZE)
  string(REPLACE ";" "," _san "${MIREL_SANITIZE}")
  add_compile_options(-fsanitize=${_san} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${_san})
  set(_mirel_test_timeout 360)
endif()
if(MIREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "MIREL_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The linker: lld links the test executables several times faster than ld.bfd.
find_program(MIREL_LLD ld.lld REQUIRED)
add_link_options(-fuse-ld=lld)

# Unity builds: the files of a target are compiled 16 at a time, which halves the compile time of
# the tree. File-local names (anonymous namespaces, static functions) must therefore be unique
# within a folder; a clash is a compile error, fixed by renaming. MIREL_UNITY=OFF compiles file by
# file (useful to check that each file includes what it uses).
option(MIREL_UNITY "Compile each target's files in batches" ON)
set(CMAKE_UNITY_BUILD ${MIREL_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)

# The meta-object compiler runs only on targets that declare meta-objects (mirel_automoc below).
set(CMAKE_AUTOMOC OFF)
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets)
find_package(Threads REQUIRED)

# A precompiled header that does not match a file's flags is silently not used; say so instead.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
# Qt's implicit conversions that hide faults are off in every target (and so in the shared
# precompiled headers): a QByteArray turning into a char pointer by itself (a pointer into a
# temporary that is gone at the end of the statement), a QString turning into 8-bit bytes in a code
# page nobody chose, and connections that narrow an argument between signal and slot.
add_compile_definitions(QT_NO_CAST_FROM_BYTEARRAY QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
# In a unity batch every file but the first is an included one, for which GCC warns that a test
# fixture in an anonymous namespace is a base of a class outside it; that is no fault here.
add_compile_options($<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-subobject-linkage>)

# Turns AUTOMOC on for `target` when one of its source files, or the header beside it, declares a
# meta-object (Q_OBJECT, Q_GADGET, Q_NAMESPACE). Files without them cost moc nothing.
function(mirel_automoc target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${dir}/${source}")
    endif()
    get_filename_component(stem "${source}" NAME_WE)
    get_filename_component(folder "${source}" DIRECTORY)
    foreach(file "${source}" "${folder}/${stem}.h")
      if(EXISTS "${file}" AND NOT IS_DIRECTORY "${file}")
        file(STRINGS "${file}" hits REGEX "^[ \t]*Q_(OBJECT|GADGET|NAMESPACE)" LIMIT_COUNT 1)
        if(hits)
          set_target_properties(${target} PROPERTIES AUTOMOC ON)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# Precompiled headers: one prefix header per level (cmake/pch/<level>_pch.h), compiled once in a
# small owner target and reused by every target of that level. Reuse needs the same compile flags as
# the owner: the build type, sanitizers and warnings are set for the whole tree, libraries are
# position-independent (-fPIC) like their owners, and test executables and their owner are built
# with the compiler's default (PIE). A target with flags of its own that change the header's meaning
# (another -O, a -D the header reads) must say PCH none; -Winvalid-pch reports a mismatch.
#   core: the standard library and Qt Core; gui: core and Qt Gui/Widgets; test: core and GoogleTest.
set(MIREL_PCH_LEVELS core gui test)
function(mirel_pch_owner level)
  set(owner mirel_pch_${level})
  add_library(${owner} STATIC "${CMAKE_SOURCE_DIR}/cmake/pch/pch_owner.cpp")
  set_target_properties(${owner} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${owner} PRIVATE ${ARGN})
  target_precompile_headers(${owner} PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/pch/${level}_pch.h>")
endfunction()
if(NOT MIREL_FUZZ)
  mirel_pch_owner(core Qt5::Core)
  mirel_pch_owner(gui Qt5::Widgets Qt5::Gui Qt5::Core)
endif()

function(mirel_target_pch target kind)
  if(kind STREQUAL "none" OR MIREL_FUZZ)
    return()
  endif()
  if(NOT kind IN_LIST MIREL_PCH_LEVELS)
    message(FATAL_ERROR "${target}: PCH must be one of ${MIREL_PCH_LEVELS} or none, not '${kind}'")
  endif()
  target_precompile_headers(${target} REUSE_FROM mirel_pch_${kind})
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
  mirel_automoc(${name})
endfunction()

if(MIREL_TESTS)
  include(GoogleTest)
  find_package(GTest REQUIRED)
  if(NOT MIREL_FUZZ)
    mirel_pch_owner(test GTest::gtest Qt5::Core)
    set_target_properties(mirel_pch_test PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    # The test executables are compiled at MIREL_TEST_OPTIMIZE (tests/CMakeLists.txt); their
    # header must be too.
    target_compile_options(mirel_pch_test PRIVATE ${MIREL_TEST_OPTIMIZE})
  endif()
endif()

# Every test command runs through this launcher: a fresh home (HOME, the XDG folders, the user
# data root below it) and TMPDIR in a temporary folder of its own, removed when the test ends, so
# that no test reads or writes the home or /tmp of the person running the suite. Set here, before
# the test process starts, since the program fixes its user data root before main runs.
set(MIREL_TEST_LAUNCHER "${PROJECT_SOURCE_DIR}/tests/run-isolated")

function(mirel_add_test name)
  cmake_parse_arguments(A "GUI;XVFB;WM;DBUS" "" "SOURCES;LIBS;LABELS" ${ARGN})
  # LABELS takes one of unit (default), peer or e2e; GUI and XVFB set gui and xvfb (XVFB keeps e2e).
  if(NOT MIREL_TESTS)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  if(A_GUI OR A_XVFB)
    target_link_libraries(${name} PRIVATE mirel_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE mirel_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  mirel_target_pch(${name} test)
  mirel_automoc(${name})
  # One label per suite (unit, peer, gui or xvfb): the discovery script cannot carry lists in
  # test properties. Environment for the tests is set by the launcher (a fresh home and temporary
  # folder per test process, MIREL_TEST_LAUNCHER) and by the shared test main.
  set(label unit)
  # Discovery and every case run through the launcher first, in their own home.
  set(emulator "${MIREL_TEST_LAUNCHER}")
  if(A_LABELS)
    list(GET A_LABELS 0 label)
  endif()
  if(A_GUI)
    set(label gui)
  endif()
  if(A_XVFB)
    # A suite under the X server takes label xvfb unless it names its own (e2e).
    if(NOT A_LABELS)
      set(label xvfb)
    endif()
    # The wrapper runs discovery and every case under a private X server (with WM, a window
    # manager on it too).
    set(wrapper run-under-xvfb)
    if(A_WM)
      set(wrapper run-under-xvfb-wm)
    endif()
    # DBUS: a private session bus of its own as well, its socket in the test's TMPDIR; it ends
    # with the test.
    if(A_DBUS)
      list(APPEND emulator "${PROJECT_SOURCE_DIR}/tests/run-session-bus")
    endif()
    list(APPEND emulator "${PROJECT_SOURCE_DIR}/tests/${wrapper}")
  endif()
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${emulator}")
  # A program-level case starts several programs and logs in with them: three times as long.
  set(timeout ${_mirel_test_timeout})
  if(label STREQUAL "e2e")
    math(EXPR timeout "${timeout} * 3")
  endif()
  # A parameterised test is named by its parameter's index alone ("/0"), not by the parameter's
  # printed value, so no test name (and no line of ctest's output, which pads every name to the
  # longest) grows with the parameters.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    TEST_PREFIX "${name}."
    PROPERTIES LABELS ${label} TIMEOUT ${timeout})
endfunction()

function(mirel_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()

# With MIREL_FUZZ a libFuzzer program; in the plain build (with the tests) the same sources with a
# small main of our own (fuzz/common/ReplayMain.cpp) and a test, fuzz.NAME (label fuzz), that
# replays the target's seeds (fuzz/replay), so a target that stops compiling or a seed that
# crashes fails the test command.
function(mirel_add_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
  if(MIREL_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    return()
  endif()
  target_link_libraries(${name} PRIVATE mirel_fuzz_replay)
  add_test(NAME fuzz.${name}
    COMMAND "${MIREL_TEST_LAUNCHER}" "${CMAKE_SOURCE_DIR}/fuzz/replay" "$<TARGET_FILE:${name}>"
            "${CMAKE_SOURCE_DIR}/fuzz/${name}")
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT ${_mirel_test_timeout})
endfunction()

# The target graph for scripts/check-layers: once every folder has been read, one line per target
# of the tree, "name|folder|type|dependencies", where the dependencies are the targets and outside
# libraries the target links (PRIVATE and PUBLIC) or whose objects it compiles in.
function(mirel_collect_all_targets dir result)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    mirel_collect_all_targets("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${result} ${targets} PARENT_SCOPE)
endfunction()
function(mirel_write_target_graph)
  mirel_collect_all_targets("${CMAKE_SOURCE_DIR}" all)
  set(text "")
  foreach(target IN LISTS all)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY" OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${dir}")
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(sources ${target} SOURCES)
    set(deps "")
    foreach(item IN LISTS links sources)
      if(item MATCHES "^\\$<TARGET_OBJECTS:([^>]+)>$")
        list(APPEND deps "${CMAKE_MATCH_1}")
      elseif(item MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
        list(APPEND deps "${CMAKE_MATCH_1}")
      elseif(item MATCHES "^[A-Za-z0-9_:.+-]+$" AND (TARGET "${item}" OR item MATCHES "::"))
        list(APPEND deps "${item}")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES deps)
    list(JOIN deps "," deps)
    string(APPEND text "${target}|${folder}|${type}|${deps}\n")
  endforeach()
  file(WRITE "${CMAKE_BINARY_DIR}/mirel-targets.txt" "${text}")
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL mirel_write_target_graph)

# The build's version (the project's) as the version record of a program: the record the program
# reads from its own file ("@(#)MIREL-VERSION-RECORD a.b.c.d", platform/win/VersionRecord.h).
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/MirelVersionRecord.cpp" CONTENT
"// Made by the build from the project's version: the version record of the program it is linked into.
#include \"platform/win/VersionRecord.h\"

MIREL_VERSION_RECORD(@PROJECT_VERSION_MAJOR@, @PROJECT_VERSION_MINOR@, @PROJECT_VERSION_PATCH@, @PROJECT_VERSION_TWEAK@);
" @ONLY)
function(mirel_stamp_version target)
  target_sources(${target} PRIVATE "${CMAKE_BINARY_DIR}/generated/MirelVersionRecord.cpp")
endfunction()
