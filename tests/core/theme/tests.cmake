# Theme tests that need more than the default: the reference colour tables of
# the seed (read from this folder) and the desktop-portal test on its own bus.
vc_add_test(tst_color_scheme SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_color_scheme.cpp LIBS vc_theme)
target_compile_definitions(tst_color_scheme PRIVATE
  VC_THEME_REFERENCE_JSON="${CMAKE_CURRENT_LIST_DIR}/data/reference_seed_4F5BD5.json")
target_link_libraries(tst_color_scheme PRIVATE nlohmann_json::nlohmann_json)
list(APPEND VC_MANUAL_TESTS tst_color_scheme)

find_program(VC_DBUS_RUN_SESSION dbus-run-session)
add_executable(tst_portal_appearance ${CMAKE_CURRENT_LIST_DIR}/tst_portal_appearance.cpp)
target_link_libraries(tst_portal_appearance PRIVATE vc_test_support vc_theme Qt6::DBus Qt6::Test)
if(VC_DBUS_RUN_SESSION)
  add_test(NAME tst_portal_appearance COMMAND ${VC_DBUS_RUN_SESSION} -- $<TARGET_FILE:tst_portal_appearance>)
else()
  add_test(NAME tst_portal_appearance COMMAND tst_portal_appearance)
endif()
set_tests_properties(tst_portal_appearance PROPERTIES ENVIRONMENT "${VC_TEST_ENV}" TIMEOUT 120)
list(APPEND VC_MANUAL_TESTS tst_portal_appearance)
