# The window root needs the window's QML module as a static plugin.
vc_add_test(tst_crm_app SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_crm_app.cpp LIBS vc_qml_plugins)
list(APPEND VC_MANUAL_TESTS tst_crm_app)
vc_add_test(tst_startup_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_startup_window.cpp LIBS vc_qml_plugins)
list(APPEND VC_MANUAL_TESTS tst_startup_window)
