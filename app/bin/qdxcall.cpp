// qdxcall NAME [ARG...]: runs one public procedure of the print library and
// prints its result, then each by-reference argument as name=value.
// qdxcall -: one call a line from standard input (name and arguments
// separated by tabs), so state carries between calls.
#include "core/call_modules.h"
#include "core/lean/program_start.h"
#include "core/log.h"
#include "core/run_error.h"
#include "platform/process_args.h"
#include "platform/program_paths.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

void printLine(const QString& s) {
    const QByteArray b = s.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
    std::fputc('\n', stdout);
}

const char kUsage[] =
    "usage: qdxcall NAME [ARG...]     run one procedure, print its result\n"
    "       qdxcall -                 one call a line from standard input (tab-separated)\n"
    "       qdxcall --list            every procedure and its arguments\n"
    "       qdxcall --reference       the same, with the procedure a bare name stands for\n"
    "       qdxcall --help [NAME]     this text, or the arguments of NAME\n"
    "       qdxcall --version\n"
    "\n"
    "Exit codes: 0 ran, 1 an argument was refused, 2 unknown procedure,\n"
    "3 the program folder cannot be entered.\n"
    "See qdxcall(1).\n";

// An error record a procedure writes (into QDXPrintSlip.Err) is shown on
// standard error too, so that a script sees why a call gave nothing.
void showRecord(const QString& record) {
    QString text = record;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
    std::fflush(stderr);
}

// How many arguments a procedure takes, as it declared them.
QString mostText(const qdx::CallEntry& entry) {
    if (!entry.most) return QStringLiteral("(any number of arguments)");
    if (*entry.most == 1) return QStringLiteral("(at most 1 argument)");
    return QStringLiteral("(at most %1 arguments)").arg(*entry.most);
}

// qdxcall --help NAME: the procedure's arguments as it registered them.
int showProcedure(const QString& name) {
    QString why;
    const qdx::CallEntry* entry = qdx::findOrLoadCall(name, &why);
    if (!entry) {
        if (!why.isEmpty())
            std::fprintf(stderr, "qdxcall: %s: cannot load its library: %s\n", name.toUtf8().constData(),
                         why.toUtf8().constData());
        else
            std::fprintf(stderr, "qdxcall: unknown procedure: %s\n", name.toUtf8().constData());
        return 2;
    }
    QString line = QStringLiteral("usage: qdxcall ") + name;
    if (!entry->usage.isEmpty()) line += QLatin1Char(' ') + entry->usage;
    printLine(line);
    printLine(mostText(*entry));
    if (!entry->bareOf.isEmpty()) printLine(QStringLiteral("(the procedure ") + entry->bareOf + QLatin1Char(')'));
    return 0;
}

// The words of one call as text. The library names files by the UTF-8
// bytes of a path, so an argument in other bytes (Big5 from a till) could
// never name the file it spells, and decoding it would put U+FFFD in place
// of its characters; such a word is kept back, and the call refused. A NUL
// byte is refused too: a path cut at it would name another file.
struct CallWords {
    QStringList text;
    qsizetype refused = -1;   // index of the first word kept back
    const char* why = nullptr;  // what is wrong with it
};

CallWords decodeWords(const QList<QByteArray>& raw) {
    CallWords w;
    for (const QByteArray& b : raw) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(b);
        if (w.refused < 0 && b.contains('\0')) {
            w.refused = w.text.size();
            w.why = "holds a NUL byte";
        } else if (w.refused < 0 && utf8.hasError()) {
            w.refused = w.text.size();
            w.why = "is not UTF-8 text";
        }
        w.text.append(std::move(text));
    }
    return w;
}

// A refused word as it can be shown: printable ASCII as it is, every other
// byte as \xHH, cut after 200 bytes.
QByteArray shownBytes(const QByteArray& raw) {
    QByteArray out;
    for (qsizetype i = 0; i < raw.size() && i < 200; ++i) {
        const auto c = static_cast<unsigned char>(raw.at(i));
        if (c >= 0x20 && c < 0x7F && c != '\\') out += char(c);
        else out += "\\x" + QByteArray::number(c, 16).rightJustified(2, '0').toUpper();
    }
    if (raw.size() > 200) out += "...";
    return out;
}

