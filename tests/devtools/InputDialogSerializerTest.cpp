/*
 * Runs one parameter description twice through a serializer: the writing pass fills a dialog with
 * widgets, the reading pass puts the edited values back into the object. Each object test gives a
 * Described object a lambda that makes the serializer calls; Write runs it, the test edits fields,
 * and Apply runs it again after a rewind. The lambdas capture the test's locals by reference, so a
 * local changed between the passes shows whether reading stored something in it. Widgets are
 * addressed by their creation index, and section titles count as widgets too. A few tests call the
 * serializer directly to check how long hints hold.
 */
#include "devtools/InputDialogSerializer.h"

#include "core/FileSystem.h"
#include "core/Object.h"
#include "devtools/InputDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using platform::gui::Control;
using platform::gui::EditField;

namespace
{
// An object whose parameter description is given by the test.
class Described : public Object
{
public:
    // Must be set before the object is serialized: calling an empty std::function throws.
    std::function<void(Serializer&, const char*)> describe;
    void Serialize(Serializer& serializer, const char* name) override { describe(serializer, name); }
};

// A dialog with its serializer, driven as the object settings dialog does.
class DialogSerializerTest : public testing::Test
{
protected:
    // Some tests call this again for each case of a table. Both members are replaced, so widgets,
    // entries and hints of one case do not reach the next.
    void SetUp() override
    {
        m_dialog = std::make_unique<CInputDialog>();
        ASSERT_TRUE(m_dialog->Create());
        m_serializer = std::make_unique<InputDialogSerializer>(m_dialog.get());
    }

    // The name is passed on to the description, where several tests use it as a section's caption.
    void Write(Object& object, const char* name = "object")
    {
        m_serializer->SetWriting(true);
        object.Serialize(*m_serializer, name);
    }

    // Apply in the dialog, then the reading pass.
    void Apply(Object& object)
    {
        m_dialog->Apply();
        m_serializer->SetWriting(false);
        // Puts the cursor back to the first entry and drops the hints, which the description gives
        // anew. Without it a second Apply would go on where the first one ended.
        m_serializer->Rewind();
        // The name differs from the one given to Write, so a section whose caption is that name
        // must still be matched by its type.
        object.Serialize(*m_serializer, "ignored");
    }

    // The texts of the labels, check boxes, group boxes and buttons that name
    // what the dialog shows, in creation order.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> texts;
        // A title is recognised by having exactly two controls with equal texts. A parameter whose
        // field shows the same text as its label would be listed as a title as well, so the tests
        // keep the two different.
        for (const auto& widget : m_dialog->Widgets())
            texts.push_back(widget->Controls().size() == 2 && widget->Controls()[1]->Text() == widget->Controls()[0]->Text()
                                ? "title " + widget->Controls()[0]->Text()
                                : widget->Controls()[0]->Text());
        return texts;
    }

    // The number shown in a field.
    float NumberIn(size_t widget) const
    {
        // The number comes from the field's text and carries the rounding of that text, which is
        // why the callers compare with a tolerance.
        float value = -1.0f;
        EXPECT_TRUE(ParameterText::ReadFloat(FieldOf(widget)->Text(), value));
        return value;
    }

    // In a plain parameter widget control 0 is the label and control 1 the field. The result is
    // null when the control is of another kind, and neither index is checked.
    EditField* FieldOf(size_t widget, size_t control = 1) const
    {
        return dynamic_cast<EditField*>(m_dialog->Widgets()[widget]->Controls()[control]);
    }

    // Declared before the serializer, which holds a plain pointer to it, so that it is destroyed
    // after the serializer.
    std::unique_ptr<CInputDialog> m_dialog;
    std::unique_ptr<InputDialogSerializer> m_serializer;
};
}

