/*
 * Checks the choice menus the editor builds for choice parameters. buildChoiceMenu is compared
 * item by item with expected lists, where a "None" choice moves to the top, followed by a
 * separator, and every item keeps the identifier choice index + 1. The ChoiceMenu fixture swaps
 * the editor's openMenu hook for a recorder that keeps the menu's entries, its target area and its
 * completion callback, so a test can fire results by hand and count parameter gestures.
 * ChoiceMenuOnScreen lets real popups come up on the desktop, counted as modal components, to show
 * a menu is closed and ignored once its editor is destroyed.
 */
#include "editor/EditorRig.h"
#include "ui/editor/ChoiceMenus.h"
#include "ui/editor/EditorGeometry.h"

using namespace editortest;

namespace
{
// One menu entry as the iterator sees it: identifier, text, ticked; a
// separator is { 0, "", false }.
struct Entry
{
    int id;
    juce::String text;
    bool ticked;
    bool operator== (const Entry& o) const { return id == o.id && text == o.text && ticked == o.ticked; }
};

// Lets googletest print a mismatched entry readably, e.g. {3 LFO2 ticked}.
std::ostream& operator<< (std::ostream& os, const Entry& e)
{
    return os << "{" << e.id << " " << e.text << (e.ticked ? " ticked" : "") << "}";
}

std::vector<Entry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<Entry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Every item that is not a separator must be enabled; a failure names the item's text.
        EXPECT_TRUE (item.isSeparator || item.isEnabled) << item.text;
        // Separators collapse to { 0, "", false }, so their position is checked while their own
        // fields are ignored.
        entries.push_back (item.isSeparator ? Entry { 0, {}, false } : Entry { item.itemID, item.text, item.isTicked });
    }
    return entries;
}

// The plain list: choice i as identifier i + 1, the current one ticked, skipping `skip`.
std::vector<Entry> plainEntries (const juce::StringArray& choices, int current, int skip = -1)
{
    std::vector<Entry> entries;
    for (int i = 0; i < choices.size(); ++i)
        if (i != skip)
            entries.push_back ({ i + 1, choices[i], i == current });
    return entries;
}

// Expected layout when a "None" choice exists: its item first, ticked if current, then a
// separator, then the remaining choices in order. indexOf finds only the first "None", so a later
// duplicate stays in the plain part.
std::vector<Entry> noneFirst (const juce::StringArray& choices, int current)
{
    const int none = choices.indexOf ("None");
    std::vector<Entry> entries { { none + 1, "None", none == current }, { 0, {}, false } };
    for (const auto& e : plainEntries (choices, current, none))
        entries.push_back (e);
    return entries;
}
} // namespace

