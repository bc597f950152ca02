# The keychain on a real session bus (run_with_keychain.sh): gnome-keyring
# checked from outside with secret-tool, no secret service at all, and one
# that never answers.
set(vc_keychain_dir ${CMAKE_CURRENT_LIST_DIR})

add_executable(tst_keychain_real ${vc_keychain_dir}/tst_keychain_real.cpp)
target_link_libraries(tst_keychain_real PRIVATE vc_test_support vc_foundation Qt6::Test)
add_executable(tst_keychain_unavailable ${vc_keychain_dir}/tst_keychain_unavailable.cpp)
target_link_libraries(tst_keychain_unavailable PRIVATE vc_test_support vc_ui Qt6::Test)

foreach(mode gnome-keyring no-service unresponsive)
  if(mode STREQUAL "gnome-keyring")
    set(exe tst_keychain_real)
  else()
    set(exe tst_keychain_unavailable)
  endif()
  add_test(NAME keychain_${mode}
           COMMAND bash ${vc_keychain_dir}/run_with_keychain.sh ${mode} $<TARGET_FILE:${exe}>)
  set_tests_properties(keychain_${mode} PROPERTIES ENVIRONMENT "${VC_TEST_ENV}" TIMEOUT 120)
endforeach()

list(APPEND VC_MANUAL_TESTS tst_keychain_real tst_keychain_unavailable)

# Keychain faults: the daemon paused and the keyring locked (gnome-keyring), and
# a sign-in without any secret service.
add_executable(tst_keychain_faults ${vc_keychain_dir}/tst_keychain_faults.cpp)
target_link_libraries(tst_keychain_faults PRIVATE vc_test_support vc_qml_plugins Qt6::Test Qt6::DBus)
target_compile_definitions(tst_keychain_faults PRIVATE
  VC_KEYRING_CONTROL="${vc_keychain_dir}/keyring_control.py")
foreach(mode gnome-keyring no-service)
  add_test(NAME keychain_faults_${mode}
           COMMAND bash ${vc_keychain_dir}/run_with_keychain.sh ${mode} $<TARGET_FILE:tst_keychain_faults>)
  set_tests_properties(keychain_faults_${mode} PROPERTIES ENVIRONMENT "${VC_TEST_ENV}" TIMEOUT 120)
endforeach()
list(APPEND VC_MANUAL_TESTS tst_keychain_faults)

# The two real-keyring runs each start and signal a gnome-keyring daemon, so
# they take turns.
set_tests_properties(keychain_gnome-keyring keychain_faults_gnome-keyring PROPERTIES RESOURCE_LOCK gnome_keyring_daemon)
