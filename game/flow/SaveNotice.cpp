#include "game/flow/SaveNotice.h"

#include "game/flow/detail/FlowSupport.h"
#include "platform/core/World.h"

namespace skyline {

namespace {
constexpr const char* kTemplate = "templates/flow/SaveNotice.json";
// Asking the settings is cheap, but once every few frames is plenty for a notice.
constexpr float kCheckEvery = 0.25f;
}  // namespace

void SaveNotice::Update() {
    if (world().time.unscaledTime < m_nextCheck) return;
    m_nextCheck = world().time.unscaledTime + kCheckEvery;
    std::string problem = world().settings().saveProblem();
    if (problem == m_shown) return;
    m_shown = problem;
    if (Message) Message->text = "Progress cannot be saved: " + problem;
    if (Panel) Panel->SetActive(!problem.empty());
}

namespace {

// Places the notice the first time a problem shows, so a world whose progress is saved never
// carries the object at all.
class SaveNoticeWatch : public sky::Subsystem {
public:
    explicit SaveNoticeWatch(sky::World& world) : m_world(world) {}
    void LateStep() override {
        if (m_placed || m_world.time.unscaledTime < m_nextCheck) return;
        m_nextCheck = m_world.time.unscaledTime + kCheckEvery;
        if (m_world.settings().saveProblem().empty() || m_world.scenes().scenes().empty()) return;
        m_placed = true;
        detail::PlaceSurvivingTemplate(m_world, kTemplate);
    }

private:
    sky::World& m_world;
    bool m_placed = false;
    double m_nextCheck = 0;
};

}  // namespace

void SaveNotice::InstallIn(sky::World& world) { world.System<SaveNoticeWatch>(); }

void SaveNotice::Reflect(sky::TypeBuilder<SaveNotice>& t) {
    t.Field("Panel", &SaveNotice::Panel).Field("Message", &SaveNotice::Message);
}

}  // namespace skyline
