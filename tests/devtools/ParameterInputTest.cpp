/*
 * Checks how parameter values turn into dialog text and back. A test hands the dialog pointers to
 * its own variables, and the dialog shows them in controls whose ids count up from 20000 in the
 * order they were added, labels included. The test then changes the controls, and Apply carries
 * their contents into the variables and shows the result again. Because ids and widget indices
 * follow the order of the Add calls, adding or moving one shifts the numbers used below it.
 */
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

// For unit quaternions the dot product is the cosine of half the angle between the two rotations,
// so its size is 1 when they agree. Both arguments need unit length. The default tolerance is
// coarse: 1e-4 lets through rotations up to about 1.6 degrees apart, so finer differences need a
// check on the angles themselves.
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
    // A comma counts as a decimal point, leading blanks are skipped and reading stops at the first
    // character that does not fit. The expected 7 marks text that holds no number.
    const ReadCase reads[] = {{"1,5", 1.5f}, {"2.25xyz", 2.25f}, {"  -3", -3.0f}, {"abc", 7.0f}, {"", 7.0f}};
    for (const ReadCase& c : reads)
    {
        // Starts at a value that no text here spells, so a failed read shows by leaving it
        // untouched.
        float value = 7.0f;
        ParameterText::ReadFloat(c.text, value);
        EXPECT_FLOAT_EQ(value, c.expected) << c.text;
    }
    // Only the first 48 characters count.
    float value = 7.0f;
    // The 48 blanks use up the whole limit; the 5 is character 49 and is never seen, so there is
    // no number to read.
    EXPECT_FALSE(ParameterText::ReadFloat(std::string(48, ' ') + "5", value));

    struct WriteCase
    {
        float value;
        const char* format;
        const char* expected;
    };
    // Trailing zeros after the decimal point go, and the point with them: "%f" prints 100.000000,
    // which becomes "100". Zeros before the point must stay, as "%.0f" shows with a plain "100".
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
        // The tolerance grows with the value, since the text keeps a limited number of digits. For
        // 0 it is 0, so zero must come back exactly.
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
    // The label takes an id too, so the first edit field is 20001 and the one in the second row
    // 20003.
    EXPECT_EQ(floatControls[0]->Id(), 20000);
    EXPECT_EQ(floatControls[0]->Text(), "speed");
    EXPECT_EQ(floatControls[0]->GetRect(), (Rect{20, 5, 190, 21}));
    EXPECT_EQ(floatControls[1]->GetRect(), (Rect{200, 5, 260, 21}));
    // The second row sits 20 pixels below the first: top 5 becomes 25 and bottom 21 becomes 41.
    EXPECT_EQ(widgets[1]->Controls()[1]->GetRect(), (Rect{200, 25, 260, 41}));
    EXPECT_EQ(Edit(20001).Text(), "1.5");
    EXPECT_EQ(Edit(20003).Text(), "42");

    // The float field reads the comma as a point, giving 1.5e1 = 15, while the int field stops at
    // the comma and keeps 1.
    Edit(20001).SetText("1,5e1");
    Edit(20003).SetText("1,5");
    m_dialog->Apply();
    EXPECT_FLOAT_EQ(f, 15.0f);
    EXPECT_EQ(i, 1);
    // Apply shows the values again as the rules print them.
    EXPECT_EQ(Edit(20001).Text(), "15");

    // Text without a number leaves the variables as the last Apply set them, 15 and 1, rather than
    // clearing them to zero.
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
    // Goes through the Apply button itself, where the other tests call Apply directly.
    ClickControl(*m_dialog->FindControl(CInputDialog::kApplyId));
    EXPECT_FLOAT_EQ(f, 2.75f);
}

