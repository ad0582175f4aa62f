# tests of the gl area
morvane_add_test(gl_geometry_test ${CMAKE_CURRENT_SOURCE_DIR}/gl/geometry_test.cpp)
morvane_add_test(gl_drawing_test ${CMAKE_CURRENT_SOURCE_DIR}/gl/drawing_test.cpp)
morvane_add_test(gl_fbo_test ${CMAKE_CURRENT_SOURCE_DIR}/gl/fbo_test.cpp)
morvane_add_test(gl_shader_test ${CMAKE_CURRENT_SOURCE_DIR}/gl/shader_test.cpp)
morvane_add_test(gl_texture_test ${CMAKE_CURRENT_SOURCE_DIR}/gl/texture_test.cpp)
morvane_add_test(gl_polygon_fill_test ${CMAKE_CURRENT_SOURCE_DIR}/gl/polygon_fill_test.cpp)
morvane_add_test(gl_draw_batch_test ${CMAKE_CURRENT_SOURCE_DIR}/gl/draw_batch_test.cpp)
morvane_add_test(gl_gpu_timer_test ${CMAKE_CURRENT_SOURCE_DIR}/gl/gpu_timer_test.cpp)
