# Cheap gates over the sources rather than the behaviour (label "gates"): the
# layout of .clang-format, and the clang-tidy checks of .clang-tidy over the
# product code. Not in the sanitizer build: they read sources, not the
# instrumented code.
if(NOT VELTRIN_SANITIZE)
  set(vc_gates_dir ${CMAKE_CURRENT_LIST_DIR})
  add_test(NAME format_check COMMAND bash ${vc_gates_dir}/check_format.sh ${CMAKE_SOURCE_DIR})
  set_tests_properties(format_check PROPERTIES LABELS gates TIMEOUT 120)

  # About 3 CPU-minutes. One ctest slot, started first (COST), with half the
  # cores (at most four) for its own jobs: a test asking for several slots is
  # held back until that many are free, which is only at the end of a run.
  cmake_host_system_information(RESULT vc_cores QUERY NUMBER_OF_LOGICAL_CORES)
  math(EXPR vc_tidy_jobs "${vc_cores} / 2")
  if(vc_tidy_jobs LESS 1)
    set(vc_tidy_jobs 1)
  elseif(vc_tidy_jobs GREATER 4)
    set(vc_tidy_jobs 4)
  endif()
  add_test(NAME tidy_check
           COMMAND bash ${vc_gates_dir}/check_tidy.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${vc_tidy_jobs})
  set_tests_properties(tidy_check PROPERTIES LABELS gates TIMEOUT 900 COST 10000)
endif()
