/*
 * Turns the words of the command line into a LaunchArguments and composes the text that help
 * prints. One Options type describes the accepted options for both jobs, so parser and help draw
 * on the same names. QCommandLineParser reads the arguments first; only when it fails are they
 * gone through again, to find a Chinese sentence for the refusal. Nothing is printed or opened
 * here: the caller acts on the result.
 */
#include "Kelvo/KelvoApp/LaunchArguments.hpp"

#include <algorithm>
#include <vector>

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace kelvo {
namespace {

// The application object takes these itself; Kelvo only lets them through. A session manager
// restoring the desktop starts Kelvo with -session.
const QStringList qtOptionsWithValue{
    QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"), QStringLiteral("session"), QStringLiteral("geometry"), QStringLiteral("title"),
    QStringLiteral("style"), QStringLiteral("stylesheet"), QStringLiteral("display"), QStringLiteral("name"),
    QStringLiteral("visual"), QStringLiteral("qmljsdebugger"),
};
// These stand alone. Listed among the options with a value, -reverse would swallow the word after
// it, and a link typed there would be lost.
const QStringList qtFlags{
    QStringLiteral("reverse"), QStringLiteral("testability"), QStringLiteral("widgetcount"),
    QStringLiteral("dograb"), QStringLiteral("nograb"),
};

struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示这份说明后退出。")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("显示版本后退出。")};
    QCommandLineOption background{QStringLiteral("background"), QStringLiteral("启动时不打开主窗口。")};
    // The value name does two jobs: the help shows it in angle brackets, and being non-empty it
    // tells the parser that the option takes a value.
    QCommandLineOption trace{QStringLiteral("trace"),
                             QStringLiteral("把这次运行的各个节点（启动以来的毫秒数和节点名）逐行追加到<文件>，供测量使用。"),
                             QStringLiteral("文件")};
    QCommandLineOption traceStalls{QStringLiteral("trace-stalls"),
                                   QStringLiteral("与 --trace 一起使用：窗口的线程每停顿 16 毫秒以上，也记下一行。")};
    // What a reminder's timer runs; not for people.
    QCommandLineOption deliverReminder{QStringLiteral("deliver-reminder"), QString(), QStringLiteral("id")};

    // In the order --help lists them.
    std::vector<const QCommandLineOption*> listed() const { return {&help, &version, &background, &trace, &traceStalls}; }

    // The reminder option and Qt's own join here and not in listed(), so the parser accepts them
    // while the help leaves them out.
    QList<QCommandLineOption> all() const {
        QList<QCommandLineOption> options;
        for (const QCommandLineOption* option : listed()) options << *option;
        options << deliverReminder;
        // The text "value" is shown nowhere; it only has to be non-empty. Without it "-platform
        // xcb" would leave "xcb" as the first positional argument, which parse() takes for the
        // link.
        for (const QString& name : qtOptionsWithValue) options << QCommandLineOption(name, QString(), QStringLiteral("value"));
        for (const QString& name : qtFlags) options << QCommandLineOption(name);
        return options;
    }

    bool takesValue(const QString& name) const {
        const QList<QCommandLineOption> options = all();
        return std::any_of(options.begin(), options.end(), [&](const QCommandLineOption& option) {
            return option.names().contains(name) && !option.valueName().isEmpty();
        });
    }
};

QString refusalNaming(const QString& problem) {
    return problem + QStringLiteral("运行“Kelvo --help”查看可用的选项。");
}

// An option as typed: its dashes and name, without a value given after "=".
QString typed(const QString& argument) { return argument.section(QLatin1Char('='), 0, 0); }
QString nameOf(const QString& argument) {
    QString name = typed(argument);
    while (name.startsWith(QLatin1Char('-'))) name.remove(0, 1);
    return name;
}

// Why the parser gave up, in words; its own error texts are English.
QString whyUnreadable(const QCommandLineParser& parser, const QStringList& arguments, const Options& options) {
    // Words after a bare "--" are positional, so only those before it are examined. With "--" at
    // index 3, mid(1, 2) keeps the words at 1 and 2; without one, the length -1 keeps all after
    // the program.
    const qsizetype end = arguments.indexOf(QStringLiteral("--"), 1);
    const QStringList given = arguments.mid(1, end < 0 ? -1 : end - 1);
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const auto found = std::find_if(given.begin(), given.end(), [&](const QString& argument) {
            return argument.startsWith(QLatin1Char('-')) && nameOf(argument) == unknown.first();
        });
        return QStringLiteral("Kelvo 不认识选项“%1”。").arg(found != given.end() ? typed(*found) : unknown.first());
    }
    for (const QString& argument : given) {
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() < 2) continue;
        const QString name = nameOf(argument);
        // A value may follow as the next word, so it is missing only when the option comes last
        // without "=". Addresses are compared because an earlier argument may have the same text
        // as the last.
        if (options.takesValue(name) && !argument.contains(QLatin1Char('=')) && &argument == &given.last()) {
            return QStringLiteral("选项“--%1”后面缺少取值。").arg(name);
        }
        if (!options.takesValue(name) && argument.contains(QLatin1Char('='))) {
            return QStringLiteral("选项“--%1”不带取值。").arg(name);
        }
    }
    return QStringLiteral("Kelvo 读不懂这行命令。");
}

