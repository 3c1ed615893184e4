# The end-to-end tests of svmenu.exe under wine: a native test binary that
# runs `wine64 svmenu.exe` in a pseudo-terminal (tests/support/pty_session.h).
# Included by the top-level CMakeLists.txt when SVMENU_WINDOWS_EXE names a
# cross-built svmenu.exe; `make test-windows` does that in its own build
# directory and runs the tests inside scripts/wine-session.sh.
find_package(GTest REQUIRED)
include(GoogleTest)
find_program(SVMENU_WINE_LAUNCHER NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine /usr/libexec/wine REQUIRED)

file(GLOB wine_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/*_test.cpp)
add_executable(wine_tests ${wine_tests})
target_link_libraries(wine_tests PRIVATE svmenu_testsupport GTest::gtest_main)
target_compile_definitions(wine_tests PRIVATE
  SVMENU_WINE="${SVMENU_WINE_LAUNCHER}"
  SVMENU_WINDOWS_EXE="${SVMENU_WINDOWS_EXE}")
# One wine prefix and one C:\SAVANTOR in it for all of them: one at a time.
gtest_discover_tests(wine_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE LABELS wine)
