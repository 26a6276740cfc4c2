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

# corvane_tests(<name> <dir> LIBS <libs>... [ENV <k=v>...]): one GoogleTest program from <dir>/tests/*.cpp.
# Each test case runs as its own CTest test, with its own private CORVANE_HOME.
function(corvane_tests name dir)
  if(NOT CORVANE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "LIBS;ENV" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES CORVANE_TEST ON)  # its include path adds testsupport/
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    CORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    CORVANE_TEST_DATA="${dir}/tests/data")
  set(env
    "CORVANE_HOME=${PROJECT_BINARY_DIR}/test-home/${name}"
    "QT_QPA_PLATFORM=offscreen"
    "EGL_PLATFORM=surfaceless"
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
