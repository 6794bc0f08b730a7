# The Windows program: the same rules and forms on the Win32 layer, one static .exe per
# architecture. Included from the top-level CMakeLists.txt when cross-building for Windows.

add_subdirectory(countdown)
add_subdirectory(vcl)
add_subdirectory(forms)
add_subdirectory(app/win32)

if(BUILD_TESTING)
    add_subdirectory(tests/win32)
endif()
