# Installation (`cmake --install`) and the Debian package (`cpack -G DEB`,
# see scripts/package). Included once, after every target is defined.
#
#   kelvor, kelvor-cli        bin/
#   kelvor.desktop            share/applications/
#   kelvor.svg                share/icons/hicolor/scalable/apps/
#   Resources.lng             share/kelvor/        (the package's data folder)
#   70-kelvor-platform.rules  lib/udev/rules.d/    (KELVOR_INSTALL_UDEVRULESDIR)
#   README.md, copyright, changelog.gz            share/doc/kelvor/
#   kelvor.1.gz, kelvor-cli.1.gz                  share/man/man1/
include_guard(GLOBAL)

include(GNUInstallDirs)
# Debian wants the documentation in a folder named after the package, not the
# project ("Kelvor"); a folder given on the command line stays.
if(CMAKE_INSTALL_DOCDIR STREQUAL "${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME}")
  set(CMAKE_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/kelvor")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/KelvorVersion.cmake)
kelvor_version_text(KELVOR_VERSION_TEXT)

# Under the prefix: /usr/lib/udev/rules.d for /usr, /usr/local/lib/udev/rules.d
# for /usr/local; udev reads both.
set(KELVOR_INSTALL_UDEVRULESDIR "lib/udev/rules.d" CACHE PATH "Folder of udev rules")
set(KELVOR_INSTALL_PKGDATADIR "${CMAKE_INSTALL_DATADIR}/kelvor")

# The data folder finds the package's data folder relative to the binaries,
# so an installed tree works wherever it is unpacked.
file(RELATIVE_PATH _kelvor_data_from_bin "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_PREFIX}/${KELVOR_INSTALL_PKGDATADIR}")
foreach(_t kelvor_base)
  if(TARGET ${_t})
    target_compile_definitions(${_t} PRIVATE KELVOR_PACKAGE_DATA_FROM_BIN="${_kelvor_data_from_bin}")
  endif()
endforeach()

set(_pkg ${PROJECT_SOURCE_DIR}/packaging)
set(_gen ${PROJECT_BINARY_DIR}/packaging)

# Manual pages and the changelog, gzipped as Debian wants them (-n: no time
# stamp, so the package is the same from the same sources).
set(KELVOR_VERSION "${KELVOR_VERSION_TEXT}")
# Dated by the sources (the last commit, or SOURCE_DATE_EPOCH), not the build.
set(_git 1)
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%cD%n%cs
                  OUTPUT_VARIABLE _dates OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _git ERROR_QUIET)
endif()
if(_git EQUAL 0 AND _dates MATCHES "^([^\n]+)\n([0-9-]+)$")
  set(KELVOR_CHANGELOG_DATE "${CMAKE_MATCH_1}")
  set(KELVOR_MAN_DATE "${CMAKE_MATCH_2}")
else()
  string(TIMESTAMP KELVOR_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  string(TIMESTAMP KELVOR_MAN_DATE "%Y-%m-%d" UTC)
endif()
set(_gz "")
foreach(_f kelvor.1 kelvor-cli.1 changelog)
  if(EXISTS ${_pkg}/${_f}.in)
    configure_file(${_pkg}/${_f}.in ${_gen}/${_f} @ONLY)
  else()
    configure_file(${_pkg}/${_f} ${_gen}/${_f} @ONLY)
  endif()
  add_custom_command(OUTPUT ${_gen}/${_f}.gz
    COMMAND gzip -9nc ${_gen}/${_f} > ${_gen}/${_f}.gz
    DEPENDS ${_gen}/${_f}
    VERBATIM)
  list(APPEND _gz ${_gen}/${_f}.gz)
endforeach()
add_custom_target(kelvor_install_docs ALL DEPENDS ${_gz})

# Folders as Debian wants them whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS kelvor kelvor-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_pkg}/kelvor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_pkg}/kelvor.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${_pkg}/Resources.lng DESTINATION ${KELVOR_INSTALL_PKGDATADIR})
install(FILES ${_pkg}/udev/70-kelvor-platform.rules DESTINATION ${KELVOR_INSTALL_UDEVRULESDIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${_pkg}/copyright ${_gen}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${_gen}/kelvor.1.gz ${_gen}/kelvor-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvor)
set(CPACK_PACKAGE_VERSION "${KELVOR_VERSION_TEXT}")
set(CPACK_PACKAGE_VENDOR "Kelvor developers")
set(CPACK_PACKAGE_CONTACT "Kelvor developers <support@kelvor.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "recorder for a posturography force platform")
set(CPACK_PACKAGE_DESCRIPTION
"Kelvor records timed seances of a patient standing on a force platform
(body weight and the centre of pressure, read over USB HID), computes 26
posturographic parameters per seance, draws the statokinesiogram and the
stabilogram, keeps procedure files and a directory of doctors and patients,
and exports a Word report. The user interface is in Russian.
.
The package holds the desktop program, the command-line tool kelvor-cli for
batch work, and a udev rule that gives the user at the seat access to the
platform.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.kelvor.example")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time (the device backend), so invisible to shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libhidapi-hidraw0, libudev1")
# The report is a .docx; any reader opens it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libreoffice-writer")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${_pkg}/debian/postinst;${_pkg}/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_OUTPUT_FILE_PREFIX "${PROJECT_BINARY_DIR}/package")
include(CPack)
