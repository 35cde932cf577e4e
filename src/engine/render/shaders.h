// Shader sources, written once for GLSL 330 core and GLSL ES 300: the version
// line (and precision for ES) is put in front when they are compiled.
#pragma once

namespace engine::detail::shaders {

// Lit or unlit meshes, one model matrix and colour per instance. Built once for
// each look (LIT, TEXTURED defined or not): a software renderer works out both
// sides of a branch for every pixel, so each program holds only what its look
// draws. The light is worked out per vertex, which is the same picture on flat
// faces (blocks, the ground) and near enough on curved ones, and leaves the
// pixels (most of a software renderer's frame) an interpolated colour to write.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColour;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColour;
uniform mat4 uViewProjection;
#ifdef LIT
uniform vec3 uLightDirection;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
out vec4 vColour;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vColour = aColour * iColour;
#ifdef LIT
    // Normals follow non-uniform scales through the inverse transpose.
    vec3 normal = normalize(transpose(inverse(mat3(model))) * aNormal);
    vColour.rgb *= uAmbient + uLightColour * max(dot(normal, -uLightDirection), 0.0);
#endif
#ifdef TEXTURED
    vUv = aUv;
#endif
    gl_Position = uViewProjection * model * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kMeshFragment = R"(
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
in vec4 vColour;
uniform int uOpaque;
out vec4 oColour;
void main() {
    vec4 c = vColour;
#ifdef TEXTURED
    c *= texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
#endif
    if (uOpaque == 1) c.a = 1.0;
    oColour = c;
}
)";

// Screen quads, glyphs, world texts and particles: coloured (optionally
// textured) quads whose shape, fill and glyph coverage are worked out per pixel.
// Built for glyphs (GLYPH), glyphs with a rim (GLYPH and OUTLINE: world texts),
// for shapes, and for shapes of which some are filled (FILL), each of these with
// a texture (TEXTURED) or without, so that a pixel of one works out nothing the
// others need: a software renderer's texture lookup costs more than the rest of
// a plain shape's pixel.
inline constexpr const char* kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
layout(location = 5) in vec4 aFill;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColour;
out vec2 vLocal;
out vec4 vShape;
out vec4 vFill;
void main() {
    vUv = aUv;
    vColour = aColour;
    vLocal = aLocal;
    vShape = aShape;
    vFill = aFill;
    gl_Position = uTransform * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColour;
in vec2 vLocal;
in vec4 vShape;
in vec4 vFill;
uniform sampler2D uTexture;
out vec4 oColour;
// Coverage of a signed distance (negative inside) with one pixel of smoothing.
float Cover(float dist) {
    float aa = max(fwidth(dist), 1e-6);
    return clamp(0.5 - dist / aa, 0.0, 1.0);
}
void main() {
    vec4 c = vColour;
    vec2 uv = vec2(vUv.x, 1.0 - vUv.y);
    float coverage = 1.0;
#ifdef GLYPH
    // The atlas holds a distance field with the outline at 0.5.
    float d = texture(uTexture, uv).r;
    float aa = max(fwidth(d), 1e-4) * 0.75;
    coverage = smoothstep(0.5 - aa, 0.5 + aa, d);
#ifdef OUTLINE
    // A rim of colour vFill out to the field's value 0.5 - vShape.z, the glyph
    // over it: one pass for what offset copies would draw many times.
    c = mix(vFill, c, coverage);
    float rim = 0.5 - vShape.z;
    coverage = smoothstep(rim - aa, rim + aa, d);
#endif
#else
    float kind = vShape.w;
    vec2 h = max(vShape.xy, vec2(1e-6));
#ifdef TEXTURED
    c *= texture(uTexture, uv);
#endif
    if (kind > 1.5) {
        coverage = Cover((length(vLocal / h) - 1.0) * min(h.x, h.y));
    } else if (kind > 0.5) {
        float r = min(vShape.z, min(h.x, h.y));
        vec2 q = abs(vLocal) - h + r;
        coverage = Cover(length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r);
    }
#ifdef FILL
    if (vFill.x > 0.5) {
        bool fromEnd = mod(vFill.z, 2.0) > 0.5;
        bool clockwise = vFill.z > 1.5;
        float t;
        if (vFill.x < 1.5) {
            t = (vLocal.x + h.x) / (2.0 * h.x);
            if (fromEnd) t = 1.0 - t;
        } else if (vFill.x < 2.5) {
            t = (vLocal.y + h.y) / (2.0 * h.y);
            if (fromEnd) t = 1.0 - t;
        } else {
            float a = degrees(atan(vLocal.y, vLocal.x));
            t = mod(clockwise ? vFill.w - a : a - vFill.w, 360.0) / 360.0;
        }
        if (t > vFill.y) discard;
    }
#endif
#endif
    c.a *= coverage;
    if (c.a <= 0.0) discard;
    oColour = c;
}
)";

}  // namespace engine::detail::shaders
