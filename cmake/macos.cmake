# macOS: veltrincrm.app with its Info.plist and icon; the Apple keychain store.
# Written without a Mac at hand: never configured or built (docs/macos.md).
set(VC_BUNDLE_EXECUTABLE veltrincrm)
set(vc_plist ${CMAKE_BINARY_DIR}/macos/Info.plist)
configure_file(${CMAKE_SOURCE_DIR}/assets/macos/Info.plist.in ${vc_plist} @ONLY)

# The icon set comes from the same drawing as every other icon; iconutil packs it.
set(vc_iconset ${CMAKE_BINARY_DIR}/macos/VeltrinCRM.iconset)
set(vc_icns ${CMAKE_BINARY_DIR}/macos/VeltrinCRM.icns)
add_custom_command(
  OUTPUT ${vc_icns}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${vc_iconset}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:vc_logo_painter>
          ${CMAKE_BINARY_DIR}/macos/logo.png ${CMAKE_BINARY_DIR}/macos/icons ${vc_iconset}
  COMMAND iconutil -c icns -o ${vc_icns} ${vc_iconset}
  DEPENDS vc_logo_painter
  COMMENT "Packing the macOS icon"
  VERBATIM)
target_sources(veltrincrm PRIVATE ${vc_icns})
set_source_files_properties(${vc_icns} PROPERTIES MACOSX_PACKAGE_LOCATION Resources)

set_target_properties(veltrincrm PROPERTIES
  MACOSX_BUNDLE TRUE
  MACOSX_BUNDLE_INFO_PLIST ${vc_plist}
  XCODE_ATTRIBUTE_PRODUCT_BUNDLE_IDENTIFIER ${VC_APP_ID})

# Security.framework behind the SecureStore seam (src/core/storage/apple_keychain_store.*).
target_link_libraries(vc_foundation PUBLIC "-framework Security" "-framework CoreFoundation")
# CoreGraphics' event source state for the Caps Lock warning (src/core/device/apple_caps_lock.cpp).
target_link_libraries(vc_foundation PUBLIC "-framework CoreGraphics")
