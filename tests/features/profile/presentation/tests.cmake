# Qt Quick Test that loads the real profile page and its section views offscreen (qml/tst_*.qml).
vc_add_test(tst_profile_screen_qml
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/quick_profile_screen.cpp ${CMAKE_SOURCE_DIR}/tests/app/quick_setup.h
  LIBS vc_qml_plugins Qt6::QuickTest)
target_compile_definitions(tst_profile_screen_qml PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_LIST_DIR}/qml")
list(APPEND VC_MANUAL_TESTS tst_profile_screen_qml)
