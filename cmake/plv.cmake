# Shared build settings: every target links plv_options.
add_library(plv_options INTERFACE)
target_compile_features(plv_options INTERFACE cxx_std_23)
target_include_directories(plv_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(plv_options INTERFACE
  -Wall -Wextra -Wpedantic -Wmissing-declarations -Wnon-virtual-dtor)
# Asio chooses aligned_alloc or operator new for its coroutine frames by whether a libstdc++
# header came before its own in a translation unit; fix one choice for every unit, so a frame is
# always freed the way it was allocated.
target_compile_definitions(plv_options INTERFACE ASIO_DISABLE_STD_ALIGNED_ALLOC)
if(PLV_SANITIZE STREQUAL "thread")
  target_compile_options(plv_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(plv_options INTERFACE -fsanitize=thread)
  # ThreadSanitizer does not model stand-alone fences. Asio's fences around handler calls only
  # repeat what the locks of its queues already order, so they are left out of this build.
  target_compile_definitions(plv_options INTERFACE ASIO_DISABLE_FENCED_BLOCK)
elseif(PLV_SANITIZE)
  target_compile_options(plv_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(plv_options INTERFACE -fsanitize=address,undefined)
endif()

# plv_library(NAME DEPS ...): a static library of every .cpp in the calling folder.
function(plv_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC plv_options ${ARG_DEPS})
endfunction()

# plv_add_test(NAME SOURCES ... DEPS ... [PROPERTIES ...]): a GoogleTest program registered with
# ctest; PROPERTIES (name value pairs) apply to each of its tests.
function(plv_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE plv_options ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "PLV_TESTDATA_DIR=${PLV_TESTDATA_DIR}" ${ARG_PROPERTIES})
endfunction()
