# tests of devices and peers
morvane_add_test(platform_devices_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/devices/osc_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/devices/dialogs_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/devices/camera_capture_test.cpp
)
morvane_add_test(platform_midi_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/devices/midi_test.cpp
)
