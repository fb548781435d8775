# The ThreadSanitizer tree (clang): the storage tests whose code runs the parallel folder walk, over
# the libraries they need, all instrumented. It cannot share the fuzz tree, whose AddressSanitizer
# does not combine with ThreadSanitizer.
add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
add_link_options(-fsanitize=thread)

include(CTest)
include(GoogleTest)
find_package(GTest REQUIRED)

add_subdirectory(platform)
add_subdirectory(shared)

set(storage ${CMAKE_SOURCE_DIR}/app/storage)
add_library(vesk_threads_storage STATIC ${storage}/FolderWalker.cpp ${storage}/FolderScanner.cpp
  ${storage}/FolderSummary.cpp ${storage}/StorageHistory.cpp ${storage}/StorageHistoryMeasure.cpp
  ${storage}/StorageHistoryController.cpp ${storage}/StorageHistoryController.h ${storage}/StorageHistoryLog.cpp
  ${storage}/Volume.cpp ${CMAKE_SOURCE_DIR}/app/shell/PanelFileDialog.cpp ${CMAKE_SOURCE_DIR}/app/shell/PanelFileDialog.h)
target_include_directories(vesk_threads_storage PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vesk_threads_storage PUBLIC vesk_shared ${VESK_PLATFORM_LIBS})

set(tests ${CMAKE_SOURCE_DIR}/tests)
add_executable(test_storage_threads ${tests}/storage/FolderWalkerTest.cpp ${tests}/storage/FolderScannerTest.cpp
  ${tests}/storage/StorageHistoryTest.cpp ${tests}/storage/StorageHistoryControllerTest.cpp
  ${tests}/support/main.cpp ${tests}/support/TestEnvironment.cpp ${tests}/support/ExpectedWarnings.cpp
  ${tests}/support/BundleInfo.cpp)
target_include_directories(test_storage_threads PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(test_storage_threads PRIVATE VESK_RENDER_DIR="${CMAKE_BINARY_DIR}/renders"
  VESK_TEST_SOURCE_DIR="${tests}" VESK_BUNDLE_DIR="${VESK_BUNDLE_DIR}" VESK_APP_GROUP="${VESK_APP_GROUP}")
target_link_libraries(test_storage_threads PRIVATE vesk_threads_storage GTest::gtest GTest::gmock Qt6::Test)
# Any report of a race fails the test that caused it. The folder panel's test is left out: Qt's file
# dialog runs threads of its own, built without the sanitizer, whose locks it cannot see.
gtest_discover_tests(test_storage_threads DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  TEST_FILTER -StorageHistory.TheFolderPanel
  PROPERTIES ENVIRONMENT "DBUS_SESSION_BUS_ADDRESS=disabled:;QT_QPA_PLATFORM=offscreen;TSAN_OPTIONS=halt_on_error=1:exitcode=66"
  TIMEOUT 300)
