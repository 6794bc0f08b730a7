# Installs the timer and the files that make it a desktop application:
#   bin/defence-timer
#   share/applications/io.github.defencetimer.DefenceTimer.desktop
#   share/icons/hicolor/128x128/apps/io.github.defencetimer.DefenceTimer.png
#   share/metainfo/io.github.defencetimer.DefenceTimer.metainfo.xml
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
