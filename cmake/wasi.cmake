# Cross-compiling for wasm32-wasip1, the target of the playground's compiler
# (web/playground): Debian's clang 22 and LLVM's archiver over the C and C++
# libraries that the playground's compiler brings (its sysroot, unpacked from
# @yowasp/clang into PIXO_WASI_SYSROOT), so that the layer built here and a
# program built in the page link against the same libraries.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PIXO_WASI_SYSROOT)
if(NOT PIXO_WASI_SYSROOT AND DEFINED ENV{PIXO_WASI_SYSROOT})
  set(PIXO_WASI_SYSROOT "$ENV{PIXO_WASI_SYSROOT}")
endif()
if(NOT EXISTS "${PIXO_WASI_SYSROOT}/lib/wasm32-wasip1/libc++.a")
  message(FATAL_ERROR "PIXO_WASI_SYSROOT='${PIXO_WASI_SYSROOT}' holds no wasm32-wasip1 C++ library"
    " (web/playground unpacks it from @yowasp/clang)")
endif()

set(CMAKE_C_COMPILER clang-22)
set(CMAKE_CXX_COMPILER clang++-22)
set(CMAKE_AR llvm-ar-22 CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib-22 CACHE FILEPATH "")
set(CMAKE_C_COMPILER_TARGET wasm32-wasip1)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasip1)
set(CMAKE_SYSROOT ${PIXO_WASI_SYSROOT})
# The sysroot holds the compiler's own headers and run-time library too, as
# the playground's compiler keeps them.
set(CMAKE_C_FLAGS_INIT "-resource-dir ${PIXO_WASI_SYSROOT}")
set(CMAKE_CXX_FLAGS_INIT "-resource-dir ${PIXO_WASI_SYSROOT} -fno-exceptions")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH ${PIXO_WASI_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
