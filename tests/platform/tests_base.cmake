# tests of the base area
morvane_add_test(platform_base_utils ${CMAKE_CURRENT_SOURCE_DIR}/base/utils_test.cpp)
morvane_add_test(platform_base_math ${CMAKE_CURRENT_SOURCE_DIR}/base/math_test.cpp)
morvane_add_test(platform_base_files ${CMAKE_CURRENT_SOURCE_DIR}/base/files_test.cpp)
morvane_add_test(platform_base_xml ${CMAKE_CURRENT_SOURCE_DIR}/base/xml_test.cpp)
morvane_add_test(platform_base_thread ${CMAKE_CURRENT_SOURCE_DIR}/base/thread_test.cpp)