TEST_F(DialogSerializerTest, HiddenValuesAreKeptAndGivenBack)
{
    int hidden = 3;
    int shown = 4;
    Described object;
    object.describe = [&](Serializer& s, const char*) {
        // Without a scope word the hint covers the next value and is then used up, so "shown" gets
        // its widget.
        s.Hint("hide", nullptr);
        s.Int("hidden", &hidden);
        s.Int("shown", &shown);
    };
    Write(object);
    // The hidden parameter has an entry but no widget, which makes "shown" widget 0.
    ASSERT_EQ(m_serializer->Entries().size(), 2u);
    EXPECT_EQ(Shown(), std::vector<std::string>{"shown"});
    // Changed behind the dialog: the reading pass has to replace 99 with the 3 kept since writing.
    hidden = 99;
    FieldOf(0)->SetText("5");
    Apply(object);
    EXPECT_EQ(hidden, 3);
    EXPECT_EQ(shown, 5);
}

TEST_F(DialogSerializerTest, AnglesShowInDegreesAndComeBackInRadians)
{
    float angle = 1.0f;
    float hiddenAngle = 0.5f;
    Described object;
    object.describe = [&](Serializer& s, const char*) {
        s.Hint("angle", nullptr);
        s.Float("angle", &angle);
        // Both hints cover the same value. A conversion made in just one of the passes would bring
        // back about 28.6 or 0.0087 instead of 0.5.
        s.Hint("hide", nullptr);
        s.Hint("angle", nullptr);
        s.Float("hiddenAngle", &hiddenAngle);
    };
    Write(object);
    // One radian is 180 / pi = 57.29578 degrees.
    EXPECT_NEAR(NumberIn(0), 57.29578f, 1e-4f);
    // Zeroed, so that the expected values can come from nowhere but the entries.
    angle = 0.0f;
    hiddenAngle = 0.0f;
    Apply(object);
    EXPECT_NEAR(angle, 1.0f, 1e-6f);
    EXPECT_NEAR(hiddenAngle, 0.5f, 1e-6f);

    // 90 degrees is pi / 2. This is a second Apply after a single Write, so the entries must
    // survive being read.
    FieldOf(0)->SetText("90");
    Apply(object);
    EXPECT_NEAR(angle, 1.5707963f, 1e-6f);
}

TEST_F(DialogSerializerTest, ChildrenHintsReachNestedObjectsOnly)
{
    float inner = 1.0f;
    float deeper = 0.5f;
    float outer = 1.0f;
    Described deep;
    deep.describe = [&](Serializer& s, const char* name) {
        s.BeginSection("Deep", name);
        s.Float("deeper", &deeper);
        s.EndSection();
    };
    Described nested;
    nested.describe = [&](Serializer& s, const char* name) {
        s.BeginSection("Nested", name);
        s.Float("inner", &inner);
        s.SerializeObject("deep", &deep);
        s.EndSection();
    };
    Described top;
    top.describe = [&](Serializer& s, const char* name) {
        s.BeginSection("Top", name);
        // Given at the depth of Top's own values: it reaches "inner" one level down and "deeper"
        // two levels down, but not "outer", which stands beside the nested object.
        s.Hint("children angle", nullptr);
        s.SerializeObject("nested", &nested);
        s.Float("outer", &outer);
        s.EndSection();
    };
    Write(top, "top");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"title top - Top", "title nested - Nested", "inner", "title deep - Deep",
                                                 "deeper", "outer"}));
    EXPECT_NEAR(NumberIn(2), 57.29578f, 1e-4f);
    // Half a radian is 28.64789 degrees, so the hint still holds two sections below its own.
    EXPECT_NEAR(NumberIn(4), 28.64789f, 1e-4f);
    EXPECT_EQ(FieldOf(5)->Text(), "1");
    // Each BeginSection had its EndSection, and the hint went with the section it was given in.
    EXPECT_EQ(m_serializer->Depth(), 0);
    EXPECT_TRUE(m_serializer->Hints().empty());

    inner = deeper = outer = 0.0f;
    Apply(top);
    EXPECT_NEAR(inner, 1.0f, 1e-6f);
    EXPECT_NEAR(deeper, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(outer, 1.0f);
}

