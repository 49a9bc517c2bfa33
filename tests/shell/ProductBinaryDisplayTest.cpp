// The product binary without a display it can use: the words it says instead of the toolkit's.
#include "EndToEnd.h"
#include "support/ReachableCopies.h"

using namespace EndToEnd;

// Puts a program that only fails at bin/name (one that every user may run), or takes it away.
static void placeProgram(const QString& bin, const char* name, bool there)
{
    QFile program(bin + u'/' + QLatin1String(name));
    if (!there) {
        program.remove();
        return;
    }
    EXPECT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\nexit 1\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
}

// The machine's environment with no window system named and the given locale. Its PATH is a folder
// of programs alone (the machine's own unless another is given), which holds xvfb-run when
// xvfbThere and sudo when sudoThere.
static QProcessEnvironment withoutDisplay(Machine& machine, const char* locale, bool xvfbThere = true,
                                          bool sudoThere = true, QString bin = QString())
{
    if (bin.isEmpty())
        bin = machine.dir("bin");
    QProcessEnvironment env = machine.environment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "LC_ALL"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("LANG"), QLatin1String(locale));
    env.insert(QStringLiteral("PATH"), bin);
    placeProgram(bin, "xvfb-run", xvfbThere);
    placeProgram(bin, "sudo", sudoThere);
    return env;
}

// The toolkit's own lines about a display it could not reach, which blame its plugin.
static bool holdsToolkitDisplayLines(const QString& said)
{
    return said.contains(QStringLiteral("could not connect to display"))
           || said.contains(QStringLiteral("Could not load the Qt platform plugin"));
}

struct NoDisplayRow {
    const char* locale;
    const char* language;
    bool xvfbThere;
    bool sudoThere;
    bool asOtherUser; // started as nobody (needs root)
};

// The product started where no window system can be reached: it ends with 1 and says only the words
// that tell how to run it. Where xvfb-run is missing they install it first, as root can type them: as
// they are for root, with sudo for a user who is not root, and handed to su where there is no sudo.
static void expectItSaysHowToRunIt(const NoDisplayRow& row)
{
    SCOPED_TRACE((row.locale + QByteArray(row.xvfbThere ? ", xvfb-run there" : ", no xvfb-run")
                  + (row.sudoThere ? ", sudo there" : ", no sudo") + (row.asOtherUser ? ", another user" : ""))
                     .constData());
    Machine machine;
    QString program = QStringLiteral(VORNAI_BINARY);
    // Another user gets a copy it can reach, with its reader beside it, and programs it can find.
    std::optional<ReachableCopies> copies;
    if (row.asOtherUser) {
        copies.emplace(QStringList{program, QFileInfo(program).dir().filePath(QStringLiteral("vornai-xmpreader"))});
        ASSERT_TRUE(copies->unavailable().isEmpty()) << qPrintable(copies->unavailable());
        program = copies->path(QStringLiteral("vornai"));
    }
    const QString bin = copies ? copies->subfolder(QStringLiteral("bin")) : QString();
    if (copies) {
        ASSERT_FALSE(bin.isEmpty());
    }
    const QProcessEnvironment env = withoutDisplay(machine, row.locale, row.xvfbThere, row.sudoThere, bin);
    const QString document = machine.document(QStringLiteral("a.ai"), QStringLiteral("24.0.0"));
    QProcess vornai;
    vornai.setProcessEnvironment(env);
    if (row.asOtherUser) {
        vornai.setWorkingDirectory(copies->folder());
        vornai.setChildProcessModifier([] {
            const uid_t nobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(99);
        });
    }
    vornai.start(program, {document});
    ASSERT_TRUE(vornai.waitForFinished(kTimeoutMs)) << qPrintable(vornai.errorString());
    EXPECT_EQ(vornai.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vornai.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(vornai.readAllStandardError());
    const bool root = ::geteuid() == 0 && !row.asOtherUser;
    const QString installation = row.xvfbThere ? QString()
                                 : root        ? QStringLiteral("apt-get update && apt-get install -y xvfb && ")
                                 : row.sudoThere
                                     ? QStringLiteral("sudo apt-get update && sudo apt-get install -y xvfb && ")
                                     : QStringLiteral("su -c 'apt-get update && apt-get install -y xvfb' && ");
    const QString advice = Localized::kMassage_NoDisplay(QLatin1String(row.language)).arg(program, installation);
    EXPECT_EQ(said, advice + u'\n');
    EXPECT_TRUE(said.contains(installation + QStringLiteral("xvfb-run -a ") + program + u' ')) << qPrintable(said);
}

// Without a window system to reach, the product tells how to run it instead of aborting in the toolkit,
// and says nothing else: where xvfb-run is missing, with the commands that install it first (for this
// user, root or not, as the suite runs).
TEST(ProductBinary, WithoutADisplayItSaysHowToRunItAndEndsWithOne)
{
    const NoDisplayRow rows[] = {
        {"C.UTF-8", "en", true, true, false},
        {"ja_JP.UTF-8", "ja", false, true, false},
        {"C.UTF-8", "en", false, false, false},
    };
    for (const NoDisplayRow& row : rows)
        expectItSaysHowToRunIt(row);
}

// The same started by root as a user who is not root: the words are that user's, not root's, with
// sudo or, without it, with su.
TEST(ProductBinary, WithoutADisplayAUserWhoIsNotRootIsToldToUseSudoOrSu)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can start a program as another user; run as this user, the test before "
                        "already checks the words with and without sudo";
    const NoDisplayRow rows[] = {
        {"C.UTF-8", "en", false, true, true},
        {"C.UTF-8", "en", false, false, true},
    };
    for (const NoDisplayRow& row : rows)
        expectItSaysHowToRunIt(row);
}

