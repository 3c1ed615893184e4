# svmenu.exe for the Windows console, cross-built with the toolchain in
# cmake/mingw-w64-x86_64.cmake and tested under wine. Included by the
# top-level CMakeLists.txt instead of the POSIX build when the target is
# Windows.
#
# The portable sources are listed one by one: the model, the menu and its
# screens, the texts. Windows brings its own terminal, keys and host for the
# DOS services (src/windows/).

# No DLL beyond the system's: the C and C++ runtimes and winpthreads linked in.
add_link_options(-static)
# Windows 10's console API (the mingw headers default to an older one).
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)

set(src ${CMAKE_CURRENT_SOURCE_DIR}/src)

add_library(svmenu_portable STATIC
  ${src}/console/console.cpp
  ${src}/console/cp437.cpp
  ${src}/console/enlarge_notice.cpp
  ${src}/console/fatal_error.cpp
  ${src}/console/pc_keys.cpp
  ${src}/console/screen.cpp
  ${src}/text/banner_lines.cpp
  ${src}/text/descramble.cpp
  ${src}/text/line_builders.cpp
  ${src}/menu/choice_prompt.cpp
  ${src}/menu/closing_screen.cpp
  ${src}/menu/launch_job.cpp
  ${src}/menu/main_menu_screen.cpp
  ${src}/menu/menu_cycle.cpp
  ${src}/menu/menu_entries.cpp
  ${src}/menu/program.cpp)
target_include_directories(svmenu_portable PUBLIC ${src})

file(GLOB windows_sources CONFIGURE_DEPENDS ${src}/windows/*.cpp)
list(FILTER windows_sources EXCLUDE REGEX "(_test|_main|_bridge)\\.cpp$")
add_library(svmenu_windows STATIC ${windows_sources})
target_link_libraries(svmenu_windows PUBLIC svmenu_portable)

if(EXISTS ${src}/windows/svmenu_windows_main.cpp)
  # The bridge gives launchJob (in svmenu_portable) the DOS services; it goes
  # with the program so the linker finds it whatever the order of libraries.
  add_executable(svmenu ${src}/windows/svmenu_windows_main.cpp ${src}/windows/dos_services_bridge.cpp)
  target_link_libraries(svmenu PRIVATE svmenu_windows)
  install(TARGETS svmenu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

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
  target_link_libraries(svmenu_windows_testsupport PUBLIC svmenu_portable GTest::gtest)

  # The portable tests as they stand, and the Windows pieces' own.
  file(GLOB windows_tests CONFIGURE_DEPENDS ${src}/windows/*_test.cpp)
  add_executable(windows_tests
    ${windows_tests}
    ${src}/console/enlarge_notice_test.cpp
    ${src}/console/fatal_report_test.cpp
    ${src}/console/screen_test.cpp
    ${src}/text/banner_lines_test.cpp
    ${src}/text/descramble_test.cpp
    ${src}/text/line_builders_test.cpp
    ${src}/menu/choice_prompt_test.cpp
    ${src}/menu/menu_cycle_test.cpp
    ${src}/menu/menu_entries_test.cpp)
  target_link_libraries(windows_tests PRIVATE svmenu_windows svmenu_windows_testsupport GTest::gtest_main GTest::gmock)
  # The tests run under wine, whose drive Z: is the host's root.
  target_compile_definitions(windows_tests PRIVATE SVMENU_SOURCE_DIR="Z:${PROJECT_SOURCE_DIR}")
  # Listed when CTest runs, inside the wine session (scripts/wine-session.sh),
  # not at build time.
  gtest_discover_tests(windows_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endif()