TEST (ChoiceMenus, NoneLeadsTheMenuWhereverItSits)
{
    const auto& sources = modSourceNames();
    const auto& destinations = modDestNames();
    const auto& notes = zelv::params::noteLengthTexts();
    // Pins what the cases rely on: None is choice 42 of the destinations, so its item identifier
    // is 43, and there are 23 note lengths.
    ASSERT_EQ (destinations.indexOf ("None"), 42);
    ASSERT_EQ (notes.size(), 23);

    const struct
    {
        const char* what;
        const juce::StringArray& choices;
        int current;
        std::vector<Entry> expected;
    } cases[] = {
        { "sources, None ticked", sources, 0, noneFirst (sources, 0) },
        { "sources, LFO2 ticked", sources, 2, noneFirst (sources, 2) },
        { "destinations, None (the last choice) ticked", destinations, 42, noneFirst (destinations, 42) },
        { "destinations, Cutoff ticked", destinations, 0, noneFirst (destinations, 0) },
        { "notes: the plain list", notes, 9, plainEntries (notes, 9) },
        { "a text with None inside is not None", juce::StringArray { "Nonesuch", "Some" }, 1,
          plainEntries ({ "Nonesuch", "Some" }, 1) },
        { "only the first None leads",
          juce::StringArray { "A", "None", "None" },
          2,
          { { 2, "None", false }, { 0, {}, false }, { 1, "A", false }, { 3, "None", true } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (entriesOf (zelv::buildChoiceMenu (c.choices, c.current)), c.expected) << c.what;

    // Spot checks against the names as the panel shows them.
    const auto sourceMenu = entriesOf (zelv::buildChoiceMenu (sources, 0));
    // 12 is the None item, the separator and ten other sources; item 2 is choice 1 (identifier 2)
    // because None sits at choice 0.
    EXPECT_EQ (sourceMenu.size(), 12u);
    EXPECT_EQ (sourceMenu[2], (Entry { 2, "LFO1", false }));
    const auto destinationMenu = entriesOf (zelv::buildChoiceMenu (destinations, 42));
    EXPECT_EQ (destinationMenu.front(), (Entry { 43, "None", true }));
    // Cutoff, choice 0 of the destinations, is the first item after the separator and keeps
    // identifier 1.
    EXPECT_EQ (destinationMenu[2], (Entry { 1, "Cutoff", false }));
}

namespace
{
class ChoiceMenu : public EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        editor->setSize (1140, 840);
        // Instead of opening a popup, the hook records the entries and the target screen area and
        // keeps the completion callback in result. A test then calls it with any item identifier,
        // where 0 means dismissed.
        editor->openMenu =
            [this] (juce::PopupMenu menu, juce::PopupMenu::Options options, std::function<void (int)> done)
        {
            shown.push_back ({ entriesOf (menu), options.getTargetScreenArea() });
            result = std::move (done);
        };
    }

    struct Shown
    {
        std::vector<Entry> entries;
        juce::Rectangle<int> area;
    };
    std::vector<Shown> shown;
    std::function<void (int)> result;
};
} // namespace

TEST_F (ChoiceMenu, ResultsSetTheChoiceWithOneGesture)
{
    // The matrix source box of row 2: its menu at the box, the current choice ticked.
    setParamValue ("mod2_source", 3);
    // (2395, 2679.5) is the centre of the row-2 source box { 2248.5, 2642, 293, 75 }; that box's
    // enclosing pixels, mapped to screen, must be the menu's target area.
    clickCanvas ({ 2395, 2679.5f });
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].entries, noneFirst (modSourceNames(), 3));
    EXPECT_EQ (shown[0].area, editor->localAreaToGlobal (zelv::geometry::enclosingPixels (
                                  { 2248.5f, 2679.5f - 37.5f, 293, 75 }, editor->canvasScale())));

    const struct
    {
        int result;
        float expected;
        int gestures;
    } results[] = {
        { 6, 5, 1 }, // r -> choice r - 1
        { 1, 0, 1 }, // None
        { 1, 0, 1 }, // the ticked item is written again
        { 0, 0, 0 }, // dismissed: nothing
    };
    // The one stored callback is called for every row in turn, so each row starts from the value
    // the previous row left; countGestures restarts the tally per row.
    for (const auto& r : results)
    {
        countGestures();
        result (r.result);
        EXPECT_EQ (param ("mod2_source"), r.expected) << r.result;
        EXPECT_EQ (gesturesOn ("mod2_source"), r.gestures) << r.result;
    }

    // Only choice parameters get a menu.
    shown.clear();
    // A float parameter and an unknown identifier both open no menu.
    editor->showChoiceMenu ("filter_cutoff", { 0, 0, 10, 10 });
    editor->showChoiceMenu ("no_such_parameter", { 0, 0, 10, 10 });
    EXPECT_TRUE (shown.empty());
}

TEST_F (ChoiceMenu, AResultAfterTheEditorHasGoneDoesNothing)
{
    editor->showChoiceMenu ("lfo2_note", { 4338.8f + 987, 2603.9f, 165, 80 });
    ASSERT_EQ (shown.size(), 1u);
    const float before = param ("lfo2_note");
    countGestures();
    // The result arrives after the editor is destroyed, and it must neither write the parameter
    // nor start a gesture.
    editor.reset();
    result (4);
    EXPECT_EQ (param ("lfo2_note"), before);
    EXPECT_EQ (gesturesOn ("lfo2_note"), 0);
}

namespace
{
class ChoiceMenuOnScreen : public EditorOnDisplay
{
protected:
    // A popup menu that is really on screen shows up here as a modal component.
    static int modalCount() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }
};
} // namespace

TEST_F (ChoiceMenuOnScreen, ClosingTheEditorTakesItsMenuAlong)
{
    // As in the app: the editor inside a window that stays (the wrapper
    // deletes and remakes the editor on "Reset to default state").
    juce::Component window;
    window.setBounds (0, 0, editor->getWidth(), editor->getHeight());
    window.addAndMakeVisible (*editor);
    // Gives the editor a desktop window, so its choice menus come up as real popups.
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);
    window.toFront (true);
    pumpMessages();

    // A menu that closes by itself is no longer counted as open.
    editor->showChoiceMenu ("mod1_source", { 2248.5f, 2537.5f, 293, 75 });
    ASSERT_TRUE (pumpUntil ([] { return modalCount() > 0; })) << "no menu came up";
    // menusOpen must count this menu while it is up and drop back to 0 once it is dismissed from
    // outside.
    EXPECT_EQ (editor->menusOpen, 1);
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (pumpUntil ([this] { return modalCount() == 0 && editor->menusOpen == 0; }));

    // One still open when the editor goes: it goes too, and its result does nothing.
    countGestures();
    const float before = param ("mod1_dest");
    editor->showChoiceMenu ("mod1_dest", { 3156.5f, 2537.5f, 293, 75 });
    ASSERT_TRUE (pumpUntil ([] { return modalCount() > 0; })) << "no menu came up";

    // Destroying the editor while its menu is up must take the menu down too.
    editor.reset();
    EXPECT_TRUE (pumpUntil ([] { return modalCount() == 0; })) << "the menu outlived its editor";
    EXPECT_EQ (param ("mod1_dest"), before);
    EXPECT_EQ (gesturesOn ("mod1_dest"), 0);
    window.removeFromDesktop();
}