// 0 ran, 1 an argument was refused, 2 unknown name.
int runOne(const QList<QByteArray>& raw) {
    const CallWords decoded = decodeWords(raw);
    const QStringList& words = decoded.text;
    if (words.isEmpty() || words.first().isEmpty()) return 0;
    QString why;
    // A call that never ran (an unknown name, a refused argument) still
    // answers with an empty result line, so that a script's lines stay in
    // step with its calls; the reason goes to standard error.
    auto notRun = [](int code) {
        printLine(QString());
        std::fflush(stdout);
        return code;
    };
    const qdx::CallEntry* entry = qdx::findOrLoadCall(words.first(), &why);
    if (!entry) {
        if (!why.isEmpty())
            std::fprintf(stderr, "qdxcall: %s: cannot load its library: %s\n", words.first().toUtf8().constData(),
                         why.toUtf8().constData());
        else
            std::fprintf(stderr, "qdxcall: unknown procedure: %s\n", words.first().toUtf8().constData());
        return notRun(2);
    }
    if (decoded.refused > 0) {
        std::fprintf(stderr, "qdxcall: %s: argument %lld %s: %s\n"
                             "qdxcall: give paths and texts as UTF-8 without NUL bytes; nothing was run\n",
                     words.first().toUtf8().constData(), static_cast<long long>(decoded.refused), decoded.why,
                     shownBytes(raw.at(decoded.refused)).constData());
        return notRun(1);
    }
    // More arguments than the procedure takes (as many as its code reads,
    // declared with its registration) were never meant for it: a tab inside
    // a path splits it, and the rest would be dropped.
    const qdx::ArgLimit& most = entry->most;
    if (most && words.size() - 1 > *most) {
        std::fprintf(stderr, "qdxcall: %s: %lld arguments given, it takes at most %lld (%s); nothing was run\n",
                     words.first().toUtf8().constData(), static_cast<long long>(words.size() - 1),
                     static_cast<long long>(*most), entry->usage.toUtf8().constData());
        return notRun(1);
    }
    qdx::CallArgs args(words.mid(1));
    qdx::CallResult result;
    try {
        result = entry->fn(args);
    } catch (const qdx::QdxError& e) {
        std::fprintf(stderr, "qdxcall: %s: error %d: %s\n", words.first().toUtf8().constData(), e.number(),
                     e.description().toUtf8().constData());
        return notRun(1);
    }
    printLine(qdx::formatCallResult(result));
    for (const auto& [name, value] : args.refs()) printLine(name + QLatin1Char('=') + value);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qdx::startProgram();
    qdx::setProcessArgs(argc, argv);
    QList<QByteArray> rawWords;
    for (int i = 1; i < argc; ++i) rawWords.append(QByteArray(argv[i]));
    const QStringList words = decodeWords(rawWords).text;
    if (words.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (words.first() == QLatin1String("--help")) {
        if (words.size() < 2) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        return showProcedure(words.at(1));
    }
    if (words.first() == QLatin1String("--version")) {
        std::fputs("qdxcall " QDX_VERSION "\n", stdout);
        return 0;
    }
    if (words.first() == QLatin1String("--write-module-table")) {
        // Build step: which library registers which procedure.
        QString why;
        if (words.size() < 2 || !qdx::writeCallModuleTable(words.at(1), words.mid(2), &why)) {
            std::fprintf(stderr, "qdxcall: module table: %s\n", why.toUtf8().constData());
            return 1;
        }
        return 0;
    }
    if (words.first() == QLatin1String("--list") || words.first() == QLatin1String("--reference")) {
        // --reference adds a third column, the form procedure a bare name
        // stands for (empty for a procedure of its own), and a fourth, the
        // most arguments it takes ("any" for any number), for the generated
        // procedure reference (scripts/procedure_reference.py).
        const bool reference = words.first() == QLatin1String("--reference");
        int failures = 0;
        for (const QString& failed : qdx::loadAllCallModules()) {
            std::fprintf(stderr, "qdxcall: cannot load %s\n", failed.toUtf8().constData());
            ++failures;
        }
        for (const auto& [name, entry] : qdx::callRegistry()) {
            QString line = name + QLatin1Char('\t') + entry.usage;
            if (reference)
                line += QLatin1Char('\t') + entry.bareOf + QLatin1Char('\t') +
                        (entry.most ? QString::number(*entry.most) : QStringLiteral("any"));
            printLine(line);
        }
        return reference && failures ? 1 : 0;
    }
    // Calls work in the program folder; one that cannot be entered runs
    // nothing, as it ends a slip's run.
    QString why;
    if (!qdx::enterProgramFolder(&why)) {
        std::fprintf(stderr, "qdxcall: %s\n", why.toUtf8().constData());
        return 3;
    }
    const QString folder = qdx::programFolder();
    qdx::LogFilePath = folder + QStringLiteral("/QDXPrintSlip.log");
    qdx::ErrFilePath = folder + QStringLiteral("/QDXPrintSlip.Err");
    qdx::setErrorRecordWatcher(showRecord);
    if (words.first() != QLatin1String("-")) return runOne(rawWords);
    int rc = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Cut as bytes: a tab is never part of a Big5 character.
        const int r = runOne(QByteArray(line.data(), static_cast<qsizetype>(line.size())).split('\t'));
        rc = std::max(rc, r);   // an unknown name (2) outweighs a refused argument (1)
    }
    return rc;
}
