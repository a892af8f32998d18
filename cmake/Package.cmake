# The Debian package, built by CPack from exactly what `cmake --install`
# installs (scripts/package drives it). Configure with
# -DCMAKE_INSTALL_PREFIX=/usr so the paths compiled in and installed match.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavmirquenda)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "number puzzle: swap squares, add numbers, clear the board")
set(CPACK_PACKAGE_DESCRIPTION
    "TavmirQuenda is a single-player number puzzle for the desktop with a Simplified
Chinese interface. A board of 100 squares numbered 1 to 100 lies in ten rows
of ten. Two squares clicked in the same row or column swap places and their
numbers are added; the square bearing the sum is removed. The game is won when
the last two squares, adding up to exactly 100, vanish together.

The game can replay a built-in winning solution or a move list taken from the
clipboard. Two command-line companions come with it: tavmir-solve finds
shortest winning move lists and tavmir-check replays a list and tells whether
it clears the board.")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "TavmirQuenda developers <author@example.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.com/tavmirquenda/")
# Library dependencies come from the binaries (dpkg-shlibdeps), including any
# module installed beside them; the tiles need a CJK serif face. Qt's platform
# plugins are loaded at run time, so no binary names them: libqt6gui6 ships
# the X11 one on Debian 12 but only recommends qt6-qpa-plugins, where later
# Debian releases put them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
