// Renders the day editor and the date picker to PNG files: EditorSheet <folder>.
#include <functional>
#include <memory>
#include <optional>

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QPainter>
#include <QVBoxLayout>

#include "Kelvo/Services/Shell/AppClock.hpp"
#include "Kelvo/Theme/Days/CalendarPickerView.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Views/Editor/DisplayFields.hpp"
#include "Kelvo/Views/Editor/EditorFold.hpp"
#include "Kelvo/Views/Editor/EventEditorView.hpp"
#include "Kelvo/Views/Editor/EventIconPicker.hpp"
#include "Kelvo/Views/Editor/LunarFields.hpp"
#include "Kelvo/Views/Editor/WeekdayFields.hpp"
#include "Kelvo/Views/MainWindow/FileDialogs.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/SystemEvents/SystemEvents.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo::editorsheet {
namespace {

// Draws the day editor, its folds, single field groups, the icon picker and the date picker in
// many prepared states, in light and dark. Each state function builds a model or control, puts it
// in the wanted state and passes the widget to render, which lays it out, takes the picture and
// destroys it. The editors share one SheetServices, whose single stored day stands for the whole
// store and whose save does nothing, so the states do not affect each other through it. main fixes
// the clock before it builds those services.
TimeZone shanghai() { return *TimeZone::named("Asia/Shanghai"); }

// The result is dereferenced without a test, so the arguments must form a date that exists, such
// as 2024-02-29.
Date day(int year, int month, int dayOfMonth) {
    DateComponents fields;
    fields.year = year;
    fields.month = month;
    fields.day = dayOfMonth;
    return *DateEngine::gregorianCalendar(shanghai()).date(fields);
}

// The sheet picks no files.
class NoFileDialogs : public FileDialogs {
public:
    std::optional<std::filesystem::path> saveBackup(const std::filesystem::path&) override { return std::nullopt; }
    std::optional<std::filesystem::path> openBackup() override { return std::nullopt; }
    std::optional<std::filesystem::path> openImage() override { return std::nullopt; }
    void openFolder(const std::filesystem::path&) override {}
};

// A store of one day ("生日"), permission granted, nothing written.
class SheetServices : public EditorServices {
public:
    // Members are built in the order they are declared, not the order written here: clock_ comes
    // last in the class because it is given defaults_ and events_, which have to exist by then.
    SheetServices() : clock_(Clock::now(), shanghai(), defaults_, events_) {
        Event birthday(day(2020, 1, 1));
        birthday.setName("生日");
        birthday.setTargetDate(day(2025, 6, 18));
        // The row is made empty from the entity's description and then filled by the row mapping,
        // so the editor reads the day from a model object and not from the Event.
        row = ModelObject::make(EventEntity::description());
        EventRowMapping::write(birthday, *row, ImageBytes::included);
    }
    AppClock& clock() override { return clock_; }
    TimeZone timeZone() const override { return shanghai(); }
    TimeZone systemTimeZone() const override { return shanghai(); }
    // Gives the same row for whatever id is asked, as the store has no other day.
    std::shared_ptr<ModelObject> event(const UUID&) override { return row; }
    std::shared_ptr<const ExistingNames> existingNames() override {
        // The name is listed under the row's own id, so an editor opened on that row can tell its
        // own name from another day's.
        return std::make_shared<const ExistingNames>(std::vector<ExistingDay>{{row->get(EventEntity::id), "生日"}});
    }
    bool isPinned(const UUID&) const override { return false; }
    void requireSupportedHistory(const UUID&) override {}
    void save(const EventDraft&, const std::shared_ptr<ModelObject>&, const std::optional<QImage>&) override {}
    // Answers before returning, so a state that asks for permission has it at once and needs no
    // event loop turn.
    void requestAuthorization(std::function<void(bool)> answer) override { answer(true); }

