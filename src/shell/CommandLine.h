#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What one start of vornai asks for, read from argv as bytes (file names need not be UTF-8).
struct CommandLine {
    // The documents, made absolute against the current folder, byte for byte otherwise.
    QList<QByteArray> documents;
    QList<QByteArray> typedDocuments; // the same documents as they were typed, to name them to the user
    bool showPreferences = false;  // --preferences: the Preferences item of the launcher menu
    bool resetPreferences = false; // --reset-preferences: start with the initial preference values
    QStringList unknownOptions;    // reported on stderr and otherwise ignored

    // argv as the program got it (read before the toolkit exists: none of it is the toolkit's).
    // "--" ends the options.
    static CommandLine parse(int argc, const char* const* argv);
    // Same, for arguments already split off (tests); currentFolder is what relative paths join to.
    static CommandLine parse(const QList<QByteArray>& arguments, const QByteArray& currentFolder);
};

// The current folder as the file system names it; empty when it cannot be had.
QByteArray currentFolderBytes();
