# Installs the timer and the files that make it a desktop application:
#   bin/defence-timer
#   share/applications/io.github.defencetimer.DefenceTimer.desktop
#   share/icons/hicolor/128x128/apps/io.github.defencetimer.DefenceTimer.png
#   share/metainfo/io.github.defencetimer.DefenceTimer.metainfo.xml
#   share/doc/defence-timer/copyright (Debian's machine-readable form, with the LICENSE text)
#   share/doc/defence-timer/changelog.gz (Debian's form, one entry for the project's version)
#   share/man/man1/defence-timer.1.gz (the manual page)
# Include it from app/CMakeLists.txt after add_executable(defence-timer ...).

include(GNUInstallDirs)

if(NOT TARGET defence-timer)
    message(FATAL_ERROR "Install.cmake: include it after add_executable(defence-timer ...)")
endif()

set(DEFENCE_TIMER_APP_ID io.github.defencetimer.DefenceTimer)
# Who answers for the program, as the copyright file and the changelog name them.
set(DEFENCE_TIMER_CONTACT "Defence Timer developers <maintainers@defencetimer.invalid>")

install(TARGETS defence-timer
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the Debian package, `cmake --install --strip`) also drops the compilers'
# version notes, as Debian's own stripping does.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/defence-timer\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()")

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

# The manual page, and a changelog in Debian's form with one entry for this version: the package
# is native (its version has no Debian revision), so Debian looks for changelog.gz, not
# changelog.Debian.gz. The entry is dated SOURCE_DATE_EPOCH where that is set, else by the last
# commit, else now. Both are compressed as Debian installs them: at most, without a name or time
# stamp, so the same text always gives the same file.
set(DEFENCE_TIMER_OWN_EPOCH OFF)
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} RESULT_VARIABLE git_status
            OUTPUT_VARIABLE git_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(git_status EQUAL 0 AND git_epoch MATCHES "^[0-9]+$")
            set(ENV{SOURCE_DATE_EPOCH} ${git_epoch})
            set(DEFENCE_TIMER_OWN_EPOCH ON)
        endif()
    endif()
endif()
string(TIMESTAMP DEFENCE_TIMER_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
if(DEFENCE_TIMER_OWN_EPOCH)
    unset(ENV{SOURCE_DATE_EPOCH})
endif()
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog CONTENT [[
defence-timer (@PROJECT_VERSION@) unstable; urgency=medium

  * Release @PROJECT_VERSION@.

 -- @DEFENCE_TIMER_CONTACT@  @DEFENCE_TIMER_CHANGELOG_DATE@
]] @ONLY)

set(DEFENCE_TIMER_COMPRESSED)
foreach(source IN ITEMS ${CMAKE_CURRENT_LIST_DIR}/defence-timer.1 ${CMAKE_CURRENT_BINARY_DIR}/changelog)
    get_filename_component(name ${source} NAME)
    set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND sh -c "gzip -9 -n -c < \"$1\" > \"$2\"" sh ${source} ${compressed}
        DEPENDS ${source} VERBATIM)
    list(APPEND DEFENCE_TIMER_COMPRESSED ${compressed})
endforeach()
add_custom_target(defence-timer-docs DEPENDS ${DEFENCE_TIMER_COMPRESSED})
# Built with the program, so that whatever builds the program can also install it.
add_dependencies(defence-timer defence-timer-docs)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/defence-timer.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
