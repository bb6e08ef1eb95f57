/*
 * Lays out the canvases, draws them through ImGui and routes pointer events and hotkeys to
 * widgets. CurrentLayout keeps a flat copy of the last tree walk and redoes as little of it as the
 * changes allow; hit-testing and LateStep read from it. HandlePointer offers an event to the
 * layers first, then to a held on-screen control, then to the widget under the point, with
 * m_controls and m_captured remembering who holds which pointer. DrawOverlay walks the tree
 * afresh, because effects must begin and end around their subtrees.
 */
#include "platform/ui/UiSystem.h"

#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiDrawContext.h"
#include "platform/ui/UiEffect.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/detail/ImGuiGl.h"

#include <imgui.h>

#if SKY_HAS_INPUT
#include "platform/input/InputSystem.h"
#include "platform/input/TouchButton.h"
#include "platform/input/TouchJoystick.h"
#include "platform/input/TouchPad.h"
#endif

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>
#include <filesystem>

namespace sky {

namespace {

const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
// Indexed [bold][italic], the same order as Impl::fonts.
const char* kFontFiles[2][2] = {{"DejaVuSans.ttf", "DejaVuSans-Oblique.ttf"}, {"DejaVuSans-Bold.ttf", "DejaVuSans-BoldOblique.ttf"}};
// Two rasterised sizes: small text stays crisp, large text stays smooth.
const float kFontSizes[2] = {20, 56};

ImU32 ToImColor(const Color& c) {
    // Adding 0.5 rounds to the nearest step instead of cutting down: 0.5 becomes 128. The clamp
    // keeps values outside 0..1 from spilling into a neighbouring channel.
    auto b = [](float v) { return static_cast<int>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

// A canvas group's share of the alpha and raycast blocking handed down to its subtree.
void ApplyGroup(const CanvasGroup& g, float& alpha, bool& blocks) {
    // Under a parent alpha of 0.5, a group with alpha 0.5 gives 0.25, or 0.5 when it ignores its
    // parents.
    alpha = g.ignoreParentGroups ? Mathf::Clamp01(g.alpha) : alpha * Mathf::Clamp01(g.alpha);
    // Once a group turns blocking off, it stays off further down unless a group there ignores its
    // parents and starts again from true.
    blocks = (g.ignoreParentGroups ? true : blocks) && g.blocksRaycasts;
}

// The active root canvases in drawing order (by sortingOrder, ties in registration order); a
// nested canvas is drawn by its root. The walk and the remembered layout both start here, so
// they visit the same canvases in the same order.
std::vector<Canvas*> RootCanvases(const std::vector<Canvas*>& canvases) {
    std::vector<Canvas*> roots;
    for (Canvas* c : canvases) {
        if (!c->isActiveAndEnabled()) continue;
        const Transform* p = c->transform().parent();
        // The search starts at the parent object, so a canvas does not find itself and count as
        // nested.
        if (p && p->gameObject().GetComponentInParent<Canvas>()) continue;
        roots.push_back(c);
    }
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

// Walks the root canvases in draw order, calling enter/leave around each object; enter gets the
// object's rectangle in canvas units, the canvas's scale, the group alpha and whether
// raycasts are blocked, and returns false to skip the subtree.
template <class Enter, class Leave>
void Walk(const std::vector<Canvas*>& canvases, Enter&& enter, Leave&& leave) {
    const std::vector<Canvas*> roots = RootCanvases(canvases);
    struct Rec {
        static void Go(GameObject& go, const Rect& parent, Vector2 scale, float k, float alpha, bool blocks, Enter& enter,
                       Leave& leave, bool root) {
            if (!go.activeInHierarchy()) return;
            Rect r = parent;
            // A root canvas keeps the rectangle passed in from Canvas::rect(); a RectTransform on
            // the same object is not laid out here.
            if (!root)
                if (const RectTransform* rt = go.GetComponent<RectTransform>()) {
                    // The object itself is placed with the scale it inherits; the new scale
                    // applies to its children, so these two steps must stay in this order.
                    r = rt->Layout(parent, scale);
                    scale = rt->ChildScale(scale);
                }
            // Groups are applied before enter, so a group also affects the graphics on its own
            // object.
            for (const auto& c : go.components())
                if (auto* g = ComponentCast<CanvasGroup>(c.get()); g && g->IsAlive() && g->enabled()) ApplyGroup(*g, alpha, blocks);
            // A false return also skips leave, so callers that pair work in enter and leave must
            // return true when they begin something.
            if (!enter(go, r, k, alpha, blocks)) return;
            for (Transform* child : go.transform().children()) Go(child->gameObject(), r, scale, k, alpha, blocks, enter, leave, false);
            leave(go);
        }
    };
    for (Canvas* c : roots) Rec::Go(c->gameObject(), c->rect(), Vector2(1), c->scaleFactor(), 1, true, enter, leave, true);
}

// Canvas units to screen pixels: at a scale of 1.5, a width of 100 becomes 150.
Rect ToScreen(const Rect& r, float k) { return {r.x * k, r.y * k, r.width * k, r.height * k}; }

}  // namespace

// The last layout walk, kept as a flat list of the objects it visited (parents before
// children), so that when only values changed (a rect moved, a group faded, the screen turned)
// the rectangles are worked out again in one pass over the list, with the same arithmetic as
// the walk, and only a change of the tree walks it again.
struct UiSystem::Layout {
    // A copy of the inputs a rectangle was laid out from. Layout inputs missing here go unnoticed
    // by Check, so a new one must be added to both the fields and Of.
    struct RectState {
        Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, scale;
        static RectState Of(const RectTransform& rt, const Transform& t) {
            const Vector3 s = t.localScale();
            return {rt.anchorMin, rt.anchorMax, rt.pivot, rt.anchoredPosition, rt.sizeDelta, Vector2(s.x, s.y)};
        }
        // Exact: any change, however small, lays out again (a NaN always does).
        bool operator==(const RectState&) const = default;
    };
    // The enabled flag is not compared, since Gather lists enabled groups only; switching a group
    // on or off has to show up through the hierarchy version.
    struct GroupState {
        float alpha;
        bool blocksRaycasts, ignoreParentGroups;
        static GroupState Of(const CanvasGroup& g) { return {g.alpha, g.blocksRaycasts, g.ignoreParentGroups}; }
        bool operator==(const GroupState&) const = default;
    };
    // The canvas settings that are compared. A changed sortingOrder alters the order of the roots
    // and needs a new walk, while the others need just new arithmetic.
    struct RootState {
        Vector2 referenceResolution;
        ScreenMatchMode mode;
        float match;
        int sortingOrder;
        static RootState Of(const Canvas& c) { return {c.referenceResolution, c.screenMatchMode, c.matchWidthOrHeight, c.sortingOrder}; }
        bool operator==(const RootState&) const = default;
    };
    struct Group {
        const CanvasGroup* group;
        GroupState state;
        size_t node;  // the node it is on
    };
    // One visited object. Pointers are followed only while the hierarchy version is the one
    // they were gathered at, so none of them can have been destroyed.
    struct Node {
        int parent = -1;                    // index of the parent node; -1 for a root canvas
        const Canvas* canvas = nullptr;     // root canvases only
        const RectTransform* rect = nullptr;
        const Transform* transform = nullptr;  // the rect's, for its scale
        // A half-open range in `groups`. It is one unbroken stretch because Gather adds an
        // object's groups before it goes down to the children.
        uint32_t groupsBegin = 0, groupsEnd = 0;
        RectState rectState{};
        RootState rootState{};
        // Laid out:
        Rect r;
        // The scale handed to the children, not the one this node was placed with. r is in canvas
        // units, and k turns it into pixels.
        Vector2 scale{1, 1};
        float k = 1, alpha = 1;
        bool blocks = true;
    };
    std::vector<Node> nodes;
    std::vector<Group> groups;
    std::vector<Item> items;
    // Runs parallel to items: entry i is the node that items[i] takes its rectangle and alpha
    // from, so both lists must grow and clear together.
    std::vector<uint32_t> itemNodes;
    // Every active Button in walk order with its screen rectangle (hotkeys are read when used).
    std::vector<std::pair<Button*, Rect>> buttons;
    std::vector<uint32_t> buttonNodes;
#if SKY_HAS_INPUT
    std::vector<TouchJoystick*> joysticks;
    std::vector<std::pair<TouchPad*, Rect>> pads;
    std::vector<uint32_t> padNodes;
#endif
    bool valid = false;
    bool canvasesChanged = false;
    uint64_t hierarchyVersion = 0;
    int screenWidth = 0, screenHeight = 0;

    // None reuses the results, Values redoes the arithmetic from the first changed node, and Tree
    // gathers the nodes again.
    enum class Staleness { None, Values, Tree };

    // What has changed since the layout was last worked out; for changed values, `from` is
    // the first node whose inputs changed (nodes before it keep their results).
    Staleness Check(const World& world, const Screen& screen, size_t& from) const {
        using S = Staleness;
        from = 0;
        // This must come before anything below, which follows pointers held by the nodes; after a
        // change of the hierarchy they may point at destroyed components.
        if (!valid || canvasesChanged || hierarchyVersion != world.hierarchyVersion()) return S::Tree;
        // A new screen size affects the root canvases, so everything from node 0 is redone.
        // nodes.size() stands for nothing changed.
        size_t first = screenWidth != screen.width() || screenHeight != screen.height() ? 0 : nodes.size();
        // The loop runs on after the first change, because a later canvas may still have a new
        // sortingOrder and ask for the full walk.
        for (size_t i = 0; i < nodes.size(); ++i) {
            const Node& n = nodes[i];
            if (n.canvas) {
                const auto now = RootState::Of(*n.canvas);
                if (now.sortingOrder != n.rootState.sortingOrder) return S::Tree;  // the roots' order changes
                if (first == nodes.size() && !(now == n.rootState)) first = i;
            } else if (first == nodes.size() && n.rect && !(RectState::Of(*n.rect, *n.transform) == n.rectState)) {
                first = i;
            }
        }
        // Groups are listed in node order.
        for (const Group& g : groups) {
            // Groups from here on sit on nodes that will be redone anyway. With first = 5, a group
            // on node 3 can still lower it, but one on node 5 or later cannot.
            if (g.node >= first) break;
            if (!(GroupState::Of(*g.group) == g.state)) first = g.node;
        }
        from = first;
        return first < nodes.size() ? S::Values : S::None;
    }

    // Adds an active object and its subtree to the lists in draw order, filling in just the
    // inputs. Rectangles and alphas stay as placeholders until LayOut runs.
    void Gather(GameObject& go, int parent, const Canvas* root) {
        if (!go.activeInHierarchy()) return;
        const auto index = static_cast<uint32_t>(nodes.size());
        // This reference holds only until the recursion at the end, where further nodes may move
        // the vector's storage. Children are therefore given the index.
        Node& n = nodes.emplace_back();
        n.parent = parent;
        if (root) {
            n.canvas = root;
            n.rootState = RootState::Of(*root);
        } else if (const RectTransform* rt = go.GetComponent<RectTransform>()) {
            n.rect = rt;
            n.transform = &go.transform();
            n.rectState = RectState::Of(*rt, *n.transform);
        }
        n.groupsBegin = static_cast<uint32_t>(groups.size());
        for (const auto& c : go.components())
            if (auto* g = ComponentCast<CanvasGroup>(c.get()); g && g->IsAlive() && g->enabled()) groups.push_back({g, GroupState::Of(*g), index});
        n.groupsEnd = static_cast<uint32_t>(groups.size());
        for (const auto& c : go.components())
            if (auto* g = ComponentCast<Graphic>(c.get()); g && g->IsAlive() && g->enabled()) {
                items.push_back({g, {}, 1, true});
                itemNodes.push_back(index);
            }
        if (auto* b = go.GetComponent<Button>(); b && b->isActiveAndEnabled()) {
            buttons.emplace_back(b, Rect{});
            buttonNodes.push_back(index);
        }
#if SKY_HAS_INPUT
        // Joysticks are kept without a rectangle, as LateStep needs only their value and knob.
        if (auto* j = go.GetComponent<TouchJoystick>(); j && j->isActiveAndEnabled()) joysticks.push_back(j);
        if (auto* pad = go.GetComponent<TouchPad>(); pad && pad->isActiveAndEnabled()) {
            pads.emplace_back(pad, Rect{});
            padNodes.push_back(index);
        }
#endif
        for (Transform* child : go.transform().children()) Gather(child->gameObject(), static_cast<int>(index), nullptr);
    }

    // The walk's arithmetic, node by node in walk order, from node `from` on (a parent comes
    // before its children, so every node's parent is laid out by then).
    void LayOut(size_t from) {
        // All later nodes are redone, even those outside the changed subtree: with 10 nodes and
        // from = 4, nodes 4 to 9 are worked out and 0 to 3 keep their results.
        for (size_t index = from; index < nodes.size(); ++index) {
            Node& n = nodes[index];
            if (n.parent < 0) {
                n.rootState = RootState::Of(*n.canvas);
                n.r = n.canvas->rect();
                n.scale = Vector2(1);
                n.k = n.canvas->scaleFactor();
                n.alpha = 1;
                n.blocks = true;
            } else {
                const Node& p = nodes[static_cast<size_t>(n.parent)];
                n.r = p.r;
                n.scale = p.scale;
                n.k = p.k;
                n.alpha = p.alpha;
                n.blocks = p.blocks;
                if (n.rect) {
                    // The snapshot is renewed together with the result, so the next Check compares
                    // against the inputs that were really used.
                    n.rectState = RectState::Of(*n.rect, *n.transform);
                    n.r = n.rect->Layout(p.r, p.scale);
                    n.scale = n.rect->ChildScale(p.scale);
                }
            }
            // Runs after the parent's alpha and blocking are copied in, so several groups on one
            // object combine in component order, as in Walk.
            for (uint32_t i = n.groupsBegin; i < n.groupsEnd; ++i) {
                groups[i].state = GroupState::Of(*groups[i].group);
                ApplyGroup(*groups[i].group, n.alpha, n.blocks);
            }
        }
        // The items are refreshed in full whatever `from` is; those on untouched nodes simply get
        // the same values again.
        for (size_t i = 0; i < items.size(); ++i) {
            const Node& n = nodes[itemNodes[i]];
            items[i].screenRect = ToScreen(n.r, n.k);
            items[i].alpha = n.alpha;
            items[i].blocksRaycasts = n.blocks;
        }
        for (size_t i = 0; i < buttons.size(); ++i) {
            const Node& n = nodes[buttonNodes[i]];
            buttons[i].second = ToScreen(n.r, n.k);
        }
#if SKY_HAS_INPUT
        for (size_t i = 0; i < pads.size(); ++i) {
            const Node& n = nodes[padNodes[i]];
            pads[i].second = ToScreen(n.r, n.k);
        }
#endif
    }

    void Clear() {
        nodes.clear();
        groups.clear();
        items.clear();
        itemNodes.clear();
        buttons.clear();
        buttonNodes.clear();
#if SKY_HAS_INPUT
        joysticks.clear();
        pads.clear();
        padNodes.clear();
#endif
    }
};

// The ImGui side: context, fonts, the GL renderer and the draw context handed to graphics.
struct UiSystem::Impl final : UiDrawContext {
    ImGuiContext* context = nullptr;
    ImFont* fonts[2][2][2] = {};  // [bold][italic][size index]
    std::unique_ptr<detail::ImGuiGlRenderer> gl;
    // Stops DrawOverlay from trying to create the renderer, and logging the error, on each frame
    // after a failure.
    bool glFailed = false;
    RenderBackend* backend = nullptr;
    // Set only while DrawOverlay runs, and null otherwise.
    ImDrawList* list = nullptr;
    int width = 1, height = 1;
    // Scale of the canvas being drawn. DrawOverlay sets it before an object's effects and graphics
    // run, and puts it back to 1 for the layers.
    float k = 1;
    std::deque<DissolveParams> dissolves;  // stable addresses until the frame is drawn
    World* world = nullptr;

    ~Impl() override {
        // The renderer goes first, while the ImGui context it serves still exists.
        gl.reset();
        if (context) ImGui::DestroyContext(context);
    }

    void EnsureContext() {
        if (context) {
            // ImGui works on one current context, so an existing one is made current again before
            // use.
            ImGui::SetCurrentContext(context);
            return;
        }
        context = ImGui::CreateContext();
        ImGui::SetCurrentContext(context);
        ImGuiIO& io = ImGui::GetIO();
        // Null names keep ImGui from writing its settings and log files to the working directory.
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        // Tells ImGui that the renderer honours vertex offsets, so one draw list can pass the
        // 65,536 vertices that 16-bit indices reach.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        ImFontConfig cfg;
        cfg.OversampleH = 2;
        bool missing = false;
        for (int b = 0; b < 2; ++b)
            for (int i = 0; i < 2; ++i)
                for (int s = 0; s < 2; ++s) {
                    std::string path = std::string(kFontDir) + kFontFiles[b][i];
                    ImFont* f = std::filesystem::exists(path) ? io.Fonts->AddFontFromFileTTF(path.c_str(), kFontSizes[s], &cfg) : nullptr;
                    if (!f) missing = true;
                    fonts[b][i][s] = f;
                }
        if (missing) {
            world->console().Warning("DejaVu Sans fonts not found in /usr/share/fonts/truetype/dejavu (install fonts-dejavu-core); using the built-in font");
            // Only the empty slots take the built-in font; the DejaVu files that did load stay in
            // use.
            ImFont* fallback = io.Fonts->AddFontDefault();
            for (auto& b : fonts)
                for (auto& i : b)
                    for (auto& s : i)
                        if (!s) s = fallback;
        }
        unsigned char* px = nullptr;
        int w = 0, h = 0;
        // The call is made for its side effect of building the atlas. Text measuring and NewFrame
        // need it built even when there is no GL renderer to upload it; the pixels are not used
        // here.
        io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
    }

    // Text up to 30 pixels uses the 20-pixel raster and larger text the 56-pixel one, so 24 takes
    // the small and 36 the large.
    ImFont* Font(bool bold, bool italic, float size) const { return fonts[bold][italic][size > 30 ? 1 : 0]; }

    // Flips from a bottom-left origin to ImGui's top-left one: on a screen 1080 high, y = 100
    // becomes 980.
    ImVec2 P(Vector2 p) const { return {p.x, static_cast<float>(height) - p.y}; }
    ImTextureID Tex(const std::shared_ptr<Texture>& t) const {
        return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(backend->TextureHandle(t)));
    }

    int screenWidth() const override { return width; }
    int screenHeight() const override { return height; }
    float scaleFactor() const override { return k; }

    void FillRect(const Rect& r, const Color& c) override {
        // ImGui expects the upper-left and lower-right corners, and after the flip the upper edge
        // is the one at r.y + r.height.
        list->AddRectFilled(P({r.x, r.y + r.height}), P({r.x + r.width, r.y}), ToImColor(c));
    }

    void DrawImage(const Rect& r, const std::shared_ptr<Texture>& tex, Vector2 uvMin, Vector2 uvMax, const Color& c) override {
        if (!tex) return FillRect(r, c);
        // Texture rows run top to bottom; uv (0, 0) here is the bottom-left corner.
        list->AddImage(Tex(tex), P({r.x, r.y + r.height}), P({r.x + r.width, r.y}), ImVec2(uvMin.x, 1 - uvMax.y),
                       ImVec2(uvMax.x, 1 - uvMin.y), ToImColor(c));
    }

    void DrawQuad(const Vector2 p[4], const Vector2 uv[4], const std::shared_ptr<Texture>& tex, const Color& c) override {
        if (!tex) {
            list->AddQuadFilled(P(p[0]), P(p[1]), P(p[2]), P(p[3]), ToImColor(c));
            return;
        }
        auto U = [](Vector2 u) { return ImVec2(u.x, 1 - u.y); };
        list->AddImageQuad(Tex(tex), P(p[0]), P(p[1]), P(p[2]), P(p[3]), U(uv[0]), U(uv[1]), U(uv[2]), U(uv[3]), ToImColor(c));
    }

    void FillConvex(const std::vector<Vector2>& pts, const std::vector<Vector2>& uvs, const std::shared_ptr<Texture>& tex,
                    const Color& c) override {
        if (pts.size() < 3) return;
        if (!tex) {
            std::vector<ImVec2> v;
            for (auto& p : pts) v.push_back(P(p));
            list->AddConvexPolyFilled(v.data(), static_cast<int>(v.size()), ToImColor(c));
            return;
        }
        // The fan is written by hand because ImGui's convex fill takes no texture coordinates.
        list->PushTextureID(Tex(tex));
        int n = static_cast<int>(pts.size());
        // The reserved counts must match what is written below: 5 points make 3 triangles, so 9
        // indices and 5 vertices.
        list->PrimReserve((n - 2) * 3, n);
        // Read after PrimReserve, which may start a new vertex offset and reset the running index.
        ImDrawIdx base = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
        ImU32 col = ToImColor(c);
        for (int i = 0; i < n; ++i) {
            // Points without a uv of their own use (0, 0), so a short list is not read past its
            // end.
            Vector2 uv = i < static_cast<int>(uvs.size()) ? uvs[static_cast<size_t>(i)] : Vector2(0);
            list->PrimWriteVtx(P(pts[static_cast<size_t>(i)]), ImVec2(uv.x, 1 - uv.y), col);
        }
        // Triangles share the first point: (0, 1, 2), (0, 2, 3) and so on.
        for (int i = 1; i + 1 < n; ++i) {
            list->PrimWriteIdx(base);
            list->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
            list->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
        }
        list->PopTextureID();
    }

    void StrokePolyline(const std::vector<Vector2>& pts, bool closed, float width, const Color& c) override {
        if (pts.size() < 2 || width <= 0) return;
        std::vector<ImVec2> v;
        v.reserve(pts.size());
        // Repeated points (where a rounded rectangle's corners meet) have no direction and
        // would notch the stroke.
        auto same = [](ImVec2 a, ImVec2 b) { return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f; };
        for (auto& p : pts)
            if (v.empty() || !same(v.back(), P(p))) v.push_back(P(p));
        // A closed stroke draws its own joining segment, so a last point equal to the first is
        // dropped.
        if (closed && v.size() > 1 && same(v.front(), v.back())) v.pop_back();
        if (v.size() < 2) return;
        list->AddPolyline(v.data(), static_cast<int>(v.size()), ToImColor(c), closed ? ImDrawFlags_Closed : ImDrawFlags_None, width);
    }

    // A word, a stretch of spaces or a single line break, measured in its own font. The text is a
    // view into the run it came from, so the runs must outlive the tokens.
    struct Token {
        std::string_view text;
        ImFont* font;
        float size;
        ImU32 color;
        float width;
        bool space, newline;
    };

    void DrawText(const Rect& r, const std::vector<TextRun>& runs, const Color& color, const TextLayout& layout) override {
        std::vector<Token> tokens;
        for (const auto& run : runs) {
            float size = run.size ? *run.size : layout.size;
            ImFont* font = Font(layout.bold || run.bold, layout.italic || run.italic, size);
            // A run's own colour still takes the label's alpha, so coloured words fade with their
            // group: a run alpha of 1 under a label alpha of 0.5 draws at 0.5.
            Color c = run.color ? Color{run.color->r, run.color->g, run.color->b, run.color->a * color.a} : color;
            ImU32 col = ToImColor(c);
            std::string_view s = run.text;
            size_t i = 0;
            while (i < s.size()) {
                size_t j = i;
                bool nl = s[i] == '\n', sp = s[i] == ' ';
                // Line breaks are taken one at a time, so two in a row leave an empty line. \"Go
                // now\" gives \"Go\", the two spaces and \"now\".
                if (nl) j = i + 1;
                else if (sp) while (j < s.size() && s[j] == ' ') ++j;
                else while (j < s.size() && s[j] != ' ' && s[j] != '\n') ++j;
                std::string_view piece = s.substr(i, j - i);
                float w = nl ? 0 : font->CalcTextSizeA(size, FLT_MAX, 0, piece.data(), piece.data() + piece.size()).x;
                tokens.push_back({piece, font, size, col, w, sp, nl});
                i = j;
            }
        }
        struct Line { size_t begin, end; float width, height; };
        std::vector<Line> lines;
        Line cur{0, 0, 0, 0};
        auto finish = [&](size_t end) {
            cur.end = end;
            // Trailing spaces do not count towards alignment.
            float w = cur.width;
            // When a word wraps, the space before it stays on the line just ended; counting it
            // would push centred and right-aligned text to the left.
            for (size_t t = end; t > cur.begin && tokens[t - 1].space; --t) w -= tokens[t - 1].width;
            cur.width = w;
            // A line without tokens still takes up the height of the label's size, so empty lines
            // keep their place.
            if (cur.height == 0) cur.height = layout.size * 1.17f;
            lines.push_back(cur);
        };
        for (size_t t = 0; t < tokens.size(); ++t) {
            const Token& tk = tokens[t];
            if (tk.newline) {
                // The line break itself belongs to neither line: the old one ends before it and
                // the next starts after it.
                finish(t);
                cur = {t + 1, t + 1, 0, 0};
                continue;
            }
            // Requiring some width already on the line lets a word wider than the rectangle stand
            // alone instead of leaving an empty line first. The half pixel absorbs rounding: in a
            // width of 200, a total of 200.4 still fits and 201 wraps.
            if (layout.wrap && !tk.space && cur.width > 0 && cur.width + tk.width > r.width + 0.5f) {
                finish(t);
                cur = {t, t, 0, 0};
            }
            if (cur.width == 0 && tk.space && t != cur.begin) {
                ++cur.begin;  // wrapped lines do not start with a space
                continue;
            }
            cur.width += tk.width;
            cur.height = std::max(cur.height, tk.size * 1.17f);
        }
        finish(tokens.size());

        float total = 0;
        for (auto& l : lines) total += l.height;
        int a = layout.alignment;
        // MiddleRight is 5, which gives row 1 and column 2.
        int row = a / 3, colAlign = a % 3;
        float top = r.y + r.height;  // screen y of the first line's top
        // For a rectangle at y = 100 and 200 high with 60 of text, the top is at 230 in the middle
        // row and at 160 in the lower one. Text taller than the rectangle runs over its edges.
        if (row == 1) top = r.y + r.height - (r.height - total) * 0.5f;
        if (row == 2) top = r.y + total;
        float y = static_cast<float>(height) - top;
        for (const auto& l : lines) {
            float x = r.x;
            if (colAlign == 1) x = r.x + (r.width - l.width) * 0.5f;
            if (colAlign == 2) x = r.x + r.width - l.width;
            for (size_t t = l.begin; t < l.end && t < tokens.size(); ++t) {
                const Token& tk = tokens[t];
                if (tk.newline) continue;
                // Runs of different sizes share the line's baseline.
                float dy = (l.height - tk.size * 1.17f) * 0.8f;
                if (!tk.space)
                    list->AddText(tk.font, tk.size, ImVec2(x, y + dy), tk.color, tk.text.data(), tk.text.data() + tk.text.size());
                // Spaces draw nothing but still move the pen.
                x += tk.width;
            }
            y += l.height;
        }
    }

    void BeginDissolve(const DissolveParams& p) override {
        if (!list) return;
        // The callback gets a pointer to this copy and reads it when the list is rendered, long
        // after the caller's params may be gone.
        dissolves.push_back(p);
        list->AddCallback(&detail::DissolveBeginCallback, &dissolves.back());
        // Callbacks split the command list; this forces a fresh command after the marker.
        list->AddDrawCmd();
    }
    void EndDissolve() override {
        if (!list) return;
        list->AddCallback(&detail::DissolveEndCallback, nullptr);
        list->AddDrawCmd();
    }
};

UiSystem::UiSystem(World& world) : m_world(world), m_impl(std::make_unique<Impl>()), m_layout(std::make_unique<Layout>()) {
    m_impl->world = &world;
    m_screen = &world.System<Screen>();
    world.System<RenderSystem>().AddOverlay(this);
    m_pointerListener = world.System<Screen>().AddPointerListener([this](const PointerEvent& e) { return HandlePointer(e); });
}

UiSystem::~UiSystem() {
    // Looked up with FindSystem and checked, because either system may already be gone when the
    // world is torn down.
    if (auto* rs = m_world.FindSystem<RenderSystem>()) rs->RemoveOverlay(this);
    if (auto* s = m_world.FindSystem<Screen>()) s->RemovePointerListener(m_pointerListener);
}

void UiSystem::Add(Canvas& c) {
    if (std::find(m_canvases.begin(), m_canvases.end(), &c) == m_canvases.end()) m_canvases.push_back(&c);
    m_layout->canvasesChanged = true;
}
void UiSystem::Remove(Canvas& c) {
    std::erase(m_canvases, &c);
    m_layout->canvasesChanged = true;
}

void UiSystem::AddLayer(UiLayer* layer) {
    // The layer is not owned: whoever adds it must remove it before destroying it. Null and
    // repeated pointers are ignored.
    if (layer && std::find(m_layers.begin(), m_layers.end(), layer) == m_layers.end()) m_layers.push_back(layer);
}
void UiSystem::RemoveLayer(UiLayer* layer) { std::erase(m_layers, layer); }

std::vector<Rect> UiSystem::LayerCoveredAreas() const {
    std::vector<Rect> out;
    if (m_layers.empty()) return out;
    const Screen& screen = Screen::Get(m_world);
    for (const UiLayer* l : m_layers) l->AddCoveredAreas(screen.width(), screen.height(), out);
    return out;
}

void UiSystem::OnComponentDestroyed(Component& c) {
    // Compares addresses only, so nothing is called on the component being destroyed.
    if (std::erase_if(m_canvases, [&](Canvas* x) { return static_cast<Component*>(x) == &c; })) m_layout->canvasesChanged = true;
}

// Brings the cached layout up to date and returns it. The reference is to shared state that a
// later call may rebuild, so code that runs widget handlers must not keep using its lists
// afterwards.
const UiSystem::Layout& UiSystem::CurrentLayout() const {
    Layout& l = *m_layout;
    size_t from = 0;
    const Layout::Staleness stale = l.Check(m_world, *m_screen, from);
    if (stale == Layout::Staleness::None) return l;
    // Stored for both kinds of refresh, otherwise the next Check would see the old size and lay
    // out again.
    l.screenWidth = m_screen->width();
    l.screenHeight = m_screen->height();
    if (stale == Layout::Staleness::Tree) {
        ++m_layoutWalks;
        l.Clear();
        l.hierarchyVersion = m_world.hierarchyVersion();
        l.canvasesChanged = false;
        for (Canvas* c : RootCanvases(m_canvases)) l.Gather(c->gameObject(), -1, c);
        l.valid = true;
        from = 0;
    } else {
        ++m_layoutPasses;
    }
    l.LayOut(from);
    return l;
}

std::vector<UiSystem::Item> UiSystem::CollectItems() const { return CurrentLayout().items; }

// Works the items out from scratch, past the cache, choosing graphics by the same tests as Gather.
std::vector<UiSystem::Item> UiSystem::WalkItems() const {
    std::vector<Item> items;
    Walk(
        m_canvases,
        [&](GameObject& go, const Rect& r, float k, float alpha, bool blocks) {
            for (const auto& c : go.components())
                if (auto* g = ComponentCast<Graphic>(c.get()); g && g->IsAlive() && g->enabled())
                    items.push_back({g, ToScreen(r, k), alpha, blocks});
            return true;
        },
        [](GameObject&) {});
    return items;
}

namespace {
Graphic* TopmostAt(const std::vector<UiSystem::Item>& items, const Vector2& p) {
    // Later items are drawn on top, so the search goes backwards. Graphics that are not raycast
    // targets, or whose groups do not block, let the point through to what lies beneath.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->graphic->raycastTarget && it->blocksRaycasts && it->screenRect.Contains(p)) return it->graphic;
    return nullptr;
}
}  // namespace

Graphic* UiSystem::HitTest(const Vector2& p) const { return TopmostAt(CurrentLayout().items, p); }

Selectable* UiSystem::SelectableAt(const Vector2& p) const {
    Graphic* g = HitTest(p);
    return g ? g->GetComponentInParent<Selectable>() : nullptr;
}

namespace {
// The touch-input layer's on-screen control reached from a hit graphic, if any, and the calls
// that drive it.
Component* ControlAt([[maybe_unused]] Graphic* hit) {
#if SKY_HAS_INPUT
    if (!hit || !CanvasGroup::AllowsInteraction(hit->gameObject())) return nullptr;
    // Climbs from the hit object to its ancestors and stops at the first control or widget. On a
    // single object a control is preferred over a Selectable, because it is tested first.
    for (const Transform* t = &hit->transform(); t; t = t->parent()) {
        GameObject& go = t->gameObject();
        if (auto* c = go.GetComponent<TouchJoystick>(); c && c->isActiveAndEnabled()) return c;
        if (auto* c = go.GetComponent<TouchButton>(); c && c->isActiveAndEnabled()) return c;
        if (auto* c = go.GetComponent<TouchPad>(); c && c->isActiveAndEnabled()) return c;
        if (go.GetComponent<Selectable>()) return nullptr;  // a widget nearer the hit wins
    }
#endif
    return nullptr;
}

// Screen pixels per canvas unit of the root canvas an object is drawn on (1 outside one).
float CanvasScaleOf(const GameObject& go) {
    const Canvas* root = nullptr;
    // The search does not stop at the first canvas, so the outermost one wins.
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (const Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
    float k = root ? root->scaleFactor() : 1.0f;
    // DriveControl divides by this, so zero or a negative scale is replaced by 1.
    return k > 0 ? k : 1.0f;
}

void DriveControl([[maybe_unused]] Component* c, [[maybe_unused]] PointerEvent::Kind kind,
                  [[maybe_unused]] const Vector2& p) {
#if SKY_HAS_INPUT
    using K = PointerEvent::Kind;
    if (auto* j = dynamic_cast<TouchJoystick*>(c)) {
        // Joysticks work in canvas units, so 300 pixels at a scale of 1.5 become 200. Touch pads
        // get raw pixels.
        Vector2 units = p / CanvasScaleOf(j->gameObject());
        if (kind == K::Down) j->OnPointerDown(units);
        else if (kind == K::Move) j->OnDrag(units);
        else j->OnPointerUp();
    } else if (auto* b = dynamic_cast<TouchButton*>(c)) {
        if (kind == K::Down) b->SetDownState();
        else if (kind == K::Up) b->SetUpState();
    } else if (auto* pad = dynamic_cast<TouchPad*>(c)) {
        if (kind == K::Down) pad->OnPointerDown(p);
        else if (kind == K::Move) pad->OnDrag(p);
        else pad->OnPointerUp();
    }
#endif
}
}  // namespace

bool UiSystem::HandlePointer(const PointerEvent& e) {
    // m_taker records who took this event and must not keep the answer of the one before.
    m_taker = {};
    // Layers sit above every canvas, so the topmost one answers first.
    for (UiLayer* layer : std::vector<UiLayer*>(m_layers.rbegin(), m_layers.rend()))
        if (layer->HandleLayerPointer(e)) {
            m_taker.layer = layer;
            return true;
        }
    auto took = [this](Component* c) {
        if (c) m_taker.object.Reset(&c->gameObject());
        return true;
    };
    // A held on-screen control keeps its pointer until release, wherever it moves.
    if (auto it = m_controls.find(e.pointerId); it != m_controls.end() && e.kind != PointerEvent::Kind::Down) {
        Component* c = it->second.Get();
        // The entry goes on release even when the control has been destroyed, so the pointer can
        // be used again.
        if (e.kind == PointerEvent::Kind::Up) m_controls.erase(it);
        if (c) m_world.Guard(c, "touch control", [&] { DriveControl(c, e.kind, e.position); });
        return took(c);
    }
    Graphic* hit = HitTest(e.position);
    if (e.kind == PointerEvent::Kind::Down)
        if (Component* c = ControlAt(hit)) {
            m_controls[e.pointerId].Reset(c);
            m_world.Guard(c, "touch control", [&] { DriveControl(c, e.kind, e.position); });
            return took(c);
        }
    Selectable* under = hit ? hit->GetComponentInParent<Selectable>() : nullptr;
    // A press that lands on a widget belongs to the widget even when it cannot respond now.
    auto tookHit = [&] { return hit ? took(under ? static_cast<Component*>(under) : hit) : false; };
    auto guard = [&](Selectable* s, const char* what, auto&& f) { m_world.Guard(s, what, f); };
    switch (e.kind) {
    case PointerEvent::Kind::Down:
        // A widget that cannot respond still takes the press but does not capture the pointer, so
        // it gets no drag or release later.
        if (under && under->IsInteractable()) {
            m_captured[e.pointerId].Reset(under);
            under->SetPressed(true);
            guard(under, "OnPointerDown", [&] { under->OnPointerDown(e.position); });
        }
        return tookHit();
    case PointerEvent::Kind::Move: {
        // Hover follows pointer -1 only; moves of other pointers leave it alone.
        if (e.pointerId == -1 && m_hovered.Get() != under) {
            if (Selectable* old = m_hovered.Get()) old->SetHovered(false);
            m_hovered.Reset(under);
            if (under) under->SetHovered(true);
        }
        auto it = m_captured.find(e.pointerId);
        if (it != m_captured.end())
            if (Selectable* s = it->second.Get()) {
                // The captured widget gets the drag even when the pointer has left it, which is
                // why the widget under the point is not used here.
                guard(s, "OnDrag", [&] { s->OnDrag(e.position); });
                return took(s);
            }
        return tookHit();
    }
    case PointerEvent::Kind::Up: {
        auto it = m_captured.find(e.pointerId);
        if (it == m_captured.end()) return tookHit();
        Selectable* s = it->second.Get();
        // The capture ends before the handler runs, so a handler that leads to further pointer
        // events finds no stale entry.
        m_captured.erase(it);
        // The widget was destroyed while held. The release is still taken, so it does not reach
        // the game as a loose event.
        if (!s) return true;
        s->SetPressed(false);
        bool inside = under == s;
        // Noted before OnPointerUp, since the handler may destroy the widget.
        took(s);
        guard(s, "OnPointerUp", [&] { s->OnPointerUp(e.position, inside); });
        return true;
    }
    }
    return false;
}

void UiSystem::LateStep() {
#if SKY_HAS_INPUT
    // Knobs first: one that moves changes the layout, which is then worked out again.
    const Layout* current = &CurrentLayout();
    bool knobMoved = false;
    for (TouchJoystick* j : current->joysticks)
        if (GameObject* knob = j->knob.Get())
            if (auto* rt = knob->GetComponent<RectTransform>()) {
                const Vector2 place = j->value() * j->movementRange;
                // Writing only on a difference means the second layout call is made just when a
                // knob has moved.
                if (rt->anchoredPosition != place) {
                    rt->anchoredPosition = place;
                    knobMoved = true;
                }
            }
    if (knobMoved) current = &CurrentLayout();
    const Layout& layout = *current;
    const std::vector<Item>& items = layout.items;
    auto selectableAt = [&](Vector2 p) {
        Graphic* g = TopmostAt(items, p);
        return g ? g->GetComponentInParent<Selectable>() : nullptr;
    };
    // The mouse may be captured for play while a look pad is on screen and nothing (a panel,
    // a menu) covers it.
    bool lookReachable = false;
    // A pad counts as reachable when a hit at its centre leads back to that same pad, so a panel
    // over the centre is enough to rule it out.
    for (const auto& [pad, rect] : layout.pads)
        lookReachable = lookReachable || ControlAt(TopmostAt(items, {rect.x + rect.width / 2, rect.y + rect.height / 2})) == pad;
    auto& input = m_world.System<InputSystem>();
    if (input.pointerCaptureAllowed() != lookReachable) input.SetPointerCaptureAllowed(lookReachable);

    // Hotkeys: decided on the screen as it was at the press, so the pause button's Escape does
    // not also reach the resume button of the panel it opens.
    std::vector<Ref<Button>> press;
    std::vector<int> keysTaken;
    // Goes from the topmost button down, so of two reachable buttons with one key the upper one
    // takes it.
    for (auto it = layout.buttons.rbegin(); it != layout.buttons.rend(); ++it) {
        Button* b = it->first;
        if (b->hotkey == 0) continue;
        auto key = KeyCodeFromInt(b->hotkey);
        if (!key || !input.GetKeyDown(*key) || std::find(keysTaken.begin(), keysTaken.end(), b->hotkey) != keysTaken.end()) continue;
        const Rect& r = it->second;
        // A button that is covered at its centre or cannot respond is passed over without claiming
        // the key, leaving it for one further down.
        if (selectableAt({r.x + r.width / 2, r.y + r.height / 2}) != b || !b->IsInteractable()) continue;
        keysTaken.push_back(b->hotkey);
        press.emplace_back(b);
    }
    // Pressed only after the choice is complete, because a press can change the screen and the
    // layout. The references let a button destroyed by an earlier press be skipped.
    for (const Ref<Button>& b : press)
        if (Button* button = b.Get()) m_world.Guard(button, "hotkey", [&] { button->Press(); });
#endif
}

void UiSystem::DrawOverlay(RenderBackend& backend, int width, int height) {
    Impl& im = *m_impl;
    im.EnsureContext();
    im.backend = &backend;
    // Without a GPU no renderer is made, yet the draw lists are still built and counted below.
    if (backend.gpu() && !im.gl && !im.glFailed) {
        std::string error;
        im.gl = detail::ImGuiGlRenderer::Create(error);
        if (im.gl) im.gl->UploadFonts();
        else {
            im.glFailed = true;
            m_world.console().Error("UI renderer unavailable: " + error);
        }
    }
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(std::max(1, width)), static_cast<float>(std::max(1, height)));
    // ImGui requires a time step above zero.
    io.DeltaTime = std::max(1e-4f, m_world.time.unscaledDeltaTime);
    im.width = width;
    im.height = height;
    // The previous frame's lists, which pointed at these, have been rendered by now.
    im.dissolves.clear();
    ImGui::NewFrame();
    im.list = ImGui::GetBackgroundDrawList();
    std::vector<UiEffect*> effects;
    std::vector<size_t> effectMarks;
    Walk(
        m_canvases,
        [&](GameObject& go, const Rect& r, float k, float alpha, bool) {
            im.k = k;
            // Remembers how many effects were open before this object. Its leave call ends those
            // above the mark: with 2 open and 1 begun here, the stack returns from 3 to 2.
            effectMarks.push_back(effects.size());
            for (const auto& c : go.components())
                if (auto* fx = ComponentCast<UiEffect>(c.get()); fx && fx->IsAlive() && fx->enabled()) {
                    m_world.Guard(fx, "BeginEffect", [&] { fx->BeginEffect(im); });
                    effects.push_back(fx);
                }
            Rect sr = ToScreen(r, k);
            for (const auto& c : go.components())
                if (auto* g = ComponentCast<Graphic>(c.get()); g && g->IsAlive() && g->enabled())
                    m_world.Guard(g, "Draw", [&] { g->Draw(im, sr, alpha); });
            return true;
        },
        [&](GameObject&) {
            size_t mark = effectMarks.back();
            effectMarks.pop_back();
            // Effects end in the reverse of the order they began, so nested ones close from the
            // inside out.
            while (effects.size() > mark) {
                UiEffect* fx = effects.back();
                effects.pop_back();
                m_world.Guard(fx, "EndEffect", [&] { fx->EndEffect(im); });
            }
        });
    im.k = 1;
    for (UiLayer* layer : std::vector<UiLayer*>(m_layers)) layer->DrawLayer(im);
    ImGui::Render();
    const ImDrawData* data = ImGui::GetDrawData();
    int commands = 0;
    for (int n = 0; data && n < data->CmdListsCount; ++n)
        for (const ImDrawCmd& cmd : data->CmdLists[n]->CmdBuffer)
            if (!cmd.UserCallback && cmd.ElemCount > 0) ++commands;
    m_lastDrawCommands = commands;
    if (im.gl) im.gl->Render(data, width, height);
    im.list = nullptr;
}

int UiSystem::lastDrawCommands() {
    // Flushing first lets pending rendering update the count before it is read.
    if (auto* rs = m_world.FindSystem<RenderSystem>()) rs->Flush();
    return m_lastDrawCommands;
}

void UiSystem::ReleaseBackendResources() {
    // With gl empty and glFailed cleared, the next DrawOverlay on a GPU backend creates a new
    // renderer and uploads the fonts to it.
    if (!m_impl->gl) return;
    // The atlas stays in memory; only its GPU copy goes with the old backend.
    m_impl->gl.reset();
    m_impl->glFailed = false;
}

}  // namespace sky
