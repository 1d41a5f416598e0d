# The Debian package, made by `cpack -G DEB` in a Release or RelWithDebInfo
# build folder from what the install rules install.

# The package's folders are 755 whatever the umask of whoever builds it.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "The MOPKIT developers <mopkit@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "tag and delete offline-mail packets in a directory")
set(CPACK_PACKAGE_DESCRIPTION [[
MOPKIT lists the QWK mail packets or the REP reply packets that an offline
mail reader left in the current directory, lets you tag the ones to remove
in a scrolling list and deletes the tagged ones, reporting each deletion.
A packet is deleted only while it is still the file that was listed.

It is a text-mode DOS utility running on an emulated PC whose screen is
drawn in the terminal, in colour or in monochrome.]])

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# dpkg-shlibdeps reads the binary's libraries and writes the Depends line.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
