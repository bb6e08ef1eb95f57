/*
 * Holds the GLSL text of the renderer's six programs and assembles it on request. The bodies carry
 * no version line, so one text serves both desktop GL and GL ES. GetShaderProgram finds an entry
 * in kPrograms, puts the profile's header in front of both stages and inserts the shared fog code
 * where the entry asks for it. Nothing is compiled here: attribute locations and uniform names in
 * these strings are a contract with the code that feeds them.
 */
#include "platform/render/Shaders.h"

#include <stdexcept>

namespace sky {

namespace {

// --- 3D: lit meshes --------------------------------------------------------------------------

const char* kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec3 vEmission;
out vec4 vLightPos;
void main() {
    vec4 w = iModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(transpose(inverse(iModel))) * aNormal;
    vUV = aUV;
    vColor = iColor;
    vEmission = iEmission.rgb;
    vLightPos = uLightViewProj * w;
    gl_Position = uViewProj * w;
}
)";

// The factor f is the share of surface colour that remains. In linear mode with start 60 and end
// 420, a point 240 away gives (420 - 240) / 360 = 0.5, an even mix with the fog. With density
// 0.01, both exponential modes keep about 37% at distance 100, but at 200 plain keeps 14% and
// squared 2%. Distance is measured from the camera position, not along the view axis, so turning
// the camera does not change the fog.
const char* kFogGlsl = R"(
uniform vec3 uCameraPos;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams; // density, start, end
vec3 applyFog(vec3 c, vec3 world) {
    if (uFogMode == 0) return c;
    float d = length(world - uCameraPos);
    float f;
    if (uFogMode == 1) f = clamp((uFogParams.z - d) / (uFogParams.z - uFogParams.y), 0.0, 1.0);
    else if (uFogMode == 2) f = exp(-uFogParams.x * d);
    else f = exp(-(uFogParams.x * d) * (uFogParams.x * d));
    return mix(uFogColor, c, f);
}
)";

// uLightDir points the way the light travels, hence the negations. The shadow lookup returns the
// lit share from 0 to 1, and points outside the shadow map count as lit. The depth bias stops
// surfaces from shadowing themselves: 0.0008 when facing the light, 0.0025 when edge-on. Back
// faces flip their normal so both sides are lit properly. Shadow dims the direct light and the
// highlight but not ambient or rim. Emission is added after lighting and before fog, so distant
// glowing surfaces still fade.
const char* kLitFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec3 vEmission;
in vec4 vLightPos;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;
uniform int uShadows;     // 0 none, 1 hard (one tap), 2 soft (a rotated Poisson disc)
uniform int uLit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform float uShadowTexel;
out vec4 oColor;

const vec2 kPoisson[12] = vec2[](
    vec2(-0.326, -0.406), vec2(-0.840, -0.074), vec2(-0.696, 0.457), vec2(-0.203, 0.621),
    vec2(0.962, -0.195), vec2(0.473, -0.480), vec2(0.519, 0.767), vec2(0.185, -0.893),
    vec2(0.507, 0.064), vec2(0.896, 0.412), vec2(-0.322, -0.933), vec2(-0.792, -0.598));

float shadowFactor(vec3 n) {
    if (uShadows == 0) return 1.0;
    vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = max(0.0025 * (1.0 - dot(n, -uLightDir)), 0.0008);
    if (uShadows == 1) return texture(uShadowMap, vec3(p.xy, p.z - bias));
    // A per-pixel rotation of the disc turns banding into fine noise the eye reads as a soft edge.
    float a = 6.2831853 * fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
    mat2 r = mat2(cos(a), sin(a), -sin(a), cos(a));
    float sum = 0.0;
    for (int i = 0; i < 12; ++i)
        sum += texture(uShadowMap, vec3(p.xy + r * kPoisson[i] * (2.5 * uShadowTexel), p.z - bias));
    return sum / 12.0;
}