TEST_F(ParameterInputTest, ABadFormatFallsBackToThePlainOne)
{
    float f = 0.5f;
    int i = 3;
    // "%s" would take the number for a pointer, and "%d %d" would read a second argument that is
    // never passed.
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
    // Alpha adds two controls, a label at index 5 and a slider at index 6.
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
    // The slider spreads 0 to 1 over positions 0 to 1000000, so alpha 0.75 stands at 750000.
    EXPECT_EQ(alpha->GetPos(), 750000);

    Edit(20001).SetText("0,75");
    alpha->SetPos(250000);
    m_dialog->Apply();
    EXPECT_FLOAT_EQ(plain.r, 0.75f);
    // Applying must not give an alpha to a colour that came without one.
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
    // Longer than the widget holds: on Apply the name is cut to 998 characters.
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
    // An int slider's position is the value itself, whereas a float slider's is its share of the
    // range in millionths: 0.5 in -1 to 1 is 1.5 / 2, or 750000.
    EXPECT_EQ(levelSlider->GetPos(), 7);
    EXPECT_TRUE(levelSlider->HasTicks());
    EXPECT_EQ(mixSlider->GetPos(), 750000);

    combo->SetCurSel(-1);
    levelSlider->SetPos(3);
    // A quarter of the way from -1 to 1 is -1 + 0.25 * 2 = -0.5.
    mixSlider->SetPos(250000);
    m_dialog->Apply();
    EXPECT_EQ(choice, -1);
    EXPECT_EQ(level, 3);
    EXPECT_FLOAT_EQ(mix, -0.5f);
    // The slider was not moved, yet Apply writes its position back, so the 3 that lay outside the
    // range becomes 2.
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
    // 5000 in millionths is 5e9, beyond a 32-bit int, so the value has to be limited before it is
    // converted. NAN fails every comparison and has no int value at all, so it needs an end chosen
    // for it: the lower one.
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
        // Each case adds two widgets, so case 1 has its slider at index 2 and its colour at index
        // 3.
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

    // The first field is the turn about Y, so 90 here gives a quarter turn about (0, 1, 0).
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
    // Moves the preview away from q, so the result shows which one counts. The first field still
    // reads 90, but with one field unreadable none of the angles is used and q takes the preview's
    // identity.
    preview->SetOrientation(Quaternion());
    m_dialog->Apply();
    EXPECT_TRUE(SameRotation(q, Quaternion()));
}

// A field prints with the format it was given when that format prints
// exactly one number of the field's kind; any other format, which would read
// arguments that are not there, gives way to the plain one.
TEST_F(ParameterInputTest, FormatsPrintOneNumberOrFallBackToThePlainOne)
{
    struct Case
    {
        const char* format;
        std::string floatText;  // 1.75 in a float field
        std::string intText;    // 123456 in an int field
    };
    // With 47 letters in front, 1.750000 makes 55 characters and the cut at 51 leaves "1.75";
    // 123456 makes 53 and loses its last two digits. With 50 letters the format itself has 52
    // characters, and the cut takes the "f".
    const std::string longPrefix(47, 'a');
    const std::string longFormat = longPrefix + "%f";
    const std::string longIntFormat = longPrefix + "%d";
    const std::string tooLong = std::string(50, 'a') + "%f";
    // The field's kind decides too: "%d" is refused for a float, "%f" for an int, and "%ld"
    // because it expects a long. "%%" prints a character but takes no number, so alone it falls
    // back, while beside a real conversion it is kept.
    const Case cases[] = {
        {"%f", "1.75", "123456"},
        {"%.1f", "1.8", "123456"},
        {"speed %.1f", "speed 1.8", "123456"},
        {"%+.1f", "+1.8", "123456"},
        {"%.1f%%", "1.8%", "123456"},
        {"%%%.1f", "%1.8", "123456"},
        {"%e", "1.75e+00", "123456"},
        {"%d", "1.75", "123456"},
        {"%8d", "1.75", "  123456"},
        {"%x", "1.75", "1e240"},
        {"#%d%%", "1.75", "#123456%"},
        {"%s", "1.75", "123456"},
        {"%f %f", "1.75", "123456"},
        {"%d %d", "1.75", "123456"},
        {"%ld", "1.75", "123456"},
        {"%", "1.75", "123456"},
        {"%5", "1.75", "123456"},
        {"%%", "1.75", "123456"},
        {"", "1.75", "123456"},
        {nullptr, "1.75", "123456"},
        // The printed text is cut at 51 characters; a longer format is cut
        // there too, which here leaves a lone "%".
        {longFormat.c_str(), longPrefix + "1.75", "123456"},
        {longIntFormat.c_str(), "1.75", longPrefix + "1234"},
        {tooLong.c_str(), "1.75", "123456"},
    };
    constexpr size_t kCases = std::size(cases);
    float floats[kCases];
    int ints[kCases];
    for (size_t k = 0; k < kCases; ++k)
    {
        floats[k] = 1.75f;
        ints[k] = 123456;
        m_dialog->AddFloat("f", &floats[k], cases[k].format);
        m_dialog->AddInt("i", &ints[k], cases[k].format);
    }
    // Each field is the second of its widget's two controls.
    for (size_t k = 0; k < kCases; ++k)
    {
        SCOPED_TRACE(cases[k].format != nullptr ? cases[k].format : "null");
        // Each case uses four ids, a label and a field for the float and the same for the int.
        // Case 2 starts at 20008, with its fields at 20009 and 20011.
        const int id = 20000 + 4 * static_cast<int>(k);
        EXPECT_EQ(Edit(id + 1).Text(), cases[k].floatText);
        EXPECT_EQ(Edit(id + 3).Text(), cases[k].intText);
    }
}

