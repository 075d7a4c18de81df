# Build time: every library and test program compiles against a precompiled header, and the test files
# of a folder compile in batches of sixteen, so the standard library, GoogleTest, Qt and the window-system
# headers are read once per target instead of once per file. g++ only; other compilers, and builds that
# check that every file includes what it uses (-DQV_PCH=OFF), build file by file.
option(QV_PCH "Precompiled headers and test files compiled in batches (g++)" ON)
# A compiler cache keyed on paths relative to a common root would hand one checkout's precompiled header,
# which names its headers by absolute path, to another checkout; the origin header tells them apart. Its
# mark is a declaration, not a comment: a cache that hashes the preprocessed text never sees comments.
set(QV_PCH_ORIGIN "${CMAKE_BINARY_DIR}/qv_pch_origin.h")
file(WRITE "${QV_PCH_ORIGIN}.new" "static_assert(sizeof \"${CMAKE_SOURCE_DIR}\" > 1, \"precompiled for this checkout\");\n")
file(COPY_FILE "${QV_PCH_ORIGIN}.new" "${QV_PCH_ORIGIN}" ONLY_IF_DIFFERENT)
set(QV_PCH_STD "${QV_PCH_ORIGIN}" <algorithm> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map> <memory>
    <string> <unordered_map> <vector>)
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(QV_PCH OFF)
endif()
# A test file whose helpers would meet another file's of the same name in a batch keeps them in a namespace
# named after the file. A folder that cannot batch at all sets QV_TEST_SEPARATE_<target>_<folder>.
set(QV_TEST_BATCH 16)
include("${CMAKE_CURRENT_LIST_DIR}/testcosts.cmake")

# Every test program's main (testmain/qvtestmain.cpp): GoogleTest's, with the test's processes guarded
# and its skips held to account.
add_library(qv_test_main STATIC EXCLUDE_FROM_ALL "${CMAKE_CURRENT_LIST_DIR}/testmain/qvtestmain.cpp")
target_link_libraries(qv_test_main PUBLIC GTest::gtest)
target_include_directories(qv_test_main PRIVATE "${PROJECT_SOURCE_DIR}")
target_compile_options(qv_test_main PRIVATE ${QV_WARNINGS})

# qv_test_cost(test screen): the test's COST from testcosts.cmake, for a build folder whose last run left
# no measured times. A COST set at configure time would outweigh ctest's own measure of the last run
# (Testing/Temporary/CTestCostData.txt), so the table is handed to ctest, which reads it after every
# test is known (the top CMakeLists.txt adds testcosts/ last) and gives a COST only to the tests that file does not know.
function(qv_test_cost test screen)
  if(DEFINED QV_TEST_COST_${test})
    set_property(GLOBAL APPEND PROPERTY QV_TABLED_COSTS "${test}" "${QV_TEST_COST_${test}}")
  elseif(screen)
    set_property(GLOBAL APPEND PROPERTY QV_TABLED_COSTS "${test}" "${QV_TEST_COST_SCREEN}")
  endif()
endfunction()

# qv_test_batches(out exe files...): source files that each include up to QV_TEST_BATCH of the files. The
# files keep their order, so tests run in the same order as when built file by file, and a batch names them
# relative to itself, so that ccache finds it again from another checkout.
function(qv_test_batches out exe)
  set(batches "")
  set(text "")
  set(count 0)
  list(LENGTH ARGN left)
  foreach(f IN LISTS ARGN)
    file(RELATIVE_PATH rel "${CMAKE_CURRENT_BINARY_DIR}" "${f}")
    string(APPEND text "#include \"${rel}\"\n")
    math(EXPR count "${count} + 1")
    math(EXPR left "${left} - 1")
    if(count EQUAL QV_TEST_BATCH OR left EQUAL 0)
      list(LENGTH batches n)
      set(batch "${CMAKE_CURRENT_BINARY_DIR}/${exe}_batch${n}.cpp")
      # Rewritten only when its list changes.
      file(CONFIGURE OUTPUT "${batch}" CONTENT "${text}" @ONLY)
      list(APPEND batches "${batch}")
      set(text "")
      set(count 0)
    endif()
  endforeach()
  set(${out} ${batches} PARENT_SCOPE)