TEST_F(DialogSerializerTest, SectionPopupTurnsTheSectionsObjectsIntoButtons)
{
    int value = 1;
    Described child;
    child.describe = [&](Serializer& s, const char* name) {
        s.BeginSection("Child", name);
        s.Int("value", &value);
        s.EndSection();
    };
    Described top;
    top.describe = [&](Serializer& s, const char* name) {
        s.BeginSection("Top", name);
        s.BeginSection("Inner", "");
        // Holds until Inner ends, so "first" and "second" become buttons while "third", serialized
        // after it, is laid out with its own title and value.
        s.Hint("section popup", nullptr);
        s.SerializeObject("first", &child);
        s.SerializeObject("second", &child);
        s.EndSection();
        s.SerializeObject("third", &child);
        s.EndSection();
    };
    Write(top, "top");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"title top - Top", "title Inner", "first", "second",
                                                 "title third - Child", "value"}));
    // Control 0 is the label with the object's name, control 1 the button.
    EXPECT_EQ(m_dialog->Widgets()[2]->Controls()[1]->Text(), "Settings");
    // One command for each of the two buttons.
    ASSERT_EQ(m_dialog->CommandTable().size(), 2u);

    // A popup object is applied by its own dialog, not by this one.
    value = 7;
    // Widget 5 is the value of "third", after two titles, two buttons and the title of "third".
    FieldOf(5)->SetText("8");
    Apply(top);
    EXPECT_EQ(value, 8);
}

// A scoped hint belongs to the section it was given in: the next section at
// the same depth, opened straight after, is none of its business.
TEST_F(DialogSerializerTest, ScopedHintsEndWithTheirSectionNotWithTheNextValue)
{
    struct Case
    {
        const char* hint;
        // Inner's title is decided at First's depth and "a" one level below it. "section hide"
        // therefore drops the title and keeps "a", "children hide" drops both, and "child hide",
        // meant for exactly one level down, keeps the title and drops "a".
        std::vector<std::string> shown;
    };
    // The hint is still held when "First" ends: the last value before the
    // end lies deeper, where every scope keeps it.
    const Case cases[] = {
        {"section hide", {"title First", "a", "title Second", "b", "title More", "c"}},
        {"children hide", {"title First", "title Second", "b", "title More", "c"}},
        {"child hide", {"title First", "title Inner", "title Second", "b", "title More", "c"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hint);
        SetUp();
        int a = 1;
        int b = 2;
        int more = 3;
        Described object;
        object.describe = [&](Serializer& s, const char*) {
            s.BeginSection("First", "");
            s.Hint(c.hint, nullptr);
            s.BeginSection("Inner", "");
            s.Int("a", &a);
            s.EndSection();
            s.EndSection();
            // Second and More stand at the same depths as First and Inner, so a hint that outlived
            // First would take away "b", "title More" or "c".
            s.BeginSection("Second", "");
            s.Int("b", &b);
            s.BeginSection("More", "");
            s.Int("c", &more);
            s.EndSection();
            s.EndSection();
        };
        Write(object);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_TRUE(m_serializer->Hints().empty());
    }
}

TEST_F(DialogSerializerTest, AHintBeforeASectionAlsoCoversItsFirstValue)
{
    int first = 1;
    int second = 2;
    Described object;
    object.describe = [&](Serializer& s, const char* name) {
        // Opening a section does not use the hint up. It hides the section's title, stays held,
        // hides "first", and is gone when "second" comes.
        s.Hint("hide", nullptr);
        s.BeginSection("GameSettings", name);
        s.Int("first", &first);
        s.Int("second", &second);
        s.EndSection();
    };
    Write(object, "Game Settings");
    EXPECT_EQ(Shown(), std::vector<std::string>{"second"});
}

TEST_F(DialogSerializerTest, SectionCaptionsAndNoTitle)
{
    int a = 0;
    Described object;
    object.describe = [&](Serializer& s, const char*) {
        s.BeginSection("GameSettings", "Game Settings");
        s.BeginSection("GameSettings", "");
        // Covers the title of the next section alone; the value inside keeps its widget.
        s.Hint("notitle", nullptr);
        s.BeginSection("Untitled", "none");
        s.Int("a", &a);
        s.EndSection();
        s.EndSection();
        s.EndSection();
    };
    Write(object);
    // A section with a caption is titled "caption - type", one with an empty caption by its type.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"title Game Settings - GameSettings", "title GameSettings", "a"}));
    const auto& entries = m_serializer->Entries();
    // The entry is named after the section's type, not its caption, and the end mark carries no
    // type at all.
    EXPECT_EQ(entries.front().name, "*SECTION*GameSettings");
    EXPECT_EQ(entries.back().name, "*SECTIONEND*");
}

TEST_F(DialogSerializerTest, ReadingFindsKeysByNameWithinTheirSection)
{
    int a = 1, b = 2, c = 3, other = 4;
    // Turned on between the passes, so that the same description asks for its keys in another
    // order than it wrote them.
    bool reversed = false;
    Described object;
    object.describe = [&](Serializer& s, const char* name) {
        s.BeginSection("One", name);
        if (!reversed)
        {
            s.Int("a", &a);
            s.Int("b", &b);
            s.Int("c", &c);
        }
        else
        {
            s.Int("c", &c);
            s.Int("missing", &other);
            s.Int("a", &a);
            s.Int("b", &b);
        }
        s.EndSection();
        s.BeginSection("Two", name);
        s.Int("a", &other);
        s.EndSection();
    };
    Write(object);
    // Titles count: One's title is widget 0, "a", "b" and "c" are 1 to 3, Two's title is 4 and its
    // "a" is 5.
    FieldOf(1)->SetText("10");
    FieldOf(2)->SetText("20");
    FieldOf(3)->SetText("30");
    FieldOf(5)->SetText("40");
    reversed = true;
    Apply(object);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 20);
    EXPECT_EQ(c, 30);
    // "missing" was skipped; the second section's "a" is its own.
    EXPECT_EQ(other, 40);
    EXPECT_FALSE(m_serializer->FindEntry("nowhere"));
}

