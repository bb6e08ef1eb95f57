/*
 * Checks the consent, notification and reachability sandboxes, first by calling them directly and
 * then through the JSON requests of the control console. Direct tests script a sandbox's behaviour
 * and then use it as a game would. The ConsoleRequests tests send one line of JSON at a time and
 * compare the reply with the state of the service behind it. Services answer inline on the calling
 * thread unless a test switches one to the worker.
 */
#include "SdkFixture.h"

#include "platform/control/ControlConsole.h"
#include "platform/reflect/Registry.h"
#include "platform/sdk/SdkModule.h"
#include "platform/sdk/sandbox/AnalyticsSandbox.h"
#include "platform/sdk/sandbox/ConsentSandbox.h"
#include "platform/sdk/sandbox/DeviceSandboxes.h"

#include <atomic>
#include <thread>

namespace sky::sdk::test {
namespace {

TEST(ConsentSandbox, FormOnFirstRunOnlyAndStatusKeptAcrossRuns) {
    TempDir dir("consent");
    // One call is one start of the program on the same settings file. It returns whether a form
    // was left waiting for an answer, and whether ads may be requested at the end.
    auto run = [&](const char* answer) {
        ServicesWorld w(dir.File("settings.db"));
        auto* c = w.services->consentSandbox();
        c->SetBehaviour({answer, true, "", ""});
        bool closed = false;
        c->Update({true}, [&](std::optional<FormError> e) {
            EXPECT_FALSE(e);
            c->LoadAndShowConsentFormIfRequired([&](std::optional<FormError>) { closed = true; });
        });
        // With inline answers both callbacks have had their chance to run here: "dismiss" has
        // already closed the form, while "wait" leaves it open until AnswerForm is called.
        bool pending = c->formPending();
        if (pending) c->AnswerForm("accept");
        w.world->Step(1);  // the stored status is written on the main thread
        EXPECT_TRUE(closed);
        EXPECT_TRUE(c->lastParameters()->tagForUnderAgeOfConsent);
        return std::make_pair(pending, c->CanRequestAds());
    };
    EXPECT_EQ(run("dismiss"), std::make_pair(false, false));  // dismissed: still required
    // The dismissed run stored no consent, so the form comes up again and is accepted. The third
    // run is scripted to wait as well, but the stored consent means no form opens and the callback
    // still reports it closed.
    EXPECT_EQ(run("wait"), std::make_pair(true, true));
    EXPECT_EQ(run("wait"), std::make_pair(false, true));      // consent was kept
}

TEST(ConsentSandbox, NoticesArriveOnTheServiceThread) {
    ServicesWorld w;
    auto* c = w.services->consentSandbox();
    // Overrides the inline answers that ServicesWorld sets as the default.
    c->SetThreading(Threading::Worker);
    std::atomic<bool> done{false};
    // A plain variable is enough: it is written before done is stored and read only after done has
    // been seen true, which orders the two threads.
    std::thread::id noticeThread;
    c->Update({}, [&](std::optional<FormError>) {
        noticeThread = std::this_thread::get_id();
        done.store(true);
    });
    // Lets the worker finish its queue, so the notice has arrived before it is checked.
    w.services->worker().Drain();
    ASSERT_TRUE(done.load());
    EXPECT_NE(noticeThread, std::this_thread::get_id());
}

TEST(NotificationsSandbox, RefusesUnknownChannelsAndBadIntervals) {
    ServicesWorld w;
    auto* n = w.services->notificationsSandbox();
    Notification note{"Skyline", "Come back", w.clock->Now(), std::chrono::seconds(3600)};
    EXPECT_THROW(n->SendNotification(note, "nope", 1), ServiceError);
    n->RegisterChannel({"c", "C", "d", 3});
    // The channel exists now, so the zero interval is the only thing left to refuse.
    note.repeatInterval = std::chrono::seconds(0);
    EXPECT_THROW(n->SendNotification(note, "c", 1), ServiceError);
    note.repeatInterval = std::nullopt;
    n->SendNotification(note, "c", 7);
    // Sending again with the same 7 replaces the first notification, so one stays scheduled and
    // not two.
    n->SendNotification(note, "c", 7);
    EXPECT_EQ(n->Scheduled().size(), 1u);
}

TEST(ReachabilitySandbox, ConsoleBeatsSettingBeatsInterfaces) {
    ServicesWorld w;
    auto* r = w.services->reachabilitySandbox();
    // The part about the setting is left out when this variable is present, so the result does not
    // hang on the environment the tests run in.
    if (!std::getenv("SKYLINE_NETWORK")) {
        w.world->settings().SetString("sandbox.network", "down");
        EXPECT_EQ(r->Current(), NetworkReachability::NotReachable);
        EXPECT_EQ(r->source(), "setting");
    }
    // Where the setting was written it still says "down", so a reachable answer shows that the
    // console's override wins.
    r->SetOverride(true);
    EXPECT_NE(r->Current(), NetworkReachability::NotReachable);
    EXPECT_EQ(r->source(), "console");
}

// The console is built on the world inside w. Members are destroyed in reverse order, so w has to
// stay declared before console.
class ConsoleRequests : public ::testing::Test {
protected:
    ConsoleRequests() {
        RegisterSdkModule(Registry::Get());
        console = std::make_unique<ControlConsole>(*w.world);
    }
    // A refused request also comes back as JSON, with "ok" false, so tests check that field and
    // expect no exception.
    nlohmann::json Ask(const std::string& line) { return nlohmann::json::parse(console->HandleLine(line)); }
    ServicesWorld w;
    std::unique_ptr<ControlConsole> console;
};

TEST_F(ConsoleRequests, EventsAreReadableAndFilterable) {
    auto* a = w.services->analyticsSandbox();
    a->LogEvent("SDKInfo", "Version", std::string_view("Vantoras_1_5"));
    a->LogEvent("Other");
    auto all = Ask(R"({"op": "events"})");
    ASSERT_TRUE(all["ok"].get<bool>()) << all.dump();
    EXPECT_EQ(all["count"], 2);
    auto one = Ask(R"({"op": "events", "name": "SDKInfo"})");
    ASSERT_EQ(one["events"].size(), 1u);
    EXPECT_EQ(one["events"][0]["params"]["Version"], "Vantoras_1_5");
    // A limit of 0 is refused, not answered with an empty list.
    EXPECT_FALSE(Ask(R"({"op": "events", "limit": 0})")["ok"].get<bool>());
}

TEST_F(ConsoleRequests, SandboxSteersServicesAndRefusesBadRequestsWhole) {
    auto net = Ask(R"({"op": "sandbox", "service": "network", "state": "down"})");
    ASSERT_TRUE(net["ok"].get<bool>()) << net.dump();
    EXPECT_FALSE(net["reachable"].get<bool>());
    EXPECT_EQ(w.services->reachability()->Current(), NetworkReachability::NotReachable);

    // The bad "fetch" value refuses the request, so the valid "publish" beside it is not applied.
    auto bad = Ask(R"({"op": "sandbox", "service": "remoteconfig", "publish": {"k": 1}, "fetch": "sometimes"})");
    EXPECT_FALSE(bad["ok"].get<bool>());
    EXPECT_TRUE(bad.contains("error"));
    // A request that names only the service changes nothing and reports the current state, which
    // makes it a way to read the settings back.
    auto rc = Ask(R"({"op": "sandbox", "service": "remoteconfig"})");
    EXPECT_EQ(rc["fetch"], "ok");

    EXPECT_TRUE(Ask(R"({"op": "sandbox", "service": "firebase", "dependencyStatus": "UnavailableOther"})")["ok"].get<bool>());
    EXPECT_FALSE(Ask(R"({"op": "sandbox", "service": "firebase", "dependencyStatus": "Sometimes"})")["ok"].get<bool>());
    // No form was opened in this world, so there is nothing to accept. The two requests after it
    // fail on an unknown service and an unknown field.
    EXPECT_FALSE(Ask(R"({"op": "sandbox", "service": "consent", "respond": "accept"})")["ok"].get<bool>());
    EXPECT_FALSE(Ask(R"({"op": "sandbox", "service": "toaster"})")["ok"].get<bool>());
    EXPECT_FALSE(Ask(R"({"op": "sandbox", "service": "update", "colour": 1})")["ok"].get<bool>());
    auto up = Ask(R"({"op": "sandbox", "service": "update", "available": true, "stalenessDays": 4, "priority": 2})");
    EXPECT_TRUE(up["available"].get<bool>());
}

}  // namespace
}  // namespace sky::sdk::test
