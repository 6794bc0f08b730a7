# Installs the timer and the files that make it a desktop application:
#   bin/defence-timer
#   share/applications/io.github.defencetimer.DefenceTimer.desktop
#   share/icons/hicolor/128x128/apps/io.github.defencetimer.DefenceTimer.png
#   share/metainfo/io.github.defencetimer.DefenceTimer.metainfo.xml
#   share/doc/defence-timer/copyright (Debian's machine-readable form, with the LICENSE text)
# Include it from app/CMakeLists.txt after add_executable(defence-timer ...).

include(GNUInstallDirs)

if(NOT TARGET defence-timer)
    message(FATAL_ERROR "Install.cmake: include it after add_executable(defence-timer ...)")
endif()

set(DEFENCE_TIMER_APP_ID io.github.defencetimer.DefenceTimer)

install(TARGETS defence-timer
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${CMAKE_CURRENT_LIST_DIR}/${DEFENCE_TIMER_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/${DEFENCE_TIMER_APP_ID}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/${DEFENCE_TIMER_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The licence as a Debian package carries it, made from LICENSE so that the two cannot differ.
# Debian calls this MIT text "Expat"; in the file, the text is indented by one space and its
# empty lines are written " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE DEFENCE_TIMER_LICENSE)
if(NOT DEFENCE_TIMER_LICENSE MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
    message(FATAL_ERROR "LICENSE: no line 'Copyright (c) YEAR HOLDER' followed by the text")
endif()
set(DEFENCE_TIMER_COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" DEFENCE_TIMER_LICENSE_TEXT "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " DEFENCE_TIMER_LICENSE_TEXT " ${DEFENCE_TIMER_LICENSE_TEXT}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/copyright @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
