# Pictures over FreeImage (files, GIF frames) and text over FreeType.
target_sources(morvane_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_freeimage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_gif.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_limits.cpp
)
# Movies over FFmpeg, decoded on a thread of the player's own, their sound
# played through one shared RtAudio output stream.
target_sources(morvane_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/video_player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_ring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_output.cpp
)
target_link_libraries(morvane_platform PRIVATE PkgConfig::FFMPEG PkgConfig::RTAUDIO)
