# `cmake --install` lays out a standard tree (bin/, share/applications,
# share/metainfo, share/icons/hicolor); CPack packs it into two Debian packages:
# the app (component app) and the development backend (component devserver).
include(GNUInstallDirs)

if(APPLE)
  # The bundle is the whole app; docs/macos.md has the deploy and signing steps.
  include(${CMAKE_CURRENT_LIST_DIR}/macos.cmake)
  install(TARGETS veltrincrm BUNDLE DESTINATION . COMPONENT app)
  return()
endif()
# Installed next to the system's libraries: no run path of our own.
set_target_properties(veltrincrm PROPERTIES INSTALL_RPATH "")
install(TARGETS veltrincrm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
install(FILES ${VC_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
install(FILES ${VC_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT app)
install(DIRECTORY ${VC_ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT app)
if(TARGET veltrincrm-devserver)
  set_target_properties(veltrincrm-devserver PROPERTIES INSTALL_RPATH "")
  install(TARGETS veltrincrm-devserver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT devserver)
endif()

# --- Debian packages ---------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltrincrm)
set(CPACK_PACKAGE_VENDOR VeltrinCRM)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "VeltrinCRM <dev@veltrincrm.hu>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VeltrinCRM <dev@veltrincrm.hu>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELTRIN_HOMEPAGE_URL})
# The build number is the package revision: 0.1.0-1 for the app version 0.1.0+1.
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VELTRIN_BUILD_NUMBER})
set(VC_DEB_VERSION ${PROJECT_VERSION}-${VELTRIN_BUILD_NUMBER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL app devserver)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends from the linked shared libraries (dpkg-shlibdeps) ...
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_APP_PACKAGE_NAME veltrincrm)
set(CPACK_DEBIAN_APP_PACKAGE_SECTION misc)
# ... plus what the app loads at run time, which no linker sees: the QML modules
# it imports, the X11/Wayland platform plug-ins and libsecret (QtKeychain opens it).
set(VC_RUNTIME_DEPENDS
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-templates
  qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
  qml6-module-qtquick-shapes qml6-module-qt5compat-graphicaleffects
  qt6-qpa-plugins libsecret-1-0)
list(JOIN VC_RUNTIME_DEPENDS ", " CPACK_DEBIAN_APP_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, fonts-noto-color-emoji, qt6-translations-l10n")
set(CPACK_COMPONENT_APP_DESCRIPTION "Desktop client of the VeltrinCRM service
Sign in, keep the session in the system keychain and manage the account:
name, e-mail address, password, two-factor sign-in, signed-in devices and
the light, dark or system appearance. All texts are Hungarian.")
set(CPACK_DEBIAN_DEVSERVER_PACKAGE_NAME veltrincrm-devserver)
set(CPACK_DEBIAN_DEVSERVER_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_DEVSERVER_DESCRIPTION "Development backend for the VeltrinCRM desktop client
A small local HTTP service with the backend's endpoints, kept in SQLite,
for developing and testing the client. It listens on 127.0.0.1 only and
writes every e-mail it would send to its console.")

# Each package carries the copyright file and a compressed changelog in its doc folder.
execute_process(COMMAND date -u -R -d ${VELTRIN_RELEASE_DATE} OUTPUT_VARIABLE VC_CHANGELOG_DATE
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
foreach(component app devserver)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(CPACK_PACKAGE_NAME ${package})
  set(doc ${CMAKE_BINARY_DIR}/debian/${package})
  configure_file(${CMAKE_SOURCE_DIR}/assets/debian/changelog.in ${doc}/changelog.Debian @ONLY)
  add_custom_command(OUTPUT ${doc}/changelog.Debian.gz
    COMMAND gzip -n -9 -f -k ${doc}/changelog.Debian
    DEPENDS ${doc}/changelog.Debian VERBATIM)
  add_custom_target(vc_changelog_${component} ALL DEPENDS ${doc}/changelog.Debian.gz)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/debian/copyright ${doc}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()
set(CPACK_PACKAGE_NAME veltrincrm)
include(CPack)
