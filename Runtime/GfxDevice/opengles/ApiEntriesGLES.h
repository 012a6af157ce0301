/*
 * Holds the GL function table as X-macros, which produce no code until a user passes in a macro
 * taking a name, a result type and a parameter list. ApiGLES.cpp expands the core rows twice: once
 * into a +1 per row to count them, and once into an assignment per row that looks the function up
 * by its stringised name. The extension rows have no such lookup; their slots are filled by
 * hand-written calls in LoadEntryPoints. A change to a row therefore reaches the slot type, the
 * name asked of the driver and the count together.
 */
#pragma once
// The one list of GL entry points the OpenGL ES back end calls: X(name,
// result, parameter list). ApiGLES declares one slot per row (named after the
// function), LoadEntryPoints resolves them, and tests build wrappers from the
// same rows (a trampoline per entry that logs and forwards).
//
// TAVIX_GLES_CORE_ENTRIES are resolved by their own names in exactly this
// order. TAVIX_GLES_EXTENSION_ENTRIES have no core name of their own on every
// level: LoadEntryPoints fills them from suffixed names (the ARB/KHR/EXT/OES/
// IMG/APPLE/NV forms of the same function) when the driver has them.

#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

// A row name is turned into a string and handed to the driver lookup, so it must be spelled
// exactly as the driver exports it. The parameter list stays inside its own parentheses, because
// its commas would otherwise split it into several macro arguments. Rows are joined by a trailing
// backslash, so a line comment between them would swallow the rows after it. ES and desktop
// functions are mixed here, for example glClearDepthf beside glClearDepth, so a slot may be null
// after loading. Adding or removing a row also means changing the 192 asserted in ApiGLES.cpp.
#define TAVIX_GLES_CORE_ENTRIES(X) \
    X(glActiveTexture, void, (GLenum texture)) \
    X(glAttachShader, void, (GLuint program, GLuint shader)) \
    X(glBindAttribLocation, void, (GLuint program, GLuint index, const GLchar *name)) \
    X(glBindBuffer, void, (GLenum target, GLuint buffer)) \
    X(glBindFramebuffer, void, (GLenum target, GLuint framebuffer)) \
    X(glBindRenderbuffer, void, (GLenum target, GLuint renderbuffer)) \
    X(glBindTexture, void, (GLenum target, GLuint texture)) \
    X(glBlendEquation, void, (GLenum mode)) \
    X(glBlendEquationSeparate, void, (GLenum modeRGB, GLenum modeAlpha)) \
    X(glBlendFuncSeparate, void, (GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha, GLenum dfactorAlpha)) \
    X(glBufferData, void, (GLenum target, GLsizeiptr size, const void *data, GLenum usage)) \
    X(glBufferSubData, void, (GLenum target, GLintptr offset, GLsizeiptr size, const void *data)) \
    X(glCheckFramebufferStatus, GLenum, (GLenum target)) \
    X(glClear, void, (GLbitfield mask)) \
    X(glClearColor, void, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)) \
    X(glClearDepthf, void, (GLfloat d)) \
    X(glClearStencil, void, (GLint s)) \
    X(glColorMask, void, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha)) \
    X(glCompileShader, void, (GLuint shader)) \
    X(glCompressedTexImage2D, void, (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border, GLsizei imageSize, const void *data)) \
    X(glCompressedTexSubImage2D, void, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLsizei imageSize, const void *data)) \
    X(glCopyTexImage2D, void, (GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width, GLsizei height, GLint border)) \
    X(glCopyTexSubImage2D, void, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height)) \
    X(glCreateProgram, GLuint, (void)) \
    X(glCreateShader, GLuint, (GLenum type)) \
    X(glCullFace, void, (GLenum mode)) \
    X(glDeleteBuffers, void, (GLsizei n, const GLuint *buffers)) \
    X(glDeleteFramebuffers, void, (GLsizei n, const GLuint *framebuffers)) \
    X(glDeleteProgram, void, (GLuint program)) \
    X(glDeleteRenderbuffers, void, (GLsizei n, const GLuint *renderbuffers)) \
    X(glDeleteShader, void, (GLuint shader)) \
    X(glDeleteTextures, void, (GLsizei n, const GLuint *textures)) \
    X(glDepthFunc, void, (GLenum func)) \
    X(glDepthMask, void, (GLboolean flag)) \
    X(glDisable, void, (GLenum cap)) \
    X(glDisableVertexAttribArray, void, (GLuint index)) \
    X(glDrawArrays, void, (GLenum mode, GLint first, GLsizei count)) \
    X(glDrawElements, void, (GLenum mode, GLsizei count, GLenum type, const void *indices)) \
    X(glIsEnabled, GLboolean, (GLenum cap)) \
    X(glEnable, void, (GLenum cap)) \
    X(glEnableVertexAttribArray, void, (GLuint index)) \
    X(glFinish, void, (void)) \
    X(glFlush, void, (void)) \
    X(glFramebufferRenderbuffer, void, (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer)) \
    X(glFramebufferTexture2D, void, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level)) \
    X(glFrontFace, void, (GLenum mode)) \
    X(glGenBuffers, void, (GLsizei n, GLuint *buffers)) \
    X(glGenerateMipmap, void, (GLenum target)) \
    X(glGenFramebuffers, void, (GLsizei n, GLuint *framebuffers)) \
    X(glGenRenderbuffers, void, (GLsizei n, GLuint *renderbuffers)) \
    X(glGenTextures, void, (GLsizei n, GLuint *textures)) \
    X(glGetActiveAttrib, void, (GLuint program, GLuint index, GLsizei bufSize, GLsizei *length, GLint *size, GLenum *type, GLchar *name)) \
    X(glGetActiveUniform, void, (GLuint program, GLuint index, GLsizei bufSize, GLsizei *length, GLint *size, GLenum *type, GLchar *name)) \
    X(glGetAttribLocation, GLint, (GLuint program, const GLchar *name)) \
    X(glGetError, GLenum, (void)) \
    X(glGetFramebufferAttachmentParameteriv, void, (GLenum target, GLenum attachment, GLenum pname, GLint *params)) \
    X(glGetIntegerv, void, (GLenum pname, GLint *data)) \
    X(glGetProgramiv, void, (GLuint program, GLenum pname, GLint *params)) \
    X(glGetProgramInfoLog, void, (GLuint program, GLsizei bufSize, GLsizei *length, GLchar *infoLog)) \
    X(glValidateProgram, void, (GLuint program)) \
    X(glGetShaderiv, void, (GLuint shader, GLenum pname, GLint *params)) \
    X(glGetShaderSource, void, (GLuint shader, GLsizei bufSize, GLsizei *length, GLchar *source)) \
    X(glGetShaderInfoLog, void, (GLuint shader, GLsizei bufSize, GLsizei *length, GLchar *infoLog)) \
    X(glGetString, const GLubyte *, (GLenum name)) \
    X(glGetTexParameteriv, void, (GLenum target, GLenum pname, GLint *params)) \
    X(glGetUniformiv, void, (GLuint program, GLint location, GLint *params)) \
    X(glGetUniformLocation, GLint, (GLuint program, const GLchar *name)) \
    X(glGetVertexAttribfv, void, (GLuint index, GLenum pname, GLfloat *params)) \
    X(glGetVertexAttribiv, void, (GLuint index, GLenum pname, GLint *params)) \
    X(glGetVertexAttribPointerv, void, (GLuint index, GLenum pname, void **pointer)) \
    X(glLinkProgram, void, (GLuint program)) \
    X(glPixelStorei, void, (GLenum pname, GLint param)) \
    X(glPolygonOffset, void, (GLfloat factor, GLfloat units)) \
    X(glReadPixels, void, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void *pixels)) \
    X(glRenderbufferStorage, void, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height)) \
    X(glScissor, void, (GLint x, GLint y, GLsizei width, GLsizei height)) \
    X(glShaderSource, void, (GLuint shader, GLsizei count, const GLchar *const*string, const GLint *length)) \
    X(glStencilFunc, void, (GLenum func, GLint ref, GLuint mask)) \
    X(glStencilFuncSeparate, void, (GLenum face, GLenum func, GLint ref, GLuint mask)) \
    X(glStencilMask, void, (GLuint mask)) \
    X(glStencilOp, void, (GLenum fail, GLenum zfail, GLenum zpass)) \
    X(glStencilOpSeparate, void, (GLenum face, GLenum sfail, GLenum dpfail, GLenum dppass)) \
    X(glTexImage2D, void, (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const void *pixels)) \
    X(glTexParameterf, void, (GLenum target, GLenum pname, GLfloat param)) \
    X(glTexParameteri, void, (GLenum target, GLenum pname, GLint param)) \
    X(glTexParameteriv, void, (GLenum target, GLenum pname, const GLint *params)) \
    X(glTexSubImage2D, void, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLenum type, const void *pixels)) \
    X(glUniform1fv, void, (GLint location, GLsizei count, const GLfloat *value)) \
    X(glUniform1i, void, (GLint location, GLint v0)) \
    X(glUniform1iv, void, (GLint location, GLsizei count, const GLint *value)) \
    X(glUniform2fv, void, (GLint location, GLsizei count, const GLfloat *value)) \
    X(glUniform2iv, void, (GLint location, GLsizei count, const GLint *value)) \
    X(glUniform3fv, void, (GLint location, GLsizei count, const GLfloat *value)) \
    X(glUniform3iv, void, (GLint location, GLsizei count, const GLint *value)) \
    X(glUniform4fv, void, (GLint location, GLsizei count, const GLfloat *value)) \
    X(glUniform4iv, void, (GLint location, GLsizei count, const GLint *value)) \
    X(glUniformMatrix3fv, void, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value)) \
    X(glUniformMatrix4fv, void, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value)) \
    X(glUseProgram, void, (GLuint program)) \
    X(glVertexAttrib4f, void, (GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w)) \
    X(glVertexAttribPointer, void, (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void *pointer)) \
    X(glViewport, void, (GLint x, GLint y, GLsizei width, GLsizei height)) \
    X(glGenQueries, void, (GLsizei n, GLuint *ids)) \
    X(glDeleteQueries, void, (GLsizei n, const GLuint *ids)) \
    X(glBeginQuery, void, (GLenum target, GLuint id)) \
    X(glEndQuery, void, (GLenum target)) \
    X(glGetQueryObjectuiv, void, (GLuint id, GLenum pname, GLuint *params)) \
    X(glBindVertexArray, void, (GLuint array)) \
    X(glIsVertexArray, GLboolean, (GLuint array)) \
    X(glDeleteVertexArrays, void, (GLsizei n, const GLuint *arrays)) \
    X(glGenVertexArrays, void, (GLsizei n, GLuint *arrays)) \
    X(glBeginTransformFeedback, void, (GLenum primitiveMode)) \
    X(glEndTransformFeedback, void, (void)) \
    X(glTransformFeedbackVaryings, void, (GLuint program, GLsizei count, const GLchar *const*varyings, GLenum bufferMode)) \
    X(glBindTransformFeedback, void, (GLenum target, GLuint id)) \
    X(glDeleteTransformFeedbacks, void, (GLsizei n, const GLuint *ids)) \
    X(glGenTransformFeedbacks, void, (GLsizei n, GLuint *ids)) \
    X(glTexImage3D, void, (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLsizei depth, GLint border, GLenum format, GLenum type, const void *pixels)) \
    X(glTexSubImage3D, void, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLenum type, const void *pixels)) \
    X(glTexStorage2D, void, (GLenum target, GLsizei levels, GLenum internalformat, GLsizei width, GLsizei height)) \
    X(glTexStorage3D, void, (GLenum target, GLsizei levels, GLenum internalformat, GLsizei width, GLsizei height, GLsizei depth)) \
    X(glBlitFramebuffer, void, (GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter)) \
    X(glRenderbufferStorageMultisample, void, (GLenum target, GLsizei samples, GLenum internalformat, GLsizei width, GLsizei height)) \
    X(glGetStringi, const GLubyte *, (GLenum name, GLuint index)) \
    X(glGetIntegeri_v, void, (GLenum target, GLuint index, GLint *data)) \
    X(glMapBufferRange, void *, (GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access)) \
    X(glUnmapBuffer, GLboolean, (GLenum target)) \
    X(glFlushMappedBufferRange, void, (GLenum target, GLintptr offset, GLsizeiptr length)) \
    X(glInvalidateFramebuffer, void, (GLenum target, GLsizei numAttachments, const GLenum *attachments)) \
    X(glDrawArraysInstanced, void, (GLenum mode, GLint first, GLsizei count, GLsizei instancecount)) \
    X(glDrawElementsInstanced, void, (GLenum mode, GLsizei count, GLenum type, const void *indices, GLsizei instancecount)) \
    X(glCopyBufferSubData, void, (GLenum readTarget, GLenum writeTarget, GLintptr readOffset, GLintptr writeOffset, GLsizeiptr size)) \
    X(glDrawBuffers, void, (GLsizei n, const GLenum *bufs)) \
    X(glReadBuffer, void, (GLenum src)) \
    X(glBindBufferBase, void, (GLenum target, GLuint index, GLuint buffer)) \
    X(glGetActiveUniformsiv, void, (GLuint program, GLsizei uniformCount, const GLuint *uniformIndices, GLenum pname, GLint *params)) \
    X(glGetUniformBlockIndex, GLuint, (GLuint program, const GLchar *uniformBlockName)) \
    X(glGetActiveUniformBlockiv, void, (GLuint program, GLuint uniformBlockIndex, GLenum pname, GLint *params)) \
    X(glGetActiveUniformBlockName, void, (GLuint program, GLuint uniformBlockIndex, GLsizei bufSize, GLsizei *length, GLchar *uniformBlockName)) \
    X(glUniformBlockBinding, void, (GLuint program, GLuint uniformBlockIndex, GLuint uniformBlockBinding)) \
    X(glVertexAttribIPointer, void, (GLuint index, GLint size, GLenum type, GLsizei stride, const void *pointer)) \
    X(glGetProgramBinary, void, (GLuint program, GLsizei bufSize, GLsizei *length, GLenum *binaryFormat, void *binary)) \
    X(glProgramBinary, void, (GLuint program, GLenum binaryFormat, const void *binary, GLsizei length)) \
    X(glProgramParameteri, void, (GLuint program, GLenum pname, GLint value)) \
    X(glGenSamplers, void, (GLsizei count, GLuint *samplers)) \
    X(glDeleteSamplers, void, (GLsizei count, const GLuint *samplers)) \
    X(glBindSampler, void, (GLuint unit, GLuint sampler)) \
    X(glSamplerParameteri, void, (GLuint sampler, GLenum pname, GLint param)) \
    X(glGetInternalformativ, void, (GLenum target, GLenum internalformat, GLenum pname, GLsizei bufSize, GLint *params)) \
    X(glFenceSync, GLsync, (GLenum condition, GLbitfield flags)) \
    X(glClientWaitSync, GLenum, (GLsync sync, GLbitfield flags, GLuint64 timeout)) \
    X(glDeleteSync, void, (GLsync sync)) \
    X(glProgramUniform1fv, void, (GLuint program, GLint location, GLsizei count, const GLfloat *value)) \
    X(glProgramUniform1iv, void, (GLuint program, GLint location, GLsizei count, const GLint *value)) \
    X(glProgramUniform2fv, void, (GLuint program, GLint location, GLsizei count, const GLfloat *value)) \
    X(glProgramUniform2iv, void, (GLuint program, GLint location, GLsizei count, const GLint *value)) \
    X(glProgramUniform3fv, void, (GLuint program, GLint location, GLsizei count, const GLfloat *value)) \
    X(glProgramUniform3iv, void, (GLuint program, GLint location, GLsizei count, const GLint *value)) \
    X(glProgramUniform4fv, void, (GLuint program, GLint location, GLsizei count, const GLfloat *value)) \
    X(glProgramUniform4iv, void, (GLuint program, GLint location, GLsizei count, const GLint *value)) \
    X(glProgramUniformMatrix2fv, void, (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat *value)) \
    X(glProgramUniformMatrix3fv, void, (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat *value)) \
    X(glProgramUniformMatrix4fv, void, (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat *value)) \
    X(glProgramUniformMatrix2x3fv, void, (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat *value)) \
    X(glProgramUniformMatrix3x2fv, void, (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat *value)) \
    X(glProgramUniformMatrix2x4fv, void, (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat *value)) \
    X(glProgramUniformMatrix4x2fv, void, (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat *value)) \
    X(glProgramUniformMatrix3x4fv, void, (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat *value)) \
    X(glProgramUniformMatrix4x3fv, void, (GLuint program, GLint location, GLsizei count, GLboolean transpose, const GLfloat *value)) \
    X(glProgramUniform1uiv, void, (GLuint program, GLint location, GLsizei count, const GLuint *value)) \
    X(glProgramUniform2uiv, void, (GLuint program, GLint location, GLsizei count, const GLuint *value)) \
    X(glProgramUniform3uiv, void, (GLuint program, GLint location, GLsizei count, const GLuint *value)) \
    X(glProgramUniform4uiv, void, (GLuint program, GLint location, GLsizei count, const GLuint *value)) \
    X(glBindImageTexture, void, (GLuint unit, GLuint texture, GLint level, GLboolean layered, GLint layer, GLenum access, GLenum format)) \
    X(glDispatchCompute, void, (GLuint num_groups_x, GLuint num_groups_y, GLuint num_groups_z)) \
    X(glGetProgramInterfaceiv, void, (GLuint program, GLenum programInterface, GLenum pname, GLint *params)) \
    X(glGetProgramResourceName, void, (GLuint program, GLenum programInterface, GLuint index, GLsizei bufSize, GLsizei *length, GLchar *name)) \
    X(glGetProgramResourceiv, void, (GLuint program, GLenum programInterface, GLuint index, GLsizei propCount, const GLenum *props, GLsizei bufSize, GLsizei *length, GLint *params)) \
    X(glDrawArraysIndirect, void, (GLenum mode, const void *indirect)) \
    X(glMemoryBarrier, void, (GLbitfield barriers)) \
    X(glTexStorage2DMultisample, void, (GLenum target, GLsizei samples, GLenum internalformat, GLsizei width, GLsizei height, GLboolean fixedsamplelocations)) \
    X(glPatchParameteri, void, (GLenum pname, GLint value)) \
    X(glPatchParameterfv, void, (GLenum pname, const GLfloat *values)) \
    X(glQueryCounter, void, (GLuint id, GLenum target)) \
    X(glGetQueryObjectui64v, void, (GLuint id, GLenum pname, GLuint64 *params)) \
    X(glDrawBuffer, void, (GLenum buf)) \
    X(glPolygonMode, void, (GLenum face, GLenum mode)) \
    X(glClearDepth, void, (double depth)) \
    X(glDrawElementsBaseVertex, void, (GLenum mode, GLsizei count, GLenum type, const void *indices, GLint basevertex)) \
    X(glDrawElementsInstancedBaseVertex, void, (GLenum mode, GLsizei count, GLenum type, const void *indices, GLsizei instancecount, GLint basevertex)) \
    X(glClearBufferData, void, (GLenum target, GLenum internalformat, GLenum format, GLenum type, const void *data)) \
    X(glClearBufferSubData, void, (GLenum target, GLenum internalformat, GLintptr offset, GLsizeiptr size, GLenum format, GLenum type, const void *data))

