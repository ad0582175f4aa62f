# Every third-party lookup of the project lives here, so the rest of the build
# only links the imported targets below.
find_package(PkgConfig REQUIRED)
find_package(OpenGL REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(GLFW3 REQUIRED IMPORTED_TARGET glfw3)
pkg_check_modules(GLEW REQUIRED IMPORTED_TARGET glew)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(RTAUDIO REQUIRED IMPORTED_TARGET rtaudio)
pkg_check_modules(RTMIDI REQUIRED IMPORTED_TARGET rtmidi)
# JACK and ALSA directly only to keep their client libraries' error printing quiet.
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(JACK REQUIRED IMPORTED_TARGET jack)
pkg_check_modules(LIBLO REQUIRED IMPORTED_TARGET liblo)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
# Cameras: libv4l2 converts the formats devices deliver to RGB.
pkg_check_modules(LIBV4L2 REQUIRED IMPORTED_TARGET libv4l2)
# Pen pressure and proximity: the X input extension (XInput2 raw events, XInput 1 proximity).
pkg_check_modules(XI REQUIRED IMPORTED_TARGET xi x11)

# FreeImage and giflib ship no pkg-config file on Debian. giflib reads GIF
# headers (sizes and frame count) before FreeImage decodes anything.
find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h REQUIRED)
find_library(FREEIMAGE_LIBRARY NAMES freeimage REQUIRED)
add_library(morvane_freeimage INTERFACE)
target_include_directories(morvane_freeimage INTERFACE ${FREEIMAGE_INCLUDE_DIR})
target_link_libraries(morvane_freeimage INTERFACE ${FREEIMAGE_LIBRARY})

find_path(GIFLIB_INCLUDE_DIR gif_lib.h REQUIRED)
find_library(GIFLIB_LIBRARY NAMES gif REQUIRED)
add_library(morvane_giflib INTERFACE)
target_include_directories(morvane_giflib INTERFACE ${GIFLIB_INCLUDE_DIR})
target_link_libraries(morvane_giflib INTERFACE ${GIFLIB_LIBRARY})

# glm is header-only.
find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)

if(MORVANE_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(MORVANE_BUILD_BENCH)
  find_package(benchmark QUIET)
endif()
