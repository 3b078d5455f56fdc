# Build rules shared by every folder.

set(PURRWOOF_WARNINGS -Wall -Wextra)
# CI turns every warning into an error, in every target (tools, tests and
# benchmarks too).
if(PURRWOOF_WERROR)
  add_compile_options(-Werror)
endif()

# LLVM's linker links a sanitizer test program in a third of the CPU time
# of the default one; the build does not depend on it being there.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld PURRWOOF_HAS_LLD)
if(PURRWOOF_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# GCC leaves a float converted to an integer it cannot hold out of its
# "undefined" group; numbers read from files reach such conversions, so the
# check is asked for by name. The address sanitizer sees no fault in an
# index past a vector's end that still lies within its capacity; the
# standard library's own checks do, and they keep its layout, so they go
# with the sanitizers.
if(PURRWOOF_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
if(PURRWOOF_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(PURRWOOF_FUZZ)
  # Undefined behaviour stops the run like a crash, so the fuzzer keeps the
  # input that caused it instead of printing a line and carrying on.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=address,undefined)
endif()

# pw_add_library(<target> [SUBDIRS dir...] [DEPS lib...] [EXTERNAL lib...] [NO_UNITY])
# One library per folder, made of every .cpp in it (and in the listed
# subfolders). It is an object library: programs take all of its object files,
# so the static registrars in it always reach the executable and the tests.
#
# Its files are compiled in batches (unity build), which parses the shared
# headers once a batch and cuts the library's compile time by two thirds.
# Names in a source file's unnamed namespace (and its static functions) must
# therefore be unique within the library: the compiler reports a clash as a
# redefinition or an ambiguous call. NO_UNITY compiles a folder file by file.
function(pw_add_library target)
  cmake_parse_arguments(ARG "NO_UNITY" "" "SUBDIRS;DEPS;EXTERNAL" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  add_library(${target} OBJECT ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${PURRWOOF_WARNINGS})
  # The sanitizer build compiles the engine at -O1: every check stays, and
  # the tests run a sixth faster (at -O0 the per-pixel loops of each picture
  # a screen loads were the largest cost of the screen tests), for a few
  # seconds more of compile time.
  if(PURRWOOF_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -O1)
  endif()
  if(PURRWOOF_UNITY AND NOT ARG_NO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PURRWOOF_UNITY_LIBRARY_BATCH})
  endif()
  if(ARG_DEPS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  endif()
  if(ARG_EXTERNAL)
    target_link_libraries(${target} PUBLIC ${ARG_EXTERNAL})
  endif()
  set_property(GLOBAL PROPERTY PW_DEPS_${target} ${ARG_DEPS})
endfunction()

# pw_link_whole(<target> lib...): links the libraries and everything they
# depend on into a program. Object files only reach the program that names
# their library directly, so the whole closure is named.
function(pw_link_whole target)
  set(pending ${ARGN})
  set(closure)
  while(pending)
    list(POP_FRONT pending lib)
    if(NOT lib IN_LIST closure)
      list(APPEND closure ${lib})
      get_property(deps GLOBAL PROPERTY PW_DEPS_${lib})
      list(APPEND pending ${deps})
    endif()
  endwhile()
  target_link_libraries(${target} PRIVATE ${closure})
endfunction()

# pw_add_test(<target> DEPS lib... [SOURCES file...] [SHARDS n] [COST c])
# One test program per tests/ folder, made of every .cpp in it, registered
# with CTest as one test; it runs headless (tests/common/TestMain.cpp).
function(pw_add_test target)
  cmake_parse_arguments(ARG "" "SHARDS;COST" "DEPS;SOURCES;EXTERNAL" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${target} ${sources} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${PURRWOOF_WARNINGS})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  pw_link_whole(${target} ${ARG_DEPS})
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/TestMain.cpp)
  # Test files share most of their headers and template instances (the test
  # framework's, the fixtures'): compiled in batches they cost half the
  # compile time. Names in a test file's unnamed namespace must therefore be
  # unique within its folder. A batch includes each file once, so a fixture
  # in an unnamed namespace that a test derives from is no ODR hazard there,
  # as GCC would warn for a header.
  if(PURRWOOF_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PURRWOOF_UNITY_BATCH})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  # Compile time, not run time, is what the tests' own code costs. The
  # optimised build checks the engine at its full optimisation; the test
  # bodies compile a third faster at -O1. In the sanitizer build the
  # dynamic-type check on every call of the test framework's classes doubles
  # the compile time of the test bodies; the engine's code keeps it.
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -O1)
  endif()
  # The null and alignment checks on every member access and reference
  # binding of the test framework's templates cost another third of it. The
  # address checker still stops any access through a null pointer, and the
  # engine's own files keep both checks.
  if(PURRWOOF_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=vptr,alignment,null)
  endif()
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock ${ARG_EXTERNAL})
  target_compile_definitions(${target} PRIVATE
    PW_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    PW_SOURCE_ROOT="${CMAKE_SOURCE_DIR}"
    PW_BINARY_ROOT="${CMAKE_BINARY_DIR}")
  # One CTest entry per program: a process per test case would pay the
  # sanitizers' start-up thousands of times. A long program is cut into
  # SHARDS entries (the test framework's own sharding) so that on a machine
  # of two cores it does not run alone at the end; COST starts it first.
  if(ARG_SHARDS GREATER 1)
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
      add_test(NAME ${target}_${index} COMMAND ${target} --gtest_brief=1
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${target}_${index} PROPERTIES
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}" COST 1000)
    endforeach()
  else()
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    if(ARG_COST)
      set_tests_properties(${target} PROPERTIES COST ${ARG_COST})
    endif()
  endif()
endfunction()

# pw_add_program(<target> SOURCES file... [DEPS lib...] [EXTERNAL lib...])
# A command-line program of ours (tools/, bench/, fuzz/).
function(pw_add_program target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;EXTERNAL" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${PURRWOOF_WARNINGS})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  pw_link_whole(${target} ${ARG_DEPS})
  if(ARG_EXTERNAL)
    target_link_libraries(${target} PRIVATE ${ARG_EXTERNAL})
  endif()
endfunction()

# pw_add_benchmark(<target> SOURCES file... DEPS lib...): a Google Benchmark
# program; built with the project, run by hand.
function(pw_add_benchmark target)
  pw_add_program(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE benchmark::benchmark benchmark::benchmark_main)
endfunction()

# pw_add_fuzzer(<target> SOURCES file... DEPS lib...): a libFuzzer target
# (configure with clang and -DPURRWOOF_FUZZ=ON).
function(pw_add_fuzzer target)
  pw_add_program(${target} ${ARGN})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
endfunction()

# pw_add_subfolders(): adds every subfolder that has a CMakeLists.txt, in name
# order (tools/, bench/ and fuzz/ hold one program per subfolder).
function(pw_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
