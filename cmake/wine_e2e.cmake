# The end-to-end tests of svmenu.exe under wine: a native test binary that
# runs `wine64 svmenu.exe` in a pseudo-terminal (tests/support/pty_session.h).
# Included by the top-level CMakeLists.txt when SVMENU_WINDOWS_EXE names a
# cross-built svmenu.exe; `make test-windows` does that in its own build
# directory and runs the tests inside scripts/wine-session.sh.
find_package(GTest REQUIRED)
include(GoogleTest)
find_program(SVMENU_WINE_LAUNCHER NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine /usr/libexec/wine REQUIRED)

file(GLOB wine_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/*_test.cpp)
# The zip's test needs the zip made first: a binary of its own, below.
list(FILTER wine_tests EXCLUDE REGEX "/windows_zip_test\\.cpp$")
add_executable(wine_tests ${wine_tests})
target_link_libraries(wine_tests PRIVATE svmenu_testsupport GTest::gtest_main)
target_compile_definitions(wine_tests PRIVATE
  SVMENU_WINE="${SVMENU_WINE_LAUNCHER}"
  SVMENU_WINDOWS_EXE="${SVMENU_WINDOWS_EXE}")
# One wine prefix and one C:\SAVANTOR in it for all of them: one at a time.
gtest_discover_tests(wine_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE LABELS wine)

# The Windows package made from that svmenu.exe, then checked: its files
# (no wine needed), then its sample tool directory run under wine with the
# svmenu.exe from the zip (tests/windows/windows_zip_test.cpp).
set(svmenu_windows_zip ${PROJECT_BINARY_DIR}/svmenu-${PROJECT_VERSION}-windows-x86_64.zip)
add_test(NAME WindowsPackage.MakeTheZip
  COMMAND ${CMAKE_COMMAND} -DEXE=${SVMENU_WINDOWS_EXE} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DVERSION=${PROJECT_VERSION} -DOUTPUT_DIR=${PROJECT_BINARY_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/windows_zip.cmake)
add_test(NAME WindowsPackage.ZipHoldsTheProgramAndItsReadme
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-windows-package.sh
    ${svmenu_windows_zip} ${SVMENU_WINDOWS_EXE} ${PROJECT_SOURCE_DIR})
set_tests_properties(WindowsPackage.MakeTheZip PROPERTIES FIXTURES_SETUP windows_zip LABELS windows)
set_tests_properties(WindowsPackage.ZipHoldsTheProgramAndItsReadme PROPERTIES FIXTURES_REQUIRED windows_zip LABELS windows)

add_executable(wine_zip_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/windows_zip_test.cpp)
target_link_libraries(wine_zip_tests PRIVATE svmenu_testsupport GTest::gtest_main)
target_compile_definitions(wine_zip_tests PRIVATE
  SVMENU_WINE="${SVMENU_WINE_LAUNCHER}"
  SVMENU_WINDOWS_ZIP="${svmenu_windows_zip}"
  SVMENU_CMAKE="${CMAKE_COMMAND}")
# Built with the other wine tests (make test-windows builds wine_tests).
add_dependencies(wine_tests wine_zip_tests)
# The same C:\SAVANTOR of the wine prefix as the other wine tests: one at a
# time with them.
gtest_discover_tests(wine_zip_tests DISCOVERY_TIMEOUT 30
  PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE LABELS wine FIXTURES_REQUIRED windows_zip)
