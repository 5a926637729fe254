# orabel_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI])
# A GUI test links the shared main that makes a QApplication on the offscreen platform;
# any other test links the plain shared main. Every test runs from the folder of the binaries;
# both mains give each test case an empty scratch folder ($ORABEL_TEST_SCRATCH) with its own
# $REGISTRY_STORE and $XDG_DATA_HOME, so tests never touch each other's or the user's files.
# Besides one CTest test per case, <name>.whole runs the binary once with every case in one
# process, which shows cases that lean on what an earlier case left behind. The per-case tests carry
# the label `case`, so a run may leave them out and still run every case once (the sanitized suite does).
# With ORABEL_TEST_CASES off there are no per-case tests, and the build does not start each test
# binary to list its cases (the sanitized build, whose suite runs only the .whole tests).
option(ORABEL_TEST_CASES "One CTest test per test case, besides each binary's .whole run" ON)
function(orabel_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} orabel_gui_test_main GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} orabel_test_main GTest::gmock)
  endif()
  target_compile_definitions(${name} PRIVATE
    ORABEL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  if(ORABEL_TEST_CASES)
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
      DISCOVERY_TIMEOUT 60
      PROPERTIES
        TIMEOUT 900
        LABELS case
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  add_test(NAME ${name}.whole COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  # A whole run outlasts any one case: without timings of its own, ctest starts it before them.
  set_tests_properties(${name}.whole PROPERTIES TIMEOUT 1800 COST 10 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
