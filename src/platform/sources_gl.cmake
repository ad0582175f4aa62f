# The drawing layer: renderer state, shapes, textures, framebuffers, shaders, meshes and paths.
target_sources(morvane_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/gl/bitmap_font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl/fbo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl/gpu_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl/gpu_timer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl/graphics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl/mesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl/path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl/polyline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl/renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl/shader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl/polygon_fill.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl/texture.cpp
)
