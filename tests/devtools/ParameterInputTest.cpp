#include "tests/devtools/DialogTestSupport.h"

#include "core/Matrix3.h"
#include "devtools/OrientationControl.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::gui;

namespace
{
class ParameterInputTest : public InputDialogFixture
{
};

bool SameRotation(const Quaternion& a, const Quaternion& b, float tolerance = 1e-4f)
{
    // q and -q turn alike.
    const float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    return std::fabs(std::fabs(dot) - 1.0f) < tolerance;
}
}

TEST(ParameterText, NumbersReadAndShowAsTheFieldsDo)
{
    struct ReadCase
    {
        const char* text;
        float expected;
    };
    const ReadCase reads[] = {{"1,5", 1.5f}, {"2.25xyz", 2.25f}, {"  -3", -3.0f}, {"abc", 7.0f}, {"", 7.0f}};
    for (const ReadCase& c : reads)
    {
        float value = 7.0f;
        ParameterText::ReadFloat(c.text, value);
        EXPECT_FLOAT_EQ(value, c.expected) << c.text;
    }
    // Only the first 48 characters count.
    float value = 7.0f;
    EXPECT_FALSE(ParameterText::ReadFloat(std::string(48, ' ') + "5", value));

    struct WriteCase
    {
        float value;
        const char* format;
        const char* expected;
    };
    const WriteCase writes[] = {{100.0f, "%f", "100"}, {0.25f, "%f", "0.25"}, {1.5f, "%f", "1.5"},
                                {2.0f, "%f", "2"},     {0.0f, "%f", "0"},     {100.0f, "%.0f", "100"},
                                {-0.5f, "%.3f", "-0.5"},
                                // The exponent keeps its zeros, so the text reads back as the value.
                                {1.5e10f, "%e", "1.5e+10"}, {2e-5f, "%e", "2e-05"},
                                {1.5e20f, "%g", "1.5e+20"}, {100.0f, "%g", "100"}};
    for (const WriteCase& c : writes)
    {
        const std::string text = ParameterText::WriteFloat(c.value, c.format);
        EXPECT_EQ(text, c.expected) << c.value << " " << c.format;
        float back = 0.0f;
        ASSERT_TRUE(ParameterText::ReadFloat(text, back)) << text;
        EXPECT_NEAR(back, c.value, std::fabs(c.value) * 1e-5f) << text;
    }
}

TEST_F(ParameterInputTest, FloatAndIntFieldsSitInTheirRowsAndReadTheirText)
{
    float f = 1.5f;
    int i = 42;
    m_dialog->AddFloat("speed", &f, "%f");
    m_dialog->AddInt("count", &i, "%d");
    const auto& widgets = m_dialog->Widgets();
    ASSERT_EQ(widgets.size(), 2u);
    const auto& floatControls = widgets[0]->Controls();
    ASSERT_EQ(floatControls.size(), 2u);
    EXPECT_EQ(floatControls[0]->Id(), 20000);
    EXPECT_EQ(floatControls[0]->Text(), "speed");
    EXPECT_EQ(floatControls[0]->GetRect(), (Rect{20, 5, 190, 21}));
    EXPECT_EQ(floatControls[1]->GetRect(), (Rect{200, 5, 260, 21}));
    EXPECT_EQ(widgets[1]->Controls()[1]->GetRect(), (Rect{200, 25, 260, 41}));
    EXPECT_EQ(Edit(20001).Text(), "1.5");
    EXPECT_EQ(Edit(20003).Text(), "42");

    Edit(20001).SetText("1,5e1");
    Edit(20003).SetText("1,5");
    m_dialog->Apply();
    EXPECT_FLOAT_EQ(f, 15.0f);
    EXPECT_EQ(i, 1);
    // Apply shows the values again as the rules print them.
    EXPECT_EQ(Edit(20001).Text(), "15");

    Edit(20001).SetText("x");
    Edit(20003).SetText("");
    m_dialog->Apply();
    EXPECT_FLOAT_EQ(f, 15.0f);
    EXPECT_EQ(i, 1);
}

