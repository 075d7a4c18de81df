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
    add_executable(${exe} ${folder_tests} ${folder_support})
    target_link_libraries(${exe} PRIVATE ${target} GTest::gtest GTest::gtest_main)
    target_compile_options(${exe} PRIVATE ${QV_WARNINGS} ${QV_TEST_OPTIONS})
    set_property(TARGET ${exe} PROPERTY RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    add_test(NAME ${exe} COMMAND ${exe})
    set_tests_properties(${exe} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QV_TEST_SOURCE_DIR=${d};QV_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
      TIMEOUT 600)
    # Extra libraries a test folder needs: set QV_TEST_LIBS_<target>_<folder> in the library's CMakeLists.
    if(DEFINED QV_TEST_LIBS_${target}_${rel})
      target_link_libraries(${exe} PRIVATE ${QV_TEST_LIBS_${target}_${rel}})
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
