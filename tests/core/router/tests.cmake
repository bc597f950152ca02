# Qt Quick Test of the splash page (qml/tst_*.qml); it lives in the window's QML module.
vc_add_test(tst_splash_screen_qml
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/quick_splash_screen.cpp ${CMAKE_SOURCE_DIR}/tests/app/quick_setup.h
  LIBS vc_qml_plugins Qt6::QuickTest)
target_compile_definitions(tst_splash_screen_qml PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_LIST_DIR}/qml")
list(APPEND VC_MANUAL_TESTS tst_splash_screen_qml)
