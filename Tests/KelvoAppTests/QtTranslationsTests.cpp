/*
 * Checks that QtTranslations::install gives Qt's own buttons Chinese texts from a catalogue in a
 * given folder, and leaves them alone when the folder is empty. The tests build .qm bytes in
 * memory with catalogue, store them through write, call install and then read a newly made Cancel
 * button through cancelText. An installed translator acts on the whole application, so the first
 * test takes it out again before it ends.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>
#include <QtEndian>

#include "Kelvo/KelvoApp/QtTranslations.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

struct Message {
    QByteArray context;
    QByteArray source;
    QString translation;
};

void append32(QByteArray& bytes, quint32 value) {
    // Once swapped to big-endian, the bytes can be copied as they lie in memory: 36 is appended as
    // 00 00 00 24.
    const quint32 big = qToBigEndian(value);
    bytes.append(reinterpret_cast<const char*>(&big), sizeof big);
}

void appendBlock(QByteArray& bytes, quint8 tag, const QByteArray& block) {
    bytes.append(static_cast<char>(tag));
    append32(bytes, static_cast<quint32>(block.size()));
    bytes.append(block);
}

// The hash a catalogue files a source text under (no comment).
quint32 catalogueHash(const QByteArray& text) {
    quint32 hash = 0;
    for (const char character : text) {
        hash = (hash << 4) + static_cast<uchar>(character);
        const quint32 high = hash & 0xf0000000;
        if (high != 0) hash ^= high >> 24;
        // The top four bits were folded into bits 4 to 7 above and are cleared here, since the
        // next shift by four would push them out.
        hash &= ~high;
    }
    return hash == 0 ? 1 : hash;
}

// A small compiled catalogue, as the translation tools write one.
QByteArray catalogue(std::vector<Message> messages) {
    enum : quint8 { end = 1, translation = 3, sourceText = 6, context = 7, hashes = 0x42, texts = 0x69 };
    // QTranslator looks a text up by binary search over the hashes, so the offsets must ascend.
    // "OK" hashes to 0x53b and "Cancel" to 0x49849bc, so OK goes first even when it is given
    // second.
    std::sort(messages.begin(), messages.end(),
              [](const Message& a, const Message& b) { return catalogueHash(a.source) < catalogueHash(b.source); });
    QByteArray offsets, records;
    for (const Message& message : messages) {
        append32(offsets, catalogueHash(message.source));
        // Taken before the record is appended, so it marks the record's start. In the Chinese
        // catalogue below, OK's record starts at 0 and takes 36 bytes, so Cancel's starts at 36.
        append32(offsets, static_cast<quint32>(records.size()));
        QByteArray utf16(message.translation.size() * 2, Qt::Uninitialized);
        qToBigEndian<char16_t>(message.translation.utf16(), message.translation.size(), utf16.data());
        records.append(static_cast<char>(translation));
        append32(records, static_cast<quint32>(utf16.size()));
        records.append(utf16);
        records.append(static_cast<char>(sourceText));
        append32(records, static_cast<quint32>(message.source.size()));
        records.append(message.source);
        records.append(static_cast<char>(context));
        append32(records, static_cast<quint32>(message.context.size()));
        records.append(message.context);
        records.append(static_cast<char>(end));
    }
    static const uchar magic[] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                                  0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};
    QByteArray bytes(reinterpret_cast<const char*>(magic), sizeof magic);
    appendBlock(bytes, hashes, offsets);
    appendBlock(bytes, texts, records);
    return bytes;
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed assertion leaves only this helper; the calling test carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QString cancelText() {
    // A new box for each call, so its text is looked up with the translators installed at that
    // moment.
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    return buttons.button(QDialogButtonBox::Cancel)->text();
}

TEST(QtTranslationsTests, QtsOwnButtonsSpeakChineseFromTheFoldersCatalogue) {
    testing::TemporaryFolder folder;
    const QString folderPath = QString::fromStdString(folder.path().string());
    ASSERT_EQ(cancelText(), QStringLiteral("Cancel"));
    // Another language's catalogue beside it is not taken, whatever the desktop's language.
    write(folderPath + QStringLiteral("/qtbase_de.qm"), catalogue({{"QPlatformTheme", "Cancel", QStringLiteral("Abbrechen")}}));
    write(folderPath + QStringLiteral("/qtbase_zh_CN.qm"),
          catalogue({{"QPlatformTheme", "Cancel", QStringLiteral("取消")}, {"QPlatformTheme", "OK", QStringLiteral("确定")}}));

    // Keeps the default locale, which is put back before the first assertion that could end the
    // test early and leave German set.
    const QLocale desktop;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTranslator* translator = QtTranslations::install(folderPath);
    QLocale::setDefault(desktop);
    ASSERT_NE(translator, nullptr);
    EXPECT_EQ(translator->parent(), QCoreApplication::instance());
    EXPECT_EQ(cancelText(), QStringLiteral("取消"));
    // The other test expects the English text in the same process, so the translator must not
    // outlive this one.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

TEST(QtTranslationsTests, WithoutTheCatalogueQtKeepsItsOwnTexts) {
    testing::TemporaryFolder folder;
    EXPECT_EQ(QtTranslations::install(QString::fromStdString(folder.path().string())), nullptr);
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

}  // namespace
}  // namespace kelvo
