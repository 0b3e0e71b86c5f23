# Runs one fuzz target for a fixed number of inputs from a fresh working corpus, so the checked-in
# seeds are never written to. cmake -DFUZZER=... -DSEEDS=... -DWORK=... -DRUNS=... -P RunFuzzer.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/findings)
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -timeout=20 -rss_limit_mb=2048 -max_len=65536
          -artifact_prefix=${WORK}/findings/ ${WORK}/corpus ${SEEDS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a fault (exit ${result}); the input is in ${WORK}/findings")
endif()
