#pragma once

#include <QObject>
#include <QString>

namespace kelvo {

class WidgetHost;

// The host on the session bus: com.kelvo.WidgetHost at /com/kelvo/WidgetHost. Only kind strings
// come in; nothing a caller sends names a file or a widget's values.
class HostBus : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.kelvo.WidgetHost")

public:
    static constexpr const char* service = "com.kelvo.WidgetHost";
    static constexpr const char* path = "/com/kelvo/WidgetHost";

    explicit HostBus(WidgetHost& host);
    // Owns the name and serves the object; false when another host owns it.
    bool registerOnSessionBus();
    // Asks the host that owns the name to show its gallery.
    static bool askRunningHostToShowGallery();

public slots:
    void ReloadTimelines(const QString& kind);
    void ReloadAllTimelines();
    void ShowGallery();
    QString Instances();

private:
    WidgetHost& host_;
};

}  // namespace kelvo