TEST_F(DialogSerializerTest, HintGrammar)
{
    // A hint is an optional scope word followed by the option. Without a scope, or with "once", it
    // holds at whatever depth the next value has; "section" holds at its own depth, "children"
    // there and below, "child" exactly one level below. Blanks around the words are dropped, upper
    // and lower case differ, the option must match as a whole word, and a scope word alone asks
    // for nothing.
    struct Case
    {
        const char* hint;
        int depthOffset;  // the depth asked at, relative to the hint's
        bool found;
    };
    // The option word asked for is always "angle".
    const Case cases[] = {
        {"angle", 0, true},           {"once angle", 2, true},        {"section angle", 0, true},
        {"section angle", 1, false},  {"children angle", 0, true},    {"children angle", 2, true},
        {"child angle", 1, true},     {"child angle", 0, false},      {"child angle", 2, false},
        {"once", 0, false},           {"", 0, false},                 {"  \tangle  ", 0, true},
        {"Angle", 0, false},          {"anglex", 0, false},           {"section", 0, false},
    };
    for (const Case& c : cases)
    {
        // A serializer of its own for each case, so that neither hints nor open sections carry
        // over.
        InputDialogSerializer serializer(m_dialog.get());
        serializer.SetWriting(true);
        serializer.BeginSection("Outer", "");
        serializer.Hint(c.hint, nullptr);
        for (int i = 0; i < c.depthOffset; ++i)
            serializer.BeginSection("Inner", "");
        // A negative result means that no hint held gives the option at the present depth.
        EXPECT_EQ(serializer.HasOption("angle") >= 0, c.found) << '"' << c.hint << "\" at +" << c.depthOffset;
    }
}

