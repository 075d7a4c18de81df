# Read by ctest once it knows every test: qv_tabled_cost(test cost) gives a test its COST from the
# table in testcosts.cmake only when the last run in this build folder measured no time for it, since a
# COST set outweighs ctest's measured one.
if(NOT DEFINED QV_MEASURED_TESTS)
  set(QV_MEASURED_TESTS "")
  set(measured "${QV_COSTS_BUILD_DIR}/Testing/Temporary/CTestCostData.txt")
  if(EXISTS "${measured}")
    # "name runs seconds" lines; the failed tests' names after "---".
    file(STRINGS "${measured}" lines)
    foreach(line IN LISTS lines)
      if(line STREQUAL "---")
        break()
      endif()
      string(REGEX MATCH "^[^ ]+" name "${line}")
      list(APPEND QV_MEASURED_TESTS "${name}")
    endforeach()
  endif()
endif()

function(qv_tabled_cost test cost)
  list(FIND QV_MEASURED_TESTS "${test}" at)
  if(at EQUAL -1)
    set_tests_properties(${test} PROPERTIES COST ${cost})
  endif()
endfunction()
