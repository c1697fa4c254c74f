/*
 * Loads the built widget plug-in as a host would and compares what it declares with the expected
 * kinds, texts, sizes and parameters. The remaining tests cover the values stored for those
 * parameters: how an appearance is parsed and how a configuration is read from JSON. Together they
 * fix both the schema a user chooses from and the fallback for stored values that do not fit it.
 */
#include <gtest/gtest.h>

#include <QPluginLoader>

#include "KelvoWidgets/Configuration/WidgetAppearance.hpp"
#include "KelvoWidgets/Configuration/WidgetConfigurations.hpp"
#include "KelvoWidgets/Contract/WidgetBundle.hpp"

namespace kelvo::widgets {
namespace {

using Family = WidgetBundle::Family;
using Type = WidgetBundle::Parameter::Type;

TEST(WidgetBundlePluginTest, DeclaresTheTwoKindsWithTheirSchemas) {
    // QStringLiteral works at compile time, so the build has to define this macro as a string
    // literal holding the plug-in's path.
    QPluginLoader loader(QStringLiteral(KELVO_WIDGETS_PLUGIN));
    ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
    // metaData() returns the JSON embedded in the plug-in, where Qt keeps the interface identifier
    // under "IID".
    EXPECT_EQ(loader.metaData().value(QStringLiteral("IID")).toString(), QStringLiteral("com.kelvo.WidgetBundle/1"));
    auto* bundle = qobject_cast<WidgetBundle*>(loader.instance());
    ASSERT_NE(bundle, nullptr);
    // Only the ending is fixed; the part before it may differ between builds without failing here.
    EXPECT_TRUE(bundle->bundleIdentifier().endsWith(QStringLiteral(".widgets")));

    const auto descriptors = bundle->descriptors();
    // An ASSERT, because the code below indexes both descriptors and would read past the end of a
    // shorter list. The parameter counts are asserted for the same reason.
    ASSERT_EQ(descriptors.size(), 2);
    const auto& day = descriptors[0];
    EXPECT_EQ(day.kind, QStringLiteral("KelvoSingleDay"));
    EXPECT_EQ(day.displayName, QStringLiteral("一个日子"));
    EXPECT_EQ(day.description, QStringLiteral("把关注的日子放在桌面，或选择一个属于你的日子。"));
    EXPECT_EQ(day.families, (QList<Family>{Family::small, Family::medium, Family::large}));
    EXPECT_EQ(day.schema.title, QStringLiteral("一个日子"));
    EXPECT_EQ(day.schema.description, QStringLiteral("选择一个日子；留空时跟随应用的关注与排序。"));
    ASSERT_EQ(day.schema.parameters.size(), 2);
    EXPECT_EQ(day.schema.parameters[0].key, QStringLiteral("event"));
    EXPECT_EQ(day.schema.parameters[0].type, Type::entity);
    EXPECT_EQ(day.schema.parameters[0].title, QStringLiteral("日子"));
    // A null default stands for no chosen day, which the schema's description says follows the
    // application's own choice.
    EXPECT_TRUE(day.schema.parameters[0].defaultValue.isNull());

    const auto& agenda = descriptors[1];
    EXPECT_EQ(agenda.kind, QStringLiteral("KelvoAgenda"));
    EXPECT_EQ(agenda.displayName, QStringLiteral("日子清单"));
    EXPECT_EQ(agenda.description, QStringLiteral("一眼看到接下来值得期待的日子。"));
    EXPECT_EQ(agenda.families, (QList<Family>{Family::medium, Family::large}));
    ASSERT_EQ(agenda.schema.parameters.size(), 2);
    EXPECT_EQ(agenda.schema.parameters[0].key, QStringLiteral("includePast"));
    EXPECT_EQ(agenda.schema.parameters[0].type, Type::boolean);
    EXPECT_EQ(agenda.schema.parameters[0].title, QStringLiteral("显示已过的日子"));
    EXPECT_EQ(agenda.schema.parameters[0].defaultValue, QJsonValue(false));

    for (const auto& descriptor : descriptors) {
        // Both kinds keep the appearance in second place, after their own parameter, so one loop
        // can check the two.
        const auto& appearance = descriptor.schema.parameters[1];
        EXPECT_EQ(appearance.title, QStringLiteral("外观"));
        EXPECT_EQ(appearance.defaultValue, QJsonValue(QStringLiteral("app")));
        QStringList titles;
        // Each option is a pair whose second part is the title shown. Comparing the whole list
        // fixes the order as well as the wording.
        for (const auto& option : appearance.options) titles.append(option.second);
        EXPECT_EQ(titles, (QStringList{"跟随应用", "青", "纸", "夜航"}));
    }
}

TEST(WidgetAppearanceTest, OnlyTheFourRawValuesParse) {
    // Parsing is exact: "App" is refused for its capital letter, and an empty text does not stand
    // for the default.
    for (const char* refused : {"ink", "App", ""}) EXPECT_EQ(widgetAppearance(refused), std::nullopt) << refused;
    EXPECT_EQ(widgetAppearance("night"), WidgetAppearance::night);
}

TEST(WidgetConfigurationTest, StoredValuesThatDoNotParseReadAsTheDefaults) {
    const auto fresh = DayConfiguration::fromValues(json::Value::object());
    EXPECT_EQ(fresh.event, std::nullopt);
    EXPECT_EQ(fresh.appearance, WidgetAppearance::app);
    EXPECT_FALSE(AgendaConfiguration::fromValues(json::Value::object()).includePast);

    // The values have the wrong type or spelling: a number where an event object belongs, and
    // "Night" with a capital. Neither raises an error; each reads as if it were absent.
    const auto odd = DayConfiguration::fromValues(json::parse(R"({"event": 3, "appearance": "Night"})"));
    EXPECT_EQ(odd.event, std::nullopt);
    EXPECT_EQ(odd.appearance, WidgetAppearance::app);
    // The text "yes" is not converted to true; only the default remains.
    EXPECT_FALSE(AgendaConfiguration::fromValues(json::parse(R"({"includePast": "yes"})")).includePast);

    // The case that does parse is needed too, since a reader that always returned defaults would
    // pass everything above.
    const auto chosen = DayConfiguration::fromValues(json::parse(R"({"event": {"id": "abc", "name": "x"}, "appearance": "paper"})"));
    EXPECT_EQ(chosen.event, (DayEntity{"abc", "x"}));
    EXPECT_EQ(chosen.appearance, WidgetAppearance::paper);
}

}  // namespace
}  // namespace kelvo::widgets
