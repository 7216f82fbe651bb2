# SPDX-License-Identifier: Apache-2.0
# `cpack -G DEB` in a build folder makes a Debian package of what
# `cmake --install` installs, below /usr. Its run-time dependencies are
# derived from the programs by dpkg-shlibdeps (package dpkg-dev). The
# package's copyright file and changelog live in cmake/debian/; the Debian
# revision of the version is that of the changelog's latest entry.
set(CPACK_PACKAGE_NAME phrasetools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "translation tools for PHP applications (phrasegrab, phrasebake, phraseconvert)")
set(CPACK_PACKAGE_CONTACT "phrasetools maintainers <phrasetools@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(debianChangelog ${CMAKE_CURRENT_LIST_DIR}/debian/changelog)
file(STRINGS ${debianChangelog} latestEntry LIMIT_COUNT 1)
if(NOT latestEntry MATCHES "^phrasetools \\(([^()-]+)-([^()-]+)\\) ")
    message(FATAL_ERROR "${debianChangelog}: the first line names no version "
        "phrasetools (UPSTREAM-REVISION): ${latestEntry}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(WARNING "${debianChangelog}: the latest entry is for ${CMAKE_MATCH_1}, "
        "the project is ${PROJECT_VERSION}: add an entry for it")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})

install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
phrase_install_gzipped(${debianChangelog} ${CMAKE_INSTALL_DOCDIR} RENAME changelog.Debian)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME phrasetools)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tools need no PHP; the runtime class is for the application's PHP.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "php-cli (>= 2:8.2)")
# The long description, below the summary line: lines under 80 columns, as
# dpkg shows them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "phrasegrab extracts the translate() and tr() calls of a PHP source tree"
    "into TS translation files (Qt Linguist XML) and keeps them up to date"
    "without losing a translator's work; plural messages get one translation"
    "per plural form of the target language."
    ""
    "phrasebake compiles translated TS files into PHM files and into compiled"
    "PHP files that OPcache keeps in shared memory. The PhmTranslator class"
    "included here loads either at run time and looks messages up."
    ""
    "phraseconvert converts a translation file into another format (TS, PO).")

include(CPack)
