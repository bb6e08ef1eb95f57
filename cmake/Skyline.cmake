# Shared build rules for Skyline's own targets.

# Adds each listed folder that holds a CMakeLists.txt; lets layers land one at a time.
function(sky_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Headers nearly every translation unit parses (the standard library, nlohmann/json, glm),
# compiled once into a precompiled header that all our targets share; test targets share a
# second one that adds GoogleTest and GoogleMock. SKYLINE_PCH=OFF builds without them, which
# also shows a file that leans on the precompiled header for an include it should name itself.
set(SKY_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <deque> <filesystem> <functional> <limits> <map> <memory> <mutex> <optional> <random> <set>
  <span> <sstream> <stdexcept> <string> <string_view> <thread> <unordered_map> <utility> <variant>
  <vector>
  <nlohmann/json.hpp>
  <glm/glm.hpp> <glm/gtc/quaternion.hpp> <glm/gtx/norm.hpp>)
set(SKY_TEST_PCH_HEADERS ${SKY_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)

# Compile options every one of our targets uses. A precompiled header is only used by a
# compile with the same options, so the header hosts below take exactly these.
function(sky_compile_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(SKYLINE_PCH)
    # SDL2's flags define _REENTRANT for everything above the input layer, and a precompiled
    # header is refused by a compile whose macros the standard headers test differ from its
    # own: define it everywhere (glibc no longer acts on it).
    target_compile_definitions(${target} PRIVATE _REENTRANT)
  endif()
  # Given after the build type's -g, so the later level wins.
  if(SKYLINE_DEBUG_INFO STREQUAL "lines")
    target_compile_options(${target} PRIVATE -g1)
  elseif(SKYLINE_DEBUG_INFO STREQUAL "none")
    target_compile_options(${target} PRIVATE -g0)
  endif()
  if(SKYLINE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      # GCC 12 reports std::string concatenation as overlapping memcpy at -O3 (its bug 105329):
      # keep it visible as a warning without failing optimised builds.
      target_compile_options(${target} PRIVATE -Wno-error=restrict)
      if(SKYLINE_PCH)
        # Behind a precompiled header GCC 12 inlines std::string differently and then reports
        # string literals appended to strings as out of bounds (the same bug family): a warning
        # there, still an error without the precompiled header.
        target_compile_options(${target} PRIVATE -Wno-error=array-bounds)
      endif()
    endif()
  endif()
  if(SKYLINE_SANITIZE)
    # GCC's "undefined" leaves out float-cast-overflow: a double too large for a float (or an
    # int) converted anyway is undefined behaviour we want reported.
    set(checks address,undefined,float-cast-overflow)
    target_compile_options(${target} PRIVATE -fsanitize=${checks} -fno-omit-frame-pointer -fno-sanitize-recover=undefined,float-cast-overflow)
    target_link_options(${target} PRIVATE -fsanitize=${checks})
  endif()
  if(SKYLINE_SANITIZE_THREAD)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
endfunction()

# The targets that own the shared precompiled headers: each compiles only its header.
function(sky_pch_host name)
  set(source "${CMAKE_BINARY_DIR}/${name}.cpp")
  if(NOT EXISTS "${source}")
    file(WRITE "${source}" "// Owns a precompiled header; compiles nothing else.\n")
  endif()
  add_library(${name} OBJECT "${source}")
  target_link_libraries(${name} PRIVATE ${ARGN})
  sky_compile_options(${name})
endfunction()

# Warnings, sanitizers and the shared precompiled header for one of our
# targets. Call it after linking the target, so a test target is told by its GoogleTest link.
function(sky_target_defaults target)
  sky_compile_options(${target})
  if(NOT SKYLINE_PCH)
    return()
  endif()
  get_target_property(libs ${target} LINK_LIBRARIES)
  if(libs MATCHES "GTest::")
    set(host sky_test_pch)
    set(headers ${SKY_TEST_PCH_HEADERS})
    set(deps GTest::gtest GTest::gmock)
  else()
    set(host sky_pch)
    set(headers ${SKY_PCH_HEADERS})
    set(deps)
  endif()
  if(NOT TARGET ${host})
    sky_pch_host(${host} nlohmann_json::nlohmann_json glm::glm ${deps})
    target_precompile_headers(${host} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()

# sky_library(NAME <target> [SOURCES_DIR <dir>] [PUBLIC <deps...>] [PRIVATE <deps...>])
# A static library from every .cpp under SOURCES_DIR (default: the current folder).
function(sky_library)
  cmake_parse_arguments(ARG "" "NAME;SOURCES_DIR" "PUBLIC;PRIVATE;DIRS" ${ARGN})
  if(NOT ARG_SOURCES_DIR)
    set(ARG_SOURCES_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(dirs ${ARG_SOURCES_DIR} ${ARG_DIRS})
  set(sources)
  foreach(d IN LISTS dirs)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${d}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    # A module whose first source has not landed yet still builds (and links) as an empty library.
    set(placeholder "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_empty.cpp")
    file(WRITE "${placeholder}" "// No sources yet.\n")
    set(sources "${placeholder}")
  endif()
  add_library(${ARG_NAME} STATIC ${sources})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  sky_target_defaults(${ARG_NAME})
endfunction()

# sky_test(NAME <target> [SOURCES_DIR <dir>] DEPS <libs...>)
# One GoogleTest executable from every .cpp under SOURCES_DIR, registered with CTest.
function(sky_test)
  cmake_parse_arguments(ARG "" "NAME;SOURCES_DIR" "DEPS" ${ARGN})
  if(NOT ARG_SOURCES_DIR)
    set(ARG_SOURCES_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_SOURCES_DIR}/*.cpp")
  if(NOT sources)
    # A test folder that has no sources yet must not break everyone's configure.
    message(STATUS "${ARG_NAME}: no test sources yet, skipped")
    return()
  endif()
  add_executable(${ARG_NAME} ${sources})
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR} ${ARG_SOURCES_DIR})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${ARG_NAME} PRIVATE
    SKYLINE_CONTENT_DIR="${SKYLINE_CONTENT_DIR}"
    SKYLINE_TEST_DIR="${ARG_SOURCES_DIR}")
  sky_target_defaults(${ARG_NAME})
  # Sanitized Debug builds run the longest game-level tests about twenty times slower.
  set(test_timeout 120)
  if(SKYLINE_SANITIZE OR SKYLINE_SANITIZE_THREAD)
    set(test_timeout 900)
  endif()
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${test_timeout})
endfunction()

# Links with the fastest linker the compiler can use: mold, then lld, then its own default.
# SKYLINE_LINKER names one of them to insist on it, or "default" to leave the choice to the
# compiler. mold is in scripts/deps.txt; a machine without it falls back quietly.
function(sky_choose_linker)
  set(SKYLINE_LINKER auto CACHE STRING "Linker: auto (mold, lld, then the default), mold, lld or default")
  set_property(CACHE SKYLINE_LINKER PROPERTY STRINGS auto mold lld default)
  if(SKYLINE_LINKER STREQUAL "default")
    return()
  endif()
  if(SKYLINE_LINKER STREQUAL "auto")
    set(candidates mold lld)
  else()
    set(candidates ${SKYLINE_LINKER})
  endif()
  include(CheckCXXSourceCompiles)
  foreach(linker IN LISTS candidates)
    set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=${linker})
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_compiles("int main() { return 0; }" SKYLINE_LINKER_${linker}_WORKS)
    if(SKYLINE_LINKER_${linker}_WORKS)
      message(STATUS "Linking with ${linker}")
      add_link_options(-fuse-ld=${linker})
      return()
    endif()
  endforeach()
  if(NOT SKYLINE_LINKER STREQUAL "auto")
    message(FATAL_ERROR "SKYLINE_LINKER=${SKYLINE_LINKER}, but the compiler cannot link with it")
  endif()
endfunction()