    std::shared_ptr<ModelObject> row;
    NoFileDialogs dialogs;

private:
    UserDefaults defaults_;
    SystemEvents events_;
    AppClock clock_;
};

// `arrange` runs once the page is laid out, before the picture is taken.
void render(const QString& file, QWidget* content, bool dark, QSizeF room, const std::function<void()>& arrange = {}) {
    // The layout makes content a child of this local page, which deletes it on return. Each call
    // therefore needs a freshly made widget, and the caller must not use it afterwards.
    QWidget page;
    KEnv env;
    env.dark = dark;
    env.timeZone = [] { return shanghai(); };
    env.overlayAvailableSize = room;
    // Installed before the content joins the page, so the environment is in place by the time
    // anything is laid out or painted.
    KEnv::install(&page, env);
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    page.show();
    // Handling one event can queue more, such as a layout request after a resize, so the queue is
    // run several times before the size is taken.
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
    // The page shrinks or grows to its content's size hint; the turns after it let the new
    // geometry reach the children.
    page.adjustSize();
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
    if (arrange) {
        // This has to wait for the final layout, because foldStates computes its scroll position
        // from widget coordinates.
        arrange();
        for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
    }
    // A picture that cannot be written ends the program, so a run that finishes has written every
    // file.
    if (!page.grab().save(file)) qFatal("cannot write %s", qPrintable(file));
}

// Shared by the preview states so that they differ in style alone. From the fixed 2025-01-15 the
// chosen day is 154 days ahead, which is exactly 22 weeks.
void progressDay(EventDraft& draft, DisplayStyle style) {
    draft.setName("毕业旅行");
    draft.setSolarDate(day(2025, 6, 18));
    draft.setDisplayStyle(style);
    draft.setDisplayUnit(DisplayUnit::week);
}

// A one-off day on 闰二月初一 of the lunar year that starts in `year` (2024 has no such month).
void leapLunarDay(EventDraft& draft, int year) {
    draft.setName("老家庙会");
    draft.setCalendarKind(CalendarKind::lunar);
    draft.setLunarSolarYear(year);
    draft.setLunarMonth(2);
    draft.setIsLeapMonth(true);
    draft.setLunarDay(1);
}

// Switching to lunar takes the lunar date of the chosen day; the second batch then sets the one wanted.
void writeTwice(EditorModel& model, const std::function<void(EventDraft&)>& writes) {
    // The "new" state has no writes, and calling an empty std::function would throw.
    if (!writes) return;
    model.edit(writes);
    // The kind is already lunar this time, so the switch does not replace the lunar fields again.
    // The writes must give the same result when repeated, which holds for setters with fixed
    // values.
    model.edit(writes);
}

void editorStates(const QString& folder, SheetServices& services, bool dark) {
    const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
    struct State {
        const char* name;
        bool existing;
        std::function<void(EventDraft&)> writes;
    };
    // Each entry becomes one picture and its name is part of the file name, so the names must
    // differ. The "existing" state adds a space to the stored name, which leaves the draft unlike
    // its row.
    const State states[] = {
        {"new", false, {}},
        {"existing", true, [](EventDraft& draft) { draft.setName("生日 "); }},
        {"lunar", false,
         [](EventDraft& draft) {
             draft.setName("外婆生日");
             draft.setCalendarKind(CalendarKind::lunar);
         }},
        {"solar-term", false,
         [](EventDraft& draft) {
             draft.setName("清明");
             draft.setRecurrence(Recurrence::solarTerm);
             draft.setSolarTerm(SolarTerm::qingming);
         }},
        {"monthly-month-end", false,
         [](EventDraft& draft) {
             draft.setName("还信用卡");
             // Shorter months have no 31st, so this start makes the month-end policy matter: after
             // January 31 the next month end is February 28.
             draft.setSolarDate(day(2026, 1, 31));
             draft.setRecurrence(Recurrence::monthly);
             draft.setMonthlyPolicy(MonthlyPolicy::monthEnd);
         }},
        {"february-29", false,
         [](EventDraft& draft) {
             draft.setName("闰日纪念");
             // A date that 2025, the sheet's current year, does not have, so the yearly rule has
             // to deal with a missing day.
             draft.setSolarDate(day(2024, 2, 29));
             draft.setRecurrence(Recurrence::yearly);
         }},
        {"preview-text", false, [](EventDraft& draft) { progressDay(draft, DisplayStyle::text); }},
        {"preview-bar", false, [](EventDraft& draft) { progressDay(draft, DisplayStyle::bar); }},
        {"preview-ring", false, [](EventDraft& draft) { progressDay(draft, DisplayStyle::ring); }},
        {"preview-percent", false, [](EventDraft& draft) { progressDay(draft, DisplayStyle::percent); }},
        {"preview-lunar-leap", false, [](EventDraft& draft) { leapLunarDay(draft, 2023); }},
        {"preview-no-date", false, [](EventDraft& draft) { leapLunarDay(draft, 2024); }},
        {"weekday", false,
         [](EventDraft& draft) {
             // No weekday or month is set, so the picture shows the values the draft has once this
             // recurrence is chosen.
             draft.setName("母亲节");
             draft.setRecurrence(Recurrence::yearlyWeekday);
         }},
    };
    for (const State& state : states) {
        // A null row opens the editor on a new day; services.row opens it on the stored one.
        auto* model = new EditorModel(services, state.existing ? services.row : nullptr, std::nullopt, [] {});
        writeTwice(*model, state.writes);
        render(QStringLiteral("%1/editor-%2-%3.png").arg(folder, QString::fromLatin1(state.name), appearance),
               new EventEditorView(model, services.dialogs), dark, {1392, 805});
    }
}

// The reminder fold and the icon-and-note fold open, scrolled into view.
void foldStates(const QString& folder, SheetServices& services, bool dark) {
    const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
    // Wider than high and in one plain colour, so it is easy to see how the editor fits a picture
    // that is not square.
    QImage photo(240, 160, QImage::Format_ARGB32);
    photo.fill(QColor(0xE0, 0x8A, 0x3C));
    struct State {
        const char* name;
        std::function<void(EditorModel&)> setup;
        bool showExtras;
    };
    const State states[] = {
        {"reminder", [](EditorModel& model) {
             model.edit([](EventDraft& draft) {
                 draft.setName("外婆生日");
                 draft.setReminderEnabled(true);
                 draft.setReminderAdvanceDays(3);
             });
             model.setTimeText("07:30");
             model.setReminderOpen(true);
         }, false},
        {"reminder-invalid-time", [](EditorModel& model) {
             model.edit([](EventDraft& draft) {
                 draft.setName("外婆生日");
                 draft.setReminderEnabled(true);
             });
             // One past the last valid time, 23:59, so the field holds text that is not a time of
             // day.
             model.setTimeText("24:00");
             model.setReminderOpen(true);
         }, false},
        {"icon-and-note", [](EditorModel& model) {
             model.edit([](EventDraft& draft) {
                 draft.setName("外婆生日");
                 draft.setNote("买月饼\n早点出发");
             });
             model.chooseIcon(EventIcon::gift);
             model.setExtrasOpen(true);
         }, true},
        {"custom-image", [photo](EditorModel& model) {
             model.edit([](EventDraft& draft) { draft.setName("毕业旅行"); });
             // The photo goes straight to the model as a finished crop, without opening the
             // cropper.
             model.cropped(photo);
             model.setExtrasOpen(true);
         }, true},
    };
    for (const State& state : states) {
        auto* model = new EditorModel(services, nullptr, std::nullopt, [] {});
        state.setup(*model);
        auto* editor = new EventEditorView(model, services.dialogs);
        // The cast makes both branches of the conditional a QWidget*, whatever class each fold
        // has.
        QWidget* fold = state.showExtras ? static_cast<QWidget*>(editor->extrasFold()) : editor->reminderFold();
        render(QStringLiteral("%1/editor-%2-%3.png").arg(folder, QString::fromLatin1(state.name), appearance), editor,
               dark, {1392, 805}, [editor, fold] {
                   // The fold's header at the top of the scrolling area.
                   auto* scroll = editor->findChild<QScrollArea*>(QStringLiteral("editorScroll"));
                   // The 16 leaves a gap above the header: a fold at y = 500 scrolls to 484. The
                   // scroll bar keeps the value in its range, so a fold near the end goes as far
                   // up as the content allows.
                   scroll->verticalScrollBar()->setValue(fold->mapTo(scroll->widget(), QPoint()).y() - 16);
               });
    }
}

// The dialog's background behind a group shown on its own.
class GroupPage : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        // Looked up at paint time, when the widget is inside the page that holds the environment;
        // in the constructor it would have no parent yet.
        const KEnv& env = KEnv::of(this);
        QPainter(this).fillRect(rect(), themeColor(env.theme, ThemeColorSlot::background, env.dark));
    }
};

