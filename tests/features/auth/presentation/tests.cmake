# Qt Quick Tests that load the real signed-out pages offscreen (qml/tst_*.qml).
vc_add_test(tst_auth_screens_qml
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/quick_auth_screens.cpp ${CMAKE_SOURCE_DIR}/tests/app/quick_setup.h
  LIBS vc_qml_plugins Qt6::QuickTest)
target_compile_definitions(tst_auth_screens_qml PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_LIST_DIR}/qml")
list(APPEND VC_MANUAL_TESTS tst_auth_screens_qml)
