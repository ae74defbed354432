#pragma once
// A linked OpenGL shader program, compiled from vertex and fragment source; and the texture
// of a picture.

#include "platform/render/image.h"

#include <epoxy/gl.h>
#include <string>

namespace platform {

// A new texture holding `image`, its first row the picture's top, filtered linearly and
// clamped at its edges, as every picture is drawn; left bound.
GLuint uploadPicture(const Image& image);

class GlProgram {
  public:
    GlProgram(const char* vertexSource, const char* fragmentSource); // throws on a compile fault
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    void use() const { glUseProgram(id_); }
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    // Points the program's uniform block `name` (when it has one) at buffer binding `binding`.
    void bindBlock(const char* name, GLuint binding) const {
        if (const GLuint index = glGetUniformBlockIndex(id_, name); index != GL_INVALID_INDEX)
            glUniformBlockBinding(id_, index, binding);
    }

  private:
    GLuint id_ = 0;
};

} // namespace platform
