#include "VantoraFixture.h"

#include "monetisation/prompts/Dialogs.h"
#include "monetisation/prompts/GooglePlayReviewManager.h"

namespace vantora::test {
namespace {

class Templates : public VantoraTest {};

TEST_F(Templates, TheLibraryObjectLoadsWiredAndSurvivesSceneLoads) {
    sky::GameObject* go = world->Instantiate(sky::Template{"templates/vantora/Vantora.json"});
    ASSERT_NE(go, nullptr) << world->console().Lines().back().text;
    Vantora* v = go->GetComponent<Vantora>();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->NoInternetDialog);
    EXPECT_NE(v->NoInternetDialog->GetComponent<NoInternetDialog>(), nullptr);
    ASSERT_TRUE(v->RateUsDialog);
    auto managers = v->RateUsDialog->GetComponentsInChildren<RateUSManager>(true);
    ASSERT_EQ(managers.size(), 2u);
    EXPECT_EQ(managers[0]->filledStars.size(), 5u);
    EXPECT_EQ(&go->scene(), &world->scenes().persistentScene());
    EXPECT_EQ(Vantora::Instance(), v);
}

}  // namespace
}  // namespace vantora::test
