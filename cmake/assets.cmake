# Packaged resources of the window. The logo is drawn at build time by a small
# program of ours (assets/branding/logo_painter.cpp) and embedded as
# qrc:/assets/branding/logo_transparent.png.
set(VC_ASSETS_DIR ${CMAKE_CURRENT_LIST_DIR}/../assets)
set(vc_logo_png ${CMAKE_CURRENT_BINARY_DIR}/assets/branding/logo_transparent.png)

add_executable(vc_logo_painter ${VC_ASSETS_DIR}/branding/logo_painter.cpp)
target_link_libraries(vc_logo_painter PRIVATE Qt6::Gui)
add_custom_command(
  OUTPUT ${vc_logo_png}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/assets/branding
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:vc_logo_painter> ${vc_logo_png}
  DEPENDS vc_logo_painter
  COMMENT "Drawing the logo"
  VERBATIM)
set_source_files_properties(${vc_logo_png} PROPERTIES GENERATED TRUE)
qt_add_resources(vc_ui vc_assets
  PREFIX "/"
  BASE ${CMAKE_CURRENT_BINARY_DIR}
  FILES ${vc_logo_png})
