# Google Benchmark of the error mapping; built when the library is installed,
# run by hand (not a ctest test).
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(bench_api_exception ${CMAKE_CURRENT_LIST_DIR}/bench_api_exception.cpp)
  target_link_libraries(bench_api_exception PRIVATE vc_network benchmark::benchmark)
endif()
