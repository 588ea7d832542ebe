# sw_add_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2 [QT] [LABELS l1 l2])
# One GoogleTest executable registered with CTest; test data found through SW_TEST_DATA.
# QT: the test makes widgets, so its main makes the QApplication first. LABELS: CTest labels
# of its tests, for ctest -L.
function(sw_add_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(ARG_QT)
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/QtTestMain.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Widgets GTest::gmock GTest::gtest)
  else()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE SW_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${ARG_LABELS}")
endfunction()