// An X server that answers every connection with a refusal, as one started with -auth answers a
// client without its key. It listens on the abstract socket of a display number nobody uses.
class RefusingXServer {
public:
    RefusingXServer()
    {
        for (int n = 600 + int(::getpid() % 300); n < 1000 && display_.isEmpty(); ++n) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray name = "/tmp/.X11-unix/X" + QByteArray::number(n);
            std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
            const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
            if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fd, 8) == 0) {
                listener_ = fd;
                display_ = ':' + QByteArray::number(n);
            } else if (fd >= 0) {
                ::close(fd);
            }
        }
        if (listener_ >= 0)
            serving_ = std::thread([this] { serve(); });
    }
    ~RefusingXServer()
    {
        if (listener_ < 0)
            return;
        ::shutdown(listener_, SHUT_RDWR); // ends the wait in accept()
        serving_.join();
        ::close(listener_);
    }
    RefusingXServer(const RefusingXServer&) = delete;
    RefusingXServer& operator=(const RefusingXServer&) = delete;

    // ":N"; empty when no display number was free.
    const QByteArray& display() const { return display_; }
    static constexpr char kReason[] = "Authorization required, but no authorization protocol specified\n";

private:
    void serve()
    {
        for (;;) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // The client's set-up request, then the answer "failed" with the reason (X11 protocol,
            // connection set-up: status 0, reason length, version 11.0, length of the padded reason in
            // four-byte units, the reason).
            pollfd request{client, POLLIN, 0};
            char ignored[4096];
            if (::poll(&request, 1, 2000) > 0)
                (void)!::recv(client, ignored, sizeof ignored, 0);
            const QByteArray reason(kReason);
            const QByteArray padded = reason + QByteArray((4 - reason.size() % 4) % 4, '\0');
            QByteArray answer(8, '\0');
            answer[1] = char(reason.size());
            answer[2] = 11;
            answer[6] = char(padded.size() / 4);
            answer += padded;
            (void)!::send(client, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    int listener_ = -1;
    QByteArray display_;
    std::thread serving_;
};

// The advice about a display is given only when the window system could not be reached: where an X
// server answers but refuses access, the advice is about its key; where none answers, about a virtual
// one. Any other failure keeps the toolkit's own words. Either way the start ends with 1, not a crash.
TEST(ProductBinary, OnlyAMissingDisplayIsCalledOne)
{
    RefusingXServer refusing;
    ASSERT_FALSE(refusing.display().isEmpty());
    enum class Advice { NoDisplay, Refused, Toolkit };
    const struct {
        const char* what;
        const char* platform; // QT_QPA_PLATFORM, nullptr: unset
        const char* display;  // DISPLAY, nullptr: unset, "refusing": the refusing server's
        Advice advice;
    } rows[] = {
        {"no DISPLAY", nullptr, nullptr, Advice::NoDisplay},
        {"an X server that is not there", "xcb", ":97", Advice::NoDisplay},
        {"an X server that refuses access", nullptr, "refusing", Advice::Refused},
        {"an unknown platform", "nosuchplatform", nullptr, Advice::Toolkit},
        {"an unknown platform beside an unreachable display", "nosuchplatform", ":97", Advice::Toolkit},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Machine machine;
        QProcessEnvironment env = withoutDisplay(machine, "C.UTF-8");
        if (row.platform)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QLatin1String(row.platform));
        const QByteArray display = row.display && qstrcmp(row.display, "refusing") == 0 ? refusing.display()
                                                                                          : QByteArray(row.display);
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        env.insert(QStringLiteral("XAUTHORITY"), machine.dir("home") + QStringLiteral("/no-such-file"));
        const QString document = machine.document(QStringLiteral("a.ai"), QStringLiteral("24.0.0"));
        QProcess vornai;
        vornai.setProcessEnvironment(env);
        vornai.start(QStringLiteral(VORNAI_BINARY), {document});
        ASSERT_TRUE(vornai.waitForFinished(kTimeoutMs));
        EXPECT_EQ(vornai.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(vornai.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(vornai.readAllStandardError());
        const QString noDisplay =
            Localized::kMassage_NoDisplay(QStringLiteral("en")).arg(QStringLiteral(VORNAI_BINARY), QString());
        const QString refused = Localized::kMassage_DisplayRefused(QStringLiteral("en"))
                                    .arg(QString::fromLatin1(display), machine.dir("home") + QStringLiteral("/no-such-file"),
                                         QStringLiteral(VORNAI_BINARY));
        EXPECT_EQ(said.contains(noDisplay), row.advice == Advice::NoDisplay) << qPrintable(said);
        EXPECT_EQ(said.contains(refused), row.advice == Advice::Refused) << qPrintable(said);
        // The server's reason is said once: the check of the display keeps it to itself.
        EXPECT_EQ(said.count(QLatin1String(RefusingXServer::kReason).trimmed()), row.advice == Advice::Refused ? 1 : 0)
            << qPrintable(said);
        // Where our words are said, they are the only account of the failure.
        if (row.advice != Advice::Toolkit) {
            EXPECT_FALSE(holdsToolkitDisplayLines(said)) << qPrintable(said);
        }
        // The toolkit's own account of the failure, which names the platforms it has.
        EXPECT_EQ(said.contains(QStringLiteral("offscreen")) && !said.contains(noDisplay),
                  row.advice == Advice::Toolkit)
            << qPrintable(said);
    }
}
