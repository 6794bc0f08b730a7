# Makes a Debian package of whatever the project installs: `cpack` in the build directory
# writes defence-timer_<version>_<arch>.deb there.
# Include it at the very end of the top-level CMakeLists.txt.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME defence-timer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Defence Timer developers")
set(CPACK_PACKAGE_CONTACT "Defence Timer developers <maintainers@defencetimer.invalid>"
    CACHE STRING "Maintainer written into the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "countdown timer for thesis defences")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A small window that stays on top of the slides and shows the minutes and\n"
    "seconds left in an oral thesis defence, counting down once a second to zero.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# dpkg-shlibdeps, where it is there, names the libraries the timer links (libc6, libstdc++6,
# libqt6core6, libqt6gui6, libqt6widgets6, libxcb1) with their lowest versions. The platform
# plugins (loaded at run time, so invisible to it) and a font that has the Chinese title
# are always named here; without dpkg-shlibdeps the libraries are too, unversioned.
set(DEFENCE_TIMER_DEB_DEPENDS qt6-qpa-plugins "fonts-arphic-uming | fonts-noto-cjk")
find_program(DEFENCE_TIMER_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DEFENCE_TIMER_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
    list(PREPEND DEFENCE_TIMER_DEB_DEPENDS
         libc6 libstdc++6 libgcc-s1 libqt6core6 libqt6gui6 libqt6widgets6 libxcb1)
endif()
list(JOIN DEFENCE_TIMER_DEB_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# On a Wayland session without XWayland the timer runs natively, which takes Qt's Wayland plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)

include(CPack)
