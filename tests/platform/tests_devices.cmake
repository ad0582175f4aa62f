# tests of devices and peers
morvane_add_test(platform_devices_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/devices/osc_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/devices/dialogs_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/devices/camera_capture_test.cpp
)
morvane_add_test(platform_midi_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/devices/midi_test.cpp
)
# It starts a JACK server of its own on the machine's shared sound server
# registry: it runs, and is retried once, with the whole-application tests.
set_tests_properties(platform_midi_tests PROPERTIES LABELS whole_app)
