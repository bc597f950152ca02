# The app as the desktop sees it: launcher entry and metainfo validators, the
# Debian packages (lintian, the unpacked binary starting on its own), and the
# accessibility walk through the real window under Xvfb.
set(vc_desktop_dir ${CMAKE_CURRENT_LIST_DIR})

add_test(NAME desktop_entry_valid COMMAND desktop-file-validate ${VC_DESKTOP_FILE})
add_test(NAME metainfo_valid COMMAND appstreamcli validate --no-net ${VC_METAINFO_FILE})
set_tests_properties(desktop_entry_valid metainfo_valid PROPERTIES LABELS desktop)

# A sanitizer build is never shipped, and its instrumentation names the source
# and build folders, so the package checks belong to the ordinary build only.
if(NOT VELTRIN_SANITIZE)
  # Packs what the build made (no compiling) into build/test-packages; the checks
  # below share it.
  set(vc_test_packages ${CMAKE_BINARY_DIR}/test-packages)
  add_test(NAME deb_package
           COMMAND bash ${vc_desktop_dir}/make_packages.sh ${CMAKE_BINARY_DIR} ${vc_test_packages})
  set_tests_properties(deb_package PROPERTIES FIXTURES_SETUP vc_debs LABELS desktop TIMEOUT 240)
  add_test(NAME deb_lintian COMMAND bash ${vc_desktop_dir}/check_lintian.sh ${vc_test_packages})
  add_test(NAME deb_unpacked_start
           COMMAND bash ${vc_desktop_dir}/run_unpacked.sh ${vc_test_packages} ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(deb_lintian deb_unpacked_start PROPERTIES FIXTURES_REQUIRED vc_debs LABELS desktop TIMEOUT 240)
endif()

# The accessibility walk: the real window under Xvfb against a fresh
# development backend, seen through AT-SPI and driven by keys alone.
if(TARGET veltrincrm-devserver)
  # Tells the walk which texts the window's items show (QT_QPA_GENERIC_PLUGINS).
  qt_add_plugin(vc_text_probe SHARED CLASS_NAME TextProbePlugin)
  target_sources(vc_text_probe PRIVATE ${vc_desktop_dir}/../support/text_probe/text_probe.cpp)
  target_link_libraries(vc_text_probe PRIVATE Qt6::Gui Qt6::Quick Qt6::DBus)
  set_target_properties(vc_text_probe PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-plugins/generic)
  add_test(NAME a11y_walk
           COMMAND bash ${vc_desktop_dir}/on_screen.sh /usr/bin/python3 ${vc_desktop_dir}/a11y_walk.py walk
                   $<TARGET_FILE:veltrincrm> $<TARGET_FILE:veltrincrm-devserver>)
  set_tests_properties(a11y_walk PROPERTIES LABELS desktop TIMEOUT 240
    ENVIRONMENT "VELTRIN_TEXT_PROBE_DIR=${CMAKE_BINARY_DIR}/test-plugins")
endif()
