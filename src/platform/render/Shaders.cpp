/*
 * Holds the renderer's GLSL as raw strings, which work in vertex and fragment pairs: surface,
 * depth, particle and picture. kModelVertex is a prefix with no main() of its own; it supplies
 * aPosition, uViewProjection and ModelMatrix() to the surface and depth vertex texts joined after
 * it. The stages of a pair meet by name alone, so an `out` in one must match the `in` of the
 * other, and both need the same feature #defines. Attribute locations are fixed in the text and
 * have to agree with the vertex layouts the meshes are drawn with.
 */
#include "platform/render/Shaders.h"

namespace engine::shaders {

const char* const kModelVertex = R"GLSL(
layout(location = 0) in vec3 aPosition;
#ifdef PARTS
layout(location = 8) in float aPart;
uniform vec4 uPartRows[3 * MAX_PARTS];  // the top three rows of each part's matrix
#else
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
#endif

uniform mat4 uViewProjection;

mat4 ModelMatrix() {
#ifdef PARTS
  // A mesh packed from parts is placed by its parts' matrices alone (its instance's is the
  // identity): one matrix product a vertex less.
  int row = 3 * min(int(aPart + 0.5), MAX_PARTS - 1);
  return transpose(mat4(uPartRows[row], uPartRows[row + 1], uPartRows[row + 2], vec4(0.0, 0.0, 0.0, 1.0)));
#else
  return mat4(aModel0, aModel1, aModel2, aModel3);
#endif
}
)GLSL";

// Only what the variant's fragment shader reads is passed on: every output is set up for
// each triangle and interpolated for each of its pixels.
const char* const kSurfaceVertex = R"GLSL(
#ifdef LIT
layout(location = 1) in vec3 aNormal;
out vec3 vNormal;
#endif
#ifdef TEXTURED
layout(location = 2) in vec2 aUv;
uniform vec4 uMainTexTransform;  // scale xy, offset zw
out vec2 vUv;
#elif defined(TERRAIN)
layout(location = 2) in vec2 aUv;
#endif
#ifdef TERRAIN
out vec2 vMeshUv;
#endif
#ifdef VERTEX_COLORS
layout(location = 3) in vec4 aColor;
out vec4 vColor;
#endif

out vec3 vWorldPosition;

void main() {
  mat4 model = ModelMatrix();
  vec4 world = model * vec4(aPosition, 1.0);
  vWorldPosition = world.xyz;
#ifdef LIT
  // The cofactors of the model's 3x3 part turn normals like its inverse transpose
  // (up to a length the fragment shader normalises away), for a fraction of the cost.
  mat3 m = mat3(model);
  mat3 cofactors = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  vNormal = cofactors * aNormal * sign(dot(m[0], cross(m[1], m[2])));
#endif
#ifdef TERRAIN
  vMeshUv = aUv;
#endif
#ifdef TEXTURED
  vUv = aUv * uMainTexTransform.xy + uMainTexTransform.zw;
#endif
#ifdef VERTEX_COLORS
  vColor = aColor;
#endif
  gl_Position = uViewProjection * world;
}
)GLSL";

// Features are chosen per draw with #defines (a software rasteriser runs both sides of
// every branch, so nothing optional is left to a uniform test):
// LIT, TEXTURED, VERTEX_COLORS, CUTOUT, SHADOWS, SPECULAR, POINT_LIGHTS n (1..3),
// FOG_LINEAR / FOG_EXP / FOG_EXP2, TERRAIN (ground layers blended by the mix map),
// PARTS with MAX_PARTS (in the vertex shader: a mesh packed from parts, a matrix each).
const char* const kSurfaceFragment = R"GLSL(
in vec3 vWorldPosition;
#ifdef LIT
in vec3 vNormal;
#endif
#ifdef TEXTURED
in vec2 vUv;
#endif
#ifdef TERRAIN
in vec2 vMeshUv;
#endif
#ifdef VERTEX_COLORS
in vec4 vColor;
#endif

uniform sampler2D uMainTex;
uniform sampler2DShadow uShadowMap;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uAlphaCutoff;
uniform float uSpecular;
uniform float uShininess;

uniform vec3 uCameraPosition;
uniform vec3 uAmbient;
uniform vec3 uSunDirection;  // the way the sun's light travels, unit length
uniform vec3 uSunColor;      // colour times intensity (black without a sun)
uniform vec4 uPointPositions[3];  // xyz position, w range
uniform vec3 uPointColors[3];
uniform float uShadowStrength;
uniform float uShadowBias;
uniform mat4 uLightViewProjection;
uniform vec2 uShadowFade;  // distance from the camera where shadows begin to fade out, 1 / the fade's length
uniform vec3 uFogColor;
uniform vec3 uFogParameters;  // start, end, density
uniform vec2 uFogLinear;      // linear fog: visible = x - distance * y (end / (end - start), 1 / (end - start))