TEST_F(DialogSerializerTest, PruningKeepsScopedHintsWhileTheirScopeLasts)
{
    m_serializer->SetWriting(true);
    m_serializer->Hint("section angle", nullptr);
    m_serializer->Hint("once angle", nullptr);
    m_serializer->Hint("angle", nullptr);
    m_serializer->PruneHints();
    // Pruning drops both the "once" hint and the one without a scope, which lasts just as long;
    // the "section" hint stays while its depth does.
    ASSERT_EQ(m_serializer->Hints().size(), 1u);
    EXPECT_EQ(m_serializer->Hints()[0].text, "section angle");

    m_serializer->Hint("children hide", nullptr);
    m_serializer->Hint("child popup", nullptr);
    m_serializer->BeginSection("Inner", "");
    m_serializer->PruneHints();
    // One level down nothing is dropped: "children" and "child" apply here, and "section" waits
    // for the return to its own depth.
    EXPECT_EQ(m_serializer->Hints().size(), 3u);
    m_serializer->EndSection();
    m_serializer->PruneHints();
    // Back at its own depth a "children" hint is done; "section" and "child"
    // hold for the values still to come there.
    ASSERT_EQ(m_serializer->Hints().size(), 2u);
    EXPECT_EQ(m_serializer->Hints()[0].text, "section angle");
    EXPECT_EQ(m_serializer->Hints()[1].text, "child popup");
    // Ends the level at which the two remaining hints were given, so the next pruning drops both.
    m_serializer->EndSection();
    m_serializer->PruneHints();
    EXPECT_TRUE(m_serializer->Hints().empty());
}

TEST_F(DialogSerializerTest, ChangedHintsFlagTheDialogUntilRewound)
{
    int a = 0;
    Described object;
    object.describe = [&](Serializer& s, const char*) {
        // A scope without an option and an empty hint have no effect: "a" is shown as usual and
        // the dialog is not flagged.
        s.Hint("once", nullptr);
        s.Hint("", nullptr);
        s.Int("a", &a);
    };
    Write(object);
    EXPECT_FALSE(m_serializer->WasChanged());
    EXPECT_EQ(Shown(), std::vector<std::string>{"a"});
    // Takes effect at once, with no value following it.
    m_serializer->Hint("changed", nullptr);
    EXPECT_TRUE(m_serializer->WasChanged());
    m_serializer->Rewind();
    EXPECT_FALSE(m_serializer->WasChanged());
    EXPECT_TRUE(m_serializer->Hints().empty());
    EXPECT_EQ(m_serializer->Cursor(), 0u);
}

TEST_F(DialogSerializerTest, CombosFileNamesAndTheOtherKinds)
{
    FileSystem* files = FileSystem::Instance();
    // Paths that begin with this folder are shown with the shortcut instead: "data\common\dog.dff"
    // becomes "<CP>dog.dff" in the field.
    files->AddShortcut("<CP>", "data\\common\\");
    int quality = 2;
    std::string mesh = "data\\common\\dog.dff";
    std::string any = "x.txt";
    std::string name = "Rex";
    bool flag = true;
    Vector3 place(1, 2, 3);
    Color tint(0.5f, 0.5f, 0.5f);
    Color glass(0.1f, 0.2f, 0.3f, 0.4f);
    Quaternion turn;
    Described object;
    object.describe = [&](Serializer& s, const char*) {
        // The empty brackets add no item, so the list has three and the value 2 selects "High".
        s.Hint("combobox [Low][Med][][High]", nullptr);
        s.Int("quality", &quality);
        s.Hint("filename [Geometry|*.dff]", nullptr);
        s.String("mesh", &mesh);
        s.Hint("filename", nullptr);
        s.String("any", &any);
        s.String("name", &name);
        s.Bool("flag", &flag);
        s.Vector("place", &place);
        s.Color("tint", &tint);
        s.Color("glass", &glass);
        s.Quaternion("turn", &turn);
    };
    Write(object);
    const auto& widgets = m_dialog->Widgets();
    ASSERT_EQ(widgets.size(), 9u);
    auto* combo = dynamic_cast<platform::gui::ComboBox*>(widgets[0]->Controls()[1]);
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetCount(), 3);
    EXPECT_EQ(combo->GetItem(2), "High");
    EXPECT_EQ(combo->GetCurSel(), 2);
    // The static_cast is unchecked: it relies on the filename hint having made widgets 1 and 2 of
    // this kind.
    auto& meshWidget = static_cast<const ParameterInputFilename&>(*widgets[1]);
    // The filter of the hint is ended with two bars; a hint without one falls back to all files.
    EXPECT_EQ(meshWidget.Filter(), "Geometry|*.dff||");
    EXPECT_EQ(static_cast<const ParameterInputFilename&>(*widgets[2]).Filter(), "All|*.*||");
    EXPECT_EQ(FieldOf(1)->Text(), "<CP>dog.dff");
    EXPECT_EQ(widgets[7]->Controls().size(), 7u);  // the colour with alpha

    combo->SetCurSel(0);
    FieldOf(1)->SetText("data\\common\\cat.dff");
    // Spoils the object's colour but not the dialog's, so the reading pass must bring back the
    // blue of 0.3.
    glass.SetRGB(0, 0, 0);
    tint.a = 0.9f;
    Apply(object);
    EXPECT_EQ(quality, 0);
    // The full path typed into the field reaches the object in its shortcut form.
    EXPECT_EQ(mesh, "<CP>cat.dff");
    EXPECT_EQ(name, "Rex");
    EXPECT_TRUE(flag);
    EXPECT_FLOAT_EQ(place.y, 2.0f);
    EXPECT_FLOAT_EQ(glass.b, 0.3f);
    EXPECT_FLOAT_EQ(glass.a, 0.4f);
    // Without its own alpha the object's alpha is left alone.
    EXPECT_FLOAT_EQ(tint.a, 0.9f);
    // The file system is shared by the whole program, so a shortcut left in place would be seen by
    // later tests.
    files->RemoveShortcut("<CP>");
}

