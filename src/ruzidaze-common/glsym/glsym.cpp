/*
 * Fills the extension function pointers by asking the given lookup for each name in a table. The
 * built-in table goes through the same loop as a caller's own, and nothing is remembered between
 * calls, so resolving again replaces what an earlier context gave.
 */
#include "ruzidaze-common/glsym/glsym.h"

#include <cstring>

namespace {

// Each name must stand beside its own pointer: `ptr` is a void pointer, so the compiler cannot
// notice a mismatch. A pointer without a row here stays null unless a caller's table names it.
constexpr vglgen_sym_map vglgen_symbol_map[] = {
    {"glDebugMessageControlKHR", &vglgen_glDebugMessageControlKHR},
    {"glDebugMessageInsertKHR", &vglgen_glDebugMessageInsertKHR},
    {"glDebugMessageCallbackKHR", &vglgen_glDebugMessageCallbackKHR},
    {"glGetDebugMessageLogKHR", &vglgen_glGetDebugMessageLogKHR},
    {"glPushDebugGroupKHR", &vglgen_glPushDebugGroupKHR},
    {"glPopDebugGroupKHR", &vglgen_glPopDebugGroupKHR},
    {"glObjectLabelKHR", &vglgen_glObjectLabelKHR},
    {"glGetObjectLabelKHR", &vglgen_glGetObjectLabelKHR},
    {"glObjectPtrLabelKHR", &vglgen_glObjectPtrLabelKHR},
    {"glGetObjectPtrLabelKHR", &vglgen_glGetObjectPtrLabelKHR},
    {"glGetPointervKHR", &vglgen_glGetPointervKHR},
    {"glEGLImageTargetTexture2DOES", &vglgen_glEGLImageTargetTexture2DOES},
    {"glEGLImageTargetRenderbufferStorageOES", &vglgen_glEGLImageTargetRenderbufferStorageOES},
    {"glGetProgramBinaryOES", &vglgen_glGetProgramBinaryOES},
    {"glProgramBinaryOES", &vglgen_glProgramBinaryOES},
    {"glMapBufferOES", &vglgen_glMapBufferOES},
    {"glUnmapBufferOES", &vglgen_glUnmapBufferOES},
    {"glGetBufferPointervOES", &vglgen_glGetBufferPointervOES},
    {"glTexImage3DOES", &vglgen_glTexImage3DOES},
    {"glTexSubImage3DOES", &vglgen_glTexSubImage3DOES},
    {"glCopyTexSubImage3DOES", &vglgen_glCopyTexSubImage3DOES},
    {"glCompressedTexImage3DOES", &vglgen_glCompressedTexImage3DOES},
    {"glCompressedTexSubImage3DOES", &vglgen_glCompressedTexSubImage3DOES},
    {"glFramebufferTexture3DOES", &vglgen_glFramebufferTexture3DOES},
    {"glBindVertexArrayOES", &vglgen_glBindVertexArrayOES},
    {"glDeleteVertexArraysOES", &vglgen_glDeleteVertexArraysOES},
    {"glGenVertexArraysOES", &vglgen_glGenVertexArraysOES},
    {"glIsVertexArrayOES", &vglgen_glIsVertexArrayOES},
};

} // namespace

void vglgen_resolve_symbols(vglgen_proc_address_t proc)
{
    vglgen_resolve_symbols_custom(proc, vglgen_symbol_map);
}

// The lookup is called once per entry, and an empty map changes nothing.
void vglgen_resolve_symbols_custom(vglgen_proc_address_t proc, std::span<const vglgen_sym_map> map)
{
    for (const vglgen_sym_map &entry : map) {
        const vglgen_func_t function = proc(entry.sym);
        // The targets have many different function pointer types, so the bytes are copied instead
        // of assigning through a pointer of the wrong type. This relies on all of them having the
        // size of vglgen_func_t.
        std::memcpy(entry.ptr, &function, sizeof function);
    }
}