#ifdef TERRAIN
uniform sampler2D uMixMap;
uniform sampler2D uLayer0;
uniform sampler2D uLayer1;
uniform sampler2D uLayer2;
uniform sampler2D uLayer3;
uniform vec4 uLayerRepeats[4];  // xy: repeats of each layer across the terrain
#endif

layout(location = 0) out vec4 fragColor;

vec4 BaseColour() {
#ifdef TERRAIN
  // TERRAIN_LAYERS (1..4) textures are read: every lookup costs on each pixel of ground.
#if TERRAIN_LAYERS == 1
  vec3 ground = texture(uLayer0, vMeshUv * uLayerRepeats[0].xy).rgb;
#else
  vec4 weights = texture(uMixMap, vMeshUv);
#if TERRAIN_LAYERS < 4
  weights.w = 0.0;
#endif
#if TERRAIN_LAYERS < 3
  weights.z = 0.0;
#endif
  float total = weights.x + weights.y + weights.z + weights.w;
  // Unpainted ground shows the first layer.
  weights = total > 0.0001 ? weights / total : vec4(1.0, 0.0, 0.0, 0.0);
  vec3 ground = texture(uLayer0, vMeshUv * uLayerRepeats[0].xy).rgb * weights.x;
  ground += texture(uLayer1, vMeshUv * uLayerRepeats[1].xy).rgb * weights.y;
#if TERRAIN_LAYERS > 2
  ground += texture(uLayer2, vMeshUv * uLayerRepeats[2].xy).rgb * weights.z;
#endif
#if TERRAIN_LAYERS > 3
  ground += texture(uLayer3, vMeshUv * uLayerRepeats[3].xy).rgb * weights.w;
#endif
#endif
  return vec4(ground, 1.0) * uColor;
#else
  vec4 colour = uColor;
#ifdef TEXTURED
  colour *= texture(uMainTex, vUv);
#endif
#ifdef VERTEX_COLORS
  colour *= vColor;
#endif
  return colour;
#endif
}

#ifdef SHADOWS
float ShadowFactor(float facing, float viewDistance) {
  // The sun's projection is orthographic (w = 1). Working it out here rather than
  // passing it from the vertex shader saves four values to interpolate per pixel.
  vec3 p = (uLightViewProjection * vec4(vWorldPosition, 1.0)).xyz * 0.5 + 0.5;
  // Surfaces at a grazing angle to the sun need more bias. One lookup: the map's
  // linear filter already compares and blends four texels.
  float lit = texture(uShadowMap, vec3(p.xy, p.z - uShadowBias * (4.0 - 3.0 * facing)));
  // Beyond the shadow distance: no shadow. Nearer than that a point lies inside the map, which
  // is made around the whole part of the view that far out, so it needs no test of its own.
  return max(lit, clamp((viewDistance - uShadowFade.x) * uShadowFade.y, 0.0, 1.0));
}
#endif

#ifdef SPECULAR
// A cheap stand-in for pow(d, shininess) with the same look.
float Highlight(vec3 n, vec3 toLight, vec3 toEye) {
  float d = max(dot(n, normalize(toLight + toEye)), 0.0);
  return uSpecular * d / (uShininess - uShininess * d + d);
}
#endif

#ifdef LIT
vec3 Lighting(vec3 base, vec3 eyeOffset, float viewDistance, float inverseDistance) {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 toEye = eyeOffset * inverseDistance;
  vec3 toSun = -uSunDirection;
  float facing = max(dot(n, toSun), 0.0);
  vec3 sun = uSunColor;
#ifdef SHADOWS
  sun *= mix(1.0, ShadowFactor(facing, viewDistance), uShadowStrength);
#endif
  vec3 diffuse = uAmbient + sun * facing;
  vec3 highlight = vec3(0.0);
#ifdef SPECULAR
  highlight += sun * (Highlight(n, toSun, toEye) * step(0.0001, facing));
#endif
#ifdef POINT_LIGHTS
  for (int i = 0; i < POINT_LIGHTS; ++i) {
    vec3 d = uPointPositions[i].xyz - vWorldPosition;
    float distance = length(d);
    vec3 toLight = d / max(distance, 0.0001);
    float f = clamp(1.0 - distance / max(uPointPositions[i].w, 0.0001), 0.0, 1.0);
    float pointFacing = max(dot(n, toLight), 0.0);
    vec3 light = uPointColors[i] * (f * f);
    diffuse += light * pointFacing;
#ifdef SPECULAR
    highlight += light * (Highlight(n, toLight, toEye) * step(0.0001, pointFacing));
#endif
  }
#endif
  return base * diffuse + highlight;
}
#endif

