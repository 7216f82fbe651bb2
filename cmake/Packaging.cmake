# `cpack -G DEB` in a build folder makes a Debian package of what
# `cmake --install` installs, below /usr. Its run-time dependencies are
# derived from the programs by dpkg-shlibdeps (package dpkg-dev).
set(CPACK_PACKAGE_NAME phrasetools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "translation tools for PHP applications (phrasegrab, phrasebake)")
set(CPACK_PACKAGE_CONTACT "phrasetools maintainers <phrasetools@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tools need no PHP; the runtime class is for the application's PHP.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "php-cli (>= 2:8.0)")
# The long description, below the summary line.
set(CPACK_PACKAGE_DESCRIPTION "phrasegrab extracts the translate() and tr() calls of a PHP \
source tree into TS translation files (Qt Linguist XML) and keeps them up to date without \
losing a translator's work; phrasebake compiles translated TS files into PHM files, which \
the PhmTranslator class included here loads at run time.")

include(CPack)
