# svmenu.exe for the Windows console, cross-built with the toolchain in
# cmake/mingw-w64-x86_64.cmake and tested under wine. Included by the
# top-level CMakeLists.txt instead of the POSIX build when the target is
# Windows.
#
# The portable core is the same libraries as on POSIX; Windows brings its own
# terminal, keys and host for the DOS services (src/windows/).

# No DLL beyond the system's: the C and C++ runtimes and winpthreads linked in.
add_link_options(-static)
# Windows 10's console API (the mingw headers default to an older one).
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)

set(src ${CMAKE_CURRENT_SOURCE_DIR}/src)

# The core's libraries (base, console, text, dos, menu) are the top-level
# CMakeLists.txt's, as on POSIX; Windows adds its platform and its entry file.
svmenu_subsystem(windows DEPS svmenu_dos svmenu_console svmenu_base)
# The Application event log and the account's name (advapi32).
target_link_libraries(svmenu_windows PUBLIC advapi32)

add_executable(svmenu ${src}/main/svmenu_windows.cpp)
target_link_libraries(svmenu PRIVATE svmenu_menu svmenu_windows)
install(TARGETS svmenu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# `make package-windows` (cmake --build TREE --target windows_package):
# svmenu-VERSION-windows-x86_64.zip, with svmenu.exe, a README.txt for
# Windows, the licence and a sample tool directory (cmake/windows_zip.cmake).
set(SVMENU_PACKAGE_DIR "${PROJECT_BINARY_DIR}" CACHE PATH "Where the windows_package target leaves the .zip")
add_custom_target(windows_package
  COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:svmenu> -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}
    -DVERSION=${PROJECT_VERSION} -DOUTPUT_DIR=${SVMENU_PACKAGE_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows_zip.cmake
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-windows-package.sh
    ${SVMENU_PACKAGE_DIR}/svmenu-${PROJECT_VERSION}-windows-x86_64.zip $<TARGET_FILE:svmenu> ${CMAKE_CURRENT_SOURCE_DIR}
  DEPENDS svmenu
  VERBATIM)

if(SVMENU_TESTS)
  enable_testing()
  # Debian's libgtest-dev ships GoogleTest's sources; they are built here with
  # the cross compiler.
  set(SVMENU_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${SVMENU_GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL SYSTEM)
  include(GoogleTest)

  set(tests ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  add_library(svmenu_windows_testsupport STATIC
    ${tests}/support/scripted_terminal.cpp
    ${tests}/support/screen_picture.cpp)
  target_include_directories(svmenu_windows_testsupport PUBLIC ${tests} ${src})
  target_link_libraries(svmenu_windows_testsupport PUBLIC svmenu_menu GTest::gtest)

  # The core's tests beside its code, as they stand, and the Windows pieces' own.
  file(GLOB windows_tests CONFIGURE_DEPENDS
    ${src}/base/*_test.cpp ${src}/console/*_test.cpp ${src}/text/*_test.cpp ${src}/dos/*_test.cpp
    ${src}/menu/*_test.cpp ${src}/windows/*_test.cpp)
  add_executable(windows_tests ${windows_tests})
  target_link_libraries(windows_tests PRIVATE svmenu_windows svmenu_windows_testsupport GTest::gtest_main GTest::gmock)
  # The tests run under wine, whose drive Z: is the host's root.
  target_compile_definitions(windows_tests PRIVATE SVMENU_SOURCE_DIR="Z:${PROJECT_SOURCE_DIR}")
  # Listed when CTest runs, inside the wine session (scripts/wine-session.sh),
  # not at build time.
  gtest_discover_tests(windows_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endif()
