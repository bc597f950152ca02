# The platform's Caps Lock against a real X server: Xvfb, the xcb platform and
# xdotool pressing the key (scripts/setup.sh installs them).
add_executable(tst_xkb_caps_lock ${CMAKE_CURRENT_LIST_DIR}/tst_xkb_caps_lock.cpp)
target_link_libraries(tst_xkb_caps_lock PRIVATE vc_test_support vc_foundation Qt6::Test)
add_test(NAME tst_xkb_caps_lock
         COMMAND xvfb-run -a -s "-screen 0 640x480x24" $<TARGET_FILE:tst_xkb_caps_lock>)
set_tests_properties(tst_xkb_caps_lock PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=xcb;QT_LOGGING_RULES=;QT_FORCE_STDERR_LOGGING=1"
  LABELS desktop TIMEOUT 120)
list(APPEND VC_MANUAL_TESTS tst_xkb_caps_lock)
