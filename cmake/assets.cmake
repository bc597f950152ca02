# Packaged resources of the window and the launcher. The mark is drawn at build
# time by a small program of ours (assets/branding/logo_painter.cpp) from the
# vector drawing the window uses too (src/core/theme/brand_logo_art.cpp):
# qrc:/assets/branding/logo_transparent.png, and the hicolor icons (16–512 px and
# the scalable SVG) under <build>/icons for installation.
set(VC_ASSETS_DIR ${CMAKE_CURRENT_LIST_DIR}/../assets)
set(vc_logo_png ${CMAKE_CURRENT_BINARY_DIR}/assets/branding/logo_transparent.png)
set(vc_icon_files ${VC_ICON_DIR}/hicolor/scalable/apps/${VC_APP_ID}.svg)
foreach(size IN LISTS VC_ICON_SIZES)
  list(APPEND vc_icon_files ${VC_ICON_DIR}/hicolor/${size}x${size}/apps/${VC_APP_ID}.png)
endforeach()

add_executable(vc_logo_painter ${VC_ASSETS_DIR}/branding/logo_painter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/theme/brand_logo_art.cpp)
target_include_directories(vc_logo_painter PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vc_logo_painter PRIVATE Qt6::Gui)
add_custom_command(
  OUTPUT ${vc_logo_png} ${vc_icon_files}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:vc_logo_painter> ${vc_logo_png} ${VC_ICON_DIR}
  DEPENDS vc_logo_painter
  COMMENT "Drawing the logo and the launcher icons"
  VERBATIM)
set_source_files_properties(${vc_logo_png} ${vc_icon_files} PROPERTIES GENERATED TRUE)
add_custom_target(vc_icons ALL DEPENDS ${vc_icon_files})
qt_add_resources(vc_ui vc_assets
  PREFIX "/"
  BASE ${CMAKE_CURRENT_BINARY_DIR}
  FILES ${vc_logo_png})

# The mark's code names its icon and the window by the same id.
target_compile_definitions(vc_logo_painter PRIVATE VELTRIN_APP_ID="${VC_APP_ID}")
target_compile_definitions(vc_theme PRIVATE VELTRIN_APP_ID="${VC_APP_ID}")
