// gl_shaders.h — the renderer's GLSL, written once for OpenGL 3.3 core and OpenGL ES 3.0 (only the
// first line differs).
#pragma once

namespace flick::gl_shaders {

// Lit (or unlit) surfaces: a texture times a colour, the sun, hemisphere ambient, up to
// kMaxPointLights point lights, specular highlights and distance fog. Whether the view has point
// lights picks one of two variants of the fragment shader (POINTS defined or not): a software
// rasteriser runs every instruction of a shader for every pixel, whatever a branch decides, and
// the light loop, unused, still costs a third of a lit pixel. The plain variant is made with the
// renderer's first frame drawn in full; the other when a view first has point lights (on a
// software rasteriser every variant is a compile of its own and a stall of the frame that first
// draws with it, so there are only these two: variants by material, tried, saved under a tenth
// of a frame's shading and cost more frames over the 16.7 ms of a 60 Hz frame while they compiled).
inline constexpr int kMaxPointLights = 8;

inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_view_proj;
uniform mat3 u_normal_matrix;
uniform vec2 u_tiling;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  v_world = world.xyz;
  v_normal = u_normal_matrix * a_normal;
  v_uv = a_uv * u_tiling;
  gl_Position = u_view_proj * world;
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
uniform vec4 u_color;
uniform sampler2D u_texture;
uniform float u_use_texture;
uniform vec3 u_emissive;
uniform float u_unlit;
uniform float u_specular;
uniform float u_shininess;
uniform float u_cutoff;
uniform vec3 u_eye;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
uniform int u_light_count;
uniform vec4 u_light_pos[8];
uniform vec3 u_light_color[8];
uniform vec3 u_fog_color;
uniform vec2 u_fog;
out vec4 o_color;
void main() {
  vec4 base = u_color;
  if (u_use_texture > 0.5) base *= texture(u_texture, v_uv);
  if (u_cutoff > 0.0 && base.a < u_cutoff) discard;
  vec3 rgb = base.rgb;
  if (u_unlit < 0.5) {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 light = mix(u_ambient_ground, u_ambient_sky, n.y * 0.5 + 0.5);
    float diffuse = max(dot(n, u_sun_dir), 0.0);
    light += u_sun_color * diffuse;
#ifdef POINTS
    for (int i = 0; i < 8; ++i) {
      if (i >= u_light_count) break;
      vec3 d = u_light_pos[i].xyz - v_world;
      float dist = length(d);
      float range = u_light_pos[i].w;
      float fall = clamp(1.0 - (dist * dist) / (range * range), 0.0, 1.0);
      fall *= fall;
      float facing = max(dot(n, d / max(dist, 0.0001)), 0.0);
      light += u_light_color[i] * fall * (0.12 + 0.38 * facing);
    }
#endif
    rgb = base.rgb * light;
    vec3 halfway = normalize(u_sun_dir + normalize(u_eye - v_world));
    rgb += u_sun_color * (u_specular * pow(max(dot(n, halfway), 0.0), u_shininess) * step(0.0001, diffuse));
  }
  rgb += u_emissive;
  if (u_fog.y > u_fog.x) {
    float f = clamp((length(u_eye - v_world) - u_fog.x) / (u_fog.y - u_fog.x), 0.0, 1.0);
    rgb = mix(rgb, u_fog_color, f);
  }
  o_color = vec4(rgb, base.a);
}
)";

// Shapes flattened onto the ground plane along the sun's direction, as a soft dark stain.
inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_model;
uniform mat4 u_view_proj;
uniform vec3 u_light_dir;
uniform float u_plane_y;
void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  float above = max(world.y - u_plane_y, 0.0);
  vec3 p = world.xyz + u_light_dir * (above / max(-u_light_dir.y, 0.2));
  p.y = u_plane_y + 0.004;
  gl_Position = u_view_proj * vec4(p, 1.0);
}
)";

inline constexpr const char* kShadowFragment = R"(
uniform float u_strength;
out vec4 o_color;
void main() { o_color = vec4(0.0, 0.0, 0.0, u_strength); }
)";

