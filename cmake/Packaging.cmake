# `cpack -G DEB` (or the `package` target) makes
# corvina-vaultscope_<version>_<arch>.deb from the install rules, with its
# dependencies taken from the installed binaries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvina-vaultscope)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Corvina Vaultscope developers")
set(CPACK_PACKAGE_CONTACT "Corvina Vaultscope developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "browse RCF game archives and extract their files")
set(CPACK_PACKAGE_DESCRIPTION
    "Corvina Vaultscope looks into RCF archives, the single-file resource archives\n\
in which a game keeps its data files. The window shows an archive as a folder\n\
tree with a file list beside it and extracts one file, one folder or the whole\n\
archive, byte for byte; vaultscope-cli does the same from a terminal. Archives\n\
are only ever read.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The licence in Debian's machine-readable form, where Debian looks for it.
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The file type, launcher and icon reach the desktop through the triggers of
# shared-mime-info, desktop-file-utils and the icon cache; nothing of ours
# runs at installation.

include(CPack)
