# Who the application is to the desktop: one id for the launcher entry, the
# icons, the metainfo and the window (QGuiApplication::desktopFileName).
set(VC_APP_ID hu.veltrin.crm)
# The window's X11 class: Qt takes it from the executable's name.
set(VC_WM_CLASS veltrincrm)
set(VELTRIN_RELEASE_DATE "2026-12-20" CACHE STRING "Release date of this version (YYYY-MM-DD), for the metainfo")
set(VELTRIN_HOMEPAGE_URL "https://veltrincrm.hu" CACHE STRING "Home page named in the metainfo and the package")
set(VC_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(VC_ICON_SIZES 16 24 32 48 64 128 256 512)
set(VC_DESKTOP_FILE ${CMAKE_SOURCE_DIR}/assets/desktop/${VC_APP_ID}.desktop)
set(VC_METAINFO_FILE ${CMAKE_BINARY_DIR}/desktop/${VC_APP_ID}.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/assets/desktop/${VC_APP_ID}.metainfo.xml.in ${VC_METAINFO_FILE} @ONLY)
