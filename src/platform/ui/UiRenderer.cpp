/*
 * Draws a UiBatch with OpenGL, using one shader, one vertex buffer and one texture for each pixel
 * buffer. Draw first calls Ready, which builds whatever the current context lacks, then uploads
 * all vertices at once and issues a draw call for each command in order. GPU objects belong to the
 * context generation they were made in, so both Ready and Release compare generations before
 * relying on them.
 */
#include "platform/ui/UiRenderer.h"

#include <epoxy/gl.h>
#include <spdlog/spdlog.h>

#include "platform/render/GpuResources.h"
#include "platform/render/ShaderProgram.h"
#include "platform/ui/UiBatch.h"

namespace engine::ui {

namespace {

// The locations must agree with the attribute indices that Ready sets up through gpu::kPosition,
// kUv and kColor.
const char* const kVertex = R"GLSL(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uTransform * vec4(aPosition, 1.0);
}
)GLSL";

const char* const kFragment = R"GLSL(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform float uCoverage;
out vec4 fragColor;
void main() {
  vec4 texel = texture(uTexture, vUv);
  // Coverage textures (glyphs) hold the alpha in their one channel.
  if (uCoverage > 0.5) texel = vec4(1.0, 1.0, 1.0, texel.r);
  fragColor = vColor * texel;
}
)GLSL";

}  // namespace

UiRenderer::UiRenderer() = default;

UiRenderer::~UiRenderer() { Release(); }

void UiRenderer::Release() {
  // Handles are released only in the context that made them; in another one the same numbers could
  // name other objects. The bookkeeping below is reset either way.
  if (context_ != 0 && context_ == gpu::ContextGeneration()) {
    for (auto& [id, handle] : textures_) gpu::ReleaseTexture(handle);
    gpu::ReleaseMesh(buffers_);
  }
  textures_.clear();
  buffers_ = gpu::Handle{};
  capacity_ = 0;
  program_.reset();
  context_ = 0;
}

// Maps pixels with the origin at the top-left to clip space, turning y over. At 800x600, (0, 0)
// goes to (-1, 1) and (400, 300) to (0, 0). Neither side may be zero.
glm::mat4 UiRenderer::ScreenToClip(glm::ivec2 size) {
  glm::mat4 m(1.0f);
  m[0][0] = 2.0f / static_cast<float>(size.x);
  m[1][1] = -2.0f / static_cast<float>(size.y);
  m[3][0] = -1.0f;
  m[3][1] = 1.0f;
  return m;
}

bool UiRenderer::Ready() {
  const uint64_t live = gpu::ContextGeneration();
  if (live == 0) return false;
  if (live != context_) {
    // A new context: everything made in the old one is gone with it.
    textures_.clear();
    buffers_ = gpu::Handle{};
    capacity_ = 0;
    program_.reset();
    context_ = live;
    // A shader that failed in the old context gets another try in the new one.
    failed_ = false;
  }
  if (failed_) return false;
  if (!program_) {
    program_ = std::make_unique<ShaderProgram>();
    std::string error;
    if (!program_->Build("ui", kVertex, kFragment, "", error)) {
      spdlog::error("The UI shader does not build: {}", error);
      // program_ stays set after a failed build, so this flag is what keeps it from being used,
      // and it also stops the error from being logged on every draw.
      failed_ = true;
      return false;
    }
  }
  if (!buffers_.ids[0]) {
    glGenVertexArrays(1, &buffers_.ids[0]);
    glGenBuffers(1, &buffers_.ids[1]);
    buffers_.context = live;
    glBindVertexArray(buffers_.ids[0]);
    glBindBuffer(GL_ARRAY_BUFFER, buffers_.ids[1]);
    // The vertex array remembers this layout together with the buffer, so Draw only has to bind
    // the array again.
    glEnableVertexAttribArray(gpu::kPosition);
    glVertexAttribPointer(gpu::kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(gpu::kUv);
    glVertexAttribPointer(gpu::kUv, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(gpu::kColor);
    // Normalized, so colour bytes from 0 to 255 reach the shader as 0 to 1.
    glVertexAttribPointer(gpu::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
  }
  return true;
}

void UiRenderer::Bind(PixelBuffer& pixels) {
  gpu::PixelRows rows;
  rows.pixels = pixels.pixels.data();
  rows.width = pixels.width;
  rows.height = pixels.height;
  rows.channels = pixels.channels;
  rows.version = pixels.version;
  rows.whole = pixels.fullUpload;
  rows.firstRow = pixels.dirtyMinRow;
  rows.endRow = pixels.dirtyMaxRow;
  // textures_ makes an empty handle the first time an id is seen. The dirty rows are cleared only
  // after this call has been given them.
  gpu::BindPixelRows(textures_[pixels.id], rows, 0);
  pixels.ClearDirty();
}

void UiRenderer::Draw(const UiBatch& batch, const glm::mat4& toClip) {
  if (batch.vertices().empty() || !Ready()) return;
  program_->Use();
  program_->Set("uTransform", toClip);
  program_->Set("uTexture", 0);
  glBindVertexArray(buffers_.ids[0]);
  glBindBuffer(GL_ARRAY_BUFFER, buffers_.ids[1]);
  const size_t count = batch.vertices().size();
  if (count > capacity_) {
    // At least doubling keeps a slowly growing UI from reallocating often: a capacity of 1000 that
    // needs 1200 becomes 2000.
    capacity_ = std::max(count, capacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(UiVertex)), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(UiVertex)), batch.vertices().data());
  glEnable(GL_BLEND);
  // Alpha has its own factors so that the target's coverage adds up properly: 0.5 drawn over 0.5
  // gives 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (const UiDrawCommand& command : batch.commands()) {
    if (!command.texture || command.count == 0) continue;
    // The batch holds const pointers, but Bind has to clear the buffer's dirty rows.
    Bind(*const_cast<PixelBuffer*>(command.texture));
    program_->Set("uCoverage", command.texture->channels == 1 ? 1.0f : 0.0f);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(command.first), static_cast<GLsizei>(command.count));
  }
  glBindVertexArray(0);
}

}  // namespace engine::ui
