// The GLES2 extension functions, which have to be asked for once a context exists. A pointer is
// null while its extension is missing. This needs the GL headers but no GL library.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <span>

using vglgen_func_t = void (*)();

// The context's lookup: a function's address, or null.
using vglgen_proc_address_t = vglgen_func_t (*)(const char *name);

struct vglgen_sym_map {
    const char *sym;
    void *ptr; // the address of a function pointer
};

// Overwrite every pointer of the built-in table, or of the caller's, with what the lookup gives.
void vglgen_resolve_symbols(vglgen_proc_address_t proc);
void vglgen_resolve_symbols_custom(vglgen_proc_address_t proc, std::span<const vglgen_sym_map> map);

inline PFNGLDEBUGMESSAGECONTROLKHRPROC vglgen_glDebugMessageControlKHR;
inline PFNGLDEBUGMESSAGEINSERTKHRPROC vglgen_glDebugMessageInsertKHR;
inline PFNGLDEBUGMESSAGECALLBACKKHRPROC vglgen_glDebugMessageCallbackKHR;
inline PFNGLGETDEBUGMESSAGELOGKHRPROC vglgen_glGetDebugMessageLogKHR;
inline PFNGLPUSHDEBUGGROUPKHRPROC vglgen_glPushDebugGroupKHR;
inline PFNGLPOPDEBUGGROUPKHRPROC vglgen_glPopDebugGroupKHR;
inline PFNGLOBJECTLABELKHRPROC vglgen_glObjectLabelKHR;
inline PFNGLGETOBJECTLABELKHRPROC vglgen_glGetObjectLabelKHR;
inline PFNGLOBJECTPTRLABELKHRPROC vglgen_glObjectPtrLabelKHR;
inline PFNGLGETOBJECTPTRLABELKHRPROC vglgen_glGetObjectPtrLabelKHR;
inline PFNGLGETPOINTERVKHRPROC vglgen_glGetPointervKHR;
inline PFNGLEGLIMAGETARGETTEXTURE2DOESPROC vglgen_glEGLImageTargetTexture2DOES;
inline PFNGLEGLIMAGETARGETRENDERBUFFERSTORAGEOESPROC vglgen_glEGLImageTargetRenderbufferStorageOES;
inline PFNGLGETPROGRAMBINARYOESPROC vglgen_glGetProgramBinaryOES;
inline PFNGLPROGRAMBINARYOESPROC vglgen_glProgramBinaryOES;
inline PFNGLMAPBUFFEROESPROC vglgen_glMapBufferOES;
inline PFNGLUNMAPBUFFEROESPROC vglgen_glUnmapBufferOES;
inline PFNGLGETBUFFERPOINTERVOESPROC vglgen_glGetBufferPointervOES;
inline PFNGLTEXIMAGE3DOESPROC vglgen_glTexImage3DOES;
inline PFNGLTEXSUBIMAGE3DOESPROC vglgen_glTexSubImage3DOES;
inline PFNGLCOPYTEXSUBIMAGE3DOESPROC vglgen_glCopyTexSubImage3DOES;
inline PFNGLCOMPRESSEDTEXIMAGE3DOESPROC vglgen_glCompressedTexImage3DOES;
inline PFNGLCOMPRESSEDTEXSUBIMAGE3DOESPROC vglgen_glCompressedTexSubImage3DOES;
inline PFNGLFRAMEBUFFERTEXTURE3DOESPROC vglgen_glFramebufferTexture3DOES;
inline PFNGLBINDVERTEXARRAYOESPROC vglgen_glBindVertexArrayOES;
inline PFNGLDELETEVERTEXARRAYSOESPROC vglgen_glDeleteVertexArraysOES;
inline PFNGLGENVERTEXARRAYSOESPROC vglgen_glGenVertexArraysOES;
inline PFNGLISVERTEXARRAYOESPROC vglgen_glIsVertexArrayOES;
