// The set-up scripts as each kind of user meets them where packages are missing: root, a user with
// sudo, and a user without it (a Debian installed with a root password), whose words must work as
// typed. The package tools are stand-ins that write down what they were asked and as whom.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace {

const QString kScripts = QStringLiteral(VORNAI_SCRIPTS);

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

class Machine {
public:
    // uid: what `id -u` says; sudoThere: whether sudo is on PATH; missing: the packages that
    // dpkg-query does not know as installed.
    Machine(int uid, bool sudoThere, const QString& missing)
    {
        QFile::link(QStringLiteral("/bin/sh"), bin(QStringLiteral("sh")));
        for (const char* tool : {"env", "dirname", "cat"})
            QFile::link(QStringLiteral("/usr/bin/") + QLatin1String(tool), bin(QLatin1String(tool)));
        program(QStringLiteral("id"), QStringLiteral("echo %1\n").arg(uid));
        program(QStringLiteral("dpkg-query"), QStringLiteral("for last; do :; done\n"
                                                             "case ' %1 ' in *\" $last \"*) echo not-installed ;; "
                                                             "*) echo installed ;; esac\n")
                                                  .arg(missing));
        // What root runs, written down with how it came to be root.
        for (const char* tool : {"apt-get", "xvfb-run", "cmake"})
            program(QLatin1String(tool), QStringLiteral("echo \"${AS}%1 $*\" >> '%2'\n")
                                             .arg(QLatin1String(tool), folder_.filePath(QStringLiteral("log"))));
        if (sudoThere)
            program(QStringLiteral("sudo"), QStringLiteral("export AS='sudo '\nexec \"$@\"\n"));
        // su as it is typed: `su -c 'COMMANDS'` runs them all in root's shell.
        program(QStringLiteral("su"), QStringLiteral("[ \"$1\" = -c ] && [ $# -eq 2 ] || exit 2\n"
                                                     "export AS='su '\nexec sh -c \"$2\"\n"));
    }

