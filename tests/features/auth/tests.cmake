# Google Benchmark of the user reader and the token expiry check; built when the
# library is installed, run by hand (not a ctest test).
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(bench_auth_user ${CMAKE_CURRENT_LIST_DIR}/bench_user.cpp)
  target_link_libraries(bench_auth_user PRIVATE vc_auth benchmark::benchmark)
endif()
