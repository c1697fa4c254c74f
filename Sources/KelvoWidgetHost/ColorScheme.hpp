#pragma once

#include <QObject>
#include <QDBusVariant>
#include <QVariant>

#include "KelvoWidgets/Contract/WidgetBundle.hpp"

namespace kelvo {

// Light or dark: KELVO_COLOR_SCHEME=light|dark when set, else the desktop portal's colour-scheme
// setting (followed as it changes), else the lightness of the palette's window colour.
class ColorScheme : public QObject {
    Q_OBJECT

public:
    explicit ColorScheme(QObject* parent = nullptr);

    WidgetBundle::Scheme scheme() const { return scheme_; }
    // Only the forced value and the palette; no bus.
    static WidgetBundle::Scheme withoutPortal();

signals:
    void changed();

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void apply(WidgetBundle::Scheme scheme);
    // The portal's value: 1 prefers dark, 2 prefers light, 0 says nothing.
    static std::optional<WidgetBundle::Scheme> portalScheme(const QVariant& value);

    WidgetBundle::Scheme scheme_;
    bool forced_ = false;
};

}  // namespace kelvo