endfunction()

# qv_precompile(target [headers...]): the standard library and the given headers, precompiled for target.
function(qv_precompile target)
  if(QV_PCH)
    target_precompile_headers(${target} PRIVATE ${QV_PCH_STD} ${ARGN})
  endif()
endfunction()

# The test programs share two precompiled headers, compiled with Qt's flags and without; a program reuses
# one only when its flags match the ones it was made with, hence these two carrier programs.
function(qv_test_pch_carrier name)
  if(TARGET ${name} OR NOT QV_PCH)
    return()
  endif()
  set(src "${CMAKE_BINARY_DIR}/${name}.cpp")
  if(NOT EXISTS "${src}")
    file(WRITE "${src}" "int main() { return 0; }\n")
  endif()
  add_executable(${name} EXCLUDE_FROM_ALL "${src}")
  target_link_libraries(${name} PRIVATE GTest::gtest ${ARGN})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_compile_options(${name} PRIVATE ${QV_WARNINGS} ${QV_TEST_OPTIONS} -fPIC)
  # Qt's own headers stay out: their keyword macros (slots, emit) would reach files that never asked for Qt.
  target_precompile_headers(${name} PRIVATE ${QV_PCH_STD} <chrono> <filesystem> <fstream> <thread>
                            <gtest/gtest.h>)
endfunction()

