# Cheap gates over the sources rather than the behaviour (label "gates"): the
# layout of .clang-format, and the clang-tidy checks of .clang-tidy over the
# product code. Not in the sanitizer build: they read sources, not the
# instrumented code.
if(NOT VELTRIN_SANITIZE)
  set(vc_gates_dir ${CMAKE_CURRENT_LIST_DIR})
  add_test(NAME format_check COMMAND bash ${vc_gates_dir}/check_format.sh ${CMAKE_SOURCE_DIR})
  set_tests_properties(format_check PROPERTIES LABELS gates TIMEOUT 120)

  # About 3 CPU-minutes; it takes up to four of ctest's slots.
  cmake_host_system_information(RESULT vc_cores QUERY NUMBER_OF_LOGICAL_CORES)
  if(vc_cores GREATER 4)
    set(vc_cores 4)
  endif()
  add_test(NAME tidy_check COMMAND bash ${vc_gates_dir}/check_tidy.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${vc_cores})
  # Started first (COST): at the end of a run it would hold the machine alone.
  set_tests_properties(tidy_check PROPERTIES LABELS gates TIMEOUT 900 PROCESSORS ${vc_cores} COST 10000)
endif()