TEST_F(ParameterInputTest, TextTypedIntoTheFieldReachesTheValueOnApply)
{
    float f = 0.0f;
    m_dialog->AddFloat("speed", &f, "%f");
    Frames();
    TypeInto(Edit(20001), "2,75");
    EXPECT_FLOAT_EQ(f, 0.0f);  // nothing until applied
    ClickControl(*m_dialog->FindControl(CInputDialog::kApplyId));
    EXPECT_FLOAT_EQ(f, 2.75f);
}

TEST_F(ParameterInputTest, ABadFormatFallsBackToThePlainOne)
{
    float f = 0.5f;
    int i = 3;
    m_dialog->AddFloat("a", &f, "%s");
    m_dialog->AddInt("b", &i, "%d %d");
    EXPECT_EQ(Edit(20001).Text(), "0.5");
    EXPECT_EQ(Edit(20003).Text(), "3");
}

TEST_F(ParameterInputTest, ColourWidgetShowsAlphaOnlyWhenTheColourHasIt)
{
    Color plain(0.5f, 0.25f, 1.0f);
    Color clear(0.1f, 0.2f, 0.3f, 0.75f);
    m_dialog->AddColor("plain", &plain);
    m_dialog->AddColor("clear", &clear);
    const auto& widgets = m_dialog->Widgets();
    ASSERT_EQ(widgets[0]->Controls().size(), 5u);
    ASSERT_EQ(widgets[1]->Controls().size(), 7u);
    EXPECT_EQ(widgets[0]->Controls()[0]->GetRect().Height(), 50);
    EXPECT_EQ(widgets[1]->Controls()[0]->GetRect().Height(), 70);
    EXPECT_EQ(widgets[1]->Controls()[5]->Text(), "Alpha");
    // The widget without alpha is 20 pixels shorter: the next one starts 60 down.
    EXPECT_EQ(widgets[1]->Controls()[0]->GetRect().top, 5 + 60);
    EXPECT_EQ(Edit(20001).Text(), "0.5");
    EXPECT_EQ(Edit(20002).Text(), "0.25");
    EXPECT_EQ(Edit(20003).Text(), "1");
    auto* alpha = dynamic_cast<Slider*>(widgets[1]->Controls()[6]);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetPos(), 750000);

    Edit(20001).SetText("0,75");
    alpha->SetPos(250000);
    m_dialog->Apply();
    EXPECT_FLOAT_EQ(plain.r, 0.75f);
    EXPECT_FALSE(plain.HasAlpha());
    EXPECT_FLOAT_EQ(clear.a, 0.25f);
}

TEST_F(ParameterInputTest, VectorAndFilenameAndButtonWidgets)
{
    Vector3 v(1.0f, 2.5f, -3.0f);
    std::string file = "data\\a.dff";
    m_dialog->AddVector("pos", &v);
    m_dialog->AddFilename("file", &file, "All|*.*||");
    m_dialog->AddObjectButton("child", "Settings", nullptr, "child");
    const auto& widgets = m_dialog->Widgets();
    ASSERT_EQ(widgets[0]->Controls().size(), 5u);
    EXPECT_FALSE(widgets[0]->Controls()[4]->IsEnabled());  // the vector's ">" does nothing
    EXPECT_EQ(Edit(20002).Text(), "2.5");
    EXPECT_EQ(widgets[1]->Controls()[1]->Text(), "data\\a.dff");
    EXPECT_EQ(widgets[2]->Controls()[1]->Text(), "Settings");

    Edit(20003).SetText("4");
    widgets[1]->Controls()[1]->SetText(std::string(1200, 'x'));
    m_dialog->Apply();
    EXPECT_FLOAT_EQ(v.z, 4.0f);
    EXPECT_EQ(file.size(), 998u);
}

