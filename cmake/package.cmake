# `cpack -G DEB` in a built tree makes harkdeck_VERSION_ARCH.deb of everything
# `cmake --install` puts under /usr. Its Depends are read from the libraries
# the binaries link, so they follow whatever the build found.
set(HARKDECK_MAINTAINER "Harkdeck maintainers <maintainers@harkdeck.example>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME harkdeck)
set(CPACK_PACKAGE_VENDOR Harkdeck)
set(CPACK_PACKAGE_CONTACT "${HARKDECK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "record a radio scanner with the time of every moment")
set(CPACK_PACKAGE_DESCRIPTION
    "Harkdeck records a sound card's input, normally a radio scanner's audio, as 8-bit mono
11025 Hz wave files, and beside each one writes a time file that dates every 0.2 s block.
A voice-operated gate can leave silence out, recordings start and end by the clock or by
a small command script, and playback shows the date-time at which the audio was heard.
harkdeck-tool indexes, exports, repairs and prunes recordings from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
