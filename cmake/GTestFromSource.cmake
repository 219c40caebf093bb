# GoogleTest built from Debian's sources (the googletest package) with the
# build's own compiler, for toolchains that cannot link the system's
# (Emscripten, mingw-w64): the targets gtest and gtest_main, also reached as
# GTest::gtest and GTest::gtest_main.
set(PIXO_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${PIXO_GTEST_SOURCE} ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
add_library(GTest::gtest ALIAS gtest)
add_library(GTest::gtest_main ALIAS gtest_main)
