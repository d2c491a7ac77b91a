# Installation and the Debian package (`make package`: cpack -G DEB).
include(GNUInstallDirs)

install(TARGETS wardex wardex-admin wardex-datagen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Settings files that hold secrets are copied from here on a workstation's first start
# (bin/../share/wardex/defaults).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/defaults/ DESTINATION ${CMAKE_INSTALL_DATADIR}/wardex/defaults)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/wardex.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/wardex-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME wardex.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/wardex.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The AppStream description of the program, beside its desktop entry.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/org.wardex.Wardex.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages in section 1, made from each program's --help and --version, compressed the same
# on every build.
find_program(HELP2MAN help2man REQUIRED)
set(WARDEX_MANPAGES)
foreach(entry "wardex|hospital management for every workstation of a hospital"
              "wardex-admin|set-up, demonstration, check and recovery of a Wardex database"
              "wardex-datagen|realistic volumes of Wardex data for benchmarks and trials")
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 program)
  list(GET entry 1 summary)
  set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen SOURCE_DATE_EPOCH=1765670400
            ${HELP2MAN} --no-info --no-discard-stderr --section=1 --name=${summary}
            --output=${page} $<TARGET_FILE:${program}>
    COMMAND gzip -9 -n -f ${page}
    DEPENDS ${program}
    VERBATIM)
  list(APPEND WARDEX_MANPAGES ${page}.gz)
endforeach()
add_custom_target(wardex_manpages ALL DEPENDS ${WARDEX_MANPAGES})
install(FILES ${WARDEX_MANPAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian's documentation folder is named after the package.
set(WARDEX_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/wardex)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${WARDEX_DOCDIR})
# Debian wants the changelog compressed, byte for byte the same on every build.
set(WARDEX_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${WARDEX_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${WARDEX_CHANGELOG}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(wardex_changelog ALL DEPENDS ${WARDEX_CHANGELOG})
install(FILES ${WARDEX_CHANGELOG} DESTINATION ${WARDEX_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wardex)
set(CPACK_PACKAGE_VENDOR "The Wardex developers")
set(CPACK_PACKAGE_CONTACT "Wardex developers <developers@wardex.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hospital management for every workstation of a hospital")
set(CPACK_PACKAGE_DESCRIPTION
    "Reception, admission, consultation, laboratory, pharmacy stock, payroll,\ndouble-entry accounts, equipment, transport, reports and database\nmaintenance, on one shared database: an embedded SQLite file by default,\nPostgreSQL for a hospital network.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries do not say: the SQL drivers and image plug-ins Qt loads at run time, and
# the fonts the report layouts name.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins, qt6-image-formats-plugins, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "postgresql-client")
include(CPack)
