# The Debian package of the installation (cpack -G DEB in the build folder).
# Its dependencies are those of the programs' libraries, as dpkg-shlibdeps
# finds them, and the fonts the window falls back to.
set(CPACK_PACKAGE_NAME ${QZR07_INSTALLED_FOLDER_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Ironmantis")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration program of the Ironmantis QZR07 gaming mouse")
set(CPACK_PACKAGE_DESCRIPTION
  "Sets the CPI stages, report rate, buttons, macros, lighting and small
screen of the Ironmantis QZR07 gaming mouse, on its cable or through its
receiver; keeps five configurations, pairs the receiver, updates the
firmware and syncs configurations with the maker's web service.
.
A udev rule gives the user at the seat the mouse without root.")
set(CPACK_PACKAGE_CONTACT "Ironmantis software <software@ironmantis.example>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${QZR07_INSTALLED_FOLDER_NAME})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The SVG image plugin draws the window's pictures; the fonts hold the
# scripts of the window's languages.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt5svg5, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
include(CPack)
