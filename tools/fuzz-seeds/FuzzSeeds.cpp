// Writes the fuzzers' seed corpora and dictionaries: FuzzSeeds <Fuzz folder> <festivals.json>.
#include <iostream>

#include <QGuiApplication>

#include "Seeds.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: FuzzSeeds <Fuzz folder> <festivals.json>\n";
        return 2;
    }
    // Pictures are drawn and encoded as the application does; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    const std::filesystem::path fuzz = argv[1];
    const std::filesystem::path corpus = fuzz / "Corpus";
    kelvo::seeds::writeCoreSeeds(corpus, argv[2]);
    kelvo::seeds::writeCloudSeeds(corpus);
    kelvo::seeds::writeUpdateSeeds(corpus);
    kelvo::seeds::writeDesktopSeeds(corpus);
    kelvo::seeds::writeDictionaries(corpus, fuzz / "Dictionaries");
    return 0;
}
