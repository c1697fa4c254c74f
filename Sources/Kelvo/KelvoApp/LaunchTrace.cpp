#include "Kelvo/KelvoApp/LaunchTrace.hpp"

#include <QElapsedTimer>
#include <QFile>

namespace kelvo {
namespace {

QElapsedTimer& sinceStart() {
    static QElapsedTimer timer;
    return timer;
}

}  // namespace

void LaunchTrace::start() { sinceStart().start(); }

void LaunchTrace::write(const QString& milestone) {
    static QFile* const file = [] {
        const QString path = qEnvironmentVariable("KELVO_TRACE");
        if (path.isEmpty()) return static_cast<QFile*>(nullptr);
        auto* opened = new QFile(path);
        if (!opened->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            delete opened;
            return static_cast<QFile*>(nullptr);
        }
        return opened;
    }();
    if (!file) return;
    const qint64 elapsed = sinceStart().isValid() ? sinceStart().elapsed() : 0;
    file->write(QStringLiteral("%1 %2\n").arg(elapsed).arg(milestone).toUtf8());
}

}  // namespace kelvo
