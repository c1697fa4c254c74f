/*
 * Drives the reminder and extra folds of the event editor through real widgets, with fakes for the
 * services and the file dialogs. FieldsFixture mounts an editor in an overlay host, and its
 * helpers click, edit or pick a picture and then let the events run. A user's input is followed
 * from the control to the draft, and a change of the draft back to the controls. Pictures take a
 * longer path: they are opened in the background, may be refused or outdated, and reach the model
 * as a crop source or an error.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QBuffer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "FakeEditorServices.hpp"
#include "FakeFileDialogs.hpp"
#include "Kelvo/Theme/Containers/KThinScroller.hpp"
#include "Kelvo/Theme/Containers/OverlayScrollStyle.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KPill.hpp"
#include "Kelvo/Theme/Controls/KPillSelector.hpp"
#include "Kelvo/Theme/Controls/KToggle.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "Kelvo/Theme/Text/KLineEdit.hpp"
#include "Kelvo/Theme/Text/KPlainTextEdit.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/Editor/EditorIconPreview.hpp"
#include "Kelvo/Views/Editor/EditorImagePicker.hpp"
#include "Kelvo/Views/Editor/EventEditorView.hpp"
#include "Kelvo/Views/Editor/EventIconPicker.hpp"
#include "Kelvo/Views/Editor/ExtraFields.hpp"
#include "Kelvo/Views/Editor/ReminderFields.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/FileError.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

QImage filled(QColor colour, int width = 64, int height = 48) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Encodes in memory. PNG is lossless, so the size and colours of a test picture survive the trip
// through a file.
std::string png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// One editor with both folds open, in Shanghai; custom icon files come from `storedIcons`.
struct FieldsFixture {
    FieldsFixture() {
        KEnv env;
        env.timeZone = [] { return shanghai(); };
        // The map is searched when an icon is asked for, so a test can still add files after the
        // fixture is built, as long as it does so before open().
        env.iconImage = [this](const std::string& name) -> std::optional<QImage> {
            const auto found = storedIcons.find(name);
            return found == storedIcons.end() ? std::nullopt : std::optional<QImage>(found->second);
        };
        KEnv::install(&root, env);
        auto* content = new QWidget;
        new QVBoxLayout(content);
        host = new KOverlayHost(content);
        (new QVBoxLayout(&root))->addWidget(host);
    }
    // Without an event the editor starts on a new day. Both folds are opened before the window is
    // shown, since their controls have to be visible to take clicks.
    EventEditorView* open(std::shared_ptr<ModelObject> event = nullptr) {
        auto* model = new EditorModel(services, std::move(event), std::nullopt, [] {});
        view = new EventEditorView(model, dialogs);
        host->content()->layout()->addWidget(view);
        model->setReminderOpen(true);
        model->setExtrasOpen(true);
        root.show();
        settle();
        return view;
    }
    EditorModel& model() const { return view->model(); }
    ReminderFields& reminder() const { return *view->reminderFields(); }
    ExtraFields& extras() const { return *view->extraFields(); }
    // Changes the draft behind the controls' back; settle() then lets the fields catch up with it.
    void edit(const std::function<void(EventDraft&)>& writes) {
        model().edit(writes);
        settle();
    }
    void click(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settle();
    }
    // Picks the dialog's answer and waits for the picture to be opened or refused.
    void pick(std::optional<std::filesystem::path> answer) {
        dialogs.imageAnswer = std::move(answer);
        // The spy is in place before the click, so a signal sent early is not missed.
        QSignalSpy settled(extras().imagePicker(), &EditorImagePicker::settled);
        click(extras().chooseImageButton());
        // A cancelled dialog starts no opening, so waiting for the signal would run into the
        // timeout. The assertion inside leaves this helper alone; the calling test goes on.
        if (extras().imagePicker()->isOpening()) {
            ASSERT_TRUE(settled.wait());
        }
        settle();
    }
    // The centre pixel is enough to tell the plain-coloured test pictures from a drawn icon, and
    // it stays clear of the preview's edges.
    QColor previewCentre() const {
        const QImage shot = extras().preview()->grab().toImage();
        return shot.pixelColor(shot.width() / 2, shot.height() / 2);
    }

    // 04:00 UTC is noon in Shanghai, so today is 15 January in either zone. The override comes
    // first so that it already holds while the other members are built.
    Clock::ScopedOverride clockNow{instant("2025-01-15T04:00:00Z")};
    FakeEditorServices services;
    test::FakeFileDialogs dialogs;
    TemporaryFolder folder;
    std::map<std::string, QImage> storedIcons;
    // Declared after the services, dialogs and icons, so the widgets that use them are destroyed
    // first.
    QWidget root;
    KOverlayHost* host = nullptr;
    EventEditorView* view = nullptr;
};

TEST(ReminderFieldsTests, TheAdvancePillsReadInOrderAndWriteTheDraft) {
    FieldsFixture f;
    f.open();
    // A new day starts with the reminder off, so one click turns it on.
    f.click(f.reminder().toggle());
    ASSERT_TRUE(f.model().draft().reminderEnabled());
    std::vector<QString> labels;
    for (const KPill* pill : f.reminder().advance()->pills()) labels.push_back(pill->text());
    EXPECT_EQ(labels, (std::vector<QString>{QStringLiteral("当天"), QStringLiteral("1 天前"), QStringLiteral("3 天前"),
                                            QStringLiteral("7 天前")}));
    EXPECT_EQ(f.reminder().advance()->selection(), 0) << "a new day is reminded on the day";
    // The selection is a position while the draft holds days: positions 0, 1, 2 and 3 stand for 0,
    // 1, 3 and 7 days. The pill at 3 therefore writes 7.
    f.click(f.reminder().advance()->pills()[3]);
    EXPECT_EQ(f.model().draft().reminderAdvanceDays(), 7);
    EXPECT_EQ(f.reminder().advance()->selection(), 3);
}

TEST(ReminderFieldsTests, ATimeThatDoesNotReadShowsTheErrorAndBlocksTheSave) {
    FieldsFixture f;
    f.open();
    f.edit([](EventDraft& draft) {
        // With a name set, the time is what decides whether the done button is enabled.
        draft.setName("复诊");
        draft.setReminderEnabled(true);
    });
    KLineEdit* time = f.reminder().timeField();
    EXPECT_EQ(time->text(), QStringLiteral("09:00"));
    EXPECT_EQ(time->placeholderText(), QStringLiteral("09:00"));
    EXPECT_EQ(time->accessibleName(), QStringLiteral("提醒时间，小时冒号分钟"));
    EXPECT_FALSE(f.reminder().timeErrorText()->isVisible());
    // One case each for an hour above 23, a minute above 59, a missing colon and no text at all.
    for (const char* typed : {"24:00", "9:60", "930", ""}) {
        time->selectAll();
        // The field is cleared by a key of its own because typing the empty text sends no key and
        // would leave the old time in place.
        QTest::keyClick(time, Qt::Key_Backspace);
        QTest::keyClicks(time, QString::fromLatin1(typed));
        settle();
        EXPECT_TRUE(f.reminder().timeErrorText()->isVisible()) << typed;
        EXPECT_EQ(f.reminder().timeErrorText()->text(), QStringLiteral("请输入 00:00–23:59 的时间")) << typed;
        EXPECT_FALSE(f.view->doneButton()->isEnabled()) << typed;
        // On the way to "9:60" the field holds "9:6", which has the same form as the accepted
        // "7:5". The hour is 9 either way.
        EXPECT_EQ(f.model().draft().reminderHour(), 9) << "the draft keeps the last valid time";
    }
    time->selectAll();
    // Single digits are enough on both sides: "7:5" reads as hour 7, minute 5.
    QTest::keyClicks(time, QStringLiteral("7:5"));
    settle();
    EXPECT_FALSE(f.reminder().timeErrorText()->isVisible());
    EXPECT_EQ(f.model().draft().reminderHour(), 7);
    EXPECT_EQ(f.model().draft().reminderMinute(), 5);
    EXPECT_TRUE(f.view->doneButton()->isEnabled());
}

TEST(ReminderFieldsTests, SwitchingTheReminderOffAndOnKeepsTheTimeAndTheAdvance) {
    FieldsFixture f;
    f.open();
    f.click(f.reminder().toggle());
    EXPECT_TRUE(f.reminder().timeField()->isVisible());
    f.reminder().timeField()->selectAll();
    QTest::keyClicks(f.reminder().timeField(), QStringLiteral("7:30"));
    f.click(f.reminder().advance()->pills()[2]);

    // Switching off hides the time and the advance but must not reset them, since the same values
    // are expected after switching on again.
    f.click(f.reminder().toggle());
    EXPECT_FALSE(f.model().draft().reminderEnabled());
    EXPECT_FALSE(f.reminder().timeField()->isVisible());
    EXPECT_FALSE(f.reminder().advance()->isVisible());

    f.click(f.reminder().toggle());
    EXPECT_TRUE(f.reminder().timeField()->isVisible());
    // The text comes back as it was typed, not padded to "07:30".
    EXPECT_EQ(f.reminder().timeField()->text(), QStringLiteral("7:30"));
    EXPECT_EQ(f.reminder().advance()->selection(), 2);
    EXPECT_EQ(f.model().draft().reminderAdvanceDays(), 3);
    EXPECT_EQ(f.model().draft().reminderMinute(), 30);
}

TEST(ExtraFieldsTests, AfterACropThePickerMarksNothingUntilTheAutomaticEntryBringsItBack) {
    FieldsFixture f;
    f.open();
    f.edit([](EventDraft& draft) { draft.setName("旅行"); });
    EventIconPicker* picker = f.extras().picker();
    EXPECT_TRUE(picker->automaticEntry()->isChecked());
    EXPECT_EQ(f.extras().choiceTitle()->text(), QStringLiteral("自动匹配"));

    // The gift tile belongs to this group, so the group is chosen before the tile is clicked.
    f.click(picker->findChild<KPill*>(QStringLiteral("iconPicker.group.生活")));
    f.click(picker->tile(EventIcon::gift));
    EXPECT_EQ(f.model().draft().presetIcon(), EventIcon::gift);
    EXPECT_TRUE(picker->tile(EventIcon::gift)->isChecked());
    EXPECT_FALSE(picker->automaticEntry()->isChecked());
    EXPECT_EQ(f.extras().choiceTitle()->text(), QStringLiteral("礼物"));

    // Hands over the cropped picture directly, without going through the dialog and the crop
    // sheet.
    f.model().cropped(filled(Qt::red));
    settle();
    EXPECT_EQ(f.extras().choiceTitle()->text(), QStringLiteral("自定义图片"));
    EXPECT_FALSE(picker->automaticEntry()->isChecked());
    // The preset chosen earlier must lose its mark too, or the picker would show a choice that the
    // picture has replaced.
    EXPECT_FALSE(picker->tile(EventIcon::gift)->isChecked());
    EXPECT_EQ(f.previewCentre(), QColor(Qt::red)) << "the cropped picture is the preview";

    // The automatic entry drops the picture as well as the preset. The save below must therefore
    // carry neither an image nor an icon file.
    f.click(picker->automaticEntry());
    EXPECT_EQ(f.extras().choiceTitle()->text(), QStringLiteral("自动匹配"));
    EXPECT_TRUE(picker->automaticEntry()->isChecked());
    EXPECT_NE(f.previewCentre(), QColor(Qt::red));
    f.model().save();
    ASSERT_EQ(f.services.saves.size(), 1u);
    EXPECT_FALSE(f.services.saves.front().image.has_value());
    EXPECT_EQ(f.services.saves.front().draft.iconFile(), std::nullopt);
}

TEST(ExtraFieldsTests, AStoredIconShowsAsTheCustomImage) {
    FieldsFixture f;
    const auto row = f.services.addDay("毕业");
    row->set(EventEntity::iconFile, std::optional<std::string>("6F9619FF-8B86-D011-B42D-00C04FC964FF.png"));
    // The row stores just the file's name; the picture comes from the environment under that name.
    // Both have to be in place before the editor opens.
    f.storedIcons["6F9619FF-8B86-D011-B42D-00C04FC964FF.png"] = filled(Qt::blue);
    f.open(row);
    EXPECT_EQ(f.extras().choiceTitle()->text(), QStringLiteral("自定义图片"));
    EXPECT_EQ(f.previewCentre(), QColor(Qt::blue));
    EXPECT_FALSE(f.extras().picker()->automaticEntry()->isChecked());
}

TEST(ExtraFieldsTests, APickedPictureOpensTheCropSheetAndACancelledDialogNothing) {
    FieldsFixture f;
    f.open();
    // No answer means the dialog was cancelled. That is not a failure, so no error appears, but
    // the dialog must still have been shown once.
    f.pick(std::nullopt);
    EXPECT_EQ(f.dialogs.imageDialogs, 1);
    EXPECT_FALSE(f.model().cropSource().has_value());
    EXPECT_FALSE(f.model().error().has_value());

    // The unusual size shows that the picture reaches the crop step at its full 300 by 200,
    // neither scaled nor cut.
    f.pick(f.folder.write("photo.png", png(filled(Qt::green, 300, 200))));
    ASSERT_TRUE(f.model().cropSource().has_value());
    EXPECT_EQ(f.model().cropSource()->image.size(), QSize(300, 200));
    EXPECT_FALSE(f.model().error().has_value());
    // The crop sheet is an overlay of the host around the editor, so it is looked for among the
    // host's entries.
    ASSERT_EQ(f.host->store().entries().size(), 1u);
    EXPECT_EQ(f.host->store().entries().front().title, QStringLiteral("裁切图标"));
}

TEST(ExtraFieldsTests, WhatDoesNotOpenAsAPictureShowsWhyAndChangesNothing) {
    // A file that exists but holds no picture is reported as corrupt, while a missing one gets the
    // text for notFound.
    const std::string refusal = "无法打开图片：" + std::string(FileError::description(FileError::Kind::corrupt));
    struct Case {
        const char* name;
        std::function<std::filesystem::path(const TemporaryFolder&)> make;
        std::string error;
    };
    const Case cases[] = {
        {"a text file", [](const TemporaryFolder& folder) { return folder.write("notes.png", "not a picture"); }, refusal},
        {"a pipe",
         [](const TemporaryFolder& folder) {
             // Opening a pipe for reading normally blocks until something writes to it, and
             // nothing does here. The picker has to refuse it without waiting, or pick() would
             // time out. The .png ending must not mislead it.
             const auto pipe = folder.file("pipe.png");
             // Throws because GoogleTest's fatal assertions can't be used in a function that
             // returns a value.
             if (::mkfifo(pipe.c_str(), 0600) != 0) throw std::runtime_error("no pipe");
             return pipe;
         },
         refusal},
        {"a missing file", [](const TemporaryFolder& folder) { return folder.file("gone.png"); },
         "无法打开图片：" + std::string(FileError::description(FileError::Kind::notFound))},
    };
    for (const Case& test : cases) {
        // A new editor for each case, so an error left by the previous one can't pass for this
        // one's.
        FieldsFixture f;
        f.open();
        // Choosing a preset first gives the refused pick something it could wrongly overwrite.
        f.edit([](EventDraft& draft) { draft.setPresetIcon(EventIcon::gift); });
        f.pick(test.make(f.folder));
        EXPECT_EQ(f.model().error(), test.error) << test.name;
        EXPECT_FALSE(f.model().cropSource().has_value()) << test.name;
        EXPECT_EQ(f.model().draft().presetIcon(), EventIcon::gift) << test.name;
        EXPECT_EQ(f.extras().choiceTitle()->text(), QStringLiteral("礼物")) << test.name;
    }
}

TEST(ExtraFieldsTests, OnlyTheLatestPickCountsAndAClosedEditorTakesNothing) {
    FieldsFixture f;
    f.open();
    const auto photo = f.folder.write("photo.png", png(filled(Qt::green)));
    const auto text = f.folder.write("notes.txt", "not a picture");
    EditorImagePicker* picker = f.extras().imagePicker();
    // Outdated picks are announced as well, so counting the signals tells when every pick started
    // so far has finished.
    QSignalSpy settled(picker, &EditorImagePicker::settled);
    f.dialogs.imageAnswer = photo;
    picker->pickImage();
    f.dialogs.imageAnswer = text;
    // The second pick starts before any events have run, so the first is still under way and its
    // good picture arrives outdated. The error expected below is the text file's.
    picker->pickImage();
    while (settled.count() < 2) ASSERT_TRUE(settled.wait());
    EXPECT_FALSE(f.model().cropSource().has_value()) << "the earlier picture was replaced by a later pick";
    EXPECT_TRUE(f.model().error().has_value());

    // Clears the text file's error, so that one found after closing could come only from the third
    // pick.
    f.model().setError(std::nullopt);
    f.dialogs.imageAnswer = photo;
    picker->pickImage();
    // Closes the editor while the picture is still being opened. The pick must still settle, but
    // leave neither a crop source nor an error.
    f.model().close();
    while (settled.count() < 3) ASSERT_TRUE(settled.wait());
    EXPECT_FALSE(f.model().cropSource().has_value());
    EXPECT_FALSE(f.model().error().has_value());
}

TEST(ExtraFieldsTests, TheNoteTakesLineBreaksWithoutSaving) {
    FieldsFixture f;
    f.open();
    // The name makes saving possible; without it, the absence of a save would prove nothing about
    // the Return key.
    f.edit([](EventDraft& draft) { draft.setName("纪念日"); });
    ASSERT_TRUE(f.view->doneButton()->isEnabled());
    KPlainTextEdit* note = f.extras().noteField();
    EXPECT_EQ(note->accessibleName(), QStringLiteral("备注"));
    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("line one"));
    QTest::keyClick(note, Qt::Key_Return);
    QTest::keyClicks(note, QStringLiteral("line two"));
    settle();
    EXPECT_EQ(f.model().draft().note(), "line one\nline two");
    EXPECT_TRUE(f.services.saves.empty()) << "Return in the note is a line break, not \"完成\"";
    // The box around the field keeps its fixed height however many lines the note has.
    EXPECT_EQ(f.extras().noteField()->parentWidget()->height(), ExtraFields::noteHeight);

    // The same key in a single-line field goes on to the done button, which makes the count
    // exactly one.
    QTest::keyClick(f.reminder().timeField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(f.services.saves.size(), 1u) << "elsewhere Return reaches \"完成\"";
}

TEST(ExtraFieldsTests, TheNoteWrapsItsLinesAndScrollsWithTheKitsThinScrollerOnly) {
    FieldsFixture f;
    f.open();
    KPlainTextEdit* note = f.extras().noteField();
    // This is one long run without spaces, so wrapping at words alone would not be enough: it has
    // to break inside the run.
    QStringList lines{QString(120, QLatin1Char('a')) + QStringLiteral("https://example.org/a-long-link-without-spaces")};
    // Eight more lines make the text taller than the box, which the vertical range checked below
    // depends on.
    for (int line = 1; line <= 8; ++line) lines << QStringLiteral("line %1").arg(line);
    note->setPlainText(lines.join(QLatin1Char('\n')));
    settle();
    EXPECT_FALSE(note->horizontalScrollBar()->isVisible()) << "wrapped lines never scroll sideways";
    EXPECT_EQ(note->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(note->verticalScrollBar()->isVisible()) << "no stock bar beside the text";
    // The stock bar is hidden but still keeps the range, so a maximum above 0 shows that there is
    // something to scroll.
    EXPECT_GT(note->verticalScrollBar()->maximum(), 0) << "the note is longer than its box";
    const KThinScroller* scroller = OverlayScrollStyle::scrollerOf(note);
    ASSERT_NE(scroller, nullptr);
    EXPECT_FALSE(scroller->knobRect().isEmpty()) << "the thin scroller shows where the box is";
}

TEST(ExtraFieldsTests, EveryControlOfTheTwoFoldsHasAnAccessibleName) {
    FieldsFixture f;
    f.open();
    // The time field and the advance pills are hidden while the reminder is off, so it is switched
    // on to have them in use.
    f.click(f.reminder().toggle());
    // A pill is named by its visible label, while an icon's tile adds 图标 to the icon's name so
    // that a screen reader says what it is.
    const std::vector<std::pair<QWidget*, QString>> controls = {
        {f.reminder().toggle(), QStringLiteral("开启提醒")},
        {f.reminder().timeField(), QStringLiteral("提醒时间，小时冒号分钟")},
        {f.reminder().advance()->pills()[1], QStringLiteral("1 天前")},
        {f.extras().picker()->automaticEntry(), QStringLiteral("自动匹配 · 日历")},
        {f.extras().picker()->tile(EventIcon::termQingming), QStringLiteral("清明图标")},
        {f.extras().chooseImageButton(), QStringLiteral("选择图片")},
        {f.extras().noteField(), QStringLiteral("备注")},
    };
    for (const auto& [control, name] : controls) EXPECT_EQ(control->accessibleName(), name) << name.toStdString();
}

}  // namespace
}  // namespace kelvo