    // Runs bash on the file with the arguments, with nothing but the stand-ins on PATH.
    Outcome run(const QString& file, const QStringList& arguments = {}, const QString& display = QString())
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), bin(QString()));
        env.insert(QStringLiteral("HOME"), folder_.path());
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        QProcess bash;
        bash.setProcessEnvironment(env);
        bash.start(QStringLiteral("/bin/bash"), QStringList{file} + arguments);
        Outcome outcome;
        if (!bash.waitForFinished(30'000))
            return outcome;
        outcome.exitCode = bash.exitCode();
        outcome.out = QString::fromUtf8(bash.readAllStandardOutput());
        outcome.err = QString::fromUtf8(bash.readAllStandardError());
        return outcome;
    }

    // A script that has the set-up install what is missing, as ./scripts/test does first.
    QString installer()
    {
        const QString path = folder_.filePath(QStringLiteral("install"));
        writeFile(path, QStringLiteral("source '%1/common.sh'\nensure_packages\necho built\n").arg(kScripts));
        return path;
    }

    // Runs a line as the user types it.
    Outcome type(const QString& line)
    {
        const QString path = folder_.filePath(QStringLiteral("typed"));
        writeFile(path, line + u'\n');
        return run(path);
    }

    // What the stand-ins were asked, one line each.
    QStringList log() const
    {
        QFile file(folder_.filePath(QStringLiteral("log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    void forget() { QFile::remove(folder_.filePath(QStringLiteral("log"))); }

private:
    QString bin(const QString& name)
    {
        const QString folder = folder_.filePath(QStringLiteral("bin"));
        QDir().mkpath(folder);
        return name.isEmpty() ? folder : folder + u'/' + name;
    }
    void program(const QString& name, const QString& body)
    {
        writeFile(bin(name), QStringLiteral("#!/bin/sh\n") + body);
        QFile::setPermissions(bin(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    static void writeFile(const QString& path, const QString& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    QTemporaryDir folder_;
};

} // namespace

// Missing packages are installed by root as it is, by a user with sudo through sudo, and a user
// without sudo is told the line that has root install them, which works as typed, and nothing is
// tried or built.
TEST(SetUpScript, MissingPackagesAreInstalledAsRootOrNamedWithTheLineThatHasRootInstallThem)
{
    const struct {
        const char* who;
        int uid;
        bool sudoThere;
        const char* missing;
        QStringList asked; // of the stand-ins, empty: nothing
    } rows[] = {
        {"root, nothing missing", 0, false, "", {}},
        {"root",
         0,
         false,
         "fuse3 libfuse3-dev",
         {QStringLiteral("apt-get update -qq"),
          QStringLiteral("apt-get install -y -qq --no-install-recommends fuse3 libfuse3-dev")}},
        {"a user with sudo",
         1000,
         true,
         "fuse3 libfuse3-dev",
         {QStringLiteral("sudo apt-get update -qq"),
          QStringLiteral("sudo apt-get install -y -qq --no-install-recommends fuse3 libfuse3-dev")}},
        {"a user without sudo, nothing missing", 1000, false, "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.who);
        Machine machine(row.uid, row.sudoThere, QLatin1String(row.missing));
        const Outcome outcome = machine.run(machine.installer());
        EXPECT_EQ(outcome.exitCode, 0) << qPrintable(outcome.err);
        EXPECT_TRUE(outcome.out.endsWith(QStringLiteral("built\n"))) << qPrintable(outcome.out);
        EXPECT_EQ(machine.log(), row.asked);
    }

    Machine machine(1000, false, QStringLiteral("fuse3 libfuse3-dev"));
    const QString installer = machine.installer();
    const Outcome outcome = machine.run(installer);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, QString());
    const QString line =
        QStringLiteral("su -c 'apt-get update && apt-get install -y --no-install-recommends fuse3 libfuse3-dev'");
    EXPECT_EQ(outcome.err, QStringLiteral("These packages are missing: fuse3 libfuse3-dev\n"
                                          "There is no sudo here, so root must install them. Type this, with root's "
                                          "password when su asks:\n"
                                          "    %1\n"
                                          "then run %2 again. Nothing was built.\n")
                               .arg(line, installer));
    EXPECT_EQ(machine.log(), QStringList());
    EXPECT_EQ(machine.type(line).exitCode, 0);
    EXPECT_EQ(machine.log(), (QStringList{QStringLiteral("su apt-get update"),
                                          QStringLiteral("su apt-get install -y --no-install-recommends fuse3 "
                                                         "libfuse3-dev")}));
}

// Without a display, ./scripts/run says how to run it under xvfb-run, with the installation of xvfb
// first where it is missing, as this user can have root do it; the line works as typed.
TEST(SetUpScript, WithoutADisplayRunSaysTheLineThatWorksAsTyped)
{
    const QString run = kScripts + QStringLiteral("/run");
    const struct {
        const char* who;
        int uid;
        bool sudoThere;
        const char* missing;
        QString installation; // in front of xvfb-run
        QStringList asked;    // by the line typed, before xvfb-run
    } rows[] = {
        {"xvfb there", 1000, false, "", QString(), {}},
        {"root",
         0,
         false,
         "xvfb",
         QStringLiteral("apt-get update && apt-get install -y xvfb && "),
         {QStringLiteral("apt-get update"), QStringLiteral("apt-get install -y xvfb")}},
        {"a user with sudo",
         1000,
         true,
         "xvfb",
         QStringLiteral("sudo apt-get update && sudo apt-get install -y xvfb && "),
         {QStringLiteral("sudo apt-get update"), QStringLiteral("sudo apt-get install -y xvfb")}},
        {"a user without sudo",
         1000,
         false,
         "xvfb",
         QStringLiteral("su -c 'apt-get update && apt-get install -y xvfb' && "),
         {QStringLiteral("su apt-get update"), QStringLiteral("su apt-get install -y xvfb")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.who);
        Machine machine(row.uid, row.sudoThere, QLatin1String(row.missing));
        const Outcome outcome = machine.run(run, {QStringLiteral("doc.ai")});
        EXPECT_EQ(outcome.exitCode, 1);
        const QString xvfb = row.installation + QStringLiteral("xvfb-run -a ") + run + QStringLiteral(" DOCUMENT...");
        EXPECT_EQ(outcome.err, QStringLiteral("There is no display to show Vorn Ai on. Either run it under a virtual X "
                                              "server:\n    %1\nor without any window system at all, where no window "
                                              "can be answered:\n    QT_QPA_PLATFORM=offscreen %2 DOCUMENT...\n")
                                   .arg(xvfb, run));
        EXPECT_EQ(machine.log(), QStringList());
        EXPECT_EQ(machine.type(xvfb).exitCode, 0);
        EXPECT_EQ(machine.log(),
                  row.asked + QStringList{QStringLiteral("xvfb-run -a ") + run + QStringLiteral(" DOCUMENT...")});
    }
}
