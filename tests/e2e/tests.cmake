# End-to-end tests: the app's start-up and screens in process, a real
# veltrincrm-devserver and gnome-keyring on a private bus (run_e2e.sh), all
# sharing e2e_fixture. One line per test below: vc_add_e2e_test(<name>) builds
# tests/e2e/tst_e2e_<name>.cpp and registers it with ctest as e2e_<name>.
set(vc_e2e_dir ${CMAKE_CURRENT_LIST_DIR})

if(TARGET veltrincrm-devserver)
  # The server's database is read directly as evidence of what it saw.
  find_package(SQLite3 REQUIRED)
  add_library(vc_e2e_fixture STATIC ${vc_e2e_dir}/e2e_fixture.cpp ${vc_e2e_dir}/e2e_fixture.h)
  target_include_directories(vc_e2e_fixture PUBLIC ${vc_e2e_dir})
  target_link_libraries(vc_e2e_fixture PUBLIC vc_test_support vc_qml_plugins Qt6::Test SQLite::SQLite3)
  # Not a test: the picture tour of tools/screens/shoot_screens.sh, on this fixture.
  add_executable(veltrincrm-screens-tour ${CMAKE_SOURCE_DIR}/tools/screens/screens_tour.cpp)
  target_link_libraries(veltrincrm-screens-tour PRIVATE vc_e2e_fixture)
  set_target_properties(veltrincrm-screens-tour PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_dependencies(veltrincrm-screens-tour veltrincrm-devserver veltrincrm)
endif()

# vc_add_e2e_test(NAME [TIMEOUT seconds]); run_e2e.sh bounds the run itself at 200 s.
function(vc_add_e2e_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "" ${ARGN})
  set(exe tst_e2e_${name})
  set(VC_MANUAL_TESTS ${VC_MANUAL_TESTS} ${exe} PARENT_SCOPE)
  if(NOT TARGET veltrincrm-devserver)
    return()
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 240)
  endif()
  add_executable(${exe} ${vc_e2e_dir}/${exe}.cpp)
  target_link_libraries(${exe} PRIVATE vc_e2e_fixture)
  add_dependencies(${exe} veltrincrm-devserver veltrincrm)
  add_test(NAME e2e_${name}
           COMMAND bash ${vc_e2e_dir}/run_e2e.sh $<TARGET_FILE:veltrincrm-devserver> $<TARGET_FILE:veltrincrm>
                   $<TARGET_FILE:${exe}>)
  set_tests_properties(e2e_${name} PROPERTIES ENVIRONMENT "${VC_TEST_ENV}" TIMEOUT ${A_TIMEOUT} LABELS e2e)
endfunction()

vc_add_e2e_test(signup_flow)
vc_add_e2e_test(two_factor)
vc_add_e2e_test(profile_flow)
vc_add_e2e_test(secrets)
vc_add_e2e_test(security)