void main() {
    vec4 base = texture(uTex, vUV) * vColor;
    vec3 c = base.rgb;
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float ndl = max(dot(n, -uLightDir), 0.0);
        // Sky light from above, bounce from the street below: faces the sun misses stay readable.
        vec3 hemi = mix(uGroundColor, uSkyColor, 0.5 + 0.5 * n.y);
        vec3 ambient = uAmbient * (0.55 + 0.45 * hemi / max(max(uSkyColor.r, uSkyColor.g), 0.001));
        vec3 v = normalize(uCameraPos - vWorld);
        vec3 h = normalize(v - uLightDir);
        float shadow = shadowFactor(n);
        float spec = pow(max(dot(n, h), 0.0), 40.0) * 0.18;
        // A faint rim lifts figures and cars off the background.
        float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.12;
        c = base.rgb * (ambient + uLightColor * ndl * shadow) + uLightColor * spec * shadow + uSkyColor * rim;
    }
    c += vEmission;
    oColor = vec4(applyFog(c, vWorld), base.a);
}
)";

// --- 3D: lines and particles built on the CPU ------------------------------------------------

const char* kDynVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUV;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec4 vColor;
out vec2 vUV;
void main() {
    vWorld = aPos;
    vColor = aColor;
    vUV = aUV;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Unlit: texture times vertex colour, then fog. kDynVs applies no model matrix and passes aPos on
// as the world position, so the vertices must already be in world space or the fog distance would
// be wrong. Fog leaves alpha alone, so blending is unaffected by distance.
const char* kDynFs = R"(
in vec3 vWorld;
in vec4 vColor;
in vec2 vUV;
uniform sampler2D uTex;
out vec4 oColor;
void main() {
    vec4 c = texture(uTex, vUV) * vColor;
    oColor = vec4(applyFog(c.rgb, vWorld), c.a);
}
)";

// --- 3D: shadow depth ------------------------------------------------------------------------

const char* kDepthVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in mat4 iModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * iModel * vec4(aPos, 1.0); }
)";

// Empty on purpose: the depth pass needs no colour, and the rasterizer supplies the fragment's
// depth by itself.
const char* kDepthFs = R"(
void main() {}
)";

// --- 3D: sky ---------------------------------------------------------------------------------

// One triangle over the whole viewport at the far plane; each pixel looks up its view ray.
const char* kSkyVs = R"(
uniform mat4 uInvViewProj;
out vec3 vRay;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
    vec4 near = uInvViewProj * vec4(p, -1.0, 1.0);
    vRay = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(p, 0.9999, 1.0);
}
)";

// The ray is normalized per pixel because interpolation does not keep its length. Above the
// horizon the exponent 0.55 makes the zenith colour come in quickly: at up = 0.25 the mix is
// already about 47%. Below it the ground colour is complete at up = -0.2, roughly 11.5 degrees
// down. The disc test compares cosines, which grow towards the sun, so a larger uSunSize means a
// smaller disc.
const char* kSkyFs = R"(
in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;     // towards the sun
uniform vec3 uSunColor;
uniform float uSunSize;   // cosine of the disc's angular radius
out vec4 oColor;
void main() {
    vec3 d = normalize(vRay);
    float up = d.y;
    vec3 c = up >= 0.0 ? mix(uHorizon, uZenith, pow(up, 0.55)) : mix(uHorizon, uGround, clamp(-up * 5.0, 0.0, 1.0));
    float s = max(dot(d, uSunDir), 0.0);
    // Disc, glow and a broad warm haze around the sun, brighter near the horizon.
    float disc = smoothstep(uSunSize, uSunSize + 0.0015, s);
    float glow = pow(s, 180.0) * 0.9 + pow(s, 12.0) * 0.22;
    c += uSunColor * (disc * 2.5 + glow);
    c += uSunColor * pow(1.0 - abs(up), 8.0) * 0.08;
    oColor = vec4(c, 1.0);
}
)";

// --- UI --------------------------------------------------------------------------------------

const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

// The vertex colour tints the texture and scales its alpha; neither lighting nor fog applies.
const char* kUiFs = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 oColor;
void main() { oColor = vColor * texture(uTex, vUV); }
)";

