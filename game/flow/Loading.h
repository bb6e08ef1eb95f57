#pragma once
// The one loading screen of the application: every scene change goes through Laod, which
// shows the panel, loads the scene in single mode, shows honest progress and hides the panel
// once the new scene has had time to start behind it. All its waits are real time, so a
// results screen's held time scale (0.0001) does not slow it down. The object survives scene
// loads (every copy marks itself so; the first one claims the instance slot).
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Singleton.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <memory>
#include <string>

namespace skyline {

class Loading : public sky::Component {
public:
    // The loading object of the loaded scenes, or nullptr.
    static Loading* Instance();

    // Progress x 10 as plain decimal text ("4.5", "9").
    sky::Ref<sky::Text> ProgressText;
    // Progress x 10; the scene sets its range.
    sky::Ref<sky::Slider> ProgressSlider;
    // Plays "Loading_In" and "Loading_Out".
    sky::Ref<sky::Animator> Animator;
    // The full-screen panel; its dissolve effect factor is set to 1 before it shows.
    sky::Ref<sky::GameObject> LoadingPanel;

    // The loading sequence (1 s in, load, 3 s settle, 1 s out: at least 5 s of real time).
    // Run it on this component so it outlives the scene that asked for it.
    sky::Routine Laod(std::string SceneName);
    // Starts Laod(SceneName) on this loading object.
    void LoadScene(std::string SceneName);

    // The load currently (or last) started by Laod; empty before the first.
    const std::shared_ptr<sky::AsyncOperation>& currentLoad() const { return m_load; }

    void Awake() override;
    static void Reflect(sky::TypeBuilder<Loading>& t);

private:
    void SetDissolveFactor(float factor);
    std::shared_ptr<sky::AsyncOperation> m_load;
    static inline sky::SceneSingleton<Loading> instance;
};

}  // namespace skyline