TEST_F(DialogSerializerTest, EveryKindCanBeHiddenAndIsGivenBackUnchanged)
{
    // The values a hidden parameter starts with, and what the object holds
    // when the dialog is applied.
    struct Values
    {
        float f = 0.25f;
        int i = 3;
        bool b = true;
        std::string s = "rex";
        Vector3 v{1.0f, 2.0f, 3.0f};
        Color c{0.1f, 0.2f, 0.3f, 0.4f};
        Quaternion q = QuaternionFromAxisAngle(0.5f, Vector3(0, 1, 0));
    };
    // Differs from the defaults in every member, so a value that is not given back shows up in the
    // comparison.
    Values spoiled;
    spoiled.f = 9.0f;
    spoiled.i = 9;
    spoiled.b = false;
    spoiled.s = "spoiled";
    spoiled.v = Vector3(9.0f, 9.0f, 9.0f);
    spoiled.c = Color(0.9f, 0.9f, 0.9f, 0.9f);
    spoiled.q = Quaternion();

    // Does nothing, but has to be set, since an empty std::function could not be called.
    Described popupChild;
    popupChild.describe = [](Serializer&, const char*) {};
    using Describe = std::function<void(Serializer&, const char*, Values&)>;
    using Same = std::function<bool(const Values&, const Values&)>;
    struct Case
    {
        const char* kind;
        Describe value;
        // The comparisons are exact, without tolerance: a hidden value must come back without any
        // loss of digits.
        Same same;
    };
    const Case cases[] = {
        {"float", [](Serializer& s, const char* k, Values& x) { s.Float(k, &x.f); },
         [](const Values& a, const Values& b) { return a.f == b.f; }},
        {"int", [](Serializer& s, const char* k, Values& x) { s.Int(k, &x.i); },
         [](const Values& a, const Values& b) { return a.i == b.i; }},
        {"bool", [](Serializer& s, const char* k, Values& x) { s.Bool(k, &x.b); },
         [](const Values& a, const Values& b) { return a.b == b.b; }},
        {"string", [](Serializer& s, const char* k, Values& x) { s.String(k, &x.s); },
         [](const Values& a, const Values& b) { return a.s == b.s; }},
        {"vector", [](Serializer& s, const char* k, Values& x) { s.Vector(k, &x.v); },
         [](const Values& a, const Values& b) { return a.v == b.v; }},
        {"colour", [](Serializer& s, const char* k, Values& x) { s.Color(k, &x.c); },
         [](const Values& a, const Values& b) { return a.c == b.c; }},
        {"quaternion", [](Serializer& s, const char* k, Values& x) { s.Quaternion(k, &x.q); },
         [](const Values& a, const Values& b) { return a.q == b.q; }},
        {"popup object",
         [&popupChild](Serializer& s, const char* k, Values&) {
             s.Hint("popup", nullptr);
             // There is no value to compare for this kind; what counts is that the hidden button
             // leaves no widget and that the one after it is still shown.
             s.SerializeObject(k, &popupChild);
         },
         [](const Values&, const Values&) { return true; }},
    };
    // The "hide" stands first in the hint list, or after a hint for the whole section.
    for (const bool sectionHintFirst : {false, true})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.kind) + (sectionHintFirst ? " after a section hint" : ""));
            SetUp();
            Values hidden;
            Values shown;
            Described object;
            object.describe = [&](Serializer& s, const char*) {
                // This hint stays in the list for the whole description, so the search for "hide"
                // has to go on past the first hint that applies.
                if (sectionHintFirst)
                    s.Hint("section notitle", nullptr);
                s.Hint("hide", nullptr);
                // The same kind is written twice in a row: the first use must take the hint and
                // the second must not.
                c.value(s, "hidden", hidden);
                c.value(s, "shown", shown);
            };
            Write(object);
            EXPECT_EQ(Shown(), std::vector<std::string>{"shown"});
            hidden = spoiled;
            Apply(object);
            // Compared with fresh defaults, which are what the hidden values held when they were
            // written.
            EXPECT_TRUE(c.same(hidden, Values()));
        }
    }
}