// A wipe across the screen with a glowing, slightly ragged edge: at factor 0 everything shows,
// at 1 nothing. One clean front sweeps over the screen, so the old and new screens never mix
// pixel by pixel.
const char* kDissolveFs = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform float uFactor;
uniform float uEdge;
uniform float uSoftness;
uniform vec4 uEdgeColor;
uniform float uScale;
uniform vec2 uScreen;
out vec4 oColor;
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), u.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), u.x), u.y);
}
void main() {
    vec4 c = vColor * texture(uTex, vUV);
    vec2 q = gl_FragCoord.xy / max(uScreen, vec2(1.0));
    vec2 cell = gl_FragCoord.xy / max(uScale, 1.0);
    // Left to right with a slight slant; the noise only roughens the front.
    float n = clamp(0.8 * q.x + 0.2 * (1.0 - q.y) + 0.05 * (noise(cell) - 0.5), 0.0, 1.0);
    float f = uFactor * (1.0 + uEdge) - uEdge;
    float soft = max(uEdge * uSoftness, 0.001);
    float keep = smoothstep(f - soft, f + soft, n);
    if (uFactor >= 1.0) keep = 0.0;
    float edge = (uFactor > 0.0 && uFactor < 1.0) ? 1.0 - smoothstep(f, f + uEdge, n) : 0.0;
    c.rgb = mix(c.rgb, uEdgeColor.rgb, edge * uEdgeColor.a);
    oColor = vec4(c.rgb, c.a * keep);
}
)";

// One row of the program table. The pointers refer to string literals, so they stay valid for the
// whole run.
struct ProgramDef {
    const char* name;
    const char* vertex;
    const char* fragment;
    // The same block declares uCameraPos, which kLitFs also reads for its highlight and rim, so
    // "lit" would not compile with this set to false.
    bool fog;  // the fragment stage uses applyFog
};

// "lit" and "depth" both read the instance matrix at location 3, where a mat4 takes up 3 to 6;
// that lets one vertex layout serve both and is why iColor starts at 7. "dissolve" shares kUiVs
// with "ui", so the two accept the same vertex data.
const ProgramDef kPrograms[] = {
    {"lit", kLitVs, kLitFs, true},        {"dynamic", kDynVs, kDynFs, true}, {"depth", kDepthVs, kDepthFs, false},
    {"sky", kSkyVs, kSkyFs, false},       {"ui", kUiVs, kUiFs, false},       {"dissolve", kUiVs, kDissolveFs, false},
};

// GLSL wants #version ahead of everything but blanks and comments, so this text must come first in
// each stage.
std::string Header(GlslProfile profile, bool fragment) {
    if (profile == GlslProfile::Core330) return "#version 330 core\n";
    // ES has no default float precision in fragment shaders, nor for shadow samplers.
    std::string h = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    // Requested for the fragment stage alone, as the vertex bodies here sample no textures.
    if (fragment) h += "precision highp sampler2D;\nprecision highp sampler2DShadow;\n";
    return h;
}

}  // namespace

const std::vector<std::string>& ShaderProgramNames() {
    // Built once on the first call; the returned reference then stays valid, and the names keep
    // the order of kPrograms.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const ProgramDef& p : kPrograms) n.emplace_back(p.name);
        return n;
    }();
    return names;
}

// Names must match exactly, including case. Each call builds fresh strings that the caller owns.
ShaderProgramSource GetShaderProgram(std::string_view name, GlslProfile profile) {
    for (const ProgramDef& p : kPrograms) {
        if (name != p.name) continue;
        ShaderProgramSource s;
        s.name = p.name;
        s.vertex = Header(profile, false) + p.vertex;
        // The pieces go in a fixed order, since GLSL needs applyFog declared before main calls it.
        // For "dynamic" that is header, kFogGlsl, kDynFs; for "ui" just header and kUiFs.
        s.fragment = Header(profile, true);
        if (p.fog) s.fragment += kFogGlsl;
        s.fragment += p.fragment;
        return s;
    }
    // An unknown name throws here instead of returning empty source, which would surface later as
    // a less telling compile error.
    throw std::out_of_range("no shader program named '" + std::string(name) + "'");
}

}  // namespace sky
