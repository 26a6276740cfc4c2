# One fuzz target's test: fresh seeds from the target's own writer, then a short fixed-seed run.
# cmake -DFUZZER=<program> -DDIR=<work folder> -DRUNS=<n> -DSUPP=<lsan suppressions> -P RunFuzzer.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/seeds ${DIR}/found)
# The targets that write files (settings, configuration, design files) sync them: in memory that costs
# nothing.
get_filename_component(name ${DIR} NAME)
string(RANDOM LENGTH 8 tag)
if(IS_DIRECTORY /dev/shm)
  set(home /dev/shm/corvane-fuzz-${name}-${tag})
else()
  set(home ${DIR}/home)
endif()
file(MAKE_DIRECTORY ${home})
set(ENV{CORVANE_HOME} ${home})
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{ASAN_OPTIONS} "detect_leaks=1:detect_odr_violation=0")
set(ENV{LSAN_OPTIONS} "suppressions=${SUPP}:print_suppressions=0")
set(ENV{UBSAN_OPTIONS} "print_stacktrace=1:halt_on_error=1")

set(ENV{CORVANE_FUZZ_WRITE_SEEDS} ${DIR}/seeds)
execute_process(COMMAND ${FUZZER} RESULT_VARIABLE rc)
unset(ENV{CORVANE_FUZZ_WRITE_SEEDS})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZER}: writing the seeds failed (${rc})")
endif()

# New inputs go to found/, so the seeds stay as written; -timeout catches a hang on one input.
execute_process(COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -timeout=30 -rss_limit_mb=2048
                        -artifact_prefix=${DIR}/ ${DIR}/found ${DIR}/seeds
                RESULT_VARIABLE rc)
file(REMOVE_RECURSE ${home})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a fault (${rc}); the input is in ${DIR}")
endif()