TEST_F(DialogSerializerTest, ASecondApplyReadsEverySectionFromTheStart)
{
    int first = 1;
    int second = 2;
    Described object;
    object.describe = [&](Serializer& s, const char*) {
        s.BeginSection("One", "");
        s.Int("a", &first);
        s.EndSection();
        s.BeginSection("Two", "");
        s.Int("a", &second);
        s.EndSection();
    };
    Write(object);
    // Runs through all entries without an edit, leaving both sections read to their ends before
    // the real check.
    Apply(object);
    // Both sections use the key "a": One's field is widget 1 and Two's is widget 3, after the
    // second title.
    FieldOf(1)->SetText("10");
    FieldOf(3)->SetText("20");
    Apply(object);
    EXPECT_EQ(first, 10);
    EXPECT_EQ(second, 20);
}

// Keys read in another order than written are found by name, in a plain
// object and in a section after another one.
TEST_F(DialogSerializerTest, KeysReadOutOfOrderAreFoundInTheirOwnSection)
{
    struct Case
    {
        const char* layout;
        bool sections;
    };
    for (const Case& c : {Case{"plain", false}, Case{"second section", true}})
    {
        SCOPED_TRACE(c.layout);
        SetUp();
        int early = 1, x = 2, y = 3, z = 4, missing = 5;
        bool reversed = false;
        Described object;
        object.describe = [&](Serializer& s, const char*) {
            if (c.sections)
            {
                s.BeginSection("One", "");
                // The same key as the one read last in section Two, to show that the search by
                // name does not leave its section.
                s.Int("x", &early);
                s.EndSection();
                s.BeginSection("Two", "");
            }
            if (!reversed)
            {
                s.Int("x", &x);
                s.Int("y", &y);
                s.Int("z", &z);
            }
            else
            {
                // Backwards, so "y" and "x" lie before the entry just read and have to be searched
                // for.
                s.Int("z", &z);
                s.Int("y", &y);
                s.Int("x", &x);
                s.Int("missing", &missing);
            }
            if (c.sections)
                s.EndSection();
        };
        Write(object);
        // With sections, One's title, its "x" and Two's title come first, which puts Two's "x" at
        // widget 3.
        const size_t first = c.sections ? 3 : 0;
        FieldOf(first)->SetText("20");
        FieldOf(first + 1)->SetText("30");
        FieldOf(first + 2)->SetText("40");
        reversed = true;
        Apply(object);
        EXPECT_EQ(x, 20);
        EXPECT_EQ(y, 30);
        EXPECT_EQ(z, 40);
        // A key that was never written leaves the object's value alone.
        EXPECT_EQ(missing, 5);
        // Two's "x" was not mixed up with One's, which keeps its 1.
        EXPECT_EQ(early, 1);
    }
}

