// What a step's playing states put out besides root motion: the bone pose, and the component
// fields their clips drive.
#include "platform/animation/Animator.h"

#include "platform/animation/detail/AnimatorRuntime.h"
#include "platform/core/Console.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/reflect/Registry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

namespace sky {

using namespace detail;

namespace {
// Curves that agree in all three are blended into one value, even when they come from different
// clips.
bool SameProperty(const PropertyCurve& a, const PropertyCurve& b) {
    return a.field == b.field && a.component == b.component && a.path == b.path;
}
}  // namespace

// Sums sample times weight and the weights themselves for each driven field, over the playing
// states of the layers, then writes the quotient to the component. Layers are averaged here, not
// stacked as in pose(): 2 from layer 0 and 5 from a layer at weight 0.5 give (2 + 2.5) / 1.5 = 3.
void Animator::DriveProperties() {
    AnimatorRuntime& rt = *m_rt;
    auto& values = rt.propertyValues;
    values.clear();
    for (size_t li = 0; li < rt.layers.size(); ++li) {
        const auto& l = rt.layers[li];
        if (l.current.index < 0) continue;
        float lw = li == 0 ? 1.0f : l.weight;
        // The next state's share: 0.1 s into a 0.4 s transition gives 0.25. A zero duration leaves
        // it at 0, which avoids the division and keeps the current state at full weight.
        float tw = l.inTransition && l.transDuration > 0 ? Mathf::Clamp01(l.transElapsed / l.transDuration) : 0.0f;
        auto add = [&](const PlayingState& ps, float w) {
            if (w <= 0 || ps.index < 0) return;
            for (const auto& cw : ClipList(rt, ps.index, rt.ctl->layers[li])) {
                if (cw.clip->properties.empty()) continue;
                // At normalised time 2.5 a looping clip of 2 s is sampled at 1 s, a non-looping
                // one at its end. The fraction is taken in double before narrowing, so a
                // long-running state keeps its precision.
                float t = cw.clip->loop ? static_cast<float>(std::fmod(ps.norm, 1.0)) * cw.clip->length
                                        : static_cast<float>(std::min(ps.norm, 1.0)) * cw.clip->length;
                for (const auto& p : cw.clip->properties) {
                    auto it = std::find_if(values.begin(), values.end(), [&](const auto& v) { return SameProperty(*v.curve, p); });
                    if (it == values.end()) it = values.insert(values.end(), {&p, 0.0f, 0.0f});
                    it->value += p.curve.Sample(t) * w * cw.weight;
                    it->weight += w * cw.weight;
                }
            }
        };
        add(l.current, lw * (1 - tw));
        if (l.inTransition) add(l.next, lw * tw);
    }
    // Applied in a stable order whatever order the clips name them in.
    std::sort(values.begin(), values.end(), [](const auto& x, const auto& y) {
        return std::tie(x.curve->path, x.curve->component, x.curve->field) < std::tie(y.curve->path, y.curve->component, y.curve->field);
    });
    for (const auto& acc : values) {
        // Clips with zero blend weight can leave an entry without weight; skipping it avoids a
        // division by zero and leaves the field as it was.
        if (acc.weight <= 0) continue;
        const PropertyCurve& key = *acc.curve;
        auto bound = std::find_if(rt.properties.begin(), rt.properties.end(), [&](const auto& b) { return b.first.Names(key); });
        if (bound == rt.properties.end())
            bound = rt.properties.insert(rt.properties.end(), {AnimatorRuntime::PropertyKey{key.path, key.component, key.field}, PropertyBinding{}});
        PropertyBinding& binding = bound->second;
        // While no component is held the lookup is repeated, so a child or component added later
        // still gets bound; the warning is given once per binding.
        if (!binding.component) {
            const std::string &path = key.path, &comp = key.component, &field = key.field;
            Transform* target = path.empty() ? &transform() : transform().Find(path);
            Component* cp = target ? target->gameObject().GetComponent(comp) : nullptr;
            const FieldInfo* fi = cp && cp->Type() ? cp->Type()->FindField(field) : nullptr;
            // The write below casts the raw address by these type names and treats the last one
            // left as bool, so a type admitted here needs its own branch there.
            if (!fi || (fi->typeName != "float" && fi->typeName != "double" && fi->typeName != "int" && fi->typeName != "bool")) {
                if (!binding.warned)
                    LogWarning("Animator on '" + gameObject().name() + "': no numeric field '" + field + "' of " + comp +
                               (path.empty() ? "" : " on '" + path + "'") + " for a clip to drive");
                binding.warned = true;
                continue;
            }
            binding.component.Reset(cp);
            binding.field = fi;
        }
        Component* cp = binding.component.Get();
        if (!cp) continue;
        float v = acc.value / acc.weight;
        void* addr = binding.field->address(*cp);
        const std::string& tn = binding.field->typeName;
        // An int is rounded to nearest. A bool blending from false to true flips only once the
        // true side has more than half the weight.
        if (tn == "float") *static_cast<float*>(addr) = v;
        else if (tn == "double") *static_cast<double*>(addr) = v;
        else if (tn == "int") *static_cast<int*>(addr) = static_cast<int>(std::lround(v));
        else *static_cast<bool*>(addr) = v > 0.5f;
    }
}

// Computed on demand and cached until poseDirty is set again. States within a layer are averaged
// by weight; the layers are then applied in order, each pulling the result so far towards its own
// by the layer weight.
const Pose& Animator::pose() const {
    AnimatorRuntime& rt = *m_rt;
    if (!rt.poseDirty) return rt.pose;
    rt.poseDirty = false;
    Pose out;
    if (!rt.ctl) {
        rt.pose = out;
        return rt.pose;
    }
    for (size_t li = 0; li < rt.layers.size(); ++li) {
        const auto& l = rt.layers[li];
        if (l.current.index < 0) continue;
        float lw = li == 0 ? 1.0f : l.weight;
        if (lw <= 0) continue;
        float tw = l.inTransition && l.transDuration > 0 ? Mathf::Clamp01(l.transElapsed / l.transDuration) : 0.0f;
        std::array<Vector4, kBoneCount> acc{};
        std::array<bool, kBoneCount> animated{};
        Vector3 offset(0);
        float offsetWeight = 0;
        bool hasOffset = false;
        auto add = [&](const PlayingState& ps, float w) {
            if (w <= 0 || ps.index < 0) return;
            for (const auto& cw : ClipList(rt, ps.index, rt.ctl->layers[li])) {
                const AnimationClip& clip = *cw.clip;
                float t = clip.loop ? static_cast<float>(std::fmod(ps.norm, 1.0)) * clip.length
                                    : static_cast<float>(std::min(ps.norm, 1.0)) * clip.length;
                float ww = w * cw.weight;
                for (size_t b = 0; b < kBoneCount; ++b) {
                    if (!clip.bones[b].empty()) animated[b] = true;
                    Quaternion q = clip.bones[b].Sample(t);
                    // An accumulator of exactly zero means nothing has been added for this bone
                    // yet, so identity, with w last here, serves as the reference.
                    Vector4 ref = acc[b] == Vector4(0) ? Vector4(0, 0, 0, 1) : acc[b];
                    AddQuatTo(acc[b], q, ww, ref);
                }
                if (!clip.rootOffset.empty()) hasOffset = true;
                offset += clip.rootOffset.Sample(t) * ww;
                offsetWeight += ww;
            }
        };
        add(l.current, 1 - tw);
        if (l.inTransition) add(l.next, tw);
        for (size_t b = 0; b < kBoneCount; ++b) {
            if (acc[b] == Vector4(0)) continue;
            // An upper layer leaves alone the bones that none of its contributing clips animate,
            // so the layers beneath show through.
            if (li > 0 && !animated[b]) continue;
            Quaternion q = Normalize(acc[b]);
            out.rotations[b] = li == 0 ? q : glm::slerp(out.rotations[b], q, lw);
        }
        // Clips without an offset curve still count in the weight. With y at -0.4 from layer 0, a
        // layer whose offset is 0 at weight 0.5 gives -0.2.
        if (offsetWeight > 0 && (li == 0 || hasOffset)) {
            Vector3 o = offset / offsetWeight;
            out.rootOffset = li == 0 ? o : out.rootOffset + (o - out.rootOffset) * lw;
        }
    }
    rt.pose = out;
    return rt.pose;
}

}  // namespace sky
