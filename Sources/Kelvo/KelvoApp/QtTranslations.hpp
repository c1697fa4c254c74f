#pragma once

#include <QString>

class QTranslator;

namespace kelvo {

// Qt's own texts (standard buttons, the file dialog) in Chinese, like every text of Kelvo's, whatever
// the desktop's language.
class QtTranslations {
public:
    QtTranslations() = delete;

    // Where the system keeps Qt's catalogues.
    static QString systemFolder();
    // Installs Qt's Chinese catalogue from `folder` into the application, which owns it; none when
    // the folder has no such catalogue.
    static QTranslator* install(const QString& folder);
};

}  // namespace kelvo
