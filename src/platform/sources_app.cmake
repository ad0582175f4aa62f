# Windows, events, keys, time and the main loop.
target_sources(morvane_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pen_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pen_xinput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_pen.cpp
)
# Frames shared with other processes (the Spout and NDI stand-ins).
target_sources(morvane_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/shared_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_receivers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_senders.cpp
)
