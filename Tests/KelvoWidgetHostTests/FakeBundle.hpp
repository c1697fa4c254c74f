/*
 * Stands in for a real widget bundle, so that the host, its windows and its dialogs can be tested
 * with answers set by the test. A test changes the public fields between steps, and the next call
 * to the bundle reads them; the recorded counts and values show what the host asked for. Dates
 * come from the context's clock, which keeps timelines reproducible.
 */
#pragma once

#include <functional>
#include <memory>

#include <QPainter>

#include "KelvoWidgets/Contract/WidgetBundle.hpp"

namespace kelvo::testing {

// A bundle of one kind, "Clock", whose timeline has an entry at each of `entryOffsets` hours
// after the clock's reading and a reload six hours on. It counts its timelines, answers its
// entity query from `known` (or fails with `queryError`), and links every click to `link`.
class FakeBundle : public WidgetBundle {
public:
    // By default the last entry lies at 4 hours and the reload at 6, so a test can pass an entry
    // without causing a rebuild.
    QList<int> entryOffsets{0, 2, 4};
    QString link = QStringLiteral("kelvo://home");
    QList<Entity> known{{QStringLiteral("A-1"), QStringLiteral("Apple")}, {QStringLiteral("B-2"), QStringLiteral("Banana")}};
    std::optional<QString> queryError;
    // Called with the text on the thread that runs the matching query, before it answers.
    std::function<void(const QString&)> beforeMatching;
    // Mutable because timeline() is const and still has to record its calls.
    mutable int timelines = 0;
    mutable QList<QJsonObject> valuesSeen;

    QString bundleIdentifier() const override { return QStringLiteral("test.bundle"); }
    QString displayName() const override { return QStringLiteral("测试"); }
    QList<Descriptor> descriptors() const override {
        // One parameter of each type used here: an entity without a default, a choice that starts
        // at "a" and a boolean that starts false. The {event} in the summary is replaced by the
        // title of the chosen entity.
        Schema schema{QStringLiteral("时钟"), QStringLiteral("说明"), QStringLiteral("展示{event}"),
                      {{QStringLiteral("event"), Parameter::Type::entity, QStringLiteral("日子"), QJsonValue(QJsonValue::Null), {}},
                       {QStringLiteral("look"), Parameter::Type::choice, QStringLiteral("外观"), QStringLiteral("a"),
                        {{QStringLiteral("a"), QStringLiteral("甲")}, {QStringLiteral("b"), QStringLiteral("乙")}}},
                       {QStringLiteral("past"), Parameter::Type::boolean, QStringLiteral("显示已过的日子"), false, {}}}};
        // Large is left out on purpose of the families, so tests can check that an unsupported
        // size is not offered.
        return {{QStringLiteral("Clock"), QStringLiteral("时钟"), QStringLiteral("说明"),
                 {Family::small, Family::medium}, schema}};
    }
    Entry placeholder(const QString&, const Context& context) const override { return {context.now(), nullptr}; }
    Entry snapshot(const QString&, const QJsonObject&, const Context& context) const override {
        return {context.now(), nullptr};
    }
    Timeline timeline(const QString&, const QJsonObject& values, const Context& context) const override {
        ++timelines;
        valuesSeen.append(values);
        const QDateTime now = context.now();
        Timeline timeline;
        // The second member stays null, so entries differ only in their dates; accessibleText()
        // returns that date for tests to compare.
        for (int hours : entryOffsets) timeline.entries.append({now.addSecs(hours * 3600), nullptr});
        timeline.reloadAfter = context.now().addSecs(6 * 3600);
        return timeline;
    }
    void paint(const QString&, const Entry&, Family, Scheme, QPainter& painter, const QRectF& rect) const override {
        painter.fillRect(rect, Qt::red);
    }
    QString urlAt(const QString&, const Entry&, Family, const QSizeF&, const QPointF&) const override { return link; }
    QString accessibleText(const QString&, const Entry& entry, Family) const override {
        return entry.date.toString(Qt::ISODate);
    }
    QJsonObject describe(const Entry&) const override { return {}; }
    // A set error wins over `known`, and the result then carries no entities.
    EntityQueryResult suggestedEntities() const override { return queryError ? EntityQueryResult{{}, queryError} : EntityQueryResult{known, {}}; }
    EntityQueryResult entities(const QStringList&) const override { return suggestedEntities(); }
    EntityQueryResult entitiesMatching(const QString& text) const override {
        // Runs before queryError and `known` are read, so a test can hold back one search while
        // another answers.
        if (beforeMatching) beforeMatching(text);
        if (queryError) return {{}, queryError};
        EntityQueryResult result;
        for (const auto& entity : known) {
            // A substring match that ignores case: "ban" finds Banana, "a" finds both Apple and
            // Banana, and an empty text finds all.
            if (entity.name.contains(text, Qt::CaseInsensitive)) result.entities.append(entity);
        }
        return result;
    }
};

}  // namespace kelvo::testing