TEST_F(ParameterInputTest, VectorComponentsShowAndComeBackEachInItsOwnField)
{
    Vector3 v(1.0f, 2.5f, -3.0f);
    m_dialog->AddVector("pos", &v);
    EXPECT_EQ(Edit(20001).Text(), "1");
    EXPECT_EQ(Edit(20002).Text(), "2.5");
    EXPECT_EQ(Edit(20003).Text(), "-3");

    Edit(20001).SetText("4");
    Edit(20002).SetText("5");
    Edit(20003).SetText("6");
    m_dialog->Apply();
    EXPECT_FLOAT_EQ(v.x, 4.0f);
    EXPECT_FLOAT_EQ(v.y, 5.0f);
    EXPECT_FLOAT_EQ(v.z, 6.0f);
}

TEST_F(ParameterInputTest, QuaternionFieldsHoldTheTurnsAboutYThenXThenZ)
{
    // Takes the angles in degrees in the order of the fields: Y, X, Z.
    const auto turn = [](float y, float x, float z) {
        constexpr float kRadiansPerDegree = 3.1415925f / 180.0f;
        Matrix3 rotation;
        rotation.FromEulerAnglesYXZ(y * kRadiansPerDegree, x * kRadiansPerDegree, z * kRadiansPerDegree);
        return QuaternionFromMatrix(rotation);
    };
    // Three different angles, none of them zero: turns about different axes do not commute, so a
    // wrong order or swapped fields would show other numbers.
    Quaternion q = turn(30.0f, 20.0f, 10.0f);
    m_dialog->AddQuaternion("turn", &q);
    const auto& controls = m_dialog->Widgets()[0]->Controls();
    // A failed ASSERT in here leaves only the lambda, and the test goes on after the call.
    const auto expectShown = [&controls](const float (&degrees)[3]) {
        for (size_t i = 0; i < 3; ++i)
        {
            float shown = 0.0f;
            ASSERT_TRUE(ParameterText::ReadFloat(controls[1 + i]->Text(), shown)) << i;
            EXPECT_NEAR(shown, degrees[i], 1e-3f) << i;
        }
    };
    expectShown({30.0f, 20.0f, 10.0f});

    // The angle fields take no comma for a point: "10,5" is 10.
    controls[1]->SetText("40");
    controls[2]->SetText("-15");
    controls[3]->SetText("10,5");
    m_dialog->Apply();
    EXPECT_TRUE(SameRotation(q, turn(40.0f, -15.0f, 10.0f)));
    // This is what tells 10 from 10.5 degrees: half a degree is within the tolerance of
    // SameRotation, but not within 1e-3 here.
    expectShown({40.0f, -15.0f, 10.0f});
}
