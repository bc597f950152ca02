# The end-to-end sign-up flow: the app's start-up and screens in process, a real
# veltrincrm-devserver and gnome-keyring on a private bus (run_e2e.sh).
if(TARGET veltrincrm-devserver)
  set(vc_e2e_dir ${CMAKE_CURRENT_LIST_DIR})
  # The server's database is read directly as evidence of what it saw.
  find_package(SQLite3 REQUIRED)

  add_executable(tst_e2e_signup_flow ${vc_e2e_dir}/tst_e2e_signup_flow.cpp)
  target_link_libraries(tst_e2e_signup_flow PRIVATE vc_test_support vc_ui vc_uiplugin Qt6::Test SQLite::SQLite3)
  add_dependencies(tst_e2e_signup_flow veltrincrm-devserver veltrincrm)

  add_test(NAME e2e_signup_flow
           COMMAND bash ${vc_e2e_dir}/run_e2e.sh $<TARGET_FILE:veltrincrm-devserver> $<TARGET_FILE:veltrincrm>
                   $<TARGET_FILE:tst_e2e_signup_flow>)
  set_tests_properties(e2e_signup_flow PROPERTIES ENVIRONMENT "${VC_TEST_ENV}" TIMEOUT 240)
endif()
list(APPEND VC_MANUAL_TESTS tst_e2e_signup_flow)
