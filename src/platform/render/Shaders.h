#pragma once

// GLSL sources of the renderer, kept to what both GLSL 3.30 and GLSL ES 3.00 accept.
// ShaderProgram adds the version line.
namespace engine::shaders {

// The vertex shaders of surfaces and of the shadow map's depth follow kModelVertex, which
// places a vertex (its instance's model matrix and, in a mesh packed from parts, its part's).
extern const char* const kModelVertex;
extern const char* const kSurfaceVertex;
extern const char* const kSurfaceFragment;  // features by #define, listed at the source
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kPictureVertex;  // a finished picture over the whole viewport, no vertex data
extern const char* const kPictureFragment;

}  // namespace engine::shaders
