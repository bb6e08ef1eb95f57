# Shared build rules for Skyline's own targets.

# Adds each listed folder that holds a CMakeLists.txt; lets layers land one at a time.
function(sky_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Warnings, sanitizers and the include root for one of our targets.
function(sky_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(SKYLINE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      # GCC 12 reports std::string concatenation as overlapping memcpy at -O3 (its bug 105329):
      # keep it visible as a warning without failing optimised builds.
      target_compile_options(${target} PRIVATE -Wno-error=restrict)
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
