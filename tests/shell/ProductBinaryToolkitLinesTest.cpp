// The product offscreen: standard error holds our words, not the platform plugin's statements about
// window operations it leaves out there.
#include "EndToEnd.h"

using namespace EndToEnd;

// Offscreen, every window the product shows by itself (the info window, where it waits; the idle
// window; the preferences window asked for at start, with the idle window behind it; the defect
// warning) says nothing on standard error but what it tells. Once the window is up (a later start,
// which asks it to come to the front, is answered from the window's own loop), SIGTERM ends it.
TEST(ProductBinary, OffscreenTheWindowsItShowsSayNothingOfThePlatform)
{
    const struct {
        const char* what;
        const char* installed; // version
        const char* created;   // the document's, nullptr: none given
        bool preferences;
        const char* said;
    } rows[] = {
        {"the info window", "24.0.0", "25.0.0", false, ""},
        {"the idle window", "24.0.0", nullptr, false, ""},
        {"the preferences window", "24.0.0", nullptr, true, ""},
        {"the defect warning", "22.0.0", "22.0.0", false,
         "vornai: Danger! Illustrator CC 2018 v22.0.0 is installed. There is a serious bug in v22.0.0. Please update "
         "it now.\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Machine machine;
        machine.addIllustrator(QStringLiteral("2020"), QLatin1String(row.installed));
        QStringList arguments;
        if (row.created)
            arguments.append(machine.document(QStringLiteral("a.ai"), QLatin1String(row.created)));
        if (row.preferences)
            arguments.append(QStringLiteral("--preferences"));
        QProcess vornai;
        vornai.setProcessEnvironment(machine.environment()); // offscreen
        vornai.start(QStringLiteral(VORNAI_BINARY), arguments);
        ASSERT_TRUE(waitFor([&] { return QFile::exists(machine.dir("runtime") + QStringLiteral("/vornai.socket")); },
                            kTimeoutMs));
        QString laterSaid;
        EXPECT_TRUE(productRunsToItsEnd(machine.environment(), {}, &laterSaid)) << qPrintable(laterSaid);
        EXPECT_EQ(laterSaid, QString());
        EXPECT_EQ(vornai.state(), QProcess::Running); // it waits
        vornai.terminate();
        ASSERT_TRUE(vornai.waitForFinished(kTimeoutMs));
        EXPECT_EQ(vornai.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(vornai.exitCode(), 0);
        EXPECT_EQ(QString::fromLocal8Bit(vornai.readAllStandardError()), QString::fromUtf8(row.said));
    }
}

// The windows opened from there, driven offscreen: the more-info sheet opened and closed over the
// info window; the preferences window, the About panel and an alert over the idle window. Standard
// error holds what the alert tells, and nothing else.
TEST(ProductBinary, OffscreenTheWindowsOpenedFromThereSayNothingOfThePlatform)
{
    {
        SCOPED_TRACE("the more-info sheet");
        Machine machine;
        machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
        Vornai vornai(machine, {machine.document(QStringLiteral("a.ai"), QStringLiteral("25.0.0"))});
        ASSERT_FALSE(vornai.waitForWindow(QStringLiteral("InfoWindow")).isEmpty()) << qPrintable(vornai.errors());
        vornai.send("click MoreButton");
        ASSERT_FALSE(vornai.waitForWindow(QStringLiteral("MoreInfoSheet")).isEmpty()) << qPrintable(vornai.errors());
        vornai.send("click PushButton1"); // Close
        EXPECT_EQ(vornai.waitForAnswer(), QByteArray("clicked PushButton1"));
        vornai.send("click CancelButton");
        ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
        EXPECT_EQ(vornai.errors(), QString());
    }
    {
        SCOPED_TRACE("the preferences window, the About panel and an alert");
        Machine machine;
        Vornai vornai(machine, {});
        ASSERT_FALSE(vornai.waitForWindow(QStringLiteral("IdleWindow")).isEmpty()) << qPrintable(vornai.errors());
        vornai.send("trigger AppPreferences");
        ASSERT_FALSE(vornai.waitForWindow(QStringLiteral("PreferencesWindow")).isEmpty())
            << qPrintable(vornai.errors());
        vornai.send("trigger AppAbout");
        ASSERT_FALSE(vornai.waitForWindow(QStringLiteral("AboutPanel")).isEmpty()) << qPrintable(vornai.errors());
        vornai.send("throw the disk caught fire");
        ASSERT_FALSE(vornai.waitForWindow(QStringLiteral("QMessageBox")).isEmpty()) << qPrintable(vornai.errors());
        vornai.send("click OK");
        vornai.send("trigger FileQuit");
        ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
        EXPECT_EQ(vornai.errors(), QStringLiteral("vornai: An unexpected error occurred. the disk caught fire.\n"));
    }
}
