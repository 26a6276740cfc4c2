# Helpers shared by the library folders.

# corvane_sources(<var> <dir>...): the .cpp files of the given folders (not their tests/).
function(corvane_sources var)
  set(all)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND all ${found})
  endforeach()
  set(${var} ${all} PARENT_SCOPE)
endfunction()

option(CORVANE_TEST_PCH "Precompile the headers the files of each test program share" ON)

# The headers every test program precompiles; a program adds those most of its own files include
# (a project header in the form [["folder/Name.h"]], found on the program's include path).
set(CORVANE_TEST_PCH_COMMON
  <gtest/gtest.h> <algorithm> <cmath> <cstdlib> <filesystem> <fstream> <functional> <memory> <sstream>
  <string> <vector>)
set(CORVANE_TEST_PCH_QT <QApplication> <QImage> <QTest> <QTimer> <QWidget>)

# Whether a test file holds an outside library's algorithms (CGAL, Eigen), directly or through the
# test headers it includes: such a file runs them as oracles and builds at the tree's own level, not
# at the test programs' level, which would make it run many times slower.
function(_corvane_test_file_runs_oracles file out)
  get_property(known GLOBAL PROPERTY _corvane_oracle_${file} SET)
  if(known)
    get_property(result GLOBAL PROPERTY _corvane_oracle_${file})
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY _corvane_oracle_${file} OFF)  # an include cycle ends here
  set(result OFF)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${includes})
    if(line MATCHES "<(CGAL|Eigen)/")
      set(result ON)
      break()
    endif()
    if(line MATCHES "\"([^\"]+)\"")
      get_filename_component(here ${file} DIRECTORY)
      foreach(candidate ${here}/${CMAKE_MATCH_1} ${PROJECT_SOURCE_DIR}/${CMAKE_MATCH_1})
        if(EXISTS ${candidate} AND candidate MATCHES "/(tests|testsupport)/")
          _corvane_test_file_runs_oracles(${candidate} nested)
          if(nested)
            set(result ON)
          endif()
          break()
        endif()
      endforeach()
      if(result)
        break()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY _corvane_oracle_${file} ${result})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The oracle files among the given test files build as the libraries do, in an object library of
# the test program's own: at the tree's level, without the test programs' precompiled headers, and
# compiled together as one file (or a few), so CGAL's and Eigen's headers and the instances of their
# templates the files share are compiled once per program, not once per file.
function(_corvane_split_oracle_files oracles_var rest_var)
  set(oracles)
  set(rest)
  foreach(src ${ARGN})
    set(oracle OFF)
    if(CORVANE_TEST_OPT)
      _corvane_test_file_runs_oracles(${src} oracle)
    endif()
    if(oracle)
      list(APPEND oracles ${src})
    else()
      list(APPEND rest ${src})
    endif()
  endforeach()
  set(${oracles_var} ${oracles} PARENT_SCOPE)
  set(${rest_var} ${rest} PARENT_SCOPE)
endfunction()

function(_corvane_add_oracle_objects name)
  if(NOT ARGN)
    return()
  endif()
  get_property(known GLOBAL PROPERTY _corvane_oracles_${name} SET)
  set_property(GLOBAL APPEND PROPERTY _corvane_oracles_${name} ${ARGN})
  if(NOT known)
    # Made when the folder ends: by then the program has every library and definition its folder
    # gives it, and the objects take the same.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _corvane_make_oracle_objects [[${name}]])")
  endif()
endfunction()