// The backdrop: a gradient by the height of the view ray, with a glow around the sun.
inline constexpr const char* kSkyVertex = R"(
out vec2 v_ndc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  v_ndc = p;
  gl_Position = vec4(p, 0.9999, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec2 v_ndc;
uniform mat4 u_inverse_view_proj;
uniform vec3 u_eye;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
out vec4 o_color;
void main() {
  vec4 far_point = u_inverse_view_proj * vec4(v_ndc, 1.0, 1.0);
  vec3 ray = normalize(far_point.xyz / far_point.w - u_eye);
  vec3 rgb;
  if (ray.y >= 0.0) rgb = mix(u_horizon, u_top, pow(ray.y, 0.55));
  else rgb = mix(u_horizon, u_ground, pow(min(-ray.y * 4.0, 1.0), 0.5));
  float sun = max(dot(ray, u_sun_dir), 0.0);
  rgb += u_sun_color * (pow(sun, 64.0) * 0.6 + pow(sun, 6.0) * 0.12);
  o_color = vec4(rgb, 1.0);
}
)";

// Particles and trails, already facing the camera: soft discs, flat confetti, soft-edged ribbons.
inline constexpr const char* kSpriteVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_kind;
uniform mat4 u_view_proj;
out vec2 v_uv;
out vec4 v_color;
out float v_kind;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_kind = a_kind;
  gl_Position = u_view_proj * vec4(a_position, 1.0);
}
)";

inline constexpr const char* kSpriteFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in float v_kind;
out vec4 o_color;
void main() {
  float a = 1.0;
  if (v_kind < 0.5) {
    float r = length(v_uv * 2.0 - 1.0);
    a = pow(clamp(1.0 - r, 0.0, 1.0), 1.6);
  } else if (v_kind > 1.5) {
    float e = abs(v_uv.y * 2.0 - 1.0);
    a = 1.0 - e * e;
  }
  a *= v_color.a;
  o_color = vec4(v_color.rgb * a, a);
}
)";

// The UI toolkit's widgets in logical pixels.
inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_projection;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv) * v_color; }
)";

// Smooth edges without multisampling: a full-screen pass over the finished picture. Where the
// luma of a pixel and its four diagonal neighbours differs enough to be an edge, the pixel is
// blended with its two neighbours along the edge (across the luma gradient); flat areas are
// copied as they are. Seven whole-pixel reads a pixel and no filtered ones: a software
// rasteriser runs every instruction for every pixel, whatever a branch decides, so the pass is
// kept to one short blend.
inline constexpr const char* kFxaaVertex = R"(
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

inline constexpr const char* kFxaaFragment = R"(
uniform sampler2D u_picture;
out vec4 o_color;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 last = textureSize(u_picture, 0) - 1;
  vec3 m = texelFetch(u_picture, p, 0).rgb;
  float nw = luma(texelFetch(u_picture, clamp(p + ivec2(-1, 1), ivec2(0), last), 0).rgb);
  float ne = luma(texelFetch(u_picture, clamp(p + ivec2(1, 1), ivec2(0), last), 0).rgb);
  float sw = luma(texelFetch(u_picture, clamp(p + ivec2(-1, -1), ivec2(0), last), 0).rgb);
  float se = luma(texelFetch(u_picture, clamp(p + ivec2(1, -1), ivec2(0), last), 0).rgb);
  float lm = luma(m);
  float lo = min(lm, min(min(nw, ne), min(sw, se)));
  float hi = max(lm, max(max(nw, ne), max(sw, se)));
  // The edge runs across the luma gradient: step one whole pixel along it, either way.
  vec2 along = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
  ivec2 step1 = ivec2(round(along / max(max(abs(along.x), abs(along.y)), 1e-6)));
  vec3 a = texelFetch(u_picture, clamp(p + step1, ivec2(0), last), 0).rgb;
  vec3 b = texelFetch(u_picture, clamp(p - step1, ivec2(0), last), 0).rgb;
  bool edge = hi - lo >= max(0.0312, hi * 0.125);
  o_color = vec4(edge ? 0.5 * m + 0.25 * (a + b) : m, 1.0);
}
)";

// A 3D picture drawn smaller than the target, stretched over it with bilinear filtering: one
// triangle over the screen whose coordinates run 0 to 1 across it, read as they come.
inline constexpr const char* kUpscaleVertex = R"(
out vec2 v_uv;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  v_uv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

inline constexpr const char* kUpscaleFragment = R"(
in vec2 v_uv;
uniform sampler2D u_picture;
out vec4 o_color;
void main() { o_color = texture(u_picture, v_uv); }
)";

}  // namespace flick::gl_shaders