// Lists write one key many times; a nested object without its own section
// may use the same key as its owner.
TEST_F(DialogSerializerTest, RepeatedKeysTakeTheirOwnEntriesInOrder)
{
    int items[3] = {1, 2, 3};
    int childItem = 4;
    Described child;
    // Opens no section, so its entry lies among the owner's, third of the four named "item".
    child.describe = [&](Serializer& s, const char*) { s.Int("item", &childItem); };
    Described object;
    object.describe = [&](Serializer& s, const char*) {
        s.Int("item", &items[0]);
        s.Int("item", &items[1]);
        s.SerializeObject("child", &child);
        s.Int("item", &items[2]);
    };
    Write(object);
    // There are no titles, so widget i is the i-th "item" written and gets 10, 20, 30 or 40; the
    // order of reading alone decides where each goes.
    for (size_t i = 0; i < 4; ++i)
        FieldOf(i)->SetText(std::to_string(10 * (i + 1)));
    Apply(object);
    EXPECT_EQ(items[0], 10);
    EXPECT_EQ(items[1], 20);
    EXPECT_EQ(childItem, 30);
    EXPECT_EQ(items[2], 40);
}

TEST_F(DialogSerializerTest, APopupObjectIsLeftToItsOwnDialog)
{
    int popupValue = 1;
    int own = 2;
    Described child;
    // The same key as the owner's value below, so reading the child here would take the 5 meant
    // for the owner.
    child.describe = [&](Serializer& s, const char*) { s.Int("value", &popupValue); };
    Described object;
    object.describe = [&](Serializer& s, const char*) {
        s.Hint("popup", nullptr);
        s.SerializeObject("child", &child);
        s.Int("value", &own);
    };
    Write(object);
    // Widget 0 is the button of the popup object.
    FieldOf(1)->SetText("5");
    // Neither the 1 held at writing nor the 5 typed in, so any write by the reading pass would
    // show.
    popupValue = 99;
    Apply(object);
    EXPECT_EQ(popupValue, 99);
    EXPECT_EQ(own, 5);
}

// An object that stops reading a parameter (a switch turned off in the
// dialog) leaves entries unread; the sections must still line up.
TEST_F(DialogSerializerTest, ValuesTheObjectNoLongerReadsAreSteppedOver)
{
    bool enabled = true;
    float lampPower = 1.0f;
    float bulbPower = 2.0f;
    float flicker = 3.0f;
    float after = 4.0f;
    Described object;
    object.describe = [&](Serializer& s, const char*) {
        s.BeginSection("Lamp", "");
        // Comes before the values that depend on it: in the reading pass the cleared box makes
        // this false, and "power" and "flicker" are then not asked for.
        s.Bool("enabled", &enabled);
        if (enabled)
            s.Float("power", &lampPower);
        s.BeginSection("Bulb", "");
        // The same key as the lamp's skipped value: Bulb must get its own 7, not the 30 left
        // unread before it.
        s.Float("power", &bulbPower);
        if (enabled)
            s.Float("flicker", &flicker);
        s.EndSection();
        // Follows the end of Bulb, whose last entry "flicker" is unread, so the reader has to step
        // over that entry to find this one.
        s.Float("after", &after);
        s.EndSection();
    };
    Write(object);
    ASSERT_EQ(Shown(), (std::vector<std::string>{"title Lamp", "enabled", "power", "title Bulb", "power", "flicker", "after"}));
    auto* box = dynamic_cast<platform::gui::CheckBox*>(m_dialog->Widgets()[1]->Controls()[0]);
    ASSERT_NE(box, nullptr);
    box->SetChecked(false);
    // Widget 2 is the lamp's power. The edit must not arrive, as the object no longer reads that
    // value.
    FieldOf(2)->SetText("30");
    FieldOf(4)->SetText("7");
    FieldOf(5)->SetText("8");
    FieldOf(6)->SetText("5");
    Apply(object);
    EXPECT_FALSE(enabled);
    EXPECT_FLOAT_EQ(lampPower, 1.0f);
    EXPECT_FLOAT_EQ(bulbPower, 7.0f);
    EXPECT_FLOAT_EQ(flicker, 3.0f);
    EXPECT_FLOAT_EQ(after, 5.0f);
}
