# Devices and peers: OSC, MIDI, sound input, cameras over V4L2.
target_sources(morvane_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/camera_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/v4l2_grabber.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_grabber.cpp
  ${CMAKE_CURRENT_LIST_DIR}/osc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/osc_packet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/midi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jack_close_guard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs.cpp
)
target_link_libraries(morvane_platform PRIVATE PkgConfig::LIBV4L2)