// The field groups on their own, at the width of the editor's column, so the lower folds show whole.
void fieldGroups(const QString& folder, SheetServices& services, bool dark) {
    const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
    // The parts are used in order: writes twice through writeTwice, then state once on the model
    // if there is one, and last make, so the widget is built from a model that is already set up.
    struct Group {
        const char* name;
        std::function<void(EventDraft&)> writes;
        std::function<void(EditorModel&)> state;
        std::function<QWidget*(EditorModel*)> make;
    };
    const Group groups[] = {
        {"lunar-fields", [](EventDraft& draft) { leapLunarDay(draft, 2024); }, {},
         [](EditorModel* model) -> QWidget* { return new LunarFields(model); }},
        {"lunar-fields-2100", [](EventDraft& draft) { leapLunarDay(draft, 2100); }, {},
         [](EditorModel* model) -> QWidget* { return new LunarFields(model); }},
        {"weekday-fields", [](EventDraft& draft) { draft.setRecurrence(Recurrence::yearlyWeekday); }, {},
         [](EditorModel* model) -> QWidget* { return new WeekdayFields(model); }},
        {"display-fields", [](EventDraft& draft) { draft.setDisplayStyle(DisplayStyle::ring); },
         [](EditorModel& model) { model.setHasStart(true); },
         [](EditorModel* model) -> QWidget* { return new DisplayFields(model); }},
    };
    for (const Group& group : groups) {
        auto* model = new EditorModel(services, nullptr, std::nullopt, [] {});
        writeTwice(*model, group.writes);
        if (group.state) group.state(*model);
        auto* host = new GroupPage;
        // The model belongs to the host, so it goes away with the page at the end of render.
        model->setParent(host);
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(26, 26, 26, 26);
        layout->addWidget(group.make(model));
        // Margins of 26 on both sides leave 348 for the group. Being fixed, the width survives the
        // adjustSize in render.
        host->setFixedWidth(400);
        render(QStringLiteral("%1/group-%2-%3.png").arg(folder, QString::fromLatin1(group.name), appearance), host, dark,
               {1392, 805});
    }
}