// A row added here gets no pointer by itself: LoadEntryPoints also needs a LoadFallback or loadIf
// call that names the driver function and its extension. The signature must suit every suffixed
// form put into the slot, since the pointer is cast to the slot type without a check.
// glBlendBarrier, for example, takes glBlendBarrierKHR, or glBlendBarrierNV when the KHR extension
// is not reported. glPushGroupMarkerEXT, glLabelObjectEXT and their partners keep the suffix
// because they are functions of their own, not other spellings of the KHR debug calls. These rows
// are not part of the asserted count.
#define TAVIX_GLES_EXTENSION_ENTRIES(X) \
    X(glBufferStorage, void, (GLenum target, GLsizeiptr size, const void *data, GLbitfield flags)) \
    X(glFramebufferTexture2DMultisample, void, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level, GLsizei samples)) \
    X(glResolveMultisampleFramebufferAPPLE, void, (void)) \
    X(glDebugMessageControl, void, (GLenum source, GLenum type, GLenum severity, GLsizei count, const GLuint *ids, GLboolean enabled)) \
    X(glDebugMessageCallback, void, (GLDEBUGPROC callback, const void *userParam)) \
    X(glDebugMessageInsert, void, (GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length, const GLchar *buf)) \
    X(glObjectLabel, void, (GLenum identifier, GLuint name, GLsizei length, const GLchar *label)) \
    X(glGetObjectLabel, void, (GLenum identifier, GLuint name, GLsizei bufSize, GLsizei *length, GLchar *label)) \
    X(glPushDebugGroup, void, (GLenum source, GLuint id, GLsizei length, const GLchar *message)) \
    X(glPopDebugGroup, void, (void)) \
    X(glPushGroupMarkerEXT, void, (GLsizei length, const GLchar *marker)) \
    X(glPopGroupMarkerEXT, void, (void)) \
    X(glLabelObjectEXT, void, (GLenum type, GLuint object, GLsizei length, const GLchar *label)) \
    X(glGetObjectLabelEXT, void, (GLenum type, GLuint object, GLsizei bufSize, GLsizei *length, GLchar *label)) \
    X(glMapBuffer, void *, (GLenum target, GLenum access)) \
    X(glTexPageCommitment, void, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLsizei width, GLsizei height, GLsizei depth, GLboolean commit)) \
    X(glBlendBarrier, void, (void))

// Core rows come first, then extension rows, with nothing between one row and the next, so the
// macro passed as X must supply its own separator, such as a semicolon after a declaration. A
// function may stand in one of the two lists but not in both: with one slot declared per row, a
// repeated name would be declared twice.
#define TAVIX_GLES_ENTRIES(X) TAVIX_GLES_CORE_ENTRIES(X) TAVIX_GLES_EXTENSION_ENTRIES(X)
