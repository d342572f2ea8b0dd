# The Debian package: the configurator, the panel simulator, the menu entry,
# the icon, the manual pages and the documents. `scripts/package.sh` builds it
# from the existing build tree (cpack installs what is built; nothing is
# compiled a second time).
include(GNUInstallDirs)

set(VELMAR_MAINTAINER "Velmar configurator developers <velmar-config@example.com>"
    CACHE STRING "Maintainer field of the Debian package")

set(_pkg ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${_pkg})

# The Debian changelog of a native package, gzip -9n so it is reproducible.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${_pkg}/changelog @ONLY)
add_custom_command(OUTPUT ${_pkg}/changelog.gz
    COMMAND gzip -9nc ${_pkg}/changelog > ${_pkg}/changelog.gz
    DEPENDS ${_pkg}/changelog VERBATIM)
set(_package_files ${_pkg}/changelog.gz)

# Manual pages made from --help and --version.
find_program(VELMAR_HELP2MAN help2man)
if(VELMAR_HELP2MAN)
    function(velmar_manpage target summary)
        set(page ${_pkg}/${target}.1)
        add_custom_command(OUTPUT ${page}.gz
            COMMAND ${VELMAR_HELP2MAN} --no-info --locale=C.UTF-8 --no-discard-stderr
                --section=1 --name=${summary} --output=${page}
                $<TARGET_FILE:${target}>
            COMMAND gzip -9nf ${page}
            DEPENDS ${target} VERBATIM)
        set(_package_files ${_package_files} ${page}.gz PARENT_SCOPE)
    endfunction()
    # help2man garbles a non-ASCII name line; the body keeps the Russian help.
    velmar_manpage(velmar-config "configurator of the Velmar GSM security alarm panel")
    velmar_manpage(velmar-panel-sim "simulated Velmar panel on a pseudo-terminal, for training")
    install(FILES ${_pkg}/velmar-config.1.gz ${_pkg}/velmar-panel-sim.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
    message(STATUS "help2man not found: the package will have no manual pages "
                   "(scripts/install-deps.sh installs it)")
endif()
add_custom_target(velmar_package_files ALL DEPENDS ${_package_files})

install(TARGETS velmar-config velmar-panel-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/velmar-config.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/velmar-config.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# Where the installer puts the firmware images of the panel's maker; the
# package carries none.
install(DIRECTORY DESTINATION ${CMAKE_INSTALL_DATADIR}/velmar-config/firmware)
set(_doc ${CMAKE_INSTALL_DATADIR}/doc/velmar-config)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
    ${_pkg}/changelog.gz DESTINATION ${_doc})
if(EXISTS ${PROJECT_SOURCE_DIR}/docs/guide-ru.md)
    install(FILES ${PROJECT_SOURCE_DIR}/docs/guide-ru.md DESTINATION ${_doc})
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION ${_doc} OPTIONAL)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmar-config)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "velmar-config")
set(CPACK_PACKAGE_CONTACT "${VELMAR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMAR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configurator of the Velmar GSM security alarm panel")
# The long description; CPack puts the summary above it as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Reads the settings of a Velmar panel over the programming cable or through a
GSM modem data call, lets the installer edit and write them back, keeps
settings files and snapshots, enrols radio devices, reads the event history,
listens to live events and updates the panel's firmware. The interface is in
Russian. The package also carries velmar-panel-sim, a simulated panel on a
pseudo-terminal for demonstrations and training.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the window system
# plugins and Qt's Russian texts for its own dialogs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
