# tests of the app area: key translation, events, windows and the main loop
morvane_add_test(platform_app_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/app/keys_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/events_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/window_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/pen_input_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/shared_frame_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/frame_senders_test.cpp
)
target_link_libraries(platform_app_tests PRIVATE PkgConfig::GLFW3 PkgConfig::XI)
morvane_add_test(platform_context_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/app/context_generation_test.cpp
)