// The preset-icon picker on its own, at the width of the editor's column: automatic, and a preset
// chosen (the picker opens on that preset's group).
void iconPickers(const QString& folder, bool dark) {
    const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
    struct State {
        const char* name;
        std::optional<EventIcon> selection;
        EventIcon automaticIcon;
    };
    const State states[] = {
        {"automatic", std::nullopt, EventIcon::birthday},
        {"preset", EventIcon::celebration, EventIcon::birthday},
    };
    for (const State& state : states) {
        auto* host = new GroupPage;
        auto* picker = new EventIconPicker([](std::optional<EventIcon>) {});
        // The third argument is true when nothing is selected, so it is true for "automatic" and
        // false for "preset". Choices are ignored, as nobody clicks here.
        picker->present(state.selection, state.automaticIcon, !state.selection);
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(26, 26, 26, 26);
        layout->addWidget(picker);
        host->setFixedWidth(400);
        render(QStringLiteral("%1/icon-picker-%2-%3.png").arg(folder, QString::fromLatin1(state.name), appearance),
               host, dark, {1392, 805});
    }
}

void pickers(const QString& folder, bool dark) {
    const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
    // Both sizes are 500 wide. The heights are the room offered to the picker, not its own size,
    // so the second shows how it copes with about half the space.
    for (const auto& [name, height] : {std::pair{"regular", 805.0}, std::pair{"compact", 399.0}}) {
        // Lives in the loop body and so outlasts the picker bound to it, which is destroyed inside
        // render. The date is in another year than the fixed clock's, so the chosen day and today
        // are not in the same month.
        KState<Date> date(day(2026, 3, 5));
        auto* picker = new CalendarPickerView(date.binding(), [] {}, [] { return shanghai(); });
        render(QStringLiteral("%1/picker-%2-%3.png").arg(folder, QString::fromLatin1(name), appearance), picker, dark,
               {500, height});
    }
}

}  // namespace
}  // namespace kelvo::editorsheet

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("editor-sheet");
    QDir().mkpath(folder);
    // Must come before the services, whose constructor reads Clock::now(), and stays in force
    // until main returns. Without it the remaining days in the pictures would change with the date
    // of the run.
    kelvo::Clock::ScopedOverride now(kelvo::editorsheet::day(2025, 1, 15));
    kelvo::editorsheet::SheetServices services;
    for (const bool dark : {false, true}) {
        kelvo::editorsheet::editorStates(folder, services, dark);
        kelvo::editorsheet::foldStates(folder, services, dark);
        kelvo::editorsheet::fieldGroups(folder, services, dark);
        kelvo::editorsheet::iconPickers(folder, dark);
        kelvo::editorsheet::pickers(folder, dark);
    }
    return 0;
}