# qv_library(target dir): every .cpp below dir goes into target, except name_test.cpp files, which become
# one test program per folder (test_<target>_<folder>) linked against target. New files and folders are
# picked up when CMake next runs, so nobody edits a shared list to add a class.
function(qv_library target dir)
  # An area of the program builds into the one shared program library; its name stays for its tests.
  get_target_property(built_into ${target} QV_BUILT_INTO)
  if(built_into)
    set(code_target ${built_into})
  else()
    set(code_target ${target})
  endif()
  file(GLOB_RECURSE all CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(sources "")
  set(tests "")
  foreach(f IN LISTS all)
    if(f MATCHES "_test\\.cpp$")
      list(APPEND tests "${f}")
    elseif(f MATCHES "/testsupport/")
      # helpers shared by the tests of one folder
    
    else()
      list(APPEND sources "${f}")
    endif()
  endforeach()
  if(NOT sources AND NOT built_into)
    # A library whose first classes are still to come.
    set(empty "${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp")
    file(WRITE "${empty}" "")
    list(APPEND sources "${empty}")
  endif()
  target_sources(${code_target} PRIVATE ${sources})
  if(NOT built_into)
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_compile_options(${target} PRIVATE ${QV_WARNINGS})
    # Headers beyond the standard library that most of the library's files read: QV_PCH_<target>. A
    # library of a few files builds faster without.
    list(LENGTH sources count)
    if(count GREATER 3)
      qv_precompile(${target} ${QV_PCH_${target}})
    endif()
  endif()

  # Fuzz and benchmark builds need the libraries only.
  if(QV_FUZZ OR QV_BENCH)
    return()
  endif()

  set(folders "")
  foreach(t IN LISTS tests)
    get_filename_component(d "${t}" DIRECTORY)
    list(APPEND folders "${d}")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(d IN LISTS folders)
    file(RELATIVE_PATH rel "${dir}" "${d}")
    if(rel STREQUAL "")
      set(rel "main")
    endif()
    string(REPLACE "/" "_" rel "${rel}")
    set(exe "test_${target}_${rel}")
    file(GLOB folder_tests CONFIGURE_DEPENDS "${d}/*_test.cpp")
    file(GLOB folder_support CONFIGURE_DEPENDS "${d}/testsupport/*.cpp")
    if(QV_PCH AND NOT QV_TEST_SEPARATE_${target}_${rel})
      qv_test_batches(batches ${exe} ${folder_tests} ${folder_support})
      add_executable(${exe} ${batches})
      # Each file is a main file of its own; only the batch makes it look like a header to g++.
      target_compile_options(${exe} PRIVATE -Wno-subobject-linkage)
    else()
      add_executable(${exe} ${folder_tests} ${folder_support})
    endif()
    target_link_libraries(${exe} PRIVATE ${target} GTest::gtest qv_test_main)
    target_compile_options(${exe} PRIVATE ${QV_WARNINGS} ${QV_TEST_OPTIONS})
    set_property(TARGET ${exe} PROPERTY RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    set(env "QT_QPA_PLATFORM=offscreen;QV_TEST_SOURCE_DIR=${d};QV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    # What a test writes by a plain name lands in a folder of its program's own below the build folder.
    set(workdir "${CMAKE_BINARY_DIR}/testout/${exe}")
    file(MAKE_DIRECTORY "${workdir}")
    # Made again with the program, so that emptying testout costs no more than a build.
    add_custom_command(TARGET ${exe} POST_BUILD COMMAND ${CMAKE_COMMAND} -E make_directory "${workdir}")
    # Screen tests (folders xvfb*, or QV_TEST_SCREEN_<target>_<folder>) mostly wait on their X server:
    # scripts/test runs more of them at once than there are cores, through the "screens" resource, while
    # the others share "cpus". Without a resource file ctest ignores both. A screen test that could not
    # have its screen outside CI ends with 77 and shows as skipped.
    set(screen OFF)
    if(rel MATCHES "(^|_)xvfb" OR QV_TEST_SCREEN_${target}_${rel})
      set(screen ON)
      set(props LABELS screen RESOURCE_GROUPS "screens:1" SKIP_RETURN_CODE 77)
    else()
      set(props RESOURCE_GROUPS "cpus:1")
    endif()
    # A long program runs as QV_TEST_SHARDS_<target>_<folder> entries (<exe>.<k>of<n>), each a share of its
    # tests by GoogleTest's own sharding, so that no entry nears the timeout on a machine of two cores and
    # the shares run side by side. A program that starts itself as a child must not be sharded: the child
    # would inherit its share.
    set(shards 1)
    if(DEFINED QV_TEST_SHARDS_${target}_${rel})
      set(shards ${QV_TEST_SHARDS_${target}_${rel}})
    endif()
    if(shards GREATER 1)
      math(EXPR last "${shards} - 1")
      foreach(k RANGE ${last})
        math(EXPR shown "${k} + 1")
        add_test(NAME ${exe}.${shown}of${shards} COMMAND ${exe})
        set_tests_properties(${exe}.${shown}of${shards} PROPERTIES
          ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${k}" TIMEOUT 600
          WORKING_DIRECTORY "${workdir}" ${props})
        qv_test_cost(${exe}.${shown}of${shards} ${screen})
      endforeach()
    else()
      add_test(NAME ${exe} COMMAND ${exe})
      set_tests_properties(${exe} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600 WORKING_DIRECTORY "${workdir}" ${props})
      qv_test_cost(${exe} ${screen})
    endif()
    # Extra libraries a test folder needs: set QV_TEST_LIBS_<target>_<folder> in the library's CMakeLists.
    set(pch qv_test_pch)
    if(DEFINED QV_TEST_LIBS_${target}_${rel})
      target_link_libraries(${exe} PRIVATE ${QV_TEST_LIBS_${target}_${rel}})
      if("Qt6::Gui" IN_LIST QV_TEST_LIBS_${target}_${rel})
        set(pch qv_test_pch_qt)
      endif()
    endif()
    if(QV_PCH)
      if(pch STREQUAL "qv_test_pch_qt")
        find_package(Qt6 REQUIRED COMPONENTS Gui)
        qv_test_pch_carrier(qv_test_pch_qt Qt6::Gui)
      else()
        qv_test_pch_carrier(qv_test_pch)
      endif()
      # Qt asks the programs that use it for -fPIC; the others follow, as a header is precompiled for one.
      target_compile_options(${exe} PRIVATE -fPIC)
      target_precompile_headers(${exe} REUSE_FROM ${pch})
    endif()
  endforeach()
endfunction()

# qv_app_area(name): one folder of the program. Its code goes into the program library qvApp, so that
# the areas, which call each other, link once; the name is what its test programs and users link to.
function(qv_app_area name)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE qvApp)
  set_property(TARGET ${name} PROPERTY QV_BUILT_INTO qvApp)
endfunction()
