#pragma once
// The whole platform vocabulary for application code.

#include "platform/app.h"
#include "platform/color.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "platform/log.h"
#include "platform/pixels.h"
#include "platform/rectangle.h"
#include "platform/time.h"
#include "platform/window.h"
#include "platform/gl/gl.h"

#if __has_include("platform/utils.h")
#include "platform/utils.h"
#endif
#if __has_include("platform/math.h")
#include "platform/math.h"
#endif
#if __has_include("platform/files.h")
#include "platform/files.h"
#endif
#if __has_include("platform/xml.h")
#include "platform/xml.h"
#endif
#if __has_include("platform/thread.h")
#include "platform/thread.h"
#endif
#if __has_include("platform/gl/graphics.h")
#include "platform/gl/graphics.h"
#endif
#if __has_include("platform/gl/texture.h")
#include "platform/gl/texture.h"
#endif
#if __has_include("platform/gl/fbo.h")
#include "platform/gl/fbo.h"
#endif
#if __has_include("platform/gl/shader.h")
#include "platform/gl/shader.h"
#endif
#if __has_include("platform/gl/mesh.h")
#include "platform/gl/mesh.h"
#endif
#if __has_include("platform/image.h")
#include "platform/image.h"
#endif
#if __has_include("platform/font.h")
#include "platform/font.h"
#endif
