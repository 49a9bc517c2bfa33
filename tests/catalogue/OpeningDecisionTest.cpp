/*
 * Checks how IllustratorApp::openWithSameApp decides whether a document can go to an installed
 * Illustrator of the same version, which InfoWindowMode it leaves on the record, and which
 * version's OpenFilePaths queue gets the path. The fixture adds fake bundles under the test root
 * and then calls getAppALL to rebuild AppClassALL, so app() lookups only work after install. The
 * table test rebuilds the root, processes and catalogues for each row. The other tests cover queue
 * order and bytes, OpenWith's launch failures, the will-boot list, and reading the running state
 * and the rule afresh on each call.
 */
#include "CatalogueTestSupport.h"

using namespace CatalogueFixtures;

namespace {

class OpeningDecision : public CatalogueTest {
protected:
    // Adds one bundle per version, named after it, and keeps the returned paths in bundles.
    // getAppALL runs once after all the adds, so AppClassALL lists every one of them.
    void install(const QStringList& versions)
    {
        for (const QString& v : versions)
            bundles.append(root.addIllustrator(QStringLiteral("Adobe Illustrator ") + v, v));
        IllustratorApp::getAppALL();
    }
    // Matches the version string exactly and returns the first hit, or nullptr. Callers
    // dereference the result, so the version must have been installed.
    IllustratorApp::AppClassPtr app(const QString& version) const
    {
        for (const auto& a : IllustratorApp::AppClassALL)
            if (a->version == version)
                return a;
        return nullptr;
    }
    // Builds an Illustrator record with the given created version, path and saved-down flag. Most
    // tests rely on the default path.
    FileClassPtr document(const QString& created, const QByteArray& path = "/docs/a.ai", bool savedDown = false)
    {
        auto record = std::make_shared<FileClass>();
        record->File = FileRef(path);
        record->IsIllustratorFile = true;
        record->Determine_Created = created;
        record->IsSavedLowerVersion = savedDown;
        record->InfoWindowMode = 99; // shows which value the decision left
        return record;
    }
    QList<QByteArray> bundles;
};

// One decision: the installed versions, which of them run, the document, the rule, Ctrl and
// checkOnly; then the answer, the mode and the version whose queue got the document.
struct DecisionCase {
    const char* name;
    QStringList installed;
    QStringList running;
    QString created;
    bool savedDown;
    // Written to pConditionsForOpeningAiFile. Rows also use 7 and -1, and the expected results
    // treat both like 0.
    qint64 rule;
    bool ctrl;
    bool checkOnly;
    bool result;
    // Expected InfoWindowMode after the call. 99 would mean the decision left it untouched.
    qint64 mode;
    QString queuedOn; // empty: nothing queued anywhere
};

TEST_F(OpeningDecision, DecisionTable)
{
    // The saved-down rows give mode 6 even with nothing installed, so that case wins over the
    // rest. For example, with 24.0 and 25.0 installed and a created version of 24.1, rule 0 finds
    // no exact minor and gives false with mode 2. Rule 1 instead queues on 24.0, the lowest
    // installed 24.x. Created "17" does not match installed "17.0". Installed 25.3 does match
    // created 25.3.1. Ctrl and rule 2 both give false with mode 0. checkOnly answers true but
    // queues nothing.
    const QList<DecisionCase> cases = {
        {"saved down beats no Illustrator", {}, {}, "24.0", true, 0, false, false, false, 6, ""},
        {"saved down with a match", {"24.0"}, {}, "24.0", true, 0, false, false, false, 6, ""},
        {"no Illustrator", {}, {}, "24.0", false, 0, false, false, false, 1, ""},
        {"rule 0, major without the minor", {"24.0", "25.0"}, {}, "24.1", false, 0, false, false, false, 2, ""},
        {"rule 2, major without the minor", {"24.0", "25.0"}, {}, "24.1", false, 2, false, false, false, 2, ""},
        // clang-format off
        {"rule 1 takes the lowest of the major", {"24.0", "24.2", "25.0"}, {}, "24.1", false, 1, false, false, true, 0,
         "24.0"},
        // clang-format on
        {"major not installed", {"24.0", "25.0"}, {}, "23.0", false, 0, false, false, false, 3, ""},
        {"major not installed, rule 1", {"24.0", "25.0"}, {}, "23.0", false, 1, false, false, false, 3, ""},
        {"rule 0 passes over another minor", {"24.0", "24.1"}, {}, "24.1", false, 0, false, false, true, 0, "24.1"},
        {"rule 0 match after another major", {"24.0", "25.0"}, {}, "25.0.2", false, 0, false, false, true, 0, "25.0"},
        {"minors compared as text", {"17.0"}, {}, "17", false, 0, false, false, false, 2, ""},
        {"two-field installed, three-field created", {"25.3"}, {}, "25.3.1", false, 0, false, false, true, 0, "25.3"},
        {"chosen idle, other major runs", {"24.0", "25.0"}, {"25.0"}, "24.0", false, 0, false, false, false, 4, ""},
        // clang-format off
        {"chosen idle, other major runs, rule 2", {"24.0", "25.0"}, {"25.0"}, "24.0", false, 2, false, false, false, 4,
         ""},
        {"chosen idle, same major runs", {"24.0", "24.1"}, {"24.1"}, "24.0", false, 0, false, false, true, 0, "24.0"},
        {"chosen runs beside another major", {"24.0", "25.0"}, {"24.0", "25.0"}, "24.0", false, 0, false, false, true, 0,
         "24.0"},
        // clang-format on
        {"Ctrl held", {"25.3.1"}, {}, "25.3", false, 0, true, false, false, 0, ""},
        {"rule 2 never opens", {"25.3.1"}, {}, "25.3", false, 2, false, false, false, 0, ""},
        {"check only", {"25.3.1"}, {}, "25.3", false, 0, false, true, true, 0, ""},
        {"check only, other major runs", {"24.0", "25.3.1"}, {"24.0"}, "25.3", false, 0, false, true, false, 4, ""},
        {"stored rule out of range acts as 0", {"24.0", "24.1"}, {}, "24.1", false, 7, false, false, true, 0, "24.1"},
        {"negative stored rule acts as 0", {"24.0", "25.0"}, {}, "24.1", false, -1, false, false, false, 2, ""},
        {"equal values, fields decide", {"25.3.1", "25.3.0"}, {}, "25.3", false, 0, false, false, true, 0, "25.3.0"},
        {"major letter case ignored", {"CS6.0"}, {}, "cs6.0", false, 0, false, false, true, 0, "CS6.0"},
    };
    for (const DecisionCase& c : cases) {
        // A fresh root per row, set as the fake paths root, keeps bundles from earlier rows out of
        // the catalogue. resetCatalogues clears the static lists before getAppALL rebuilds them.
        CatalogueFixtures::AppRoot fresh;
        fake.paths.root = fresh.path();
        fake.processes.running.clear();
        resetCatalogues();
        for (const QString& v : c.installed) {
            const QByteArray b = fresh.addIllustrator(QStringLiteral("Adobe Illustrator ") + v, v);
            // Only versions named in running are reported to the decision as running processes.
            if (c.running.contains(v))
                fake.processes.run(b);
        }
        IllustratorApp::getAppALL();
        // The rule and the Ctrl state are globals that the decision reads, so they must be set
        // before the call.
        forPlefs::pConditionsForOpeningAiFile = c.rule;
        keys.command = c.ctrl;
        // The space in the path checks that the queue holds it as given.
        const FileClassPtr record = document(c.created, "/docs/a b.ai", c.savedDown);

        EXPECT_EQ(IllustratorApp::openWithSameApp(record, c.checkOnly), c.result) << c.name;
        EXPECT_EQ(record->InfoWindowMode, c.mode) << c.name;
        QString queuedOn;
        int queued = 0;
        // Sums the queues over all versions. At most one may hold the document, and only with the
        // exact path.
        for (const auto& a : IllustratorApp::AppClassALL) {
            queued += a->OpenFilePaths.size();
            if (!a->OpenFilePaths.isEmpty()) {
                queuedOn = a->version;
                EXPECT_EQ(a->OpenFilePaths, QList<QByteArray>{"/docs/a b.ai"}) << c.name;
            }
        }
        EXPECT_EQ(queuedOn, c.queuedOn) << c.name;
        EXPECT_LE(queued, 1) << c.name;
        // Refusals too must leave the log empty.
        EXPECT_TRUE(IllustratorApp::LogText.isEmpty()) << c.name;
        // The decision reads the rule without rewriting it, so the out-of-range values stay
        // stored.
        EXPECT_EQ(forPlefs::pConditionsForOpeningAiFile, c.rule) << "the stored rule is kept: " << c.name;
    }
}

TEST_F(OpeningDecision, QueuesGroupDocumentsPerVersionInDecisionOrder)
{
    // Installed in the order 25.3, then 24.0. The launches below still come out 24.0 first,
    // following AppClassALL order.
    install({"25.3", "24.0"});
    const QList<QPair<QString, QByteArray>> drops = {
        {"25.3", "/docs/A.ai"}, {"24.0", "/docs/B.ai"}, {"25.3.1", "/docs/C.ai"}, {"25.3", "/docs/A.ai"}};
    // C, created 25.3.1, joins the 25.3 queue. The second A is kept, so the queue holds duplicates
    // in drop order.
    for (const auto& [created, path] : drops)
        ASSERT_TRUE(IllustratorApp::openWithSameApp(document(created, path), false)) << path.constData();

    // What the end of a run does: each version with documents once, in catalogue order.
    for (const auto& a : IllustratorApp::AppClassALL) {
        if (!a->OpenFilePaths.isEmpty()) {
            // Each non-empty queue is started once with all its documents in a single call.
            EXPECT_TRUE(IllustratorApp::OpenWith(a->appPackege, a->OpenFilePaths).ok);
        }
    }
    // Three drops on 25.3 and one on 24.0 make two launches, not four.
    ASSERT_EQ(fake.launcher.calls.size(), 2);
    EXPECT_EQ(fake.launcher.calls[0].bundle, app("24.0")->appPackege.nativePath());
    EXPECT_EQ(fake.launcher.calls[0].documents, (QList<QByteArray>{"/docs/B.ai"}));
    EXPECT_EQ(fake.launcher.calls[1].bundle, app("25.3")->appPackege.nativePath());
    EXPECT_EQ(fake.launcher.calls[1].documents, (QList<QByteArray>{"/docs/A.ai", "/docs/C.ai", "/docs/A.ai"}));
    // Starting leaves the queues as they are.
    EXPECT_EQ(app("25.3")->OpenFilePaths.size(), 3);
}

TEST_F(OpeningDecision, QueueKeepsNativeBytes)
{
    install({"25.3"});
    // Holds bytes that are not valid UTF-8 plus shell characters and a newline. The queue must
    // store them unchanged.
    const QByteArray odd("/docs/\xff\xfe name$(x)`y`\n-.ai");
    ASSERT_TRUE(IllustratorApp::openWithSameApp(document("25.3", odd), false));
    EXPECT_EQ(app("25.3")->OpenFilePaths, QList<QByteArray>{odd});
}

TEST_F(OpeningDecision, OpenWithReportsWhatCannotStart)
{
    install({"25.3"});
    const FileRef bundle = app("25.3")->appPackege;

    // Nothing to start is no failure, and starts nothing.
    EXPECT_TRUE(IllustratorApp::OpenWith(bundle, {}).ok);
    // An empty list returns ok without reaching the launcher.
    EXPECT_TRUE(fake.launcher.calls.isEmpty());

    // The launcher says what went wrong; the catalogue words it for the user.
    fake.launcher.result = {};
    fake.launcher.result.failure = platform::LaunchResult::Failure::StartFailed;
    fake.launcher.result.detail = QStringLiteral("exec failed");
    const platform::LaunchResult failed = IllustratorApp::OpenWith(bundle, {"/docs/a.ai"});
    EXPECT_FALSE(failed.ok);
    // The user text is a fixed prefix followed by the launcher's detail.
    EXPECT_EQ(failed.error, "The application could not be started: exec failed");
    fake.launcher.result = {};
    fake.launcher.result.failure = platform::LaunchResult::Failure::NotExecutable;
    EXPECT_EQ(IllustratorApp::OpenWith(bundle, {"/docs/a.ai"}).error, "The application's program may not be executed.");

    // A bundle that has gone, or none: not started, with a reason for the user.
    for (const FileRef& gone : {FileRef(root.path() + "/gone.app"), FileRef()}) {
        // A missing or empty bundle is refused before the launcher is called, so the call count
        // stays the same.
        const int before = fake.launcher.calls.size();
        const platform::LaunchResult r = IllustratorApp::OpenWith(gone, {"/docs/a.ai"});
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(fake.launcher.calls.size(), before);
    }
    // PhotoshopApp's OpenWith also refuses a bundle that no longer exists.
    const platform::LaunchResult ps = PhotoshopApp::OpenWith(FileRef(root.path() + "/gone.app"), {"/docs/a.psd"});
    EXPECT_FALSE(ps.ok);

    // No launcher installed: a failure, not a crash.
    platform::Services none = platform::services();
    // A copy of the current services with the launcher removed. ScopedServices installs it until
    // the end of the test.
    none.launcher = nullptr;
    platform::ScopedServices scope(none);
    EXPECT_FALSE(IllustratorApp::OpenWith(bundle, {"/docs/a.ai"}).ok);
}

TEST_F(OpeningDecision, WillBootListMembershipAndRemoval)
{
    install({"24.0", "25.0"});
    const auto v24 = app("24.0");
    const auto v25 = app("25.0");
    EXPECT_FALSE(IllustratorApp::IsWillBootApp(v24->appPackege));

    // The list is set directly, and the queues are filled so the test can see what removal clears.
    IllustratorApp::willBootAppClass = {v24, v25};
    v24->OpenFilePaths = {"/docs/a.ai", "/docs/b.ai"};
    v25->OpenFilePaths = {"/docs/c.ai"};
    EXPECT_TRUE(IllustratorApp::IsWillBootApp(v24->appPackege));
    EXPECT_FALSE(IllustratorApp::IsWillBootApp(FileRef()));
    EXPECT_FALSE(IllustratorApp::IsWillBootApp(FileRef(root.path() + "/gone.app")));

    // Removing a bundle that is not on the list changes nothing.
    IllustratorApp::RemoveWillBootApp(FileRef(root.path() + "/gone.app"));
    EXPECT_EQ(IllustratorApp::willBootAppClass.size(), 2);

    // Removal drops only the matching entry and empties its queue. The other entry keeps its
    // queue, and the catalogue keeps both versions.
    IllustratorApp::RemoveWillBootApp(v24->appPackege);
    EXPECT_FALSE(IllustratorApp::IsWillBootApp(v24->appPackege));
    EXPECT_TRUE(v24->OpenFilePaths.isEmpty());
    EXPECT_EQ(IllustratorApp::willBootAppClass, QList<IllustratorApp::AppClassPtr>{v25});
    EXPECT_EQ(v25->OpenFilePaths, QList<QByteArray>{"/docs/c.ai"});
    EXPECT_EQ(IllustratorApp::AppClassALL.size(), 2);

    // A queue emptied so may grow again.
    EXPECT_TRUE(IllustratorApp::openWithSameApp(document("24.0", "/docs/d.ai"), false));
    // After removal, the same version accepts new documents.
    EXPECT_EQ(v24->OpenFilePaths, QList<QByteArray>{"/docs/d.ai"});
}

TEST_F(OpeningDecision, DecisionAsksForRunningStateAfresh)
{
    install({"24.0", "25.0"});
    // 25.0 runs while the chosen 24.0 is idle, which gives false with mode 4.
    fake.processes.run(app("25.0")->appPackege.nativePath());
    auto record = document("24.0");
    EXPECT_FALSE(IllustratorApp::openWithSameApp(record, false));
    EXPECT_EQ(record->InfoWindowMode, 4);
    fake.processes.running.clear();
    // Once the running list is cleared, the same record is accepted with mode 0, because the state
    // is not cached from the first call.
    EXPECT_TRUE(IllustratorApp::openWithSameApp(record, false));
    EXPECT_EQ(record->InfoWindowMode, 0);
    // A rule changed between two documents applies to the next one.
    forPlefs::pConditionsForOpeningAiFile = 2;
    // Rule 2 refuses the new document, so the 24.0 queue keeps just the one path from before.
    EXPECT_FALSE(IllustratorApp::openWithSameApp(document("24.0"), false));
    EXPECT_EQ(app("24.0")->OpenFilePaths.size(), 1);
}

} // namespace
