# The QR view at scale 1 and at a fractional scale factor, where whole device
# pixels per module matter: offscreen (software scene graph) and in an X
# server with OpenGL, where a code placed mid-pixel would be resampled.
vc_add_test(tst_qr_code_view SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_qr_code_view.cpp LIBS vc_ui)
add_test(NAME tst_qr_code_view_scaled COMMAND tst_qr_code_view)
set_tests_properties(tst_qr_code_view_scaled PROPERTIES ENVIRONMENT "${VC_TEST_ENV};QT_SCALE_FACTOR=1.5" TIMEOUT 300)
add_test(NAME tst_qr_code_view_opengl
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/on_xvfb.sh 640x480x24 env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1.25
                 $<TARGET_FILE:tst_qr_code_view>)
set_tests_properties(tst_qr_code_view_opengl PROPERTIES ENVIRONMENT "${VC_TEST_ENV}" TIMEOUT 300)
if(VELTRIN_SANITIZE)
  # Mesa's GL driver leaks and is unloaded before the leak check, which then
  # cannot tell its allocations apart; the offscreen runs keep the check.
  set_property(TEST tst_qr_code_view_opengl APPEND PROPERTY ENVIRONMENT "LSAN_OPTIONS=detect_leaks=0")
endif()
list(APPEND VC_MANUAL_TESTS tst_qr_code_view)
# Google Benchmark of parsing and modelling a long session list; built when
# the library is installed, run by hand (not a ctest test).
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(bench_sessions ${CMAKE_CURRENT_LIST_DIR}/bench_sessions.cpp)
  target_link_libraries(bench_sessions PRIVATE vc_ui benchmark::benchmark)
endif()
