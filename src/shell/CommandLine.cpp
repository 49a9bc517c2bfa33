/*
 * Reads the program's arguments as bytes, skipping the program name, and sorts them. Recognized
 * options set flags, other dashed words count as unknown options, and every other non-empty
 * argument is a document. Each document is kept both as typed and joined to the current folder.
 */
#include "shell/CommandLine.h"

#include "platform/FileSystem.h"

namespace {

QByteArray absolutePath(const QByteArray& path, const QByteArray& currentFolder)
{
    // An absolute path, or an unknown current folder, is returned as typed. Otherwise "a.txt" in
    // "/home/u" gives "/home/u/a.txt", and in "/" it gives "/a.txt", because no second slash is
    // added.
    if (path.startsWith('/') || currentFolder.isEmpty())
        return path;
    QByteArray result = currentFolder;
    if (!result.endsWith('/'))
        result += '/';
    return result + path;
}

} // namespace

QByteArray currentFolderBytes()
{
    return platform::FileSystem::currentFolder();
}

CommandLine CommandLine::parse(int argc, const char* const* argv)
{
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    return parse(arguments, currentFolderBytes());
}

CommandLine CommandLine::parse(const QList<QByteArray>& arguments, const QByteArray& currentFolder)
{
    CommandLine result;
    bool optionsEnded = false;
    for (const QByteArray& argument : arguments) {
        if (argument.isEmpty())
            continue;
        // A lone "-" is read as a document name, not an option. Once "--" is seen, even
        // "--preferences" becomes a document.
        if (!optionsEnded && argument.startsWith('-') && argument.size() > 1) {
            if (argument == "--")
                optionsEnded = true;
            else if (argument == "--preferences")
                result.showPreferences = true;
            else if (argument == "--reset-preferences")
                result.resetPreferences = true;
            else
                result.unknownOptions.append(QString::fromLocal8Bit(argument));
            continue;
        }
        result.documents.append(absolutePath(argument, currentFolder));
        result.typedDocuments.append(argument);
    }
    return result;
}
