# tests of the media area: picture files, GIF frames and fonts without GL, then
# the code that draws or reads the screen.
morvane_add_test(platform_media_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/media/image_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/media/gif_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/media/font_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/media/video_player_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/media/sound_ring_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/media/full_disk_test.cpp
)
morvane_add_test(platform_media_gl_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/media/media_gl_test.cpp
)
# The movie's sound through a JACK server with the dummy driver.
morvane_add_test(platform_video_sound_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/media/video_sound_jack_test.cpp
)
# It starts a JACK server of its own on the machine's shared sound server
# registry: it runs, and is retried once, with the whole-application tests.
set_tests_properties(platform_video_sound_tests PROPERTIES LABELS whole_app)
