// Renders the kit's pages to PNG files: ViewSheet <folder>.
#include <functional>

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Kelvo/Theme/Containers/KScrollView.hpp"
#include "Kelvo/Theme/Containers/KSurface.hpp"
#include "Kelvo/Theme/Containers/KThinScroller.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KField.hpp"
#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Controls/KPillSelector.hpp"
#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "Kelvo/Theme/Controls/KSectionHeader.hpp"
#include "Kelvo/Theme/Controls/KToggle.hpp"
#include "Kelvo/Theme/Days/CountdownBadgeView.hpp"
#include "Kelvo/Theme/Days/KEventCard.hpp"
#include "Kelvo/Theme/Days/KNumberBadge.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "ViewSheetDays.hpp"
#include "ViewSheetOverlays.hpp"

namespace kelvo::viewsheet {
namespace {

// A page: the theme's window background behind its content.
class Page : public QWidget {
public:
    // Looks the environment up at paint time, so the page follows the one render() installs on it.
    void paintEvent(QPaintEvent*) override {
        const KEnv& env = KEnv::of(this);
        QPainter(this).fillRect(rect(), themeColor(env.theme, ThemeColorSlot::background, env.dark));
    }
};

KText* caption(const QString& text) {
    return new KText(text, 11, QFont::Normal, ThemeColorSlot::textTertiary);
}

// Puts the widgets side by side at their own widths, since the stretch at the end takes the space
// left over. The layout makes them children of the holder, so they are deleted with it.
QWidget* row(std::initializer_list<QWidget*> widgets) {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (QWidget* widget : widgets) layout->addWidget(widget, 0, Qt::AlignVCenter);
    layout->addStretch();
    return holder;
}

void controlsPage(QVBoxLayout* page) {
    auto* pressed = new KPrimaryButton(QStringLiteral("按下"));
    // Shows the pressed look without a mouse. Nothing releases the button, so it is still down
    // when the page is grabbed.
    pressed->setDown(true);
    auto* disabled = new KPrimaryButton(QStringLiteral("不可用"));
    disabled->setEnabled(false);
    auto* ghostDisabled = new KGhostButton(QStringLiteral("不可用"));
    ghostDisabled->setEnabled(false);
    auto* withSymbol = new KPrimaryButton(QStringLiteral("新建"));
    withSymbol->setSystemImage("plus");
    page->addWidget(caption(QStringLiteral("按钮：主要、按下、不可用、次要、带符号")));
    page->addWidget(row({new KPrimaryButton(QStringLiteral("保存")), pressed, disabled,
                         new KGhostButton(QStringLiteral("取消")), ghostDisabled, withSymbol}));

    page->addWidget(caption(QStringLiteral("图标按钮")));
    auto* icons = new QWidget;
    auto* iconLayout = new QGridLayout(icons);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->setSpacing(2);
    int index = 0;
    // All symbols go in row 0, one column each, and the symbol's name doubles as the button's text
    // argument.
    for (const char* symbol : {"xmark", "chevron.up", "chevron.down", "chevron.left", "chevron.right", "checkmark",
                               "plus", "pin", "pin.fill", "gearshape", "magnifyingglass", "exclamationmark.triangle",
                               "square.on.square", "calendar.badge.checkmark", "arrow.up.arrow.down", "externaldrive",
                               "trash", "arrow.counterclockwise", "folder", "square.and.arrow.up", "pencil", "calendar"}) {
        iconLayout->addWidget(new KIconButton(symbol, QString::fromLatin1(symbol), 32), 0, index++);
    }
    page->addWidget(icons);

    page->addWidget(caption(QStringLiteral("开关：关、开")));
    auto* off = new KToggle(QStringLiteral("开机时启动"));
    auto* on = new KToggle(QStringLiteral("在菜单栏显示过去的日子"));
    on->setChecked(true);
    // Both toggles get one width, so they line up whatever the length of their labels.
    off->setFixedWidth(320);
    on->setFixedWidth(320);
    page->addWidget(off);
    page->addWidget(on);

    page->addWidget(caption(QStringLiteral("分段：选中、未选中、不可用、选中且不可用、空")));
    const std::vector<QString> units{QStringLiteral("天"), QStringLiteral("周"), QStringLiteral("月"),
                                     QStringLiteral("年")};
    auto* plain = new KPillSelector;
    plain->setOptions(units);
    plain->setSelection(0);
    auto* partly = new KPillSelector;
    // Option 3 is refused by the predicate and then selected, which gives the case of a selected
    // option that is not available.
    partly->setOptions(units, [](int option) { return option != 3; });
    partly->setSelection(3);
    auto* none = new KPillSelector;
    none->setOptions({QStringLiteral("公历"), QStringLiteral("农历")});
    // Two options have the indexes 0 and 1, so 5 matches neither and no segment is selected.
    none->setSelection(5);
    // The last selector never gets options and shows the empty case.
    page->addWidget(row({plain, partly, none, new KPillSelector}));

    page->addWidget(caption(QStringLiteral("字段与卡片容器")));
    auto* fieldContent = new KGhostButton(QStringLiteral("选择日期"));
    auto* surfaceInner = new QWidget;
    auto* surfaceLayout = new QVBoxLayout(surfaceInner);
    // No margins here, so the space around the content is the surface's own.
    surfaceLayout->setContentsMargins(0, 0, 0, 0);
    surfaceLayout->addWidget(new KSectionHeader(QStringLiteral("外观")));
    auto* inSurface = new KToggle(QStringLiteral("跟随系统外观"));
    inSurface->setFixedWidth(300);
    surfaceLayout->addWidget(inSurface);
    page->addWidget(new KField(QStringLiteral("日期"), fieldContent));
    page->addWidget(new KSurface(surfaceInner));
}

// Tiles and number badges painted side by side.
class TileStrip : public QWidget {
public:
    // Wide enough for the row painted below: the seven tiles add up to 300 and the six gaps to 96,
    // so the last one ends at 396.
    QSize sizeHint() const override { return {560, 60}; }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        qreal x = 0;
        const KEnv& env = KEnv::of(this);
        // The file names are resolved by the iconImage function render() installs. It knows
        // custom.png and returns nothing for missing.png, which shows the tile for an image that
        // cannot be read. The last tile passes 0 where the others leave the value out, for the
        // case without inner padding.
        const std::vector<KIconTile> tiles{
            {std::nullopt, CalendarKind::solar, EventIcon::birthday, 42, std::nullopt, std::nullopt, std::nullopt},
            {std::nullopt, CalendarKind::solar, EventIcon::travel, 34, std::nullopt, std::nullopt, std::nullopt},
            {std::nullopt, CalendarKind::solar, std::nullopt, 42, std::string("term_qingming"), std::nullopt, std::nullopt},
            {std::nullopt, CalendarKind::lunar, std::nullopt, 42, std::nullopt, std::string("春节"), std::nullopt},
            {std::string("custom.png"), CalendarKind::solar, EventIcon::pet, 42, std::nullopt, std::nullopt, std::nullopt},
            {std::string("missing.png"), CalendarKind::solar, EventIcon::gift, 42, std::nullopt, std::nullopt, std::nullopt},
            {std::nullopt, CalendarKind::solar, EventIcon::heart, 56, std::nullopt, std::nullopt, 0.0},
        };
        for (const KIconTile& tile : tiles) {
            // Centres each tile in a band 56 high: a size of 42 starts at 7, 34 at 11 and 56 at 0.
            // The next tile begins 16 after the end of this one, so the first three start at 0, 58
            // and 108.
            tile.paint(painter, QPointF(x, (56 - tile.size) / 2), env);
            x += tile.size + 16;
        }
    }
};

void tilesAndBadgesPage(QVBoxLayout* page) {
    page->addWidget(caption(QStringLiteral("图标：42、34、节气、按名称、自定义、无法读取、无内边距")));
    page->addWidget(new TileStrip);

    page->addWidget(caption(QStringLiteral("数字徽标（25）")));
    auto* badges = new QWidget;
    auto* badgeLayout = new QHBoxLayout(badges);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->setSpacing(24);
    for (const SheetDay& day : sheetDays()) {
        // The number badge is shown for days in the text style. The others appear in the grid
        // below.
        if (day.event.displayStyle() != DisplayStyle::text) continue;
        // Aligned at the bottom, so badges of different heights stand on one line.
        badgeLayout->addWidget(new KNumberBadge(day.event, sheetNow(), 25), 0, Qt::AlignBottom);
    }
    badgeLayout->addStretch();
    page->addWidget(badges);

    page->addWidget(caption(QStringLiteral("倒数徽标：每种样式，120 宽")));
    auto* grid = new QWidget;
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setHorizontalSpacing(20);
    gridLayout->setVerticalSpacing(14);
    int index = 0;
    for (const SheetDay& day : sheetDays()) {
        auto* cell = new QWidget;
        auto* cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->addWidget(caption(day.caption + QStringLiteral(" · ") +
                                      QString::fromLatin1(day.event.displayStyle().rawValue().data())));
        // Gets no day yet. The page is still being put together here, and render() hands out the
        // days once the badges are part of it.
        auto* badge = new CountdownBadgeView;
        badge->setFixedWidth(120);
        cellLayout->addWidget(badge);
        // Four to a row: index 5 goes to row 1, column 1.
        gridLayout->addWidget(cell, index / 4, index % 4);
        // The position in sheetDays() is how render() finds this badge's day again. It has to grow
        // by one for each day, without skipping, or badges would show a day other than their
        // caption's.
        badge->setProperty("dayIndex", index);
        ++index;
    }
    page->addWidget(grid);
}

void cardsPage(QVBoxLayout* page) {
    for (const bool compact : {false, true}) {
        page->addWidget(caption(compact ? QStringLiteral("紧凑卡片") : QStringLiteral("常规卡片")));
        for (const SheetDay& day : sheetDays()) {
            auto* button = new KPlainButton;
            auto* card = new KEventCard(day.event, sheetNow(), compact);
            button->setContent(card);
            // The width is fixed per variant and the height is the card's own, so the button is
            // exactly as high as the card it holds.
            button->setFixedSize(compact ? 360 : 460, card->sizeHint().height());
            page->addWidget(button);
        }
    }
}

void scrollPage(QVBoxLayout* page) {
    page->addWidget(caption(QStringLiteral("滚动视图：细滚动条（滚动中）")));
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    for (const SheetDay& day : sheetDays()) {
        auto* button = new KPlainButton;
        // The button is the clickable frame around the card, as on the cards page, but here the
        // list decides its width.
        button->setContent(new KEventCard(day.event, sheetNow(), false));
        list->addWidget(button);
    }
    auto* view = new KScrollView(true, content);
    // A fixed height below that of the list leaves something to scroll.
    view->setFixedSize(460, 320);
    // render() searches for this name to move the scroll bar. The other pages have no widget with
    // it and are left alone.
    view->setObjectName(QStringLiteral("sheet-scroll"));
    page->addWidget(view);
}

// Makes one picture: installs the environment, lets build fill the page, gives the badges their
// days, then sizes, shows, scrolls and grabs it. The order matters, as each step uses what the one
// before has set up.
void render(const QString& folder, const QString& name, const std::function<void(QVBoxLayout*)>& build, bool dark,
            double fontScale) {
    Page page;
    KEnv env;
    env.theme.fontScale = fontScale;
    env.dark = dark;
    // The grab comes after a single round of events, so an animation would be caught on its way.
    env.reduceMotion = true;
    env.timeZone = [] { return sheetZone(); };
    // The one custom image the sheet has. Any other name counts as a file that cannot be read.
    env.iconImage = [](const std::string& file) {
        return file == "custom.png" ? std::optional<QImage>(customIcon()) : std::nullopt;
    };
    KEnv::install(&page, env);
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(10);
    build(layout);
    // Takes up spare height, so the content stays at the top when the page is higher than it
    // needs.
    layout->addStretch();
    // The badges read the environment when they are given their day.
    const std::vector<SheetDay> days = sheetDays();
    for (auto* badge : page.findChildren<CountdownBadgeView*>()) {
        const QVariant index = badge->property("dayIndex");
        // A badge without the property gives an invalid QVariant and is passed over. On a page
        // without badges the loop does nothing.
        if (index.isValid()) badge->setDay(days[static_cast<std::size_t>(index.toInt())].event, sheetNow());
    }
    // Takes the larger value on each axis: a hint of 540 by 900 becomes 620 by 900.
    page.resize(page.sizeHint().expandedTo(QSize(620, 200)));
    page.show();
    // The scroll bar has its range only after the layout has run, so the events are handled before
    // maximum() is read.
    QApplication::processEvents();
    if (auto* view = page.findChild<KScrollView*>(QStringLiteral("sheet-scroll"))) {
        // A third of the way down, so there is content above and below the visible part: a maximum
        // of 900 gives 300.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 3);
    }
    // One decimal is always written, so the scales come out as 1.0 and 1.3, as in
    // cards-dark-1.3.png. The four values go in with a single arg() call, so a percent sign in the
    // folder's path is not taken for a placeholder.
    const QString file = QStringLiteral("%1/%2-%3-%4.png")
                             .arg(folder, name, dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                  QString::number(fontScale, 'f', 1));
    // Ends the program, so a sheet cannot come out with pictures quietly left out.
    if (!page.grab().save(file)) qFatal("cannot write %s", qPrintable(file));
}

}  // namespace
}  // namespace kelvo::viewsheet

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("view-sheet");
    // A relative path is made under the current directory, and a folder that already exists is
    // fine.
    QDir().mkpath(folder);
    using namespace kelvo::viewsheet;
    // The name becomes the start of the file name, so it has to be different for each page.
    const std::pair<const char*, std::function<void(QVBoxLayout*)>> pages[] = {
        {"controls", controlsPage},
        {"tiles-badges", tilesAndBadgesPage},
        {"cards", cardsPage},
        {"scroll", scrollPage},
    };
    // Four pages, two appearances and two font scales make sixteen pictures. A page is built anew
    // for each, because its widgets are deleted with it.
    for (const auto& [name, build] : pages) {
        for (const bool dark : {false, true}) {
            for (const double scale : {1.0, 1.3}) render(folder, QString::fromLatin1(name), build, dark, scale);
        }
    }
    // Writes to the same folder, which by now exists.
    renderOverlays(folder);
    return 0;
}
