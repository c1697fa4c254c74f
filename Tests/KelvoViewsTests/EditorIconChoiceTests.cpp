/*
 * Checks how the editor decides which icon a day shows and how picking one changes the model.
 * Tests alternate between a change, made through the draft, chooseIcon() or cropped(), and a
 * question put to EditorIconChoice. A stored file comes before a preset, and a preset before the
 * automatic icon, which follows the solar term of a day repeating on one and otherwise the name.
 * One test ends with a save to show what reaches the services.
 */
#include <gtest/gtest.h>

#include "FakeEditorServices.hpp"
#include "Kelvo/Views/Editor/EditorIconChoice.hpp"
#include "Kelvo/Views/Editor/EditorModel.hpp"
#include "KelvoCore/Support/Clock.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;
using Kind = EditorIconChoice::Kind;

class EditorIconChoiceTests : public ::testing::Test {
protected:
    Clock::ScopedOverride clockNow{instant("2025-01-15T04:00:00Z")};
    FakeEditorServices services;
    // Declared after the services it is built on, so it is also destroyed before them.
    EditorModel model{services, nullptr, std::nullopt, [] {}};

    // A QImage made from a size has uninitialised pixels, so fill() is what gives the picture
    // defined content.
    static QImage picture() {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return image;
    }
};

// The picker selection is empty for the automatic icon and for an image alike; automaticMarked
// tells the two apart. Each case opens its own editor, so an earlier case's writes do not carry
// over.
TEST_F(EditorIconChoiceTests, TheChoiceTitleAndPickerFollowTheDraft) {
    struct Case {
        const char* name;
        std::function<void(EventDraft&)> writes;
        Kind kind;
        std::string title;
        std::optional<EventIcon> selection;
        bool automaticMarked;
    };
    const Case cases[] = {
        {"nothing chosen", [](EventDraft&) {}, Kind::automatic, "自动匹配", std::nullopt, true},
        {"a preset", [](EventDraft& draft) { draft.setPresetIcon(EventIcon::gift); }, Kind::preset, "礼物",
         EventIcon::gift, false},
        {"a stored icon file", [](EventDraft& draft) { draft.setIconFile("A.png"); }, Kind::customImage, "自定义图片",
         std::nullopt, false},
        {"a stored file beats a preset",
         [](EventDraft& draft) {
             // Setting a preset on the draft does not clear the file, so the file still decides.
             // Dropping the other choice is the work of the model's chooseIcon().
             draft.setIconFile("A.png");
             draft.setPresetIcon(EventIcon::gift);
         },
         Kind::customImage, "自定义图片", std::nullopt, false},
        {"an empty file name is no file", [](EventDraft& draft) { draft.setIconFile(""); }, Kind::automatic, "自动匹配",
         std::nullopt, true},
    };
    for (const Case& test : cases) {
        EditorModel edited(services, nullptr, std::nullopt, [] {});
        edited.edit(test.writes);
        EXPECT_EQ(EditorIconChoice::kind(edited), test.kind) << test.name;
        EXPECT_EQ(EditorIconChoice::title(edited), test.title) << test.name;
        EXPECT_EQ(EditorIconChoice::pickerSelection(edited), test.selection) << test.name;
        EXPECT_EQ(EditorIconChoice::automaticMarked(edited), test.automaticMarked) << test.name;
    }
}

// The term decides the automatic icon here, not the name. Choosing a preset changes what the tile
// draws, while automaticIcon() goes on answering as if no preset were set.
TEST_F(EditorIconChoiceTests, ASolarTermDayShowsItsTermUnlessAPresetIsChosen) {
    model.edit([](EventDraft& draft) {
        draft.setName("春天");
        draft.setRecurrence(Recurrence::solarTerm);
        draft.setSolarTerm(SolarTerm::qingming);
    });
    EXPECT_EQ(EditorIconChoice::automaticIcon(model.draft()), EventIcon::termQingming);
    EXPECT_EQ(EditorIconChoice::tile(model.draft(), 40).glyphID(), "term_qingming");
    EXPECT_EQ(EditorIconChoice::title(model), "自动匹配");

    model.chooseIcon(EventIcon::gift);
    EXPECT_EQ(EditorIconChoice::tile(model.draft(), 40).glyphID(), "gift");
    EXPECT_EQ(EditorIconChoice::automaticIcon(model.draft()), EventIcon::termQingming) << "the automatic entry still shows the term";
}

// The expected icon is computed with the same function the rule is compared to, so the test does
// not depend on which icon a name suggests. The solar kind is passed because that is what a new
// draft has.
TEST_F(EditorIconChoiceTests, TheAutomaticIconFollowsTheName) {
    model.edit([](EventDraft& draft) { draft.setName("外婆生日"); });
    EXPECT_EQ(EditorIconChoice::automaticIcon(model.draft()), EventIcon::automatic("外婆生日", CalendarKind::solar));
    model.edit([](EventDraft& draft) { draft.setName("信用卡还款"); });
    EXPECT_EQ(EditorIconChoice::automaticIcon(model.draft()), EventIcon::automatic("信用卡还款", CalendarKind::solar));
    EXPECT_NE(EventIcon::automatic("外婆生日", CalendarKind::solar), EventIcon::automatic("信用卡还款", CalendarKind::solar))
        << "the two names must suggest different icons for this test to show anything";
}

TEST_F(EditorIconChoiceTests, AfterACropTheAutomaticEntryDropsTheImageAndTheDayIsSavedWithout) {
    model.edit([](EventDraft& draft) {
        draft.setName("旅行");
        draft.setIconFile("old.png");
    });
    model.setCropSource(CropSource{UUID::random(), picture()});
    model.cropped(picture());
    // cropped() has already cleared the draft's file name, so the custom title now rests on the
    // image held by the model.
    EXPECT_EQ(EditorIconChoice::title(model), "自定义图片");
    EXPECT_EQ(EditorIconChoice::pickerSelection(model), std::nullopt);
    EXPECT_FALSE(EditorIconChoice::automaticMarked(model));

    // An empty choice means automatic. It must also drop the cropped image, or the save below
    // would still send it along.
    model.chooseIcon(std::nullopt);
    EXPECT_EQ(EditorIconChoice::title(model), "自动匹配");
    EXPECT_TRUE(EditorIconChoice::automaticMarked(model));
    EXPECT_FALSE(model.croppedImage().has_value());

    // The reminder is off, so no permission is asked and the save reaches the services within this
    // call. It also needs the name set above, because a blank one blocks saving.
    model.save();
    ASSERT_EQ(services.saves.size(), 1u);
    EXPECT_EQ(services.saves.front().draft.iconFile(), std::nullopt);
    EXPECT_EQ(services.saves.front().draft.presetIcon(), std::nullopt);
    EXPECT_FALSE(services.saves.front().image.has_value());
}

// A preset replaces both kinds of image, so neither a file name nor a crop may remain beside it.
// cropped() is called without a crop source here and works all the same.
TEST_F(EditorIconChoiceTests, APresetDropsTheCroppedImageAndTheStoredFile) {
    model.edit([](EventDraft& draft) { draft.setIconFile("old.png"); });
    model.cropped(picture());
    model.chooseIcon(EventIcon::travel);
    EXPECT_EQ(EditorIconChoice::kind(model), Kind::preset);
    EXPECT_EQ(EditorIconChoice::pickerSelection(model), EventIcon::travel);
    EXPECT_EQ(model.draft().iconFile(), std::nullopt);
    EXPECT_FALSE(model.croppedImage().has_value());
}

}  // namespace
}  // namespace kelvo