LaunchArguments refused(const QString& problem) {
    LaunchArguments result;
    result.action = LaunchArguments::Action::refuse;
    result.refusal = refusalNaming(problem);
    return result;
}

// Columns a text takes in a terminal: wide characters take two.
qsizetype columns(const QString& text) {
    qsizetype count = 0;
    // Code units from U+2E80 up, where the CJK blocks begin, count double: "文件" takes 4 columns,
    // though its size() is 2.
    for (const QChar character : text) count += character.unicode() >= 0x2E80 ? 2 : 1;
    return count;
}

QString namesOf(const QCommandLineOption& option) {
    QStringList names;
    for (const QString& name : option.names()) names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString shown = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty()) shown += QStringLiteral(" <%1>").arg(option.valueName());
    return shown;
}

}  // namespace

LaunchArguments LaunchArguments::parse(const QStringList& arguments) {
    const Options options;
    QCommandLineParser parser;
    // Reads "-session" as one long name. In the parser's default mode it would be split into
    // single-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(options.all());
    if (!parser.parse(arguments)) return refused(whyUnreadable(parser, arguments, options));

    LaunchArguments result;
    // Help is asked for before version, and both before the reminder and the trace, so the first
    // found in this order decides and the later ones are not looked at.
    if (parser.isSet(options.help)) {
        result.action = Action::showHelp;
        return result;
    }
    if (parser.isSet(options.version)) {
        result.action = Action::showVersion;
        return result;
    }
    if (parser.isSet(options.deliverReminder)) {
        result.reminderID = parser.value(options.deliverReminder);
        // An absent value has already failed in parser.parse(); this catches an empty one, as in
        // "--deliver-reminder=".
        if (result.reminderID.isEmpty()) return refused(QStringLiteral("选项“--deliver-reminder”后面缺少取值。"));
        result.action = Action::deliverReminder;
        return result;
    }
    if (parser.isSet(options.trace)) {
        result.tracePath = parser.value(options.trace);
        if (result.tracePath.isEmpty()) return refused(QStringLiteral("选项“--trace”后面缺少文件的路径。"));
    }
    result.traceStalls = parser.isSet(options.traceStalls);
    if (result.traceStalls && result.tracePath.isEmpty()) {
        return refused(QStringLiteral("选项“--trace-stalls”只能和“--trace <文件>”一起使用。"));
    }
    result.link = parser.positionalArguments().value(0);
    return result;
}

QString LaunchArguments::helpText(const QString& linkScheme) {
    const Options options;
    QList<QPair<QString, QString>> rows;
    for (const QCommandLineOption* option : options.listed()) rows.append({namesOf(*option), option->description()});
    qsizetype width = 0;
    for (const auto& row : rows) width = std::max(width, columns(row.first));

    QString text = QStringLiteral("用法：Kelvo [选项] [链接]\n\n"
                                  "打开 Kelvo。Kelvo 已经在运行时，把链接交给它，然后退出。\n\n"
                                  "链接：\n"
                                  "  %1://home              显示主窗口\n"
                                  "  %1://event/<UUID>      打开这个日子\n\n"
                                  "选项：\n")
                       .arg(linkScheme);
    for (const auto& [names, description] : rows) {
        // Padding is counted in columns, or rows with wide names would shift. The widest names
        // take 14, as "--trace-stalls" does, so "-h, --help" with 10 gets 4 + 2 = 6 spaces.
        text += QStringLiteral("  ") + names + QString(width - columns(names) + 2, QLatin1Char(' ')) + description +
                QLatin1Char('\n');
    }
    return text;
}

}  // namespace kelvo
