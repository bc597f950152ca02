# Qt Quick tests of the design-system controls: every tst_*.qml in this folder,
# run by one executable against the real Theme singleton (in-memory keychain).
add_executable(vc_controls_quick_test ${CMAKE_CURRENT_LIST_DIR}/controls_quick_main.cpp)
target_link_libraries(vc_controls_quick_test PRIVATE
  vc_test_support vc_theme vc_qml_plugins Qt6::Quick Qt6::QuickTest)
add_test(NAME tst_controls_qml COMMAND vc_controls_quick_test -input ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(tst_controls_qml PROPERTIES ENVIRONMENT "${VC_TEST_ENV}" TIMEOUT 300)
list(APPEND VC_MANUAL_TESTS tst_controls_qml)

# The gallery loads every control in both themes: it must start and save its
# screenshots offscreen.
if(TARGET veltrincrm-gallery)
  add_test(NAME tst_gallery_starts COMMAND veltrincrm-gallery
    --screenshot ${CMAKE_CURRENT_BINARY_DIR}/gallery.png --delay 500)
  set_tests_properties(tst_gallery_starts PROPERTIES ENVIRONMENT "${VC_TEST_ENV}" TIMEOUT 60)
  list(APPEND VC_MANUAL_TESTS tst_gallery_starts)
endif()
