# Fonts of the themes, embedded into vc_theme as qrc:/veltrin/fonts/<file>.
# scripts/setup.sh puts them in third_party/fonts from their packages; a file
# that is not there is left out, and the app falls back to the default font.
set(VC_FONT_DIR ${CMAKE_CURRENT_LIST_DIR}/../third_party/fonts)
set(VC_FONT_FILES
  PlusJakartaSans_400Regular.ttf
  PlusJakartaSans_500Medium.ttf
  PlusJakartaSans_600SemiBold.ttf
  PlusJakartaSans_700Bold.ttf
  Sora_600SemiBold.ttf
  Sora_700Bold.ttf
  material-icons.ttf
  material-icons-outlined.ttf)

set(vc_fonts_found)
foreach(font IN LISTS VC_FONT_FILES)
  if(EXISTS ${VC_FONT_DIR}/${font})
    list(APPEND vc_fonts_found ${VC_FONT_DIR}/${font})
  else()
    message(WARNING "Font ${font} is missing from third_party/fonts (run scripts/setup.sh); it is left out")
  endif()
endforeach()

if(vc_fonts_found)
  foreach(font IN LISTS vc_fonts_found)
    get_filename_component(alias ${font} NAME)
    set_source_files_properties(${font} PROPERTIES QT_RESOURCE_ALIAS ${alias})
  endforeach()
  # Stored as they are: the font database then reads them in place from the
  # binary instead of holding a decompressed copy (two, once a face is open).
  qt_add_resources(vc_theme vc_theme_fonts
    PREFIX "/veltrin/fonts"
    OPTIONS -no-compress
    FILES ${vc_fonts_found})
endif()
