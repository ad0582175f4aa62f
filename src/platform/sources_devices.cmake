# Devices and peers: OSC, MIDI, sound input (video and cameras join here).
target_sources(morvane_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/osc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/osc_packet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/midi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs.cpp
)
