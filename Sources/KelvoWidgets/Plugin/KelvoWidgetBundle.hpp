/*
 * Declares the WidgetBundle implementation for two kinds of widget, told apart by their string
 * constants. Its only state is the identity and theme files given at construction, and the const
 * methods leave both alone. What one call has to tell a later one therefore travels in the Entry:
 * the host obtains it from placeholder, snapshot or timeline and hands it back for drawing, links
 * or text.
 */
#pragma once

#include <optional>
#include <string>

#include "KelvoWidgets/Contract/WidgetBundle.hpp"
#include "KelvoWidgets/View/WidgetThemeFiles.hpp"

namespace kelvo::widgets {

// Kelvo's two widgets behind the host contract: "KelvoSingleDay" (one day) and "KelvoAgenda" (a
// list of days). Reads the archive and nothing else; writes nothing.
class KelvoWidgetBundle : public WidgetBundle {
public:
    // The bundle identifier also decides whether drawing and links run in preview mode, and the
    // group identifier decides which directory the archive is read from.
    struct Identity {
        std::string bundleIdentifier;
        std::optional<std::string> appGroupIdentifier;
        std::string displayName;
    };

    static constexpr const char* singleDayKind = "KelvoSingleDay";
    static constexpr const char* agendaKind = "KelvoAgenda";

    KelvoWidgetBundle(Identity identity, WidgetThemeFiles themeFiles);

    QString bundleIdentifier() const override;
    QString displayName() const override;
    QList<Descriptor> descriptors() const override;

    Entry placeholder(const QString& kind, const Context& context) const override;
    Entry snapshot(const QString& kind, const QJsonObject& values, const Context& context) const override;
    Timeline timeline(const QString& kind, const QJsonObject& values, const Context& context) const override;

    void paint(const QString& kind, const Entry& entry, Family family, Scheme scheme, QPainter& painter,
               const QRectF& rect) const override;
    QString urlAt(const QString& kind, const Entry& entry, Family family, const QSizeF& size,
                  const QPointF& point) const override;
    QString accessibleText(const QString& kind, const Entry& entry, Family family) const override;
    QJsonObject describe(const Entry& entry) const override;

    EntityQueryResult suggestedEntities() const override;
    EntityQueryResult entities(const QStringList& identifiers) const override;
    EntityQueryResult entitiesMatching(const QString& text) const override;

    static QSizeF familySize(Family family);

private:
    Identity identity_;
    WidgetThemeFiles themeFiles_;
};

}  // namespace kelvo::widgets