TEST_F(ParameterInputTest, ComboAndSliders)
{
    int choice = 1;
    int level = 7;
    float mix = 0.5f;
    float flat = 3.0f;
    m_dialog->AddComboBox("quality", &choice, {"Low", "Med", "High"});
    m_dialog->AddIntSlider("level", &level, 0, 10);
    m_dialog->AddFloatSlider("mix", &mix, -1.0f, 1.0f);
    m_dialog->AddFloatSlider("flat", &flat, 2.0f, 2.0f);  // an empty range must not divide by zero
    const auto& widgets = m_dialog->Widgets();
    auto* combo = dynamic_cast<ComboBox*>(widgets[0]->Controls()[1]);
    auto* levelSlider = dynamic_cast<Slider*>(widgets[1]->Controls()[1]);
    auto* mixSlider = dynamic_cast<Slider*>(widgets[2]->Controls()[1]);
    ASSERT_TRUE(combo && levelSlider && mixSlider);
    EXPECT_EQ(combo->GetCount(), 3);
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(levelSlider->GetPos(), 7);
    EXPECT_TRUE(levelSlider->HasTicks());
    EXPECT_EQ(mixSlider->GetPos(), 750000);

    combo->SetCurSel(-1);
    levelSlider->SetPos(3);
    mixSlider->SetPos(250000);
    m_dialog->Apply();
    EXPECT_EQ(choice, -1);
    EXPECT_EQ(level, 3);
    EXPECT_FLOAT_EQ(mix, -0.5f);
    EXPECT_FLOAT_EQ(flat, 2.0f);
}

TEST_F(ParameterInputTest, SlidersHoldValuesOutsideTheirRangeAtTheNearerEnd)
{
    // Values far beyond the range, and one that is not a number: each slider
    // stands at an end, and applying gives the end's value.
    struct Case
    {
        float value;
        int position;
        float applied;
    };
    const Case cases[] = {{5000.0f, 1000000, 1.0f}, {-5000.0f, 0, 0.0f}, {NAN, 0, 0.0f}};
    constexpr size_t kCases = std::size(cases);
    float mix[kCases];
    Color colour[kCases];
    for (size_t i = 0; i < kCases; ++i)
    {
        mix[i] = cases[i].value;
        colour[i].SetRGBA(0.5f, 0.5f, 0.5f, cases[i].value);
        m_dialog->AddFloatSlider("mix", &mix[i], 0.0f, 1.0f);
        m_dialog->AddColor("colour", &colour[i]);
    }
    const auto& widgets = m_dialog->Widgets();
    for (size_t i = 0; i < kCases; ++i)
    {
        auto* mixSlider = dynamic_cast<Slider*>(widgets[2 * i]->Controls()[1]);
        auto* alphaSlider = dynamic_cast<Slider*>(widgets[2 * i + 1]->Controls()[6]);
        ASSERT_TRUE(mixSlider && alphaSlider);
        EXPECT_EQ(mixSlider->GetPos(), cases[i].position) << cases[i].value;
        EXPECT_EQ(alphaSlider->GetPos(), cases[i].position) << cases[i].value;
    }
    m_dialog->Apply();
    for (size_t i = 0; i < kCases; ++i)
    {
        EXPECT_FLOAT_EQ(mix[i], cases[i].applied) << cases[i].value;
        EXPECT_FLOAT_EQ(colour[i].a, cases[i].applied) << cases[i].value;
    }
}

TEST_F(ParameterInputTest, QuaternionAnglesDecideTheValue)
{
    Quaternion q;
    m_dialog->AddQuaternion("turn", &q);
    const auto& controls = m_dialog->Widgets()[0]->Controls();
    ASSERT_EQ(controls.size(), 6u);
    EXPECT_EQ(controls[1]->Text(), "0");
    EXPECT_EQ(controls[2]->Text(), "0");
    EXPECT_EQ(controls[3]->Text(), "0");
    EXPECT_EQ(controls[5]->GetRect(), (Rect{30, 25, 110, 105}));

    controls[1]->SetText("90");
    m_dialog->Apply();
    EXPECT_TRUE(SameRotation(q, QuaternionFromAxisAngle(1.5707963f, Vector3(0, 1, 0))));
    float shown = 0.0f;
    ASSERT_TRUE(ParameterText::ReadFloat(controls[1]->Text(), shown));
    EXPECT_NEAR(shown, 90.0f, 1e-3f);
    auto* preview = dynamic_cast<OrientationControl*>(controls[5]);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(SameRotation(preview->GetOrientation(), q));

    // An angle that does not read leaves the preview's orientation.
    controls[2]->SetText("?");
    preview->SetOrientation(Quaternion());
    m_dialog->Apply();
    EXPECT_TRUE(SameRotation(q, Quaternion()));
}
