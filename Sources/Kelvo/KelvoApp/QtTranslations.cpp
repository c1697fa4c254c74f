/*
 * Loads Qt's base catalogue for Chinese and hands it to the application. The application object
 * must exist first, since it becomes the translator's parent.
 */
#include "Kelvo/KelvoApp/QtTranslations.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kelvo {

QString QtTranslations::systemFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

QTranslator* QtTranslations::install(const QString& folder) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
        QCoreApplication::installTranslator(translator)) {
        return translator;
    }
    // Left alone, the unused translator would stay with its parent until the application ends.
    delete translator;
    return nullptr;
}

}  // namespace kelvo
