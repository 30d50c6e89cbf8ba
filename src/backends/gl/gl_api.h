// gl_api.h — the GL entry points the renderer calls, all of them in both OpenGL 3.3 core and OpenGL
// ES 3.0. Where they come from is the build's: libepoxy on the desktop, which loads them from the
// context's driver (GLX or EGL), and the GLES 3 headers in the WebAssembly build, whose calls
// Emscripten maps to WebGL 2. The CMakeLists.txt of this folder names the header.
#pragma once

#include FLICK_GL_API_HEADER