void main() {
  vec4 base = BaseColour();
#ifdef CUTOUT
  // Only cut-out surfaces may discard: a shader that can discard loses the early depth test.
  if (base.a < uAlphaCutoff) discard;
#endif
  // The distance to the eye, worked out once for the light and the fog (a reciprocal square
  // root and two products: cheaper per pixel than a square root and a division).
  vec3 eyeOffset = uCameraPosition - vWorldPosition;
  float inverseDistance = inversesqrt(max(dot(eyeOffset, eyeOffset), 1e-8));
  float distance = dot(eyeOffset, eyeOffset) * inverseDistance;
#ifdef LIT
  vec3 colour = Lighting(base.rgb, eyeOffset, distance, inverseDistance);
#else
  vec3 colour = base.rgb;
#endif
  colour += uEmission;
#if defined(FOG_LINEAR) || defined(FOG_EXP) || defined(FOG_EXP2)
#if defined(FOG_LINEAR)
  float visible = uFogLinear.x - distance * uFogLinear.y;
#elif defined(FOG_EXP)
  float visible = exp(-uFogParameters.z * distance);
#else
  float d = uFogParameters.z * distance;
  float visible = exp(-d * d);
#endif
  colour = mix(uFogColor, colour, clamp(visible, 0.0, 1.0));
#endif
  fragColor = vec4(colour, base.a);
}
)GLSL";

// For shadows to line up, uViewProjection must hold here the same matrix that the surface shader
// reads as uLightViewProjection. The product runs from the left, matrix by matrix first, while
// kSurfaceVertex multiplies matrix by vector twice. The two can differ in the last bits, so don't
// rely on an exact depth match between these passes.
const char* const kDepthVertex = R"GLSL(
void main() { gl_Position = uViewProjection * ModelMatrix() * vec4(aPosition, 1.0); }
)GLSL";

// Depth comes from gl_Position through the fixed pipeline, so main() has nothing to do. No colour
// output is declared, which leaves colour undefined: draw into a target without colour or with
// colour writes off. With no discard and no gl_FragDepth, the early depth test stays possible. No
// texture or alpha is read, so triangles write depth over their whole area.
const char* const kDepthFragment = R"GLSL(
void main() {}
)GLSL";

// Positions arrive in world space, already turned and sized, as no model matrix is applied. This
// text declares aPosition and uViewProjection itself, so putting kModelVertex in front of it would
// declare them twice and fail to compile.
const char* const kParticleVertex = R"GLSL(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;

uniform mat4 uViewProjection;

out vec2 vUv;
out vec4 vColor;

void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)GLSL";

// Any uUseTexture but 1, the unset default 0 included, draws the spot, which expects vUv to run
// 0..1 across the particle. At the centre r is 0 and alpha is scaled by 1.5; at vUv (0.75, 0.5) r
// is 0.5 and the scale is 0.25 * 1.5 = 0.375; from r = 1 outwards it is 0. The clamp matters in
// the corners, where r is about 1.41 and a bare square would turn positive again. The discard
// threshold lies below one step of 8-bit alpha (1/255, about 0.0039).
const char* const kParticleFragment = R"GLSL(
in vec2 vUv;
in vec4 vColor;

uniform sampler2D uMainTex;
uniform int uUseTexture;

layout(location = 0) out vec4 fragColor;

void main() {
  vec4 colour = vColor;
  if (uUseTexture == 1) {
    colour *= texture(uMainTex, vUv);
  } else {
    // A soft round spot.
    float r = length(vUv * 2.0 - 1.0);
    colour.a *= clamp(1.0 - r, 0.0, 1.0) * clamp(1.0 - r, 0.0, 1.0) * 1.5;
  }
  if (colour.a <= 0.003) discard;
  fragColor = colour;
}
)GLSL";

// Draw exactly four vertices starting at 0: ids 0, 1, 2, 3 give corners (0,0), (1,0), (0,1),
// (1,1), and so -1 or 1 on each axis of clip space. Both triangles of the strip wind
// counter-clockwise. z is 0, in the middle of the depth range, so an enabled depth test could
// reject the picture against nearer depths. Core profile GL still needs a vertex array object
// bound, though no attribute is read.
const char* const kPictureVertex = R"GLSL(
out vec2 vUv;

void main() {
  // Four vertices as a strip: the viewport's corners.
  vec2 corner = vec2(float(gl_VertexID % 2), float(gl_VertexID / 2));
  vUv = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)GLSL";

// Alpha is set to 1 because a rendered picture may carry other values: kSurfaceFragment, for one,
// stores its base colour's alpha. Passing that on could let blending or a window's compositor show
// through.
const char* const kPictureFragment = R"GLSL(
in vec2 vUv;

uniform sampler2D uPicture;

layout(location = 0) out vec4 fragColor;

void main() { fragColor = vec4(texture(uPicture, vUv).rgb, 1.0); }
)GLSL";

}  // namespace engine::shaders
