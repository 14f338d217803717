/*
 * Keeps one list of GL entry points and expands it with different macros, so that the declarations
 * here, the definitions and the lookups in load() cannot drift apart. The result is a set of
 * function pointers in tillmark::gl, called like plain functions, as in gl::Viewport(...). They
 * are globals shared by the whole program and start out null, so load() has to succeed before the
 * first call through them. A later load() overwrites the same pointers, whichever context they
 * came from.
 */
#pragma once
// The OpenGL 3.3 core functions the renderer uses, loaded at run time from the
// window's context. Nothing here links against libGL, so headless runs never
// load a graphics driver.
#include <GL/glcorearb.h>

// Each entry pairs the pointer type from glcorearb.h with the function's name less its "gl"
// prefix, which load() puts back: X(PFNGLVIEWPORTPROC, Viewport) declares gl::Viewport and is
// looked up as "glViewport". A new function needs just one entry here, but it also becomes
// mandatory, since load() fails if any entry is missing. Entries take no separator, because the
// macro passed as X supplies its own semicolons or statements. Every line but the last must end in
// its backslash, and a // comment inside the list would swallow the entries after it.
#define TILLMARK_GL_FUNCTIONS(X)                                                                       \
    X(PFNGLVIEWPORTPROC, Viewport) X(PFNGLSCISSORPROC, Scissor) X(PFNGLENABLEPROC, Enable)             \
    X(PFNGLDISABLEPROC, Disable) X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                      \
    X(PFNGLDEPTHMASKPROC, DepthMask) X(PFNGLDEPTHFUNCPROC, DepthFunc) X(PFNGLCULLFACEPROC, CullFace)    \
    X(PFNGLFRONTFACEPROC, FrontFace) X(PFNGLCLEARCOLORPROC, ClearColor) X(PFNGLCLEARPROC, Clear)       \
    X(PFNGLCOLORMASKPROC, ColorMask) X(PFNGLGETSTRINGPROC, GetString)                                    \
    X(PFNGLGETINTEGERVPROC, GetIntegerv) X(PFNGLISENABLEDPROC, IsEnabled)                                \
    X(PFNGLFINISHPROC, Finish) X(PFNGLFLUSHPROC, Flush) X(PFNGLPIXELSTOREIPROC, PixelStorei) X(PFNGLREADPIXELSPROC, ReadPixels) \
    X(PFNGLREADBUFFERPROC, ReadBuffer) X(PFNGLCREATESHADERPROC, CreateShader)                          \
    X(PFNGLSHADERSOURCEPROC, ShaderSource) X(PFNGLCOMPILESHADERPROC, CompileShader)                    \
    X(PFNGLGETSHADERIVPROC, GetShaderiv) X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram) X(PFNGLATTACHSHADERPROC, AttachShader)                    \
    X(PFNGLLINKPROGRAMPROC, LinkProgram) X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                        \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog) X(PFNGLDELETESHADERPROC, DeleteShader)            \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram) X(PFNGLUSEPROGRAMPROC, UseProgram)                        \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation) X(PFNGLUNIFORM1IPROC, Uniform1i)                \
    X(PFNGLUNIFORM1FPROC, Uniform1f) X(PFNGLUNIFORM2FPROC, Uniform2f) X(PFNGLUNIFORM3FPROC, Uniform3f) \
    X(PFNGLUNIFORM4FPROC, Uniform4f) X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv) X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)        \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray) X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)    \
    X(PFNGLGENBUFFERSPROC, GenBuffers) X(PFNGLBINDBUFFERPROC, BindBuffer)                              \
    X(PFNGLBUFFERDATAPROC, BufferData) X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                        \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                               \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                       \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor) X(PFNGLDRAWARRAYSPROC, DrawArrays)            \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)                                           \
    X(PFNGLDRAWARRAYSINSTANCEDPROC, DrawArraysInstanced) X(PFNGLGENTEXTURESPROC, GenTextures)          \
    X(PFNGLBINDTEXTUREPROC, BindTexture) X(PFNGLTEXIMAGE2DPROC, TexImage2D)                            \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D) X(PFNGLTEXPARAMETERIPROC, TexParameteri)                  \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures) X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers) X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)          \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                             \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                       \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers) X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)      \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                               \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                 \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                               \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                         \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer) X(PFNGLDRAWBUFFERPROC, DrawBuffer)                      \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset) X(PFNGLTEXPARAMETERFVPROC, TexParameterfv)

namespace tillmark::gl {

// The `extern` makes this a declaration alone, so any number of sources can include the header;
// without it each of them would define the pointers again and the link would fail.
#define TILLMARK_GL_DECLARE(type, name) extern type name;
// Expands to one line per entry, such as `extern PFNGLVIEWPORTPROC Viewport;`. It stands inside
// the namespace so that the short names, Enable or Clear for instance, stay out of the global
// scope.
TILLMARK_GL_FUNCTIONS(TILLMARK_GL_DECLARE)
#undef TILLMARK_GL_DECLARE

// Fills every pointer from `getProc` ("glViewport", ...); false with the name
// of the first one missing.
bool load(void* (*getProc)(const char*), const char** missing);

}  // namespace tillmark::gl
