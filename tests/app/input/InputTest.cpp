#include "InputTestSupport.h"

#include "app/input/ForceFeedback.h"
#include "app/input/Input.h"
#include "app/input/InputMapper.h"

namespace
{
// Answers action 3 with 1 when asked in pressed mode (player -1001) and 0.5
// otherwise, so the tests see which mode each query used.
class HandheldMapper : public InputMapper
{
public:
    bool StartMapping(const char*) override { return false; }
    bool StopMapping(const char*) override { return false; }
    float GetValue(int action, int player) override
    {
        if (action != 3)
            return kActionNotServed;
        return player < -1000 ? 1.0f : m_held;
    }
    void Update(float) override {}
    bool AnyActive() override { return false; }
    char GetTypedChar() override { return 'h'; }

    float m_held = 0.5f;
};

InputMapper* CreateHandheldMapper()
{
    return new HandheldMapper();
}

class HandheldInputTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        Input::DestroyInstance();
    }
    void TearDown() override
    {
        // Unregister while the Input instance that registered the mapper still exists; the next
        // line destroys it.
        Input::Instance()->UnregisterMapper();
        Input::DestroyInstance();
        Input::SetHandheldMapperCreator(nullptr);
        InputTest::TearDown();
    }
};

TEST_F(HandheldInputTest, QueriesGoThroughTheController)
{
    Input::SetHandheldMapperCreator(&CreateHandheldMapper);
    Input::Instance()->RegisterMapper();
    // The cast holds because the creator set above builds nothing but HandheldMapper.
    auto* mapper = static_cast<HandheldMapper*>(Input::Instance()->GetHandheldMapper());
    ASSERT_NE(mapper, nullptr);

    EXPECT_EQ(Input::GetValue(3), 0.5f);
    EXPECT_TRUE(Input::WasPressed(3));
    EXPECT_TRUE(Input::IsDown(3));
    EXPECT_FALSE(Input::IsUp(3));
    EXPECT_EQ(Input::GetTypedChar(), 'h');
    // Only the held answer drops to 0; a pressed-mode query would still get 1.
    mapper->m_held = 0.0f;
    EXPECT_FALSE(Input::IsDown(3));
    EXPECT_TRUE(Input::IsUp(3));
    EXPECT_FALSE(Input::WasPressed(4));

    Input::Instance()->UnregisterMapper();
    EXPECT_TRUE(Input::WasPressed(3) == false);
}

TEST_F(HandheldInputTest, WithoutAHandheldMapperNothingIsRegistered)
{
    // The warning count is a running total, so only the difference counts.
    const int before = Warnings();
    Input::Instance()->RegisterMapper();
    EXPECT_EQ(Input::Instance()->GetHandheldMapper(), nullptr);
    EXPECT_EQ(Warnings(), before + 1);
    EXPECT_EQ(Input::GetValue(3), 0.0f);
}

TEST(ForceFeedbackTest, ActiveSwitchIsRemembered)
{
    ForceFeedback* feedback = ForceFeedback::Instance();
    EXPECT_TRUE(feedback->IsActive());
    feedback->SetActive(false);
    EXPECT_FALSE(feedback->IsActive());
    feedback->SetActive(true);
    EXPECT_TRUE(feedback->IsActive());
    EXPECT_FALSE(feedback->IsPlayerEnabled(0));
    feedback->SetPlayerEnabled(1, true);
    EXPECT_TRUE(feedback->IsPlayerEnabled(1));
    // Player 5 is out of range: the call is ignored and the query stays false.
    feedback->SetPlayerEnabled(5, true);
    EXPECT_FALSE(feedback->IsPlayerEnabled(5));
}
}
