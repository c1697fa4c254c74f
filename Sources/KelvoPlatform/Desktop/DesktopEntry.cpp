/*
 * Builds the text of a launcher file, reads single values back out of such text, and writes the
 * file only when its bytes would change. execArgument and firstExecArgument are a pair: the second
 * undoes the escaping of the first, so a program path can be compared after a round trip. A change
 * to the quoting in one must be matched in the other.
 */
#include "KelvoPlatform/Desktop/DesktopEntry.hpp"

#include <sstream>

#include "KelvoFiles/AtomicFile.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoFiles/RegularFile.hpp"

namespace kelvo {
namespace {

constexpr std::string_view reservedCharacters = " \t\n\"'\\><~|&;$*?#()`";
constexpr std::size_t maximumEntryBytes = 64 * 1024;

}  // namespace

std::string DesktopEntry::execArgument(std::string_view argument) {
    std::string quoted;
    // An empty argument is quoted too, since without the quotes it would vanish from the line. A
    // path such as /opt/my app becomes "/opt/my app" in quotes, while 50% needs none and becomes
    // 50%%.
    const bool needsQuotes = argument.empty() || argument.find_first_of(reservedCharacters) != std::string_view::npos;
    if (needsQuotes) quoted += '"';
    for (const char c : argument) {
        if (c == '%') {
            quoted += "%%";
        } else if (needsQuotes && (c == '"' || c == '`' || c == '$')) {
            quoted += '\\';
            quoted += c;
        } else if (c == '\\') {
            // Escaped once for the quoting, and each backslash once more for the value's string escapes.
            quoted += "\\\\\\\\";
        } else {
            quoted += c;
        }
    }
    if (needsQuotes) quoted += '"';
    return quoted;
}

std::optional<std::string> DesktopEntry::firstExecArgument(std::string_view exec) {
    // Undo the value's string escapes first, then the quoting.
    std::string unescaped;
    // Only doubled backslashes are joined here; one before another character stays for the quoting
    // pass. A single backslash in the argument is written as four, becomes two here and one in the
    // quoted loop below.
    for (std::size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size() && exec[i + 1] == '\\') {
            unescaped += '\\';
            ++i;
        } else {
            unescaped += exec[i];
        }
    }
    std::string argument;
    std::size_t i = 0;
    if (unescaped.empty()) return std::nullopt;
    if (unescaped[0] != '"') {
        for (; i < unescaped.size() && unescaped[i] != ' '; ++i) {
            // Skips the first of two percent signs, so the second is the one appended: a%%b %u
            // gives a%b.
            if (unescaped[i] == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') ++i;
            argument += unescaped[i];
        }
        return argument;
    }
    for (i = 1; i < unescaped.size(); ++i) {
        const char c = unescaped[i];
        // Whatever follows the closing quote, such as a field code, is ignored.
        if (c == '"') return argument;
        if (c == '\\' && i + 1 < unescaped.size()) {
            argument += unescaped[++i];
        } else if (c == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
            argument += '%';
            ++i;
        } else {
            argument += c;
        }
    }
    // The text ran out before a closing quote.
    return std::nullopt;
}

std::optional<std::string> DesktopEntry::value(std::string_view text, std::string_view key) {
    std::istringstream lines{std::string(text)};
    std::string line;
    bool inMainGroup = false;
    while (std::getline(lines, line)) {
        if (line.starts_with('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup || !line.starts_with(key)) continue;
        std::string_view rest = std::string_view(line).substr(key.size());
        while (rest.starts_with(' ')) rest.remove_prefix(1);
        // The prefix test alone would also accept longer keys: with the key Name, a line
        // Name[de]=... leaves "[de]=..." and is passed over here.
        if (!rest.starts_with('=')) continue;
        rest.remove_prefix(1);
        while (rest.starts_with(' ')) rest.remove_prefix(1);
        return std::string(rest);
    }
    return std::nullopt;
}

std::string DesktopEntry::linkHandler(const std::filesystem::path& program, std::string_view scheme) {
    // The field code is added after the escaping, so its percent sign stays single and the
    // launcher can put the link there.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Kelvo\n"
           "Comment=倒数与纪念日\n"
           "Exec=" + execArgument(program.string()) + " %u\n"
           "Terminal=false\n"
           "Categories=Utility;\n"
           "MimeType=x-scheme-handler/" + std::string(scheme) + ";\n";
}

std::error_code DesktopEntry::writeIfDifferent(const std::filesystem::path& file, std::string_view bytes) {
    // Any read error, a missing file included, leads on to the write.
    if (const RegularFile::Contents existing = RegularFile::read(file, maximumEntryBytes);
        !existing.error && existing.bytes == bytes)
        return {};
    if (const std::error_code error = PrivateFolders::create(file.parent_path())) return error;
    return AtomicFile::write(file, bytes);
}

}  // namespace kelvo