function(_corvane_make_oracle_objects name)
  set(objects ${name}_oracles)
  get_property(oracles GLOBAL PROPERTY _corvane_oracles_${name})
  add_library(${objects} OBJECT ${oracles})
  foreach(property LINK_LIBRARIES COMPILE_DEFINITIONS INCLUDE_DIRECTORIES)
    get_target_property(value ${name} ${property})
    if(value)
      set_property(TARGET ${objects} PROPERTY ${property} ${value})
    endif()
  endforeach()
  target_compile_options(${objects} PRIVATE -include ${PROJECT_SOURCE_DIR}/testsupport/TestPaths.h)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The combined file includes the test files, and GCC takes a fixture in a test file's anonymous
    # namespace, included so, for one that leaks out of it.
    target_compile_options(${objects} PRIVATE -Wno-subobject-linkage)
  endif()
  set_target_properties(${objects} PROPERTIES CORVANE_TEST ON UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_sources(${name} PRIVATE $<TARGET_OBJECTS:${objects}>)
endfunction()

# corvane_test_sources(<name> <files>...): more files for a test program, from another folder.
function(corvane_test_sources name)
  _corvane_split_oracle_files(oracles rest ${ARGN})
  if(rest)
    target_sources(${name} PRIVATE ${rest})
  endif()
  _corvane_add_oracle_objects(${name} ${oracles})
endfunction()

# corvane_tests(<name> <dir> LIBS <libs>... [ENV <k=v>...] [PCH <headers>...] [UNITY]): one GoogleTest
# program from <dir>/tests/*.cpp. Each test case runs as its own CTest test, with its own private
# CORVANE_HOME. With UNITY its files build eight to one compilation: a program whose files each keep
# their helpers apart by name.
function(corvane_tests name dir)
  if(NOT CORVANE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "UNITY" "" "LIBS;ENV;PCH" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
  if(NOT srcs)
    return()
  endif()
  _corvane_split_oracle_files(oracles rest ${srcs})
  add_executable(${name} ${rest})
  set_target_properties(${name} PROPERTIES CORVANE_TEST ON)  # its include path adds testsupport/
  if(T_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # As for the oracle files: a fixture in an included file's anonymous namespace is no leak.
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  if(CORVANE_TEST_OPT)
    target_compile_options(${name} PRIVATE ${CORVANE_TEST_OPT})
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  _corvane_add_oracle_objects(${name} ${oracles})
  # The two paths live in one generated file, not on the command line: the precompiled headers and
  # every other file of the program stay the same wherever the tree is checked out, so the compiler
  # cache serves a clone elsewhere.
  set(paths ${CMAKE_CURRENT_BINARY_DIR}/${name}_paths.cpp)
  file(GENERATE OUTPUT ${paths} CONTENT
"// Written by the build: where this test program finds the sources and its data.
namespace corvane::testing {
const char* SourceDir() { return \"${PROJECT_SOURCE_DIR}\"; }
const char* TestDataDir() { return \"${dir}/tests/data\"; }
} // namespace corvane::testing
")
  target_sources(${name} PRIVATE ${paths})
  set_source_files_properties(${paths} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
  if(CORVANE_TEST_PCH)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      # No time stamp in clang's precompiled header, so the compiler cache can tell it by its contents.
      target_compile_options(${name} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
    target_precompile_headers(${name} PRIVATE
      [["testsupport/TestPaths.h"]] ${CORVANE_TEST_PCH_COMMON} ${T_PCH})
  else()
    target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/testsupport/TestPaths.h)
  endif()
  set(env
    "CORVANE_HOME=${PROJECT_BINARY_DIR}/test-home/${name}"
    "QT_QPA_PLATFORM=offscreen"
    # The built-in Chinese texts whatever the machine's locale: a Chinese interface language (LANGUAGE
    # counts under C.UTF-8, as it does not under plain C). A test of another language sets its own.
    "LC_ALL=C.UTF-8"
    "LANGUAGE=zh_CN"
    "EGL_PLATFORM=surfaceless"
    # Mesa's software rasterizer draws in the calling thread: a pool of rasterizer threads per test
    # process costs more than the tests' small frames take to draw.
    "LP_NUM_THREADS=0"
    # No record of dynamic TLS blocks: GCC 12's runtime records a bogus block for one of Mesa's libraries
    # now and then, and its leak check then crashes at exit. The blocks stay reachable as heap memory.
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_odr_violation=0:intercept_tls_get_addr=0"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    ${T_ENV})
  # The environment rides on the program's launcher (`env`): a list in the test properties would be
  # split apart on its way through test discovery. tools/run-test.sh gives each test process its own
  # home below the program's.
  set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR "env;${env};${PROJECT_SOURCE_DIR}/tools/run-test.sh")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 900)
endfunction()
